/*
 * Lays out the feedback form and takes a message from typing to outcome. Each text change goes
 * through textDidChange(), which decides whether "Send" is on; send() locks the controls and hands
 * the message to m_submit, whose handler either ends in didSend() or unlocks the form for another
 * try. An empty m_submit stands for "no service", and canSend() reads just that. setLocked() and
 * textDidChange() both set the button's enabled state, so the order in which they run matters.
 */
#include "settings/FeedbackFormView.h"

#include "core/ChromeFont.h"
#include "core/Theme.h"
#include "settings/Feedback.h"
#include "settings/SettingsLayout.h"
#include "widgets/RoundedFieldBox.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>

namespace morwick {

namespace {

void useSecondaryColour(QWidget* widget)
{
    // Writes the palette only when the colour differs, so a repeated appearance event causes no
    // further palette change on the widget.
    const QColor colour = Theme::secondaryLabel().current();
    QPalette palette = widget->palette();
    if (palette.color(QPalette::WindowText) == colour)
        return;
    palette.setColor(QPalette::WindowText, colour);
    widget->setPalette(palette);
}

// The typed text in the label colour of the appearance shown now: the
// fields' style sheets keep the palette they were polished with.
void useLabelColour(QWidget* field)
{
    // Typed text is drawn with the Text role, where a label uses WindowText.
    const QColor colour = Theme::labelColor().current();
    QPalette palette = field->palette();
    if (palette.color(QPalette::Text) == colour)
        return;
    palette.setColor(QPalette::Text, colour);
    field->setPalette(palette);
}

} // namespace

FeedbackFormView::FeedbackFormView(QWidget* parent)
    : QWidget(parent)
{
    // build() comes first: setSubmit() uses the button, the status label and the message view
    // without a null check.
    build();
    setSubmit(defaultSubmit());
}

FeedbackFormView::Submit FeedbackFormView::defaultSubmit()
{
    // The service is looked up twice: here to decide whether the form offers sending at all, and
    // again in the returned function, so that each send uses the settings of that moment.
    if (!WebAPI::configured())
        return {};
    return [](const WebAPI::FeedbackSubmission& submission, QObject* context, WebAPI::FeedbackHandler done) {
        if (const std::optional<WebAPI> api = WebAPI::configured()) {
            api->submitFeedback(submission, context, std::move(done));
            return;
        }
        // The settings changed since the form was made: a failed send.
        WebAPI::failUnconfigured(context, std::move(done));
    };
}

void FeedbackFormView::build()
{
    m_messageView = new QPlainTextEdit;
    m_messageView->setPlaceholderText(QString::fromUtf8(placeholderText));
    m_messageView->setUndoRedoEnabled(true);
    m_messageView->setFont(ChromeFont::system(13));
    m_messageView->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_messageView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_messageView->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_messageView->setFrameShape(QFrame::NoFrame);
    m_messageView->document()->setDocumentMargin(8);
    SettingsLayout::clearBackground(m_messageView);
    // textDidChange() uses m_sendButton, which is made further down, so nothing between here and
    // there may change the text.
    connect(m_messageView, &QPlainTextEdit::textChanged, this, &FeedbackFormView::textDidChange);

    m_messageBox = new RoundedFieldBox;
    m_messageBox->setSurface(Theme::panelSurface());
    auto* messageLayout = new QVBoxLayout(m_messageBox);
    messageLayout->setContentsMargins(1, 1, 1, 1);
    messageLayout->addWidget(m_messageView);
    m_messageBox->setFixedHeight(140);

    m_emailField = new QLineEdit;
    m_emailField->setPlaceholderText(QStringLiteral("Email (optional)"));
    m_emailField->setFrame(false);
    m_emailField->setFont(ChromeFont::system(13));
    m_emailField->setAttribute(Qt::WA_MacShowFocusRect, false);
    SettingsLayout::clearBackground(m_emailField);
    m_emailBox = new RoundedFieldBox;
    m_emailBox->setSurface(Theme::panelSurface());
    m_emailBox->setFixedHeight(28);
    auto* emailLayout = new QHBoxLayout(m_emailBox);
    emailLayout->setContentsMargins(8, 0, 8, 0);
    emailLayout->addWidget(m_emailField, 0, Qt::AlignVCenter);

    m_statusLabel = new QLabel;
    m_statusLabel->setFont(ChromeFont::system(12));
    // With its width hint ignored, a long status text such as failedText cannot widen the form;
    // the label takes what the button leaves.
    QSizePolicy statusPolicy = m_statusLabel->sizePolicy();
    statusPolicy.setHorizontalPolicy(QSizePolicy::Ignored);
    m_statusLabel->setSizePolicy(statusPolicy);

    m_sendButton = new QPushButton(QStringLiteral("Send"));
    m_sendButton->setEnabled(false);
    connect(m_sendButton, &QPushButton::clicked, this, &FeedbackFormView::send);

    // The label and the button have no parent yet; they get the form as parent when the row joins
    // `stack`, and are deleted with it.
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    row->addWidget(m_statusLabel, 1);
    row->addStretch(0);
    row->addWidget(m_sendButton);

    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(10);
    stack->addWidget(m_emailBox);
    stack->addWidget(m_messageBox);
    stack->addLayout(row);
    applyColours();
}

void FeedbackFormView::applyColours()
{
    useSecondaryColour(m_statusLabel);
    useLabelColour(m_messageView);
    useLabelColour(m_emailField);
}

void FeedbackFormView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // m_statusLabel is null until build() makes it. It is made after both fields, so once it is
    // set applyColours() can use all three.
    if ((event->type() == QEvent::PaletteChange || event->type() == QEvent::ThemeChange) && m_statusLabel)
        applyColours();
}

