#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QWidget;

namespace morwick {

class LocalizedError;

// Asks for the name and the place of a new vault in a "New Vault" alert,
// makes the folder there and adds it to the vault list. The typed name and
// the chosen place live as long as the prompt, so an alert shown again after
// a failed attempt keeps both. Main thread only.
class NewVaultPrompt : public QObject {
    Q_OBJECT
public:
    explicit NewVaultPrompt(const QString& startingLocation = defaultStartingLocation());

    // The shelf folder in the documents folder (whether or not it exists
    // yet); without a documents folder, "Documents" in the home folder.
    static QString defaultStartingLocation();

    // Shows the alert as a sheet on `window` (application-modal without
    // one). `completion` gets the new folder's path, only after a vault was
    // made; a failure shows its error and then the alert again.
    void present(QWidget* window, std::function<void(const QString& folder)> completion);
    // Browse…: a folder chooser over the alert's window (`alertWindow`, or
    // application-modal), opening at the nearest existing folder; a chosen
    // folder becomes the location and `show` puts it on the location line.
    void chooseLocation(QWidget* alertWindow, std::function<void(const QString& text, const QString& toolTip)> show);

    const QString& name() const { return m_name; }
    const QString& location() const { return m_location; }

    static constexpr const char* messageText = "New Vault";
    static constexpr const char* informativeText = "Morwick makes a folder with this name and opens it as a vault.";

private:
    void reportThenRetry(const LocalizedError& error, QWidget* window,
                         std::function<void(const QString& folder)> completion);

    QString m_name;
    QString m_location;
};

} // namespace morwick
