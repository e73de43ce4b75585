/*
 * Shows the drawer's terminals as a reorderable list, or a hint when there are none, and passes
 * clicks, drags and menu choices to the owner through callbacks. m_sessions is what the rows are
 * painted from; the string list model mirrors its titles and supplies the row count, so a change
 * to m_sessions must be followed by reloadTable(). The owner answers a callback by calling
 * reload() with new rows or a new selected id. The active mark is worked out from that id and
 * handed to the table, apart from the table's own selection.
 */
#include "terminal/TerminalSessionsView.h"

#include "core/AppSettings.h"
#include "core/ChromeFont.h"
#include "core/ChromeMetrics.h"
#include "core/ShortcutOverrides.h"
#include "core/TabNumberShortcut.h"
#include "core/Theme.h"
#include "terminal/TerminalSessionCellView.h"
#include "widgets/LabelColor.h"
#include "widgets/ReorderableSidebarTableView.h"
#include "widgets/SidebarSymbolView.h"

#include <QFontMetricsF>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QStringListModel>
#include <QSpacerItem>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace morwick {

namespace {

const char* const contextNewAction = "contextNew";

} // namespace

// Paints each row's cell; the row backgrounds and the active mark are the
// table's.
class TerminalSessionsView::CellPainter : public QStyledItemDelegate {
public:
    // The view is both the delegate's parent and its data source, so the reference stays valid for
    // as long as the delegate is used.
    CellPainter(TerminalSessionsView& owner)
        : QStyledItemDelegate(&owner)
        , m_owner(owner)
    {
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The model can briefly have more rows than m_sessions, because reload() replaces the list
        // before it updates the model.
        if (index.row() < 0 || index.row() >= m_owner.m_sessions.size())
            return;
        TerminalSessionCellView cell;
        cell.configure(m_owner.m_sessions[index.row()].title, shortcutForRow(index.row()));
        cell.paint(*painter, option.rect);
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The height is computed on each call and is the same for every row, which uniform item
        // sizes on the table depend on.
        return QSize(QStyledItemDelegate::sizeHint(option, index).width(), int(Chrome::pad(26)));
    }

private:
    TerminalSessionsView& m_owner;
};

