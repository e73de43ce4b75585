/*
 * Trims each build-time value before testing it, so one of nothing but blanks also gives way to
 * the fallback. The display text is joined from the other two results and so shows the same
 * fallbacks.
 */
#include "AppVersion.h"

#ifndef MORWICK_SHORT_VERSION
#define MORWICK_SHORT_VERSION ""
#endif
#ifndef MORWICK_BUILD_NUMBER
#define MORWICK_BUILD_NUMBER ""
#endif

namespace morwick::AppVersion {

namespace {
QString orFallback(const char *value, const char *fallback)
{
    const QString text = QString::fromUtf8(value).trimmed();
    return text.isEmpty() ? QString::fromLatin1(fallback) : text;
}
} // namespace

QString shortVersion() { return orFallback(MORWICK_SHORT_VERSION, "0.1.0"); }

QString buildNumber() { return orFallback(MORWICK_BUILD_NUMBER, "1"); }

QString displayText() { return shortVersion() + QStringLiteral(" (") + buildNumber() + QLatin1Char(')'); }

} // namespace morwick::AppVersion
