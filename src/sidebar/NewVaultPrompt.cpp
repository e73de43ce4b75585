/*
 * Runs a loop of alerts that ends in a new vault or in nothing. present() shows the name field and
 * the location line, Create hands both values to VaultStore::createVault(), and a LocalizedError
 * goes to reportThenRetry(), which leads back to present(). The callbacks hold the prompt through
 * a QPointer, so an answer that comes after its destruction does nothing.
 */
#include "sidebar/NewVaultPrompt.h"

#include "core/LocalizedError.h"
#include "platform/Prompter.h"
#include "sidebar/VaultLocation.h"
#include "sidebar/VaultStore.h"

#include <QDir>
#include <QPointer>
#include <QWidget>

namespace morwick {

NewVaultPrompt::NewVaultPrompt(const QString& startingLocation)
    : m_location(startingLocation)
{
}

QString NewVaultPrompt::defaultStartingLocation()
{
    const QString documents = VaultLocation::documentsFolder();
    if (const std::optional<QString> shelf = VaultLocation::shelf(documents))
        return *shelf;
    return documents;
}

void NewVaultPrompt::present(QWidget* window, std::function<void(const QString& folder)> completion)
{
    AlertSpec spec;
    spec.style = AlertStyle::Informational;
    spec.messageText = QString::fromUtf8(messageText);
    spec.informativeText = QString::fromUtf8(informativeText);
    spec.buttons = {QStringLiteral("Create"), QStringLiteral("Cancel")};
    spec.textField = AlertTextField{m_name, QStringLiteral("Vault name")};
    QPointer<NewVaultPrompt> self(this);
    AlertChoiceLine line;
    line.fieldLabel = QStringLiteral("Name");
    line.label = QStringLiteral("Location");
    line.text = VaultLocation::display(m_location, QDir::homePath());
    line.toolTip = m_location;
    line.buttonTitle = QStringLiteral("Browse\u2026");
    line.onButton = [self](QWidget* alertWindow, AlertChoiceLine::Show show) {
        if (self)
            self->chooseLocation(alertWindow, std::move(show));
    };
    spec.choiceLine = line;
    QPointer<QWidget> parent(window);
    Prompter::showTextAlert(window, spec, [self, parent, completion](const AlertAnswer& answer, const QString& text) {
        // Button 0 is Create, the first in spec.buttons; another answer ends the prompt without
        // calling completion.
        if (!self || answer.button != 0)
            return;
        // Stored before the attempt, because present() fills the field from m_name when it runs
        // again after a failure.
        self->m_name = text;
        QString folder;
        try {
            folder = VaultStore::createVault(text, self->m_location);
        } catch (const LocalizedError& error) {
            self->reportThenRetry(error, parent, completion);
            return;
        }
        // Outside the try, so an error thrown by completion is not reported as a failure to make
        // the vault.
        if (completion)
            completion(folder);
    });
}

void NewVaultPrompt::chooseLocation(QWidget* alertWindow, std::function<void(const QString&, const QString&)> show)
{
    OpenPanelSpec spec;
    spec.selection = PanelSelection::Folders;
    spec.canCreateFolders = true;
    spec.startFolder = VaultLocation::nearestExistingDirectory(m_location);
    spec.prompt = QStringLiteral("Choose");
    spec.message = QStringLiteral("Where should the vault\u2019s folder be made?");
    QPointer<NewVaultPrompt> self(this);
    Prompter::showOpenPanel(alertWindow, spec, [self, show = std::move(show)](const QStringList& paths) {
        // With no path chosen, the location and the alert's line stay as they were.
        if (!self || paths.isEmpty())
            return;
        self->m_location = paths.front();
        if (show)
            show(VaultLocation::display(self->m_location, QDir::homePath()), self->m_location);
    });
}

void NewVaultPrompt::reportThenRetry(const LocalizedError& error, QWidget* window,
                                     std::function<void(const QString& folder)> completion)
{
    AlertSpec spec;
    spec.style = AlertStyle::Warning;
    // The texts are copied out now: the error belongs to the caller's catch block and may be gone
    // by the time the alert is answered.
    spec.messageText = error.errorDescription();
    spec.informativeText = error.recoverySuggestion();
    QPointer<NewVaultPrompt> self(this);
    QPointer<QWidget> parent(window);
    // A null QPointer cannot tell a window that was destroyed from one that was never given, so
    // the difference is noted beforehand.
    const bool hadWindow = window != nullptr;
    Prompter::showAlert(window, spec, [self, parent, hadWindow, completion](const AlertAnswer&) {
        // The prompt comes back where it was, unless its window went away.
        if (!self || (hadWindow && !parent))
            return;
        self->present(parent, completion);
    });
}

} // namespace morwick
