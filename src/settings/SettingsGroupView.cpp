#include "settings/SettingsGroupView.h"

#include "core/ChromeFont.h"
#include "core/ChromeMetrics.h"
#include "core/Theme.h"
#include "settings/SettingsComboAccessible.h"
#include "settings/SettingsLabel.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QWindow>

namespace morwick {

namespace {

constexpr int rowInset = 13;

// Every control of a row is named by the row's label: the control beside
// the label is the label's buddy (a reader's labelled-by relation), and
// every control in it that takes the focus and has no name of its own takes
// the label's text as its name. A pop-up keeps the item it shows as its
// value, so that a reader hears the label, then the value.
void nameSettingsRowControls(QLabel* label, QWidget* control)
{
    label->setBuddy(control);
    QList<QWidget*> controls{control};
    controls += control->findChildren<QWidget*>();
    for (QWidget* widget : controls) {
        if (widget->focusPolicy() == Qt::NoFocus || !widget->accessibleName().isEmpty())
            continue;
        if (auto* combo = qobject_cast<QComboBox*>(widget))
            SettingsComboAccessible::present(combo);
        widget->setAccessibleName(label->text());
    }
}

} // namespace

SettingsGroupView::SettingsGroupView(int width, QWidget* parent)
    : QWidget(parent)
    , m_width(width)
{
    setFixedWidth(width);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
}

void SettingsGroupView::addRow(const Row& row)
{
    auto* host = new QWidget(this);
    auto* grid = new QGridLayout(host);
    grid->setContentsMargins(0, rowInset, 0, rowInset);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(3);
    auto* label = new SettingsLabel(row.label, Theme::labelColor(), host);
    label->setFont(ChromeFont::system(13));
    grid->addWidget(label, 0, 0, Qt::AlignLeft | Qt::AlignVCenter);
    if (row.control) {
        grid->addWidget(row.control, 0, 1, Qt::AlignRight | Qt::AlignVCenter);
        nameSettingsRowControls(label, row.control);
    }
    grid->setColumnStretch(0, 1);
    if (!row.note.isEmpty()) {
        const int controlWidth = row.control ? row.control->sizeHint().width() : 0;
        auto* note = new SettingsLabel(row.note, Theme::systemSecondaryLabel(), host);
        note->setFont(ChromeFont::system(11));
        note->setWordWrap(true);
        note->setTextInteractionFlags(Qt::NoTextInteraction);
        note->setFixedWidth(std::max(40, m_width - controlWidth - 24));
        // As high as its lines at that width: a wrapping label's own size
        // hint guesses a width of its own, and a row sized by it would cut
        // the note or draw it over the next row.
        note->setFixedHeight(note->heightForWidth(note->width()));
        grid->addWidget(note, 1, 0, Qt::AlignLeft | Qt::AlignTop);
    }
    m_layout->addWidget(host);
    m_rows.append(host);
}

QWidget* SettingsGroupView::rowOf(const QWidget* control) const
{
    for (QWidget* row : m_rows) {
        if (control && row->isAncestorOf(control))
            return row;
    }
    return nullptr;
}

void SettingsGroupView::setPanel(bool panel)
{
    if (m_isPanel == panel)
        return;
    m_isPanel = panel;
    update();
}

QList<int> SettingsGroupView::separatorPositions() const
{
    QList<int> positions;
    for (qsizetype i = 0; i + 1 < m_rows.size(); ++i)
        positions.append(m_rows.at(i)->geometry().bottom() + 1);
    return positions;
}

double SettingsGroupView::separatorThickness() const
{
    const QWidget* top = window();
    const QWindow* handle = top ? top->windowHandle() : nullptr;
    const double scale = handle && top != this ? handle->devicePixelRatio() : 2.0;
    return 1.0 / (scale > 0 ? scale : 2.0);
}

void SettingsGroupView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const bool contrast = Theme::increasesContrast();
    if (m_isPanel) {
        painter.setRenderHint(QPainter::Antialiasing, true);
        const double radius = Chrome::pad(8);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
        painter.fillPath(path, Theme::panelSurface().current());
        painter.strokePath(path, QPen(Theme::overlayBorderPair().chosen(contrast).current(), 1));
        painter.setRenderHint(QPainter::Antialiasing, false);
    }
    const QColor color = Theme::subtleSeparatorPair().chosen(contrast).current();
    const double thickness = separatorThickness();
    for (int y : separatorPositions()) {
        if (y > 0 && y < height())
            painter.fillRect(QRectF(0, y, width(), thickness), color);
    }
}

void SettingsGroupView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ThemeChange)
        update();
}

} // namespace morwick
