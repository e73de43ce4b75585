#pragma once

#include <QPointF>
#include <QRectF>

#include <functional>
#include <optional>

namespace morwick {

// What a strip of tabs does with the pointer, apart from drawing it: the tab
// and close box under the pointer, what a press means (close a tab, select
// one and get ready to drag it, or a press on the strip itself), when a
// pressed tab has moved far enough to be dragged, where a dragged tab would
// land, and which tab a context menu belongs to. A pane's tab bar and the
// terminal drawer's strip both keep their pointer state here; each step
// reports what the strip must do, so the rules are tested without a widget.
class TabStripInteraction {
public:
    // The strip as the interaction reads it, asked afresh at every step.
    struct Geometry {
        std::function<int()> tabCount;
        // Empty outside the tabs.
        std::function<QRectF(int)> tabRect;
        std::function<QRectF(int)> closeBox;
        // Whether tab `index` draws its close box now (a close box not drawn
        // is part of the tab's body).
        std::function<bool(int)> showsCloseBox;
    };

    // What the second click of a double click on a tab's body does: nothing
    // (a pane's tab bar), or the same as a first click (the terminal strip).
    enum class SecondClick { ignored, presses };

    enum class Button { left, middle, other };

    // What the strip does after a press.
    enum class Action {
        none,        // nothing: the press is not the strip's
        selectTab,   // select `index`; a drag of it may follow
        closeTab,    // close `index`
        pressStrip,  // a single press on the strip outside the tabs
        doubleClickStrip, // a double click there
    };
    struct Outcome {
        Action action = Action::none;
        int index = -1;
        bool operator==(const Outcome&) const = default;
    };

    // A press moving farther than this from where it started drags the tab.
    static constexpr double dragThreshold = 4.0;

    TabStripInteraction(Geometry geometry, SecondClick secondClick);

    // The first tab whose rectangle holds `point`.
    std::optional<int> tabAt(const QPointF& point) const;

    std::optional<int> hoveredIndex() const { return m_hoveredIndex; }
    bool hoveredClose() const { return m_hoveredClose; }
    // Hover as the pointer at `point` makes it; true when it changed.
    bool updateHover(const QPointF& point);
    // No hover; true when there was some.
    bool clearHover();

    // A press (or the `clickCount`th click) of `button` at `point`. A left
    // press ends any earlier one; a tab it selects is the pressed tab.
    Outcome press(const QPointF& point, Button button, int clickCount);
    // The tab pressed and not yet dragged.
    std::optional<int> pressedIndex() const { return m_dragging ? std::nullopt : m_pressedIndex; }
    // The tab pressed or being dragged.
    std::optional<int> heldIndex() const { return m_pressedIndex; }
    bool isDragging() const { return m_dragging; }
    QPointF pressPoint() const { return m_pressPoint; }
    // Where in its tab the pressed tab was taken.
    QPointF grabOffset() const { return m_grabOffset; }
    // The pointer moved to `point` with the button held: the pressed tab
    // once it has moved past the threshold, which then is being dragged.
    // Null before that, and once the drag has begun.
    std::optional<int> dragToBegin(const QPointF& point);
    // The button came up (or a drag ended elsewhere): no tab is pressed.
    void release();

    // Where a tab dropped at `point` goes: before the first tab whose middle
    // lies right of it, else at the end.
    int insertionIndex(const QPointF& point) const;
    // The index a tab dragged from `from` and dropped into `slot` (an
    // insertion index) takes; null where it would not move.
    static std::optional<int> reorderTarget(int from, int slot);

    // A context menu asked for at `point`: the tab it belongs to, which it
    // remembers as the menu's tab; null over no tab (the menu's tab stays).
    std::optional<int> openMenu(const QPointF& point);
    std::optional<int> menuIndex() const { return m_menuIndex; }

private:
    Geometry m_geometry;
    SecondClick m_secondClick;
    std::optional<int> m_hoveredIndex;
    bool m_hoveredClose = false;
    std::optional<int> m_pressedIndex;
    bool m_dragging = false;
    QPointF m_pressPoint;
    QPointF m_grabOffset;
    std::optional<int> m_menuIndex;
};

} // namespace morwick
