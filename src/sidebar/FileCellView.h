#pragma once

#include "sidebar/FileNode.h"

#include <QWidget>

#include <optional>

class QLineEdit;

namespace morwick {

// The cell of the file tree and the pinned list: the file's icon, its name
// and, for a pinned file, a pin mark. The name turns into an editable field
// for renaming in place; the cell returns to showing a plain name only
// through configure(). The cell holds its node.
//
// paintCell() draws the same cell without a widget, for lists that paint
// their rows; the widget is what a row shows while its name is edited.
class FileCellView : public QWidget {
    Q_OBJECT
public:
    // Where the parts of a cell go in its bounds.
    struct Layout {
        QRectF icon;
        QRectF label;
        QRectF pin;
    };

    explicit FileCellView(QWidget* parent = nullptr);

    // Binds the cell and leaves editing: the title is `displayName`, or the
    // node's file name when none is given.
    void configure(const FileNode::Ptr& node, const std::optional<QString>& displayName, bool isPinned);
    // Re-reads the interface scale: font, icon, pin mark and layout.
    void applyChromeMetrics();
    // Makes the name an editable field. Focusing it and selecting the text
    // are the caller's business; it learns the end through the field's
    // signals.
    void beginEditing();

    const FileNode::Ptr& node() const { return m_node; }
    bool isPinned() const { return m_isPinned; }
    bool isEditing() const;
    QLineEdit* label() const { return m_label; }
    Layout cellLayout() const { return layout(rect(), m_isPinned); }

    static Layout layout(const QRectF& bounds, bool isPinned);
    static QFont labelFont();
    // The title's colour: dimmed for a link that leads nowhere.
    static QColor titleColor(const FileNode& node);
    // Draws a cell: icon, title (unless `drawTitle` is false) and pin mark.
    static void paintCell(QPainter& painter, const QRectF& bounds, const FileNode& node, const QString& title,
        bool isPinned, bool drawTitle = true);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    FileNode::Ptr m_node;
    bool m_isPinned = false;
    QLineEdit* m_label;
};

} // namespace morwick
