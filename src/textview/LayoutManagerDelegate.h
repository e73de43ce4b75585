#pragma once

#include "textmodel/Range.h"

#include <QList>

namespace morwick {

class LayoutManager;

// Says which characters a layout manager hides (folds). The layout manager
// asks at layout time and keeps no copy: the owner shifts its ranges after
// an edit and invalidates the layout of what changed.
class LayoutManagerDelegate {
public:
    virtual ~LayoutManagerDelegate() = default;
    // The hidden ranges that meet `range`, in the current text: sorted by
    // location; they may nest or touch.
    virtual QList<Range> hiddenRanges(const LayoutManager* layoutManager, Range range) const = 0;
};

} // namespace morwick
