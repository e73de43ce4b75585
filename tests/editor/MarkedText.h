#pragma once

#include "textmodel/EditPlan.h"
#include "textmodel/TextEdit.h"
#include "textmodel/Range.h"

#include <QList>
#include <QString>

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

namespace morwick {

// Text with its carets written inline, so that a failing test shows both at
// once: `|` is an empty caret, `[…]` a selection; several of each may appear.
// A backslash takes the next character literally (`\|`, `\[`, `\]`, `\\`).
struct MarkedText {
    QString text;
    QList<Range> carets;
};

MarkedText parseMarked(const QString& marked);
QString printMarked(const QString& text, const QList<Range>& carets);

// The text after the edits, applied from the last to the first.
QString applyEdits(const QString& text, const QList<TextEdit>& edits);

// The marked text after a whole plan, or "(nothing)" when there is no plan.
QString printAfter(const QString& text, const std::optional<EditPlan>& plan);

// Names the rows of a parameterised table after their `name` field.
struct RowName {
    template <class Param>
    std::string operator()(const testing::TestParamInfo<Param>& info) const
    {
        return info.param.name;
    }
};

inline void PrintTo(const Range& r, std::ostream* os)
{
    *os << "(" << r.loc << ", " << r.len << ")";
}

inline void PrintTo(const TextEdit& e, std::ostream* os)
{
    *os << "(" << e.range.loc << ", " << e.range.len << ") -> \"" << e.replacement.toStdString() << '"';
}

} // namespace morwick

// Lets gtest print QStrings in failure messages.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
