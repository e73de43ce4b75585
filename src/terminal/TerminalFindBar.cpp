/*
 * Shows a search field with a match count and buttons, and reports what the user does through
 * callbacks; it does no searching itself. Typing goes to onTextChange, and the buttons and the
 * Return and Escape keys share onPrevious, onNext and onDismiss, each skipped when unset. Results
 * come back through setCount, which reads the field, so the text has to be set before the count.
 */
#include "terminal/TerminalFindBar.h"

#include "core/ChromeFont.h"
#include "core/Theme.h"
#include "widgets/ChromeButton.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>

namespace morwick {

namespace {

constexpr int margin = 6;
constexpr int preferredWidth = 340;

} // namespace

TerminalFindBar::TerminalFindBar(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_StyledBackground, false);
    // Without a cursor of its own the bar would show its parent's.
    setCursor(Qt::ArrowCursor);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 4, 4, 4);
    layout->setSpacing(4);
    m_field = new QLineEdit(this);
    m_field->setPlaceholderText(QStringLiteral("Find"));
    m_field->setClearButtonEnabled(true);
    m_field->setAccessibleName(QStringLiteral("Find in terminal"));
    // The filter sees the field's key presses before the field does, which lets Return and Escape
    // act on the search.
    m_field->installEventFilter(this);
    m_count = new QLabel(this);
    m_count->setFont(ChromeFont::system(11));
    // Reserving room for this text keeps the field and buttons from shifting as shorter counts
    // come and go.
    m_count->setMinimumWidth(m_count->fontMetrics().horizontalAdvance(QStringLiteral("No results")));
    m_count->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_previous = new ChromeButton(QStringLiteral("chevron.up"), QStringLiteral("Previous Match (Shift+Return)"), 12, this);
    m_next = new ChromeButton(QStringLiteral("chevron.down"), QStringLiteral("Next Match (Return)"), 12, this);
    m_done = new ChromeButton(QStringLiteral("xmark"), QStringLiteral("Done (Escape)"), 11, this);
    layout->addWidget(m_field, 1);
    layout->addWidget(m_count);
    layout->addWidget(m_previous);
    layout->addWidget(m_next);
    layout->addWidget(m_done);

    connect(m_field, &QLineEdit::textChanged, this, [this](const QString& text) {
        // The field also signals changes made by setSearchText; the flag keeps those from being
        // reported as typing.
        if (!m_settingText && onTextChange)
            onTextChange(text);
    });
    connect(m_previous, &QAbstractButton::clicked, this, [this] {
        if (onPrevious)
            onPrevious();
    });
    connect(m_next, &QAbstractButton::clicked, this, [this] {
        if (onNext)
            onNext();
    });
    connect(m_done, &QAbstractButton::clicked, this, [this] {
        if (onDismiss)
            onDismiss();
    });
}

QString TerminalFindBar::searchText() const
{
    return m_field->text();
}

void TerminalFindBar::setSearchText(const QString& text)
{
    if (text == m_field->text())
        return;
    m_settingText = true;
    m_field->setText(text);
    m_settingText = false;
}

void TerminalFindBar::setCount(int current, int total)
{
    // An empty field shows no count at all. The current match counts from 0 and is negative when
    // there is none: 2 of 7 reads "3 of 7", and -1 of 7 reads "7 matches".
    if (m_field->text().isEmpty())
        m_count->clear();
    else if (total == 0)
        m_count->setText(QStringLiteral("No results"));
    else if (current < 0)
        m_count->setText(total == 1 ? QStringLiteral("1 match") : QStringLiteral("%1 matches").arg(total));
    else
        m_count->setText(QStringLiteral("%1 of %2").arg(current + 1).arg(total));
}

QString TerminalFindBar::countText() const
{
    return m_count->text();
}

void TerminalFindBar::placeInParent()
{
    if (!parentWidget())
        return;
    const int available = parentWidget()->width() - 2 * margin;
    // The preferred width applies unless the contents need more, and the parent's width limits
    // both. In a parent 1000 wide the bar is 340 wide at x 654, if its hint is no larger; in one
    // 200 wide it is 188 at x 6.
    const int width = std::max(std::min(preferredWidth, available), std::min(sizeHint().width(), available));
    const int height = sizeHint().height();
    setGeometry(parentWidget()->width() - margin - width, margin, std::max(width, 0), height);
}

bool TerminalFindBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_field && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape) {
            if (onDismiss)
                onDismiss();
            // The key is consumed even without a callback, so the field never handles it.
            return true;
        }
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Shift turns Return, or Enter on the keypad, into a step backwards.
            const auto& step = (key->modifiers() & Qt::ShiftModifier) ? onPrevious : onNext;
            if (step)
                step();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TerminalFindBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // The half-pixel inset centres the one-pixel border on whole pixels and keeps it inside the
    // widget.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    painter.fillPath(shape, Theme::overlaySurface().current());
    painter.setPen(QPen(Theme::overlayBorder().current(), 1));
    painter.drawPath(shape);
}

} // namespace morwick
