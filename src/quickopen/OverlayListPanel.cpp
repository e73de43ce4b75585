#include "quickopen/OverlayListPanel.h"

#include "core/AppSettings.h"
#include "core/ChromeFont.h"
#include "core/Theme.h"
#include "platform/QuietAccessibility.h"
#include "quickopen/QuickOpenFieldBoxView.h"
#include "quickopen/QuickOpenFieldIcon.h"
#include "quickopen/QuickOpenPanelView.h"
#include "quickopen/QuickOpenScrimView.h"

#include <QAccessible>
#include <QEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

namespace morwick {

namespace {

constexpr double panelTop = 42;
constexpr double fieldBoxHeight = 48;
constexpr double listGap = 6;
constexpr double bottomGap = 8;

} // namespace

OverlayListPanel::OverlayListPanel(Config config, QObject* parent)
    : QObject(parent)
    , m_config(std::move(config))
{
    m_scrim = new QuickOpenScrimView;
    m_scrim->hide();
    m_panel = new QuickOpenPanelView(m_scrim);
    m_fieldBox = new QuickOpenFieldBoxView(m_panel);
    m_icon = new QuickOpenFieldIcon(m_config.symbol, m_fieldBox);
    m_field = new QLineEdit(m_fieldBox);
    m_field->setFrame(false);
    m_field->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_field->setFont(ChromeFont::system(15));
    m_field->setPlaceholderText(m_config.placeholder);
    // A placeholder is only a description to a reader: the field is named by it.
    m_field->setAccessibleName(m_config.placeholder);
    m_field->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; }"));
    m_field->installEventFilter(this);

    m_list = new QListView(m_panel);
    m_model = new OverlayListModel(m_list);
    m_list->setModel(m_model);
    m_list->setItemDelegate(new OverlayRowDelegate(m_config.style, m_config.rowHeight, m_list));
    m_list->setUniformItemSizes(true);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setFocusPolicy(Qt::NoFocus);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setAutoFillBackground(false);
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    // The rows' area paints the panel's surface itself and is opaque where
    // that surface is plain, so rows arriving or the selection moving
    // repaint the rows alone, not the panel, the scrim and the editor
    // beneath them.
    m_rowsArea = m_list->viewport();
    m_rowsArea->setAttribute(Qt::WA_OpaquePaintEvent);
    m_rowsArea->installEventFilter(this);
    connect(&AppSettings::shared(), &AppSettings::interfaceScaleChanged, this, [this] { shapeListViewport(); });
    m_settling = m_config.timers();
    m_settling->onTimeout = [this] { tellSelectedRow(); };

    m_scrim->onDismiss = [this] {
        if (onDismiss)
            onDismiss();
    };
    m_scrim->onLayout = [this] { layout(); };
    connect(m_field, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (onTextChanged)
            onTextChanged(text);
    });
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex& index) {
        if (onRowClicked)
            onRowClicked(index.row());
    });
    watchForChanges();
}

// While the panel fades its views are not painted; it is told where they
// change, so that what is typed or arrives meanwhile shows in its picture.
void OverlayListPanel::watchForChanges()
{
    const auto fieldChanged = [this] { m_panel->contentChanged(m_fieldBox->geometry()); };
    connect(m_field, &QLineEdit::textChanged, this, fieldChanged);
    connect(m_field, &QLineEdit::cursorPositionChanged, this, fieldChanged);
    connect(m_field, &QLineEdit::selectionChanged, this, fieldChanged);
    const auto listChanged = [this] { m_panel->contentChanged(m_list->geometry()); };
    connect(m_model, &QAbstractItemModel::modelReset, this, listChanged);
    connect(m_model, &QAbstractItemModel::dataChanged, this, listChanged);
    connect(m_model, &QAbstractItemModel::layoutChanged, this, listChanged);
    connect(m_model, &QAbstractItemModel::rowsInserted, this, listChanged);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, listChanged);
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this, listChanged);
    connect(m_list->selectionModel(), &QItemSelectionModel::currentChanged, this, listChanged);
    connect(m_list->verticalScrollBar(), &QScrollBar::valueChanged, this, listChanged);
    connect(m_list->verticalScrollBar(), &QScrollBar::rangeChanged, this, listChanged);
}

OverlayListPanel::~OverlayListPanel()
{
    if (m_host)
        m_host->removeEventFilter(this);
    // Still in a host, the scrim dies with the host's window unless it goes
    // first; taken out, it is ours alone.
    delete m_scrim.data();
}

QuickOpenScrimView* OverlayListPanel::scrim() const
{
    return m_scrim;
}

bool OverlayListPanel::isShown() const
{
    return isInHost() && !m_scrim->isDismissing();
}

bool OverlayListPanel::isInHost() const
{
    return m_scrim && m_scrim->parentWidget();
}

double OverlayListPanel::panelWidth(double available, double maximum)
{
    return std::clamp(available * 0.8, 320.0, maximum);
}

void OverlayListPanel::showIn(QWidget* host, const std::function<void()>& fill)
{
    if (!m_scrim || !host)
        return;
    if (fill) {
        const QuietAccessibility quiet;
        fill();
        // The rows it opens with are told when the user moves among them or
        // narrows them, not on their own: told while the user starts to
        // type, a row would be gone by the time a reader spoke it, and the
        // reader would then hear neither it nor the keys.
        m_settling->stop();
    }
    if (m_host != host) {
        if (m_host)
            m_host->removeEventFilter(this);
        m_host = host;
        host->installEventFilter(this);
    }
    if (m_scrim->parentWidget() != host)
        m_scrim->setParent(host);
    m_scrim->setGeometry(host->rect());
    layout();
    m_scrim->fadeIn();
    m_field->setFocus(Qt::OtherFocusReason);
}

