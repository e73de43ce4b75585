#pragma once

#include <QList>
#include <QString>
#include <QWidget>

class QVBoxLayout;

namespace morwick {

// A group of settings rows: each row a label with its control at the
// trailing edge and an optional note under the label, 13 points of room
// above and below, and a hairline between consecutive rows. As a panel it
// also draws a rounded, outlined surface behind its content.
class SettingsGroupView final : public QWidget {
    Q_OBJECT
public:
    struct Row {
        QString label;
        QWidget* control = nullptr;
        QString note;
    };

    // A group of fixed width; rows are added with addRow.
    explicit SettingsGroupView(int width, QWidget* parent = nullptr);

    void addRow(const Row& row);
    int rowCount() const { return int(m_rows.size()); }
    // The row holding a control, or null.
    QWidget* rowOf(const QWidget* control) const;

    bool isPanel() const { return m_isPanel; }
    void setPanel(bool panel);

    // Where the separators lie now, top to bottom: one between consecutive
    // rows (none after the last).
    QList<int> separatorPositions() const;
    // The separators' thickness: one device pixel, half a point where the
    // window is not known.
    double separatorThickness() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    int m_width = 0;
    bool m_isPanel = false;
    QVBoxLayout* m_layout = nullptr;
    QList<QWidget*> m_rows;
};

} // namespace morwick
