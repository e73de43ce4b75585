#pragma once

#include "settings/WebAPI.h"

#include <QString>
#include <QVersionNumber>

namespace morwick {

// The feedback message built from what the user typed, and the description
// of the running system that feedback and launch events carry.
namespace Feedback {

// The kernel's version as major.minor, with ".patch" only when the patch
// number is not 0 ("6.1", "6.1.55").
QString systemVersion();
// The same rule for any version.
QString versionText(const QVersionNumber& version);
// The word for a processor architecture of a build ("x86_64" -> "x86-64").
QString architectureWord(const QString& cpuArchitecture);
// "Linux " + systemVersion() + ", " + the word of this build's processor.
QString operatingSystemText();
// The message exactly as typed; the e-mail address trimmed, absent when
// nothing remains.
WebAPI::FeedbackSubmission submission(const QString& message, const QString& email);

} // namespace Feedback

} // namespace morwick