void OverlayListPanel::noticeKeyboardLeaving()
{
    if (!isShown() || !m_host || !m_host->window())
        return;
    const QWidget* now = m_host->window()->focusWidget();
    if (now && now != m_scrim && !m_scrim->isAncestorOf(now) && onKeyboardLeft)
        onKeyboardLeft();
}

void OverlayListPanel::close(std::function<void()> whenRemoved)
{
    if (m_scrim)
        m_scrim->fadeOutAndRemove(std::move(whenRemoved));
}

void OverlayListPanel::setRows(int count, OverlayListModel::Provider provider, int visibleRows)
{
    // The list's current row is the row told as the reader's focus (moving
    // it tells the new one). The new rows replace every row, so the focus
    // goes back to the field before a told row is gone and is never left on
    // a row that no longer exists; the new rows are told once they settle.
    if (QAccessible::isActive() && m_list->currentIndex().isValid() && m_field->hasFocus()) {
        QAccessibleEvent focus(m_field, QAccessible::Focus);
        QAccessible::updateAccessibility(&focus);
    }
    m_settling->start(settleDelay);
    m_model->reset(count, std::move(provider));
    m_listHeight = double(std::max(0, visibleRows) * m_config.rowHeight);
    layout();
}

int OverlayListPanel::rowCount() const
{
    return m_model->rowCount();
}

int OverlayListPanel::selectedRow() const
{
    const QModelIndexList rows = m_list->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void OverlayListPanel::selectRow(int row)
{
    if (row < 0 || row >= m_model->rowCount()) {
        m_list->selectionModel()->clearSelection();
        return;
    }
    const QModelIndex index = m_model->index(row);
    if (m_settling->isActive()) {
        // Shown, not told: the row may be gone before a reader looks at it.
        // It is told, as the focus, once it has stood.
        const QuietAccessibility quiet;
        m_list->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect);
    } else {
        m_list->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    }
    m_list->scrollTo(index);
}

// The list tells its current row as the reader's focus when it becomes
// current.
void OverlayListPanel::tellSelectedRow()
{
    const int row = selectedRow();
    if (!isShown())
        return;
    if (row >= 0)
        m_list->selectionModel()->setCurrentIndex(m_model->index(row), QItemSelectionModel::ClearAndSelect);
}

// Unscaled points, as the overlay's design gives them.
void OverlayListPanel::layout()
{
    if (!m_scrim)
        return;
    double available = m_scrim->width();
    if (available <= 0 && m_scrim->parentWidget())
        available = m_scrim->parentWidget()->width();
    if (available <= 0)
        available = 600;
    m_panelWidth = panelWidth(available, m_config.maximumWidth);
    const int width = int(m_panelWidth);
    const int height = int(fieldBoxHeight + listGap + m_listHeight + bottomGap);
    m_panel->setGeometry((m_scrim->width() - width) / 2, int(panelTop), width, height);
    m_fieldBox->setGeometry(0, 0, width, int(fieldBoxHeight));
    m_icon->setGeometry(15, int((fieldBoxHeight - 16) / 2), 16, 16);
    const int fieldHeight = m_field->sizeHint().height();
    m_field->setGeometry(41, int((fieldBoxHeight - fieldHeight) / 2), std::max(0, width - 41 - 16), fieldHeight);
    m_list->setGeometry(0, int(fieldBoxHeight + listGap), width, int(m_listHeight));
    shapeListViewport();
}

// The viewport covers only the panel's plain surface; the panel paints the
// border and the corners beside it.
void OverlayListPanel::shapeListViewport()
{
    const QRect inPanel(m_rowsArea->mapTo(m_panel, QPoint(0, 0)), m_rowsArea->size());
    m_rowsArea->setMask(m_panel->plainSurface(inPanel).translated(-inPanel.topLeft()));
}

bool OverlayListPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_rowsArea) {
        if (event->type() == QEvent::Resize || event->type() == QEvent::Move)
            shapeListViewport();
        if (event->type() == QEvent::Paint) {
            QPainter painter(m_rowsArea);
            painter.fillRect(static_cast<QPaintEvent*>(event)->rect(), Theme::overlaySurface().current());
        }
        return false;
    }
    if (watched == m_host && event->type() == QEvent::Resize) {
        if (m_scrim && m_scrim->parentWidget() == m_host)
            m_scrim->setGeometry(m_host->rect());
        return false;
    }
    // The caret shows once the field has the keyboard. (Losing it also
    // comes while the views are being destroyed: the picture of a fade-out
    // is taken as the fade begins anyway.)
    if (watched == m_field && event->type() == QEvent::FocusIn)
        m_panel->contentChanged(m_fieldBox->geometry());
    if (watched == m_field && event->type() == QEvent::FocusOut) {
        // Looked at once the focus has settled: the window's own focus
        // widget says where the keyboard went, also while a dialog is up.
        QPointer<OverlayListPanel> self(this);
        QMetaObject::invokeMethod(this, [self] {
            if (self)
                self->noticeKeyboardLeaving();
        }, Qt::QueuedConnection);
        return false;
    }
    if (watched != m_field || event->type() != QEvent::KeyPress)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    switch (key->key()) {
    case Qt::Key_Down:
    case Qt::Key_Up:
        if (!onMoveSelection)
            return false;
        onMoveSelection(key->key() == Qt::Key_Down ? 1 : -1);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!onChoose)
            return false;
        onChoose();
        return true;
    case Qt::Key_Escape:
        if (!onCancel)
            return false;
        onCancel();
        return true;
    case Qt::Key_Backspace:
        return modifiers == Qt::NoModifier && onDeleteBackward && onDeleteBackward();
    default:
        return false;
    }
}

} // namespace morwick
