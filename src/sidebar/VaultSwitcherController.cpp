/*
 * Lays a dimmed overlay with a list of vaults and actions over a host widget and carries out the
 * row the user picks. toggle() stores the host's callbacks, puts the scrim into the host widget,
 * builds the rows from VaultStore and fills the list; dismiss() takes the scrim out again but
 * keeps it for the next opening. The model, the delegate and the selection all go by positions in
 * m_rows, so buildRows() has to be followed by reloadList(). The scrim, panel and header are plain
 * widgets whose painting and clicks are handled in eventFilter().
 */
#include "sidebar/VaultSwitcherController.h"

#include "core/ChromeFont.h"
#include "core/Theme.h"
#include "sidebar/VaultStore.h"
#include "sidebar/VaultSwitcherRowView.h"
#include "sidebar/VaultSwitcherTableView.h"

#include <QDir>
#include <QEvent>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStandardItemModel>
#include <QWidget>

namespace morwick {

namespace {

constexpr int listTopGap = 6;
constexpr int listBottomGap = 8;
constexpr double panelRadius = 10;

// Brings a folder to one spelling, /a/./b/ to /a/b, so that it can equal a vault's path as text.
QString cleanAbsolute(const QString& path) { return QDir::cleanPath(QDir(path).absolutePath()); }

} // namespace

VaultSwitcherController::VaultSwitcherController() { buildPanel(); }

VaultSwitcherController::~VaultSwitcherController()
{
    // While shown, the scrim belongs to the overlay host's widget tree, which deletes it; once
    // detached it has no parent, and only this controller can free it.
    if (m_scrim && !m_scrim->parent())
        delete m_scrim.data();
}

// The scrim fills the overlay host, dims it and takes clicks beside the
// panel; the panel holds the header strip with its title and the list.
void VaultSwitcherController::buildPanel()
{
    auto* scrim = new QWidget;
    scrim->setObjectName(QStringLiteral("VaultSwitcherScrim"));
    scrim->installEventFilter(this);
    m_scrim = scrim;

    auto* panel = new QWidget(scrim);
    panel->setObjectName(QStringLiteral("VaultSwitcherPanel"));
    panel->installEventFilter(this);
    m_panel = panel;

    auto* header = new QWidget(panel);
    header->installEventFilter(this);
    m_headerBox = header;
    m_titleLabel = new QLabel(QStringLiteral("Vaults"), header);
    m_titleLabel->setFont(ChromeFont::system(13, QFont::DemiBold));

    m_table = new VaultSwitcherTableView(panel);
    m_model = new QStandardItemModel(this);
    m_table->setModel(m_model);
    m_rowView = new VaultSwitcherRowView(m_table);
    m_table->setItemDelegate(m_rowView);
    QObject::connect(m_table, &QAbstractItemView::clicked, this, &VaultSwitcherController::rowClicked);
    // A host that still holds the scrim can keep the table alive after this controller is gone, so
    // the callbacks check a guarded pointer instead of using a bare this.
    QPointer<VaultSwitcherController> self(this);
    m_table->onSubmit = [self] {
        if (self)
            self->activateSelection();
    };
    m_table->onCancel = [self] {
        if (self)
            self->dismiss();
    };
}

// The scrim has a parent only between toggle() and dismiss(), so the parent doubles as the open
// flag.
bool VaultSwitcherController::isShowing() const { return m_scrim && m_scrim->parentWidget(); }

void VaultSwitcherController::toggle(const Host& host)
{
    if (isShowing()) {
        dismiss();
        return;
    }
    if (!host.overlayHost)
        return;
    // An overlay host destroyed while the switcher was open takes the scrim and everything in it
    // along, so the panel is built anew.
    if (!m_scrim)
        buildPanel();
    // Stored before the rows are built, because buildRows() asks m_host for the current folder.
    m_host = host;
    m_scrim->setParent(host.overlayHost);
    m_scrim->setGeometry(host.overlayHost->rect());
    host.overlayHost->installEventFilter(this);
    updatePanelWidth();
    buildRows();
    reloadList();
    m_scrim->show();
    m_scrim->raise();
    // The title's colour is set at each opening, so it follows a theme changed since the last one.
    m_titleLabel->setPalette([] {
        QPalette colors;
        colors.setColor(QPalette::WindowText, Theme::secondaryLabel().current());
        return colors;
    }());
    if (m_table->window())
        m_table->setFocus(Qt::OtherFocusReason);
}

void VaultSwitcherController::dismiss()
{
    if (!isShowing())
        return;
    if (m_host.overlayHost)
        m_host.overlayHost->removeEventFilter(this);
    // The keyboard goes back before the list that holds it is hidden, which
    // would pass it along the focus chain first.
    if (m_host.restoreFocus) {
        // Runs from a copy, so the callback stays intact even if it leads to m_host being assigned
        // again.
        const auto restore = m_host.restoreFocus;
        restore();
    }
    m_scrim->hide();
    // Leaving the host makes isShowing() false and passes ownership back to this controller.
    m_scrim->setParent(nullptr);
}

void VaultSwitcherController::updatePanelWidth()
{
    int available = m_scrim ? m_scrim->width() : 0;
    // A scrim that has no width yet borrows that of its parent.
    if (available <= 0 && m_scrim && m_scrim->parentWidget())
        available = m_scrim->parentWidget()->width();
    m_panelWidth = VaultSwitcherRows::panelWidth(available);
    layoutPanel();
}

void VaultSwitcherController::layoutPanel()
{
    if (!m_scrim)
        return;
    const int height = headerHeight + listTopGap + m_listHeight + listBottomGap;
    m_panel->setGeometry((m_scrim->width() - m_panelWidth) / 2, panelTop, m_panelWidth, height);
    m_headerBox->setGeometry(0, 0, m_panelWidth, headerHeight);
    const QSize title = m_titleLabel->sizeHint();
    // Keeps 16 pixels free on either side: a panel 300 wide leaves 268 for the title, and one
    // narrower than 32 leaves 0 rather than a negative width.
    m_titleLabel->setGeometry(16, (headerHeight - title.height()) / 2, std::max(0, m_panelWidth - 32), title.height());
    m_table->setGeometry(0, headerHeight + listTopGap, m_panelWidth, m_listHeight);
}

void VaultSwitcherController::buildRows()
{
    m_currentFolder.reset();
    if (m_host.currentFolder) {
        if (const std::optional<QString> folder = m_host.currentFolder())
            m_currentFolder = cleanAbsolute(*folder);
    }
    const QList<Vault> vaults = VaultStore::vaults();
    // Vaults compare by path text alone, which is why the current folder was cleaned first;
    // without a current folder this is false.
    const bool isVault = m_currentFolder && vaults.contains(Vault{*m_currentFolder});
    m_rows = VaultSwitcherRows::rows(vaults, m_currentFolder, isVault);
    m_firstActionIndex = VaultSwitcherRows::firstActionIndex(m_rows);
    m_listHeight = VaultSwitcherRows::listHeight(m_rows);
}

// Shows the rows, sizes the list and selects the initial row.
void VaultSwitcherController::reloadList()
{
    // The delegate is refreshed along with the model, since a row number must mean the same entry
    // in both.
    m_rowView->rows = m_rows;
    m_rowView->currentFolder = m_currentFolder;
    m_rowView->firstActionIndex = m_firstActionIndex;
    m_model->clear();
    for (size_t index = 0; index < m_rows.size(); ++index) {
        auto* item = new QStandardItem(VaultSwitcherRowView::title(m_rows[index]));
        // The placeholder is never selected, by click or by arrow key.
        item->setFlags(VaultSwitcherRows::isSelectable(m_rows, int(index)) ? Qt::ItemIsEnabled | Qt::ItemIsSelectable
                                                                          : Qt::NoItemFlags);
        m_model->appendRow(item);
    }
    layoutPanel();
    const int initial = VaultSwitcherRows::initialSelection(m_rows, m_currentFolder);
    // If the initial row cannot be selected, the refilled list has no selection and
    // activateSelection() does nothing until a row is chosen.
    if (VaultSwitcherRows::isSelectable(m_rows, initial)) {
        const QModelIndex index = m_model->index(initial, 0);
        m_table->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
        m_table->scrollTo(index);
    }
}

void VaultSwitcherController::rowClicked(const QModelIndex& index)
{
    if (!VaultSwitcherRows::isSelectable(m_rows, index.row()))
        return;
    // activateSelection() reads the selection rather than an argument, so the clicked row has to
    // be selected first; submitting from the table then takes the same path.
    m_table->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    activateSelection();
}

void VaultSwitcherController::activateSelection()
{
    const QModelIndexList selected = m_table->selectionModel()->selectedIndexes();
    if (selected.isEmpty())
        return;
    const int index = selected.first().row();
    if (index < 0 || size_t(index) >= m_rows.size())
        return;
    // Row and host are copies because the cases below replace m_rows or run callbacks that may
    // open the switcher again.
    const VaultSwitcherRow row = m_rows[size_t(index)];
    const Host host = m_host;
    switch (row.kind) {
    case VaultSwitcherRow::Kind::vault:
        // Closing comes before the callback here and in the other closing cases: restoreFocus has
        // then already run and cannot take the keyboard from whatever the callback opens.
        dismiss();
        if (host.openVault)
            host.openVault(row.path);
        break;
    case VaultSwitcherRow::Kind::addCurrent:
        // The panel stays open, so the rows are read from the store again and the list is resized
        // and reselected to match.
        VaultStore::add(row.path);
        buildRows();
        reloadList();
        break;
    case VaultSwitcherRow::Kind::empty: break;
    case VaultSwitcherRow::Kind::newVault:
        dismiss();
        if (host.newVault)
            host.newVault();
        break;
    case VaultSwitcherRow::Kind::manage:
        dismiss();
        if (host.manageVaults)
            host.manageVaults();
        break;
    }
}

bool VaultSwitcherController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_host.overlayHost && event->type() == QEvent::Resize && isShowing()) {
        // Resizing the scrim sends it a Resize event of its own, which reaches updatePanelWidth()
        // below; returning false lets the host handle its resize too.
        m_scrim->setGeometry(m_host.overlayHost->rect());
        return false;
    }
    if (watched == m_scrim) {
        switch (event->type()) {
        case QEvent::Resize: updatePanelWidth(); break;
        case QEvent::Paint: {
            QPainter painter(m_scrim);
            painter.fillRect(m_scrim->rect(), Theme::overlayScrim().current());
            return true;
        }
        case QEvent::MouseButtonPress:
            // Clicks in the panel never reach the scrim.
            dismiss();
            return true;
        default: break;
        }
    } else if (watched == m_panel) {
        if (event->type() == QEvent::Paint) {
            QPainter painter(m_panel);
            painter.setRenderHint(QPainter::Antialiasing, true);
            QPainterPath shape;
            // Half a pixel inwards centres the 1-wide border on the edge pixels: a panel 300 wide
            // is outlined from 0.5 to 299.5, so no side of the line is cut off.
            shape.addRoundedRect(QRectF(m_panel->rect()).adjusted(0.5, 0.5, -0.5, -0.5), panelRadius, panelRadius);
            painter.fillPath(shape, Theme::overlaySurface().current());
            painter.setPen(QPen(Theme::overlayBorder().current(), 1));
            painter.drawPath(shape);
            return true;
        }
        // A press left unhandled would travel on to the parent, the scrim, and close the switcher.
        if (event->type() == QEvent::MouseButtonPress)
            return true;
    } else if (watched == m_headerBox && event->type() == QEvent::Paint) {
        QPainter painter(m_headerBox);
        Theme::fillHairline(painter, *m_headerBox, Theme::subtleSeparator().current(), Theme::HairlineEdge::bottom);
        return true;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace morwick
