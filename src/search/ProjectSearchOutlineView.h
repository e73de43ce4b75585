#pragma once

#include <QTreeView>

#include <functional>

namespace morwick {

// The outline of find-in-folder results. Return and Enter ask to open the
// selected row, Escape asks to close the panel; every other key keeps its
// usual meaning (arrows move the selection and fold rows). A selected row
// is filled in one colour across the whole width, its indentation and
// disclosure arrow included; the rows' delegate draws their contents.
class ProjectSearchOutlineView final : public QTreeView {
    Q_OBJECT
public:
    explicit ProjectSearchOutlineView(QWidget* parent = nullptr);

    std::function<void()> onActivateRow;
    std::function<void()> onCancel;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

} // namespace morwick
