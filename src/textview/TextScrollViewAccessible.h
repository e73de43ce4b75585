#pragma once

#include <QAccessibleWidget>

namespace morwick {

class TextScrollView;

// A text scroll view for accessibility: the parent of the text view, of the
// ruler while it shows and of the scrollers while they show, in that order,
// so that a reader walking down from the window, or hit-testing, reaches the
// gutter beside the text as well as the text. It owns nothing; the children
// are the widgets' own interfaces.
class TextScrollViewAccessible : public QAccessibleWidget {
public:
    explicit TextScrollViewAccessible(TextScrollView* view);

    // Installs the factory that makes this interface for every text scroll
    // view.
    static void install();

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;

private:
    QWidgetList children() const;
};

} // namespace morwick
