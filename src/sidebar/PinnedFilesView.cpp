/*
 * Shows the pins of one scope as a table, or a centred message when there are none. A new scope, a
 * change signal from PinStore, a reorder and new chrome sizes lead to reload(), which rebuilds the
 * pins, their nodes and the model's items together, so that a row number means the same in all
 * three. Clicks and menu commands go the other way: clickedPin() turns a row into a pin, which
 * goes on to onOpen, PinStore or the file manager. The active file is kept as a path, and its row
 * is looked up again after each reload.
 */
#include "sidebar/PinnedFilesView.h"

#include "core/ChromeMetrics.h"
#include "core/Theme.h"
#include "platform/NativePath.h"
#include "platform/Workspace.h"
#include "sidebar/FileCellDelegate.h"
#include "sidebar/FileTreeModel.h"
#include "sidebar/PathRelation.h"
#include "sidebar/PinStore.h"
#include "sidebar/VaultLocation.h"
#include "widgets/LabelColor.h"
#include "widgets/ReorderableSidebarTableView.h"
#include "widgets/SidebarSymbolView.h"

#include <QAction>
#include <QDir>
#include <QFontMetrics>
#include <QGridLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QTextLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace morwick {

namespace {

// The text as it fits in `lines` lines of `width` pixels, wrapped by word:
// the whole text when it fits, else the lines that fit with the last one
// ending in an ellipsis.
QString fitLines(const QString& text, const QFont& font, int width, int lines)
{
    // Without a usable width there is nothing to wrap to, so the text is returned whole.
    if (width <= 0 || lines <= 0)
        return text;
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QList<int> starts;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        starts << line.textStart();
    }
    layout.endLayout();
    // starts holds the first character of each line. With three lines where two are allowed, the
    // first stays as it is and everything from starts[1] on is elided to one line's width.
    if (starts.size() <= lines)
        return text;
    const int last = starts[lines - 1];
    return text.left(last) + QFontMetrics(font).elidedText(text.mid(last), Qt::ElideRight, width);
}

} // namespace

PinnedFilesView::PinnedFilesView(QWidget* parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

    m_table = new ReorderableSidebarTableView(this);
    m_cells = new FileCellDelegate(m_table);
    m_cells->rowPoints = 26;
    m_table->setItemDelegate(m_cells);
    m_table->setModel(&m_model);
    m_table->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_table->onAction = [this] { rowClicked(); };
    m_table->onDoubleAction = [this] { rowClicked(); };
    QPointer<PinnedFilesView> self(this);
    m_table->onReorder = [self](int from, int to) {
        if (!self)
            return;
        PinStore::move(from, to, self->m_scope);
        // A move that changes the stored list has already caused a reload through changed(); this
        // call also covers a move that wrote nothing.
        self->reload();
    };
    buildContextMenu();

    m_emptyStack = new QWidget(this);
    auto* stack = new QVBoxLayout(m_emptyStack);
    stack->setContentsMargins(0, 0, 0, 0);
    m_emptyIcon = new SidebarSymbolView(Theme::quaternaryLabel(), m_emptyStack);
    m_emptyLabel = new QLabel(tr("No pinned files"), m_emptyStack);
    m_emptyLabel->setAlignment(Qt::AlignCenter);
    // A narrow sidebar wraps the headline rather than cutting off its ends.
    m_emptyLabel->setWordWrap(true);
    setLabelColor(m_emptyLabel, Theme::tertiaryLabel());
    m_emptyHint = new QLabel(hintText(), m_emptyStack);
    m_emptyHint->setAlignment(Qt::AlignCenter);
    m_emptyHint->setWordWrap(true);
    setLabelColor(m_emptyHint, Theme::quaternaryLabel());
    stack->setSpacing(0);
    // applyChromeMetrics() finds the two spacers by position, at items 1 and 3, and gives them
    // their heights, so the order of these five entries must stay in step with it.
    stack->addWidget(m_emptyIcon, 0, Qt::AlignHCenter);
    stack->addSpacing(0);
    stack->addWidget(m_emptyLabel);
    stack->addSpacing(0);
    stack->addWidget(m_emptyHint);
    // The empty state gives way in a narrow sidebar rather than widen it.
    m_emptyStack->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    // The table and the message share one grid cell; reload() shows one of them at a time.
    grid->addWidget(m_table, 0, 0);
    grid->addWidget(m_emptyStack, 0, 0, Qt::AlignVCenter);

    // Also loads the pins for the first time, since it calls reload(); the table, the labels and
    // their layout must exist by now.
    applyChromeMetrics();
    connect(&PinStore::shared(), &PinStore::changed, this, [this] { reload(); });
}

