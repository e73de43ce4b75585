#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace morwick {

// The alerts of problems the application hears of outside any window's
// work: speech that failed, a personal word list that was skipped, a
// settings file not used. Each goes on `alertWindow()`. Main thread only.
class ApplicationAlerts final {
public:
    explicit ApplicationAlerts(std::function<QWidget*()> alertWindow);

    // An alert saying that speech failed and why.
    void tellSpeechFailed(const QString& reason);
    // An alert, once a run, saying that the personal word list was skipped.
    void tellWordListSkipped(const QString& problem);
    // An alert, at launch, saying why the settings file is not used; none
    // when it is.
    void tellOfUnusedSettingsFile();

private:
    std::function<QWidget*()> m_alertWindow;
    bool m_toldWordListProblem = false;
};

} // namespace morwick