TerminalSessionsView::TerminalSessionsView(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("TerminalSessionsView"));
    // Ignoring the width hint keeps the list's contents from deciding how wide the sidebar is.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);

    m_model = new QStringListModel(this);
    m_cells = new CellPainter(*this);
    m_table = new ReorderableSidebarTableView(this);
    m_table->setObjectName(QStringLiteral("terminal"));
    m_table->setItemDelegate(m_cells);
    m_table->setModel(m_model);
    m_table->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->onAction = [this] { rowClicked(); };
    // A double click does the same as a single one, so a quick second click still selects a
    // terminal.
    m_table->onDoubleAction = [this] { rowClicked(); };
    // The owner's callback may delete this view, so the lambda holds a guarded pointer and tests
    // it again after the call.
    QPointer<TerminalSessionsView> self(this);
    m_table->onReorder = [self](int from, int to) {
        if (!self)
            return;
        // The id is read before the callback, since a reload() inside it replaces m_sessions and
        // the old index would then name another terminal.
        const QUuid moved = from >= 0 && from < self->m_sessions.size() ? self->m_sessions[from].id : QUuid();
        if (self->onReorder)
            self->onReorder(from, to);
        // The table expects row `to` to be the moved one now; the owner's
        // reload has done that, else the list moves the row itself.
        if (self && to >= 0 && to < self->m_sessions.size() && self->m_sessions[to].id != moved
            && from >= 0 && from < self->m_sessions.size()) {
            // Example with rows A, B, C and a drag from 0 to 2: if the owner has reloaded, row 2
            // is already A and this is skipped. Otherwise row 2 is still C, and the move gives B,
            // C, A.
            self->m_sessions.move(from, to);
            self->reloadTable();
        }
        // The moved row stays the selected one, where it now is: rows
        // retitled in place keep the selection at the old place, which
        // would show a second row as selected beside the drawer's tab.
        if (self && to >= 0 && to < self->m_model->rowCount())
            self->m_table->selectionModel()->setCurrentIndex(self->m_model->index(to), QItemSelectionModel::ClearAndSelect);
    };
    grid->addWidget(m_table, 0, 0);

    m_contextMenu = new QMenu(this);
    const auto addItem = [this](const QString& title, const char* name, void (TerminalSessionsView::*action)()) {
        QAction* item = m_contextMenu->addAction(title);
        // menuNeedsUpdate() tells the items apart by this name, not by the title, which is
        // translated.
        item->setObjectName(QString::fromLatin1(name));
        connect(item, &QAction::triggered, this, action);
    };
    addItem(tr("New Terminal"), contextNewAction, &TerminalSessionsView::contextNew);
    addItem(tr("Rename Terminal…"), "contextRename", &TerminalSessionsView::contextRename);
    addItem(tr("Close Terminal"), "contextClose", &TerminalSessionsView::contextClose);
    connect(m_contextMenu, &QMenu::aboutToShow, this, &TerminalSessionsView::menuNeedsUpdate);
    m_table->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_table, &QWidget::customContextMenuRequested, this, &TerminalSessionsView::openContextMenu);

    m_emptyStack = new QWidget(this);
    m_emptyStack->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* stack = new QVBoxLayout(m_emptyStack);
    stack->setContentsMargins(0, 0, 0, 0);
    m_emptyIcon = new SidebarSymbolView(Theme::quaternaryLabel(), m_emptyStack);
    m_emptyLabel = new QLabel(tr("No terminals"), m_emptyStack);
    m_emptyLabel->setAlignment(Qt::AlignCenter);
    setLabelColor(m_emptyLabel, Theme::tertiaryLabel());
    m_emptyHint = new QLabel(tr("View ▸ Show Bottom Terminal Panel opens a shell in this window."), m_emptyStack);
    m_emptyHint->setAlignment(Qt::AlignCenter);
    m_emptyHint->setWordWrap(true);
    setLabelColor(m_emptyHint, Theme::quaternaryLabel());
    stack->setSpacing(0);
    m_iconGap = new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Fixed);
    m_labelGap = new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Fixed);
    stack->addWidget(m_emptyIcon, 0, Qt::AlignHCenter);
    stack->addSpacerItem(m_iconGap);
    stack->addWidget(m_emptyLabel);
    stack->addSpacerItem(m_labelGap);
    stack->addWidget(m_emptyHint);
    // The hint shares the table's grid cell; reload() shows one of the two and hides the other.
    grid->addWidget(m_emptyStack, 0, 0, Qt::AlignCenter);

    // Shortcuts are looked up while a row is painted, so a repaint is enough and the rows need not
    // be rebuilt.
    connect(&ShortcutOverrides::shared(), &ShortcutOverrides::changed, this, [this] {
        m_table->viewport()->update();
        refreshActiveMarks();
    });
    connect(&AppSettings::shared(), &AppSettings::interfaceScaleChanged, this, [this] { applyChromeMetrics(); });

    // This has to come after the labels, spacers and table exist, as it sets sizes on them. The
    // reload() that follows finds the rows unchanged, both lists being empty, and so just shows
    // the hint and hides the table.
    applyChromeMetrics();
    reload({}, std::nullopt);
}

// QObject would cut these connections in its own destructor, which runs after the members of this
// class are gone; a change arriving in between would use them.
TerminalSessionsView::~TerminalSessionsView()
{
    // No change is heard while the view goes.
    disconnect(&ShortcutOverrides::shared(), nullptr, this, nullptr);
    disconnect(&AppSettings::shared(), nullptr, this, nullptr);
}

void TerminalSessionsView::reload(const QList<TerminalSessionSummary>& sessions, const std::optional<QUuid>& selectedID)
{
    // Compared before the assignment below, which would make the two lists equal. Ids count as
    // well as titles, so two terminals with the same title that swap places are still a change.
    const bool sameRows = sessions == m_sessions;
    m_sessions = sessions;
    m_selectedID = selectedID;
    // Only a change of rows rebuilds them; a new selected id moves the mark.
    if (!sameRows)
        reloadTable();
    const bool empty = m_sessions.isEmpty();
    m_emptyStack->setVisible(empty);
    m_table->setVisible(!empty);
    refreshActiveMarks();
}

void TerminalSessionsView::reloadTable()
{
    QStringList titles;
    titles.reserve(m_sessions.size());
    for (const TerminalSessionSummary& session : std::as_const(m_sessions))
        titles << session.title;
    if (titles.size() == m_model->rowCount()) {
        // Same number of rows: retitle in place (keeps a drag and the
        // table's selection going).
        for (int row = 0; row < titles.size(); ++row)
            m_model->setData(m_model->index(row), titles[row]);
        // Cells are painted from m_sessions, not from the model's text, so the visible rows are
        // redrawn even where a title stayed the same.
        m_table->viewport()->update();
        return;
    }
    // Resets the model, which drops the selection and any drag in progress; hence the in-place
    // path above.
    m_model->setStringList(titles);
}

std::optional<QString> TerminalSessionsView::shortcutForRow(int row)
{
    // The shortcut belongs to the position and not to the terminal, so a terminal moved to another
    // row takes that row's shortcut.
    return TabNumberShortcut::display(row);
}