// Child widgets would otherwise go in the base class destructor, which runs after the members are
// destroyed.
PinnedFilesView::~PinnedFilesView()
{
    // The model is a member: the table must let go of it first.
    delete m_table.data();
}

void PinnedFilesView::buildContextMenu()
{
    m_contextMenu = new QMenu(this);
    const auto add = [this](const QString& title, void (PinnedFilesView::*handler)()) {
        QAction* action = m_contextMenu->addAction(title);
        connect(action, &QAction::triggered, this, handler);
    };
    add(tr("Open"), &PinnedFilesView::contextOpen);
    add(tr("Unpin File"), &PinnedFilesView::contextUnpin);
    m_contextMenu->addSeparator();
    add(tr("Show in File Manager"), &PinnedFilesView::contextRevealInFileManager);
    m_table->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_table, &QWidget::customContextMenuRequested, this, &PinnedFilesView::showContextMenu);
    // The row stays the menu's until the menu has closed and its item ran.
    connect(m_contextMenu, &QMenu::aboutToHide, this, [this] {
        QMetaObject::invokeMethod(this, [this] { m_menuRow = -1; }, Qt::QueuedConnection);
    });
}

void PinnedFilesView::setScope(const std::optional<QString>& folder)
{
    const std::optional<QString> standardized =
        folder ? std::optional<QString>(PathRelation::standardized(*folder)) : std::nullopt;
    // Compared in standardized form, so another spelling of the same folder causes no reload.
    if (standardized == m_scope)
        return;
    m_scope = standardized;
    reload();
}

void PinnedFilesView::reload()
{
    // The selection is remembered as a pin rather than a row number, as rows may shift. It must be
    // read before m_pins is replaced, while the table's rows still match it.
    const std::optional<PinnedFile> selected = [this]() -> std::optional<PinnedFile> {
        const int row = m_table->targetRow();
        return row >= 0 && row < m_pins.size() ? std::optional<PinnedFile>(m_pins[row]) : std::nullopt;
    }();

    m_pins = PinStore::pins(m_scope);
    std::vector<FileNode::Ptr> nodes;
    nodes.reserve(size_t(m_pins.size()));
    QList<QStandardItem*> items;
    const QString home = QDir::homePath();
    for (const PinnedFile& pin : std::as_const(m_pins)) {
        nodes.push_back(FileNode::make(pin.path, false));
        auto* item = new QStandardItem(NativePath::displayed(PinStore::displayName(pin, m_pins)));
        // The item keeps a bare pointer and does not own the node. Moving the vector into m_nodes
        // later leaves the nodes at their addresses, so the pointer stays good.
        item->setData(QVariant::fromValue(static_cast<void*>(nodes.back().get())), FileTreeModel::nodeRole);
        item->setToolTip(NativePath::displayed(VaultLocation::display(pin.path, home)));
        item->setEditable(false);
        items << item;
    }
    // The old items must go before the old nodes they point to; in the other order the table's
    // items would for a moment hold dangling pointers.
    m_model.clear();
    m_nodes = std::move(nodes);
    for (QStandardItem* item : std::as_const(items))
        m_model.appendRow(item);
    // Clearing the model dropped the selection. A pin that is no longer listed is not selected
    // again.
    if (selected) {
        if (const qsizetype row = m_pins.indexOf(*selected); row >= 0)
            m_table->selectionModel()->setCurrentIndex(m_model.index(int(row), 0), QItemSelectionModel::ClearAndSelect);
    }

    const bool empty = m_pins.isEmpty();
    m_emptyStack->setVisible(empty);
    m_table->setVisible(!empty);
    // The folder wording needs both a scope and at least one existing pin elsewhere; with none
    // anywhere the general text is the more telling one.
    m_emptyLabel->setText(!m_scope || PinStore::pins().isEmpty() ? tr("No pinned files")
                                                                  : tr("No pinned files in this folder"));
    refreshActiveMark();
}

