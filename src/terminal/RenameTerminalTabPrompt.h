#pragma once

#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace morwick {

// Asks for a new name of one drawer tab: an alert with a text field, as a
// sheet on the drawer's window or, without one, application-modal. The field
// starts with the tab's custom title (selected, so typing replaces it) and
// shows the automatic title as its placeholder. One prompt serves one
// showing.
class RenameTerminalTabPrompt {
public:
    RenameTerminalTabPrompt(const std::optional<QString>& currentCustomTitle, const QString& automaticTitle);

    const QString& fieldText() const { return m_fieldText; }
    const QString& automaticTitle() const { return m_automaticTitle; }

    // Shows the alert. "Rename" calls `completion` with the field's text
    // (raw: the caller normalises it); then, whichever button ended it,
    // `onDismiss` runs.
    void present(QWidget* window, std::function<void()> onDismiss, std::function<void(const QString&)> completion);

    static constexpr const char* messageText = "Rename Terminal Tab";
    static constexpr const char* informativeText = "Leave empty to use the automatic title.";

private:
    QString m_fieldText;
    QString m_automaticTitle;
};

} // namespace morwick
