#pragma once

#include "platform/commands/Responder.h"
#include "window/WindowServices.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace morwick {

class Document;
class DocumentOpener;
class DocumentSaver;
class EditorTextView;
class PaneSet;
class PaneViewController;
class TerminalDrawerController;
class TerminalPresenter;

// Closing tabs, panes and the window, with the save review before each: a
// close that would lose unsaved work asks first, one sheet at a time, and
// saves through the window's saver. It owns the window's close approval;
// the tabs and panes stay the window's.
class DocumentCloser final : public QObject, public Responder {
public:
    enum class SaveDecision { save, discard, cancel };

    // The panes are read as they are at each close. While the terminals
    // hold the keyboard focus the close commands are theirs; a closing tab
    // goes on the opener's closed-tab stack. The services outlive the closer.
    DocumentCloser(QWidget* window, PaneSet& panes, TerminalDrawerController& terminalDrawer, DocumentSaver& saver,
                   const TerminalPresenter& terminals, DocumentOpener& opener, const WindowServices& services);

    // With both session settings on, the session keeps unsaved text, so
    // closing a tab or a window needs no question about it, unless its last
    // write failed (as the services' session keeper tells): then every close
    // asks as if the settings were off.
    static bool sessionKeepsUnsavedText(const WindowServices& services);

    bool closeApproved() const { return m_closeApproved; }
    // The close was agreed elsewhere (the quit review): the window closes
    // without asking again.
    void approveClose() { m_closeApproved = true; }

    // Closes the tab, asking first when it holds the last view of an
    // unsaved document.
    void requestCloseTab(PaneViewController* pane, int index);
    // Closes every tab of the pane but the one whose editor is `keeping`.
    void closeTabs(PaneViewController* pane, const EditorTextView* keeping);
    void promptToSave(std::shared_ptr<Document> document, std::function<void(SaveDecision)> completion);
    // Asks about each document still unsaved, one sheet at a time; true when
    // every one was saved or discarded.
    void review(QList<std::shared_ptr<Document>> documents, std::function<void(bool)> completion);
    // The whole close review of the window: documents, then terminals.
    void reviewForClose(std::function<void(bool)> completion);
    // Whether the window may close now; false while its review runs.
    bool windowShouldClose();
    // Whether closing the window needs the review (unsaved documents the
    // session does not keep, or a busy terminal).
    bool needsCloseReview() const;
    // Closes the window, through its review, once a drag left it without
    // documents.
    void closeIfDragLeftNothing();
    void closeTab();
    void closeOtherTabs();
    void closeAllTabs();
    void closePane();

    bool respondsTo(const QString& action) const override;
    void perform(const QString& action, QObject* sender) override;

private:
    bool isOpenInAnotherWindow(const Document* document) const;
    // Whether the closing tab is already on the closed-tab stack.
    enum class Recorded { no, yes };
    void closeTabNow(PaneViewController* pane, int index, Recorded recorded = Recorded::no);
    // Keeps the window's unsaved texts in the session now (true at once
    // when it has none); false when the session cannot.
    bool keepWindowTexts() const;
    bool hasUnsavedDocuments() const;
    // Writes the document where it is, or through the save panel when it
    // has no file.
    void save(const std::shared_ptr<Document>& document, std::function<void(bool)> completion);

    QPointer<QWidget> m_window;
    PaneSet& m_panes;
    TerminalDrawerController& m_terminalDrawer;
    DocumentSaver& m_saver;
    const TerminalPresenter& m_terminals;
    DocumentOpener& m_opener;
    const WindowServices& m_services;
    bool m_closeApproved = false;
};

} // namespace morwick
