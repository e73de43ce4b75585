#pragma once

#include "core/LocalizedError.h"

#include <QString>

namespace morwick {

// A refused sidebar operation, in the domain "Morwick": code 1 an invalid
// name, code 2 a name already taken, code 3 a refused move or a failed vault
// creation. The description is the message shown to the user.
class SidebarError final : public LocalizedError {
public:
    enum Code { invalidName = 1, nameTaken = 2, refused = 3 };

    SidebarError(Code code, const QString& description, const QString& suggestion = {});

    static QString domain() { return QStringLiteral("Morwick"); }
    Code code() const { return m_code; }

    QString errorDescription() const override { return m_description; }
    QString recoverySuggestion() const override { return m_suggestion; }

private:
    Code m_code;
    QString m_description;
    QString m_suggestion;
};

} // namespace morwick
