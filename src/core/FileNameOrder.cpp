/*
 * Builds a new collator at each call and sets its case, number and punctuation options explicitly
 * instead of relying on the locale's defaults.
 */
#include "core/FileNameOrder.h"

namespace morwick::FileNameOrder {

QCollator collator(const QLocale& locale)
{
    QCollator result(locale.language() == QLocale::C ? QLocale(QLocale::English, QLocale::UnitedStates) : locale);
    result.setCaseSensitivity(Qt::CaseInsensitive);
    result.setNumericMode(true);
    result.setIgnorePunctuation(false);
    return result;
}

} // namespace morwick::FileNameOrder
