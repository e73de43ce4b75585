#pragma once

#include <QColor>
#include <QFlags>
#include <QFont>

namespace morwick {

// The attributes of a whole text storage: there are no per-character
// attributes. Every tab advances to the next multiple of `tabInterval`
// (there are no tab stops); `lineSpacing` is added below every row.
struct TextAttributes {
    QFont font;
    QColor foreground = Qt::black;
    qreal lineSpacing = 0;
    qreal tabInterval = 28;

    bool operator==(const TextAttributes& other) const
    {
        return font == other.font && foreground == other.foreground && lineSpacing == other.lineSpacing
            && tabInterval == other.tabInterval;
    }
};

// What an edit of a text storage changed.
enum class EditAction { Characters = 1, Attributes = 2 };
Q_DECLARE_FLAGS(EditMask, EditAction)
Q_DECLARE_OPERATORS_FOR_FLAGS(EditMask)

} // namespace morwick
