#pragma once

#include <QAccessibleWidget>

#include <vector>

namespace morwick {

class RulerView;

// A ruler as an accessible group whose children are the static-text
// elements the ruler lists (bookmarks in the gutter). The children are
// asked for again each time their number is read, so they follow scrolling.
class RulerViewAccessible : public QAccessibleWidget {
public:
    explicit RulerViewAccessible(RulerView* ruler);
    ~RulerViewAccessible() override;

    // Installs the factory that makes this interface for every ruler.
    static void install();

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;

private:
    void refresh() const;
    void clear() const;

    mutable std::vector<QAccessible::Id> m_children;
};

} // namespace morwick
