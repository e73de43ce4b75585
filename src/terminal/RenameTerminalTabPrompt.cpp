/*
 * Builds a text alert from the two titles kept at construction and turns its answer into the
 * caller's callbacks.
 */
#include "terminal/RenameTerminalTabPrompt.h"

#include "platform/Prompter.h"

namespace morwick {

// A missing custom title becomes empty text, the same as an empty one.
RenameTerminalTabPrompt::RenameTerminalTabPrompt(const std::optional<QString>& currentCustomTitle,
    const QString& automaticTitle)
    : m_fieldText(currentCustomTitle.value_or(QString()))
    , m_automaticTitle(automaticTitle)
{
}

void RenameTerminalTabPrompt::present(QWidget* window, std::function<void()> onDismiss,
    std::function<void(const QString&)> completion)
{
    AlertSpec spec;
    spec.style = AlertStyle::Informational;
    spec.messageText = QString::fromLatin1(messageText);
    spec.informativeText = QString::fromLatin1(informativeText);
    spec.buttons = {QStringLiteral("Rename"), QStringLiteral("Cancel")};
    spec.textField = AlertTextField{m_fieldText, m_automaticTitle};
    // The closure owns both callbacks and does not capture this, so running it needs no live
    // prompt object.
    Prompter::showTextAlert(window, spec,
        [onDismiss = std::move(onDismiss), completion = std::move(completion)](const AlertAnswer& answer,
            const QString& text) {
            // Indexes follow spec.buttons: 0 is Rename, 1 Cancel. Empty text is passed on too.
            if (answer.button == 0 && completion)
                completion(text);
            if (onDismiss)
                onDismiss();
        });
}

} // namespace morwick
