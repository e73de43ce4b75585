#pragma once

#include <QFont>
#include <QRectF>
#include <QString>

#include <optional>

class QPainter;

namespace morwick {

// One row of the sidebar's terminal list: a terminal symbol, the tab's title
// (cut at its end when the row is short) and, flush right, the shortcut that
// selects the tab, which never gives way to the title. Painted by the list's
// item delegate; metrics follow the interface scale at every call.
class TerminalSessionCellView {
public:
    static constexpr const char* reuseIdentifier = "TerminalSessionCell";

    struct Layout {
        QRectF icon;
        QRectF label;
        QRectF shortcutLabel;
    };

    void configure(const QString& title, const std::optional<QString>& shortcut);
    const QString& title() const { return m_title; }
    // Empty when the row has no shortcut (the label is hidden).
    const QString& shortcut() const { return m_shortcut; }
    bool showsShortcut() const { return !m_shortcut.isEmpty(); }

    static QFont labelFont();
    static QFont shortcutFont();
    // Where the parts go in a row of `bounds`.
    Layout layout(const QRectF& bounds) const;
    // The title as drawn in a row of `bounds`: elided at its end.
    QString shownTitle(const QRectF& bounds) const;
    void paint(QPainter& painter, const QRectF& bounds) const;

private:
    QString m_title;
    QString m_shortcut;
};

} // namespace morwick
