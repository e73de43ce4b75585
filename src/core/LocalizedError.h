#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

namespace morwick {

// An error the user must act on: thrown by the operation that failed and
// shown as an alert with its description as the title and the recovery
// suggestion as the detail. Both texts always exist.
class LocalizedError : public std::exception {
public:
    virtual QString errorDescription() const = 0;
    virtual QString recoverySuggestion() const = 0;

    // The description in UTF-8, for logs.
    const char* what() const noexcept override { return m_what.constData(); }

protected:
    LocalizedError() = default;
    // Called by the most derived constructor once its texts are known.
    void noteDescription() { m_what = errorDescription().toUtf8(); }

private:
    QByteArray m_what;
};

} // namespace morwick
