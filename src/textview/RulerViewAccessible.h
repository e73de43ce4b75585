#pragma once

#include <QAccessibleWidget>

#include <vector>

namespace morwick {

class RulerView;

// A ruler as an accessible group whose children are the static-text
// elements the ruler lists (bookmarks in the gutter). It owns one registered
// interface per listed element; an element keeps its interface (and so its
// identity for a screen reader) while it stays listed, and the list is
// brought up to date when the ruler says it may have changed and whenever
// its size or a hit test is asked for. Each difference is announced while
// accessibility is on: an element that goes is announced (destroyed) while
// still listed, one that comes once it is listed at its index, one whose
// label changed (its line moved) as a name change.
class RulerViewAccessible : public QAccessibleWidget {
public:
    // Whether bringing the list up to date announces what changed.
    enum class Announce { Nothing, Changes };

    explicit RulerViewAccessible(RulerView* ruler);
    ~RulerViewAccessible() override;

    // Installs the factory that makes this interface for every ruler.
    static void install();

    // Lists the ruler's elements again, keeping the interface of every
    // element still there.
    void update(Announce announce);

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;

private:
    class Element;
    struct Listed {
        QAccessible::Id id;
        int position;
    };

    // Lists the elements again from a const query: the first listing is the
    // reader's own and needs no announcement.
    void refresh() const;
    Element* element(const Listed& listed) const;

    std::vector<Listed> m_children;
    bool m_listed = false;
    bool m_updating = false;
};

} // namespace morwick
