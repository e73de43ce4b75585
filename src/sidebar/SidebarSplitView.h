#pragma once

#include <QSplitter>

#include <functional>

namespace morwick {

// The split of a window's sidebar and editor column, side by side with a
// thin divider. It reports the start and end of a divider drag and a double
// click on the divider to its owner.
class SidebarSplitView : public QSplitter {
    Q_OBJECT
public:
    explicit SidebarSplitView(QWidget* parent = nullptr);

    std::function<void()> onDividerDragBegan;
    std::function<void()> onDividerDragEnded;
    std::function<void()> onDividerDoubleClick;

protected:
    QSplitterHandle* createHandle() override;
};

} // namespace morwick
