#pragma once

#include "settings/WebAPI.h"

#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace morwick {

class RoundedFieldBox;

// The form in which the user writes to the makers: an optional e-mail
// address, a message, a status line and "Send". Only the message decides
// whether "Send" is enabled; while a message is on its way the controls are
// locked. The form knows nothing of the network but its `submit` operation;
// without one (a build with no web service) it says that feedback is not set
// up and offers no Send.
class FeedbackFormView : public QWidget {
    Q_OBJECT
public:
    // Sends a message; calls the handler once with the outcome, unless
    // `context` is gone by then. By default the configured web service's
    // submitFeedback; empty when no service is configured.
    using Submit = std::function<void(const WebAPI::FeedbackSubmission& submission, QObject* context,
                                      WebAPI::FeedbackHandler done)>;

    static constexpr const char* placeholderText = "A bug, a feature request, or anything else.";
    static constexpr const char* sendingText = "Sending…";
    static constexpr const char* sentText = "Thanks — sent.";
    static constexpr const char* failedText = "Couldn’t send — check your connection and try again.";
    static constexpr const char* unavailableText = "Sending feedback isn’t set up in this build.";

    explicit FeedbackFormView(QWidget* parent = nullptr);

    // Replaces the send operation; with an empty one "Send" stays disabled
    // and the status line says why.
    void setSubmit(Submit submit);
    bool canSend() const { return bool(m_submit); }

    QPlainTextEdit* messageView() const { return m_messageView; }
    RoundedFieldBox* messageBox() const { return m_messageBox; }
    QLineEdit* emailField() const { return m_emailField; }
    RoundedFieldBox* emailBox() const { return m_emailBox; }
    QLabel* statusLabel() const { return m_statusLabel; }
    QPushButton* sendButton() const { return m_sendButton; }

    // The button's action: sends the message as typed, when it has any
    // visible text.
    void send();
    // After a message was accepted: the status says so, the message is
    // emptied, the e-mail address stays.
    void didSend();

    // The configured web service's send, or none when the build has no
    // service (no address or token set).
    static Submit defaultSubmit();

protected:
    // Follows the appearance: the status line's colour.
    void changeEvent(QEvent* event) override;

private:
    void build();
    void applyColours();
    void textDidChange();
    void setLocked(bool locked);

    Submit m_submit;
    QPlainTextEdit* m_messageView = nullptr;
    RoundedFieldBox* m_messageBox = nullptr;
    QLineEdit* m_emailField = nullptr;
    RoundedFieldBox* m_emailBox = nullptr;
    QLabel* m_statusLabel = nullptr;
    QPushButton* m_sendButton = nullptr;
};

} // namespace morwick
