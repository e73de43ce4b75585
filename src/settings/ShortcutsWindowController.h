#pragma once


#include "settings/ShortcutCardView.h"

#include <QLabel>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QScrollArea>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <utility>

class QMenu;
class QWidget;

namespace morwick {

// The "Keyboard Shortcuts" window: a read-only card of every key chord the
// application answers to, built from the live main menu (so it shows the
// user's own bindings), with the menu's hidden aliases and a fixed list of
// keys and gestures that have no menu item, in two balanced columns. It
// keeps nothing of its own between builds; rebuildContent() builds it anew
// from the menu the provider gives. Main thread only.
class ShortcutsWindowController final : public QObject {
    Q_OBJECT
public:
    struct Row {
        QString action;
        QString keys;
        bool operator==(const Row&) const = default;
    };
    struct Section {
        QString title;
        QList<Row> rows;
        bool operator==(const Section&) const = default;
    };
    using MenuProvider = std::function<const QMenu*()>;

    static constexpr int maximumListHeight = 520;

    // Makes the window and builds its content from the provider's menu.
    explicit ShortcutsWindowController(MenuProvider menuProvider);
    ~ShortcutsWindowController() override;

    QWidget* window() const { return m_window.get(); }
    // Builds the content again from the menu of now.
    void rebuildContent();
    // The scrolling list and the note below it, as last built.
    QScrollArea* scrollView() const { return m_scrollView; }
    // The card in the scroll view, which takes the keyboard.
    ShortcutCardView* card() const;
    QLabel* noteLabel() const { return m_noteLabel; }

    // The sections of a menu: one per top-level menu, then the pane, tab
    // and bookmark aliases, then the fixed gestures; null gives the fixed
    // ones.
    static QList<Section> sections(const QMenu* menu);
    static QList<Section> paneAliasSections(const QMenu* menu);
    static QList<Section> tabAliasSections(const QMenu* menu);
    static QList<Section> bookmarkAliasSections(const QMenu* menu);
    static const QList<Section>& unlistedSections();
    // The sections split into a left and a right column with row counts as
    // even as can be, in order, a section never broken.
    static std::pair<QList<Section>, QList<Section>> splitIntoColumns(const QList<Section>& sections);
    // The two columns side by side, and the same in a scroll view at most
    // `maxHeight` high.
    static QWidget* makeColumnsView(const QMenu* menu);
    static QScrollArea* makeScrollingColumnsView(const QMenu* menu, int maxHeight);


private:
    static QList<ShortcutCardView::Column> cardColumn(const QList<Section>& sections);
    // One section of the hidden aliases of `actions`, each row named after
    // its action's visible item; none when no such alias is in the menu.
    static QList<Section> aliasSections(const QMenu* menu, const QString& title, const QStringList& actions);

    MenuProvider m_menuProvider;
    std::unique_ptr<QWidget> m_window;
    QPointer<QScrollArea> m_scrollView;
    QPointer<QLabel> m_noteLabel;
};

} // namespace morwick
