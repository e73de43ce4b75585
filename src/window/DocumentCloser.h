#pragma once

#include "platform/commands/Responder.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class QWidget;

namespace morwick {

class Document;
class DocumentSaver;
class EditorTextView;
class PaneViewController;
class TerminalDrawerController;

// Closing tabs, panes and the window, with the save review before each: a
// close that would lose unsaved work asks first, one sheet at a time, and
// saves through the window's saver. It owns the window's close approval;
// the tabs and panes stay the window's.
class DocumentCloser final : public QObject, public Responder {
public:
    enum class SaveDecision { save, discard, cancel };

    // What the closer reads of its window and asks of it.
    struct Host {
        std::function<PaneViewController*()> focusedPane;
        // Every document of every tab, each once, in pane and then tab order.
        std::function<QList<std::shared_ptr<Document>>()> allDocuments;
        // Whether the shown terminal drawer holds the keyboard focus: the
        // close commands then belong to it.
        std::function<bool()> terminalHasFocus;
        // Selects a tab showing the document and focuses its pane.
        std::function<void(const Document*)> reveal;
        // The pane becomes the focused one and its editor takes the keyboard.
        std::function<void(PaneViewController*)> focusPane;
        // Removes an emptied pane from the window's splits.
        std::function<void(PaneViewController*)> collapse;
        std::function<void()> updateWindowTitle;
    };

    // `panes` is the window's list of panes, read as it is at each close.
    DocumentCloser(QWidget* window, const QList<PaneViewController*>& panes, TerminalDrawerController& terminalDrawer,
                   DocumentSaver& saver, Host host);

    // With both session settings on, the session keeps unsaved text, so
    // closing a tab or a window needs no question about it.
    static bool sessionKeepsUnsavedText();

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
    // Tabs of this window showing this very document.
    int openCount(const Document* document) const;
    void closeTab();
    void closeOtherTabs();
    void closeAllTabs();
    void closePane();

    bool respondsTo(const QString& action) const override;
    void perform(const QString& action, QObject* sender) override;

private:
    bool isOpenInAnotherWindow(const Document* document) const;
    void closeTabNow(PaneViewController* pane, int index);
    // Writes the document where it is, or through the save panel when it
    // has no file.
    void save(const std::shared_ptr<Document>& document, std::function<void(bool)> completion);

    QPointer<QWidget> m_window;
    const QList<PaneViewController*>& m_panes;
    TerminalDrawerController& m_terminalDrawer;
    DocumentSaver& m_saver;
    Host m_host;
    bool m_closeApproved = false;
};

} // namespace morwick