void PinnedFilesView::applyChromeMetrics()
{
    m_emptyIcon->setSymbol(QStringLiteral("pin"), Chrome::size(26, 9), tr("No pinned files"));
    QFont font = m_emptyLabel->font();
    font.setPointSizeF(Chrome::size(12, 9));
    m_emptyLabel->setFont(font);
    QFont small = m_emptyHint->font();
    small.setPointSizeF(Chrome::size(11, 9));
    m_emptyHint->setFont(small);
    // At most two lines of hint.
    m_emptyHint->setMaximumHeight(2 * QFontMetrics(small).lineSpacing());
    // Icon, pad(10), label, pad(4), hint.
    QLayout* stack = m_emptyStack->layout();
    stack->itemAt(1)->spacerItem()->changeSize(0, int(Chrome::pad(10)), QSizePolicy::Minimum, QSizePolicy::Fixed);
    stack->itemAt(3)->spacerItem()->changeSize(0, int(Chrome::pad(4)), QSizePolicy::Minimum, QSizePolicy::Fixed);
    // The stack spans the list's width and keeps pad(12) clear on both sides
    // of its contents.
    stack->setContentsMargins(int(Chrome::pad(12)), 0, int(Chrome::pad(12)), 0);
    // A layout does not notice a changed spacer by itself and has to be told to compute its sizes
    // afresh.
    stack->invalidate();
    // Comes after the hint's font is set, since the wrapping is measured with that font.
    fitHint();
    reload();
    updateGeometry();
}

QString PinnedFilesView::hintText()
{
    return tr("File ▸ Pin File keeps the file you’re editing here.");
}

void PinnedFilesView::fitHint()
{
    // pad(24) allows for the pad(12) margins on both sides; the floor at 0 keeps a very narrow
    // widget from giving a negative width.
    const int width = std::max(0, this->width() - int(Chrome::pad(24)));
    // At most two lines of hint: in a narrow sidebar the second ends in an
    // ellipsis rather than the text being cut off above and below.
    const QString hint = fitLines(hintText(), m_emptyHint->font(), width, 2);
    // Each fit starts from the full hint, so widening the sidebar brings words back. An unchanged
    // result is not set again, which spares needless layout work while resizing.
    if (m_emptyHint->text() != hint)
        m_emptyHint->setText(hint);
}

void PinnedFilesView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fitHint();
}

void PinnedFilesView::highlightActiveFile(const std::optional<QString>& path)
{
    // Standardized like the listed pins, because refreshActiveMark() looks for an equal path. Kept
    // even when no pin matches, so that pinning the file later marks its row.
    m_activeFilePath = path ? std::optional<QString>(PathRelation::standardized(*path)) : std::nullopt;
    refreshActiveMark();
}

void PinnedFilesView::refreshActiveMark()
{
    // The row stays -1 when there is no active file or it is not among the listed pins.
    qsizetype row = -1;
    if (m_activeFilePath)
        row = m_pins.indexOf(PinnedFile{*m_activeFilePath});
    m_table->setActiveRow(int(row));
}

// A row noted for the context menu goes before the table's own target row. The pin is returned by
// value, so it outlives a reload() that replaces m_pins, as happens when contextUnpin() removes
// it.
std::optional<PinnedFile> PinnedFilesView::clickedPin() const
{
    const int row = m_menuRow >= 0 ? m_menuRow : m_table->targetRow();
    if (row < 0 || row >= m_pins.size())
        return std::nullopt;
    return m_pins[row];
}

void PinnedFilesView::rowClicked()
{
    const std::optional<PinnedFile> pin = clickedPin();
    if (pin && onOpen)
        onOpen(pin->path);
}

void PinnedFilesView::showContextMenu(const QPoint& position)
{
    // Noted before the menu is updated and shown, since both the enabling of its items and the
    // command chosen later find their pin through clickedPin().
    m_menuRow = m_table->indexAt(position).row();
    menuNeedsUpdate();
    m_contextMenu->popup(m_table->viewport()->mapToGlobal(position));
}

void PinnedFilesView::menuNeedsUpdate()
{
    const bool enabled = clickedPin().has_value();
    for (QAction* action : m_contextMenu->actions()) {
        if (!action->isSeparator())
            action->setEnabled(enabled);
    }
}

void PinnedFilesView::contextOpen()
{
    const std::optional<PinnedFile> pin = clickedPin();
    if (pin && onOpen)
        onOpen(pin->path);
}

void PinnedFilesView::contextUnpin()
{
    // Needs no reload of its own: a removal that changes the list emits changed(), which the
    // constructor connected to reload().
    if (const std::optional<PinnedFile> pin = clickedPin())
        PinStore::remove(pin->path);
}

void PinnedFilesView::contextRevealInFileManager()
{
    if (const std::optional<PinnedFile> pin = clickedPin())
        Workspace::revealInFileManager(pin->path, window());
}

} // namespace morwick
