#pragma once

#include <QSplitter>

#include <functional>

namespace morwick {

// The split of a window's sidebar and editor column, side by side. The
// divider itself takes no room and draws nothing (the sidebar draws its own
// separator); its grip is a band of 2 × 4 points centred on the gap,
// overlapping both panes. A press in the grip reports the start and end of
// the drag around it; a double click there reports only the double click.
class SidebarSplitView : public QSplitter {
    Q_OBJECT
public:
    explicit SidebarSplitView(QWidget* parent = nullptr);

    // Half the grip's width.
    static constexpr int gripPad = 4;

    std::function<void()> onDividerDragBegan;
    std::function<void()> onDividerDragEnded;
    std::function<void()> onDividerDoubleClick;

    // The widened hit rectangle of the divider after widget `index`; empty
    // when there is no widget on one side of it.
    static QRect effectiveDividerRect(const QSplitter& split, int index, int pad);

protected:
    QSplitterHandle* createHandle() override;

private:
    friend class SidebarSplitHandle;
    void moveDivider(int position, int index) { moveSplitter(position, index); }
};

} // namespace morwick
