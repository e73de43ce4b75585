#include "search/FindBarView.h"

#include "core/ChromeMetrics.h"
#include "core/Theme.h"
#include "platform/text/TextView.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>

namespace morwick {

FindBarView::FindBarView(QWidget* parent)
    : QWidget(parent)
{
    m_searchField = new QLineEdit(this);
    m_searchField->setPlaceholderText(QStringLiteral("Find"));
    setMinimumHeight(0);
}

void FindBarView::activate(const std::optional<QString>& seed)
{
    if (seed && !seed->contains(QLatin1Char('\n')))
        m_searchField->setText(*seed);
    m_searchField->setFocus(Qt::OtherFocusReason);
    m_searchField->selectAll();
}

void FindBarView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && onDismiss) {
        const auto dismiss = onDismiss;
        dismiss();
        return;
    }
    QWidget::keyPressEvent(event);
}

void FindBarView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Theme::tabStripSurface().current());
    Theme::fillHairline(painter, *this, Theme::separator().current(), Theme::HairlineEdge::bottom);
}

void FindBarView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const double row = Chrome::pad(38);
    const double margin = Chrome::pad(8);
    m_searchField->setGeometry(QRectF(margin, margin / 2, std::max(0.0, width() / 2.0 - margin), row - margin).toRect());
}

} // namespace morwick
