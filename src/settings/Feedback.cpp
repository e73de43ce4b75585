/*
 * Fills in a feedback submission from the user's message and address, adding the application's
 * version and a one-line description of the system.
 */
#include "settings/Feedback.h"

#include "core/AppVersion.h"

#include <QSysInfo>

namespace morwick::Feedback {

QString versionText(const QVersionNumber& version)
{
    // 6.1.0 gives "6.1" and 6.1.12 gives "6.1.12". A missing part counts as 0, so a kernel version
    // that cannot be parsed gives "0.0".
    QString text = QString::number(version.majorVersion()) + QLatin1Char('.') + QString::number(version.minorVersion());
    if (version.microVersion() != 0)
        text += QLatin1Char('.') + QString::number(version.microVersion());
    return text;
}

QString systemVersion()
{
    // "6.1.0-13-amd64": the numbers before the first non-numeric part.
    return versionText(QVersionNumber::fromString(QSysInfo::kernelVersion()));
}

QString architectureWord(const QString& cpuArchitecture)
{
    if (cpuArchitecture == QLatin1String("x86_64"))
        return QStringLiteral("x86-64");
    if (cpuArchitecture == QLatin1String("arm64"))
        return QStringLiteral("ARM64");
    if (cpuArchitecture == QLatin1String("i386"))
        return QStringLiteral("x86");
    // Other names pass through as Qt reports them.
    return cpuArchitecture;
}

QString operatingSystemText()
{
    // This is the architecture the program was built for, which can differ from the machine's when
    // it runs under emulation.
    return QStringLiteral("Linux ") + systemVersion() + QStringLiteral(", ")
        + architectureWord(QSysInfo::buildCpuArchitecture());
}

WebAPI::FeedbackSubmission submission(const QString& message, const QString& email)
{
    WebAPI::FeedbackSubmission feedback;
    feedback.message = message;
    const QString trimmed = email.trimmed();
    // An address of nothing but spaces leaves the field unset; the message is passed on untrimmed.
    if (!trimmed.isEmpty())
        feedback.email = trimmed;
    feedback.appVersion = AppVersion::displayText();
    feedback.osVersion = operatingSystemText();
    return feedback;
}

} // namespace morwick::Feedback
