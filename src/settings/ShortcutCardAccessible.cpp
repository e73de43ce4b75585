/*
 * Gives a screen reader one list item for each row the card paints, though the rows have no
 * widgets. The card's constructor calls install, after which Qt builds the list interface through
 * cardFactory when one is asked for. The list makes row interfaces on demand in child and leaves
 * them in Qt's cache, keeping their ids until its destructor deletes them. A row holds just a
 * guarded card pointer and an index, so its answers follow the card's present data.
 */
#include "settings/ShortcutCardAccessible.h"

#include "settings/ShortcutCardView.h"

#include <QAccessible>
#include <QPointer>

namespace morwick {

namespace {

// One row of the card: a list item without a widget of its own.
class CardRowAccessible final : public QAccessibleInterface {
public:
    CardRowAccessible(ShortcutCardView* card, int row)
        : m_card(card)
        , m_row(row)
    {
    }

    // m_card turns null when the card is destroyed, so a row that a reader still holds reports
    // itself invalid instead of reading freed memory.
    bool isValid() const override { return m_card && m_row < m_card->rows().size(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_card ? m_card->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return m_card ? QAccessible::queryAccessibleInterface(m_card) : nullptr; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessible::Role role() const override { return QAccessible::ListItem; }

    QString text(QAccessible::Text kind) const override
    {
        if (!isValid())
            return QString();
        switch (kind) {
        case QAccessible::Name:
            return m_card->spokenText(m_row);
        case QAccessible::Description:
            return m_card->rows().at(m_row).section;
        default:
            return QString();
        }
    }
    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override
    {
        if (!isValid())
            return QRect();
        const ShortcutCardView::Row& row = m_card->rows().at(m_row);
        // The union also covers the gap between command and keys. Mapping the corner is enough,
        // since the size is the same in global coordinates.
        const QRect local = row.actionRect.united(row.keysRect);
        return QRect(m_card->mapToGlobal(local.topLeft()), local.size());
    }

    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        s.selectable = true;
        s.focusable = true;
        const bool current = m_card->currentRow() == m_row;
        s.selected = current;
        s.focused = current && m_card->hasFocus();
        s.invisible = !m_card->isVisible();
        return s;
    }

private:
    QPointer<ShortcutCardView> m_card;
    int m_row;
};

QAccessibleInterface* cardFactory(const QString& className, QObject* object)
{
    // The class name comes from the object's meta-object and so includes the namespace. Null
    // leaves the object to other factories.
    if (className == QLatin1String("morwick::ShortcutCardView") && object && object->isWidgetType())
        return new ShortcutCardAccessible(static_cast<ShortcutCardView*>(object));
    return nullptr;
}

} // namespace

ShortcutCardAccessible::ShortcutCardAccessible(ShortcutCardView* card)
    : QAccessibleWidget(card, QAccessible::List)
{
}

ShortcutCardAccessible::~ShortcutCardAccessible()
{
    // The cache owns the row interfaces, so they are deleted by id; 0 marks a row that was never
    // asked for.
    for (QAccessible::Id id : std::as_const(m_rows)) {
        if (id)
            QAccessible::deleteAccessibleInterface(id);
    }
}

void ShortcutCardAccessible::install()
{
    // Each card calls install, but the static initialiser runs once, so the factory is registered
    // a single time.
    static const bool installed = [] {
        QAccessible::installFactory(cardFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

ShortcutCardView* ShortcutCardAccessible::card() const
{
    return static_cast<ShortcutCardView*>(widget());
}

int ShortcutCardAccessible::childCount() const
{
    return int(card()->rows().size());
}

QAccessibleInterface* ShortcutCardAccessible::child(int index) const
{
    // Also serves focusChild when no row is current: index -1 gives null.
    if (index < 0 || index >= childCount())
        return nullptr;
    // Zeros pad the list to the row count, so it can be indexed by row in whatever order rows are
    // asked for.
    while (m_rows.size() < childCount())
        m_rows.append(0);
    if (!m_rows.at(index))
        m_rows[index] = QAccessible::registerAccessibleInterface(new CardRowAccessible(card(), index));
    return QAccessible::accessibleInterface(m_rows.at(index));
}

int ShortcutCardAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    if (!child)
        return -1;
    // The cast is needed because uniqueId takes a non-const pointer.
    return int(m_rows.indexOf(QAccessible::uniqueId(const_cast<QAccessibleInterface*>(child))));
}

QAccessibleInterface* ShortcutCardAccessible::focusChild() const
{
    return card()->hasFocus() ? child(card()->currentRow()) : nullptr;
}

QAccessible::State ShortcutCardAccessible::state() const
{
    QAccessible::State s = QAccessibleWidget::state();
    s.readOnly = true;
    return s;
}

void ShortcutCardAccessible::tellCurrentRow(ShortcutCardView* card)
{
    // With no reader active, this returns before any interface is built.
    if (!QAccessible::isActive() || !card || card->currentRow() < 0)
        return;
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(card);
    QAccessibleInterface* row = list ? list->child(card->currentRow()) : nullptr;
    if (!row)
        return;
    QAccessibleEvent focus(row, QAccessible::Focus);
    QAccessible::updateAccessibility(&focus);
}

} // namespace morwick
