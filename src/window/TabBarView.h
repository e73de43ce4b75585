#pragma once

#include "widgets/TabStripView.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QMenu;
class QPainterPath;

namespace morwick {

class ChromeButton;

// The strip across the top of an editor pane: one tab per document of the
// pane, the active one marked, unsaved, missing and pinned files marked, and
// the new-tab, split-right and split-down buttons at its right end. It owns
// no documents: the pane writes `items` and `selectedIndex` and hears every
// user intention through the on… callbacks, each of which may be empty.
//
// Tab widths are measured only when the bar's width changed or the items
// did; drawing, hover and hit tests read the cached frames.
class TabBarView : public TabStripView {
    Q_OBJECT
public:
    // What the bar draws for one tab.
    struct Item {
        QString title;
        bool isDirty = false;
        std::optional<QString> toolTip;
        bool isMissingOnDisk = false;
        bool isPinned = false;
        // Who the tab is (its document), kept as tabs come, go and move;
        // 0 where the tab is known only by its place.
        quintptr identity = 0;
        bool operator==(const Item&) const = default;
    };
    // A tab's identity and how many tabs before it share that identity: the
    // same for a tab wherever it moves.
    using TabKey = std::pair<quintptr, int>;
    static std::vector<TabKey> tabKeys(const QList<Item>& items);

    // What the accessory box at a tab's right end shows.
    enum class AccessoryMark { none, closeBox, dirtyDot, missingMark };

    explicit TabBarView(QWidget* parent = nullptr);
    ~TabBarView() override;

    const QList<Item>& items() const { return m_items; }
    void setItems(const QList<Item>& items);
    int selectedIndex() const { return m_selectedIndex; }
    void setSelectedIndex(int index);
    bool isPaneFocused() const { return m_isPaneFocused; }
    void setPaneFocused(bool focused);
    // Nothing lies between the bar and the editor below (no find bar).
    bool opensOntoEditor() const { return m_opensOntoEditor; }
    void setOpensOntoEditor(bool opens);
    std::function<void(int)> onSelect;
    std::function<void(int)> onClose;
    std::function<void()> onBarClicked;
    std::function<void()> onNewTab;
    std::function<void()> onSplitRight;
    std::function<void()> onSplitDown;
    // Dragging a tab: the token naming the drag (none refuses it), a tab
    // dropped on this bar at an index, and this bar's tab dropped outside
    // every editor window, at a screen point.
    std::function<std::optional<QString>(int)> makeDragToken;
    std::function<void(const QString& token, int index)> onDropTab;
    std::function<void(const QString& token, const QPoint& screenPoint)> onDropOutside;
    // The context menu's questions and answers; a missing answer leaves
    // its item disabled.
    std::function<std::optional<QString>(int)> revealableURL;
    std::function<void(const QString&)> onRevealInSidebar;
    std::function<std::optional<QString>(int)> pinnableURL;
    std::function<void(const QString&)> onTogglePin;
    using Paths = std::pair<QString, std::optional<QString>>; // absolute, relative
    std::function<std::optional<Paths>(int)> copyablePaths;
    std::function<void(const QString&)> onCopyPath;

    // Close Tab, Reveal in Sidebar, Pin or Unpin File, Copy Path and Copy
    // Relative Path, for the tab under `point`.
    QMenu* menuFor(const QPointF& point) override;
    void contextCloseTab();
    void contextRevealInSidebar();
    void contextTogglePin();
    void contextCopyPath();
    void contextCopyRelativePath();

    std::optional<int> mouseDownIndex() const { return interaction().pressedIndex(); }
    const std::optional<QString>& draggingToken() const { return m_draggingToken; }

    // The box at the right end of a tab that holds its close box, unsaved
    // dot or missing mark.
    QRectF accessoryBox(int index) { return closeBox(index); }
    AccessoryMark accessoryMark(int index);

    // The tooltip rectangles, as the last layout registered them.
    const QList<std::pair<QRectF, QString>>& toolTipRects() const { return m_toolTips; }
    void rebuildToolTips();

    // The accessible label of a tab: its title, then "pinned", "missing on
    // disk" and "unsaved changes" where they apply, joined with ", ".
    static QString accessibilityDescription(const Item& item);

    ChromeButton* newTabButton() const { return m_newTabButton; }
    ChromeButton* splitRightButton() const { return m_splitRightButton; }
    ChromeButton* splitDownButton() const { return m_splitDownButton; }

    void applyChromeMetrics();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    int tabCount() const override { return int(m_items.size()); }
    QStringList tabTitles() const override;
    bool showsCloseBox(int index) override { return accessoryMark(index) == AccessoryMark::closeBox; }
    void windowButtonInsetChanged() override { rebuildToolTips(); }

private:
    void drawTab(QPainter& painter, int index);
    void drawBottomHairline(QPainter& painter);
    void drawCloseBox(QPainter& painter, const QRectF& box, bool highlighted);
    void drawMissingMark(QPainter& painter, const QRectF& box, const QColor& color);
    static QPainterPath tabShape(const QRectF& r);
    void click(const QPointF& point, int clickCount);
    void beginTabDrag(int index);
    void drawDropMark(QPainter& painter);

    QList<Item> m_items;
    int m_selectedIndex = -1;
    // The tab last selected, as a reader was told it.
    std::optional<TabKey> m_selectedKey;
    bool m_isPaneFocused = false;
    bool m_opensOntoEditor = true;
    ChromeButton* m_newTabButton = nullptr;
    ChromeButton* m_splitRightButton = nullptr;
    ChromeButton* m_splitDownButton = nullptr;
    QList<std::pair<QRectF, QString>> m_toolTips;
    std::optional<QPointF> m_windowDragPoint; // a press on the empty bar
    std::optional<QString> m_draggingToken;
    std::optional<QString> m_menuRevealURL;
    std::optional<QString> m_menuPinURL;
    std::optional<QString> m_menuAbsolutePath;
    std::optional<QString> m_menuRelativePath;
};

} // namespace morwick
