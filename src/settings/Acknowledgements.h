#pragma once

#include <QList>
#include <QString>

namespace morwick {

// The one source of the version texts and of the notice text of the
// open-source components the application contains.
namespace Acknowledgements {

struct Entry {
    QString name;
    QString version;
    QString source; // a web address
    QString licence; // the full licence text
};

// The build's short version ("0.1.0" when the build gives none).
QString shortVersion();
// The build number ("1" when the build gives none).
QString buildNumber();
// "Version " + shortVersion() + " (" + buildNumber() + ")".
QString versionLine();
// One row per component, in a fixed order.
const QList<Entry>& entries();
// Each entry as name, blank, version, line break, source, two line breaks
// and licence; the entries joined by three line breaks.
QString noticeText(const QList<Entry>& entries);
QString noticeText();

} // namespace Acknowledgements

} // namespace morwick
