#pragma once

#include "core/LocalizedError.h"

#include <QString>

namespace morwick {

// A refused or failed file operation of the sidebar (create, rename, move,
// copy, trash, making a vault). Refusals decided by the editor carry the
// domain "Morwick" and a code of their own; failures of the file system
// carry the domain "POSIX" and the system's error number. The description
// is the whole message; a refusal may add a recovery suggestion.
class FileOperationError final : public LocalizedError {
public:
    static constexpr const char* morwickDomain = "Morwick";
    static constexpr const char* posixDomain = "POSIX";

    // The codes of the domain "Morwick": 1 an invalid name, 2 a name already
    // taken, 3 a refused move or vault creation, 4 a failed trash.
    enum Code { invalidName = 1, alreadyExists = 2, refused = 3, refusedMove = refused, failedTrash = 4 };

    FileOperationError(const QString& domain, int code, const QString& message, const QString& suggestion = {});
    // A refusal of the domain "Morwick".
    static FileOperationError refusal(Code code, const QString& message, const QString& suggestion = {});
    // A failure of the file system while acting on `name` ("moved",
    // "copied", "renamed", "created" fills `verb`).
    static FileOperationError systemFailure(int errorNumber, const QString& name, const QString& verb);

    const QString& domain() const { return m_domain; }
    int code() const { return m_code; }

    QString errorDescription() const override { return m_message; }
    QString recoverySuggestion() const override { return m_suggestion; }

private:
    QString m_domain;
    int m_code = 0;
    QString m_message;
    QString m_suggestion;
};

} // namespace morwick