QString TerminalSessionsView::shownTitle(int row) const
{
    if (row < 0 || row >= m_sessions.size())
        return {};
    TerminalSessionCellView cell;
    cell.configure(m_sessions[row].title, shortcutForRow(row));
    // Uses the same cell setup and the table's own row rectangle, so the title is cut as it is on
    // screen.
    return cell.shownTitle(m_table->visualRect(m_model->index(row)));
}

bool TerminalSessionsView::isActiveSessionRow(int row) const
{
    // With no selected id, or an id that is no longer in the list, no row is active.
    return m_selectedID && row >= 0 && row < m_sessions.size() && m_sessions[row].id == *m_selectedID;
}

void TerminalSessionsView::refreshActiveMarks()
{
    // Stays -1 when no row matches. The loop stops at the first match, so at most one row is
    // marked.
    int active = -1;
    for (int row = 0; row < m_sessions.size() && active < 0; ++row) {
        if (isActiveSessionRow(row))
            active = row;
    }
    m_table->setActiveRow(active);
}

void TerminalSessionsView::applyChromeMetrics()
{
    m_emptyIcon->setSymbol(QStringLiteral("terminal"), Chrome::size(26, 9), tr("No terminals"));
    m_emptyLabel->setFont(ChromeFont::system(Chrome::size(12, 9)));
    const QFont hintFont = ChromeFont::system(Chrome::size(11, 9));
    m_emptyHint->setFont(hintFont);
    // At most two lines.
    m_emptyHint->setMaximumHeight(int(std::ceil(QFontMetricsF(hintFont).lineSpacing() * 2)) + 2);
    m_iconGap->changeSize(0, int(Chrome::pad(10)), QSizePolicy::Minimum, QSizePolicy::Fixed);
    m_labelGap->changeSize(0, int(Chrome::pad(4)), QSizePolicy::Minimum, QSizePolicy::Fixed);
    // Changing a spacer's size does not make its layout recompute; without this the old gaps would
    // stay.
    m_emptyStack->layout()->invalidate();
    // Rows take the new height.
    m_table->setUniformItemSizes(false);
    m_table->setUniformItemSizes(true);
    reloadTable();
    m_table->doItemsLayout();
    refreshActiveMarks();
    fitEmptyStack();
}

void TerminalSessionsView::fitEmptyStack()
{
    // The hint wraps at the view's width less the margins.
    const int room = std::max(0, int(width() - Chrome::pad(24)));
    // Set only on a real change, so that a resize in height alone does not start another layout
    // pass.
    if (m_emptyStack->maximumWidth() != room)
        m_emptyStack->setMaximumWidth(room);
}

void TerminalSessionsView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fitEmptyStack();
}

void TerminalSessionsView::rowClicked()
{
    // The range check covers a click that hit no row and a row that has gone from the list since.
    const int row = m_table->targetRow();
    if (row >= 0 && row < m_sessions.size() && onSelect)
        onSelect(m_sessions[row].id);
}

std::optional<TerminalSessionSummary> TerminalSessionsView::clickedSession() const
{
    // The row under the menu comes first; without one, the table's target row is used.
    const int row = m_contextRow >= 0 ? m_contextRow : m_table->targetRow();
    if (row >= 0 && row < m_sessions.size())
        return m_sessions[row];
    return std::nullopt;
}

void TerminalSessionsView::openContextMenu(const QPoint& point)
{
    // Must be set before popup(), which emits aboutToShow and so runs menuNeedsUpdate() on this
    // row. Over empty space the index is invalid and its row is -1.
    m_contextRow = m_table->indexAt(point).row();
    m_contextMenu->popup(m_table->viewport()->mapToGlobal(point));
}

void TerminalSessionsView::menuNeedsUpdate()
{
    const bool hasRow = clickedSession().has_value();
    // "New Terminal" needs no row and stays enabled; the other items are disabled when there is no
    // terminal for them to act on.
    for (QAction* item : m_contextMenu->actions())
        item->setEnabled(item->objectName() == QLatin1String(contextNewAction) || hasRow);
}

void TerminalSessionsView::contextNew()
{
    if (onNew)
        onNew();
}

void TerminalSessionsView::contextRename()
{
    // clickedSession() returns a copy, so the id passed on stays valid even if the callback
    // reloads the list.
    if (const std::optional<TerminalSessionSummary> session = clickedSession(); session && onRename)
        onRename(session->id);
}

void TerminalSessionsView::contextClose()
{
    if (const std::optional<TerminalSessionSummary> session = clickedSession(); session && onClose)
        onClose(session->id);
}

} // namespace morwick
