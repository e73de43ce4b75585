#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace morwick {

// Folders only this user can reach, for what another local user must never
// see or replace: the instance socket, its start-up lock, the session's
// fallback. A folder is private when it is a real folder (not a link to
// one), owned by this user, with no permission for the group or anyone
// else. A folder that is not is never used, nor mended: one the user owns
// with loose permissions may have been open long enough for another user to
// leave a socket or a link in it.
namespace PrivateFolder {

enum class Verdict {
    usable,       // a private folder (made now, or found)
    notAFolder,   // a file or anything else that is no folder
    link,         // a symbolic link, wherever it points
    otherOwner,   // a folder of another user
    openToOthers, // the group or others have some permission on it
    cannotBeMade, // nothing is there and the folder cannot be made
};

// Makes the folder at `path` with mode 0700 when nothing is there (only its
// last part, never through a link at that name), then judges what is there.
Verdict prepare(QStringView path);
// Why a folder with this verdict cannot be used, for a log line; empty for
// a usable one.
QString problem(Verdict verdict);

// This user's runtime folder: $XDG_RUNTIME_DIR when it names a private
// folder, else `morwick-UID` in the temporary folder, made when missing;
// none, with the reason in `why`, when neither is private.
std::optional<QString> runtime(QString* why = nullptr);

} // namespace PrivateFolder

} // namespace morwick