void FeedbackFormView::setSubmit(Submit submit)
{
    m_submit = std::move(submit);
    // Without a service nothing typed here can leave: "Send" stays off and
    // the status line says why (the text can still be copied elsewhere).
    const QString unavailable = QString::fromUtf8(unavailableText);
    const QString reason = canSend() ? QString() : unavailable;
    m_sendButton->setToolTip(reason);
    // With a service, only the "isn't set up" text is cleared; another status, such as "Thanks —
    // sent.", stays.
    if (!canSend() || m_statusLabel->text() == unavailable)
        m_statusLabel->setText(reason);
    textDidChange();
}

void FeedbackFormView::textDidChange()
{
    // Trimming serves only this test: a message of spaces and line breaks keeps "Send" off. A
    // change during a send would turn the button on again, which is why setLocked() makes the
    // message read-only.
    m_sendButton->setEnabled(canSend() && !m_messageView->toPlainText().trimmed().isEmpty());
}

void FeedbackFormView::setLocked(bool locked)
{
    // Unlocking turns "Send" on without looking at the text. That fits a failed send, whose
    // message is still there; didSend() has to turn it off again.
    m_sendButton->setEnabled(!locked);
    m_messageView->setReadOnly(locked);
    m_emailField->setEnabled(!locked);
}

void FeedbackFormView::send()
{
    const QString message = m_messageView->toPlainText();
    // Checked again because send() is public and can be called without the button.
    if (!canSend() || message.trimmed().isEmpty())
        return;
    const WebAPI::FeedbackSubmission submission = Feedback::submission(message, m_emailField->text());
    // Locked before m_submit runs, so that a second click cannot send the same message twice.
    setLocked(true);
    m_statusLabel->setText(QString::fromUtf8(sendingText));
    QPointer<FeedbackFormView> self(this);
    m_submit(submission, this, [self](const WebAPI::Result<WebAPI::FeedbackReceipt>& result) {
        if (!self)
            return;
        if (result.ok()) {
            self->didSend();
            return;
        }
        // The text and the address are left as typed, so the user can simply press "Send" again.
        self->setLocked(false);
        self->m_statusLabel->setText(QString::fromUtf8(failedText));
    });
}

void FeedbackFormView::didSend()
{
    m_statusLabel->setText(QString::fromUtf8(sentText));
    m_messageView->clear();
    setLocked(false);
    // Must stay last: clear() already turns "Send" off through textDidChange(), but
    // setLocked(false) turns it on again over an empty message.
    m_sendButton->setEnabled(false);
}

} // namespace morwick
