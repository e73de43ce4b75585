/*
 * Reads and writes the user's preferences through Defaults::store(), which the plain getters ask
 * afresh at each call. Getters turn whatever is stored into a usable value by falling back and
 * clamping. Setters other than setFontName compare the new value with the getter's answer and stop
 * when nothing would change. A change is stored first and then, except for the terminal drawer's
 * height, announced by post() on the one shared object, so an observer who reads the setting back
 * finds the new value. Ready fonts are asked of FontCache, while resolvedFont() and
 * resolvedCategory() work their answers out directly.
 */
#include "core/AppSettings.h"

#include "core/Defaults.h"
#include "core/FontCache.h"
#include "core/SyntaxLanguage.h"
#include "core/TerminalDrawerHeight.h"
#include <QCoreApplication>
#include <QFileInfo>
#include <QFontDatabase>

#include <algorithm>
#include <cmath>

namespace morwick {

namespace {

// A stored number that is absent, unreadable or 0 means "not set".
double storedNumber(QLatin1String key)
{
    const double value = Defaults::store().doubleValue(key, 0);
    // NaN must stop here: every comparison with it is false, so effectiveNumber would hand it
    // through as a valid size.
    return std::isnan(value) ? 0 : value;
}

// The rule the font sizes, the scale and the line height share: 0 gives the
// default, anything at or below the minimum gives the minimum, anything
// above the maximum the maximum.
double effectiveNumber(double stored, double fallback, double minimum, double maximum)
{
    if (stored == 0)
        return fallback;
    // Negative numbers end here too: as a font size, -3 and 5 both give 8, while 14.5 stays 14.5
    // and 100 gives 72.
    if (stored <= minimum)
        return minimum;
    if (stored > maximum)
        return maximum;
    return stored;
}

constexpr double FontSizeDefault = 13, FontSizeMinimum = 8, FontSizeMaximum = 72;
constexpr double ScaleDefault = 1.0, ScaleMinimum = 0.85, ScaleMaximum = 1.6;
// A multiple of the font size; lineSpacing() uses only the part above 1.
constexpr double LineHeightDefault = 1.34, LineHeightMinimum = 1.0, LineHeightMaximum = 2.5;

// Stores a clamped number when it differs from the effective value; true
// when it did.
bool storeNumberIfChanged(QLatin1String key, double value, double effective, double minimum, double maximum)
{
    // std::clamp would let NaN through, and as NaN equals nothing it would then be stored.
    if (std::isnan(value))
        return false;
    // A 0 passed in does not mean "not set" here: as a font size it becomes 8, not the default 13.
    const double normalised = std::clamp(value, minimum, maximum);
    // The comparison is with the effective value, not the stored one: choosing 13 while no font
    // size is stored writes nothing, and the key stays absent.
    if (normalised == effective)
        return false;
    Defaults::store().setDouble(key, normalised);
    return true;
}

// "true when absent or not a Boolean".
bool boolDefaultingTrue(QLatin1String key)
{
    return Defaults::store().boolValue(key, true);
}

const QSet<QString>& proseExtensions()
{
    // Entries are lower case and the lookup is exact, so callers must lower the extension first.
    static const QSet<QString> extensions{QStringLiteral("txt"), QStringLiteral("text"), QStringLiteral("md"),
        QStringLiteral("markdown"), QStringLiteral("mdown"), QStringLiteral("rst"), QStringLiteral("org"),
        QStringLiteral("log")};
    return extensions;
}

} // namespace

AppSettings& AppSettings::shared()
{
    // Never destroyed: connections may outlive the application object.
    static AppSettings* settings = [] {
        auto* s = new AppSettings;
        // The first call may come from another thread. Moving is allowed because the object still
        // belongs to the thread that has just created it; without an application object it stays
        // there.
        if (QCoreApplication::instance())
            s->moveToThread(QCoreApplication::instance()->thread());
        return s;
    }();
    return *settings;
}

// Callers must store the value before this: directly connected observers run inside the call and
// would otherwise read the old setting.
void AppSettings::post(Change change)
{
    // The font caches must be empty before anyone who observes the change
    // asks for a font again.
    if (change == &AppSettings::editorStyleChanged || change == &AppSettings::interfaceScaleChanged)
        FontCache::invalidateIfMainThread();
    Q_EMIT (shared().*change)();
}

bool AppSettings::storeBoolIfChanged(QLatin1String key, bool value, bool effective)
{
    // The effective value includes the default, so turning on a setting that is on by default and
    // not stored writes nothing and posts nothing.
    if (value == effective)
        return false;
    Defaults::store().setBool(key, value);
    return true;
}

double AppSettings::fontSize()
{
    return effectiveNumber(storedNumber(fontSizeKey), FontSizeDefault, FontSizeMinimum, FontSizeMaximum);
}

void AppSettings::setFontSize(double value)
{
    if (storeNumberIfChanged(fontSizeKey, value, fontSize(), FontSizeMinimum, FontSizeMaximum))
        post(&AppSettings::editorStyleChanged);
}

double AppSettings::terminalFontSize()
{
    // Shares the editor's default and limits but has its own key, so changing one size leaves the
    // other alone.
    return effectiveNumber(storedNumber(terminalFontSizeKey), FontSizeDefault, FontSizeMinimum, FontSizeMaximum);
}

void AppSettings::setTerminalFontSize(double value)
{
    if (storeNumberIfChanged(terminalFontSizeKey, value, terminalFontSize(), FontSizeMinimum, FontSizeMaximum))
        post(&AppSettings::terminalStyleChanged);
}

double AppSettings::interfaceScale()
{
    return effectiveNumber(storedNumber(interfaceScaleKey), ScaleDefault, ScaleMinimum, ScaleMaximum);
}

void AppSettings::setInterfaceScale(double value)
{
    if (storeNumberIfChanged(interfaceScaleKey, value, interfaceScale(), ScaleMinimum, ScaleMaximum))
        post(&AppSettings::interfaceScaleChanged);
}

double AppSettings::lineHeight()
{
    return effectiveNumber(storedNumber(lineHeightKey), LineHeightDefault, LineHeightMinimum, LineHeightMaximum);
}

void AppSettings::setLineHeight(double value)
{
    if (storeNumberIfChanged(lineHeightKey, value, lineHeight(), LineHeightMinimum, LineHeightMaximum))
        post(&AppSettings::editorStyleChanged);
}

int AppSettings::tabWidth()
{
    const qint64 stored = Defaults::store().integerValue(tabWidthKey, 0);
    // An absent width reads as 0 and gives 2, whereas a stored -4 gives 1 and 12 gives 8.
    if (stored == 0)
        return 2;
    // Clamped as a 64-bit number before narrowing, since a huge stored value could change into a
    // different width when cut to int.
    return int(std::clamp<qint64>(stored, 1, 8));
}

void AppSettings::setTabWidth(int value)
{
    const int normalised = std::clamp(value, 1, 8);
    if (normalised == tabWidth())
        return;
    Defaults::store().setInteger(tabWidthKey, normalised);
    post(&AppSettings::editorStyleChanged);
}

bool AppSettings::indentUsingTabs() { return Defaults::store().boolValue(indentUsingTabsKey, false); }

void AppSettings::setIndentUsingTabs(bool value)
{
    if (storeBoolIfChanged(indentUsingTabsKey, value, indentUsingTabs()))
        post(&AppSettings::editorStyleChanged);
}

bool AppSettings::wordWrap() { return boolDefaultingTrue(wordWrapKey); }

void AppSettings::setWordWrap(bool value)
{
    if (storeBoolIfChanged(wordWrapKey, value, wordWrap()))
        post(&AppSettings::editorStyleChanged);
}

bool AppSettings::lineNumbers() { return boolDefaultingTrue(lineNumbersKey); }

void AppSettings::setLineNumbers(bool value)
{
    if (storeBoolIfChanged(lineNumbersKey, value, lineNumbers()))
        post(&AppSettings::editorStyleChanged);
}

bool AppSettings::syntaxHighlighting() { return boolDefaultingTrue(syntaxHighlightingKey); }

void AppSettings::setSyntaxHighlighting(bool value)
{
    if (storeBoolIfChanged(syntaxHighlightingKey, value, syntaxHighlighting()))
        post(&AppSettings::editorStyleChanged);
}

bool AppSettings::highlightCurrentLine() { return boolDefaultingTrue(highlightCurrentLineKey); }

void AppSettings::setHighlightCurrentLine(bool value)
{
    if (storeBoolIfChanged(highlightCurrentLineKey, value, highlightCurrentLine()))
        post(&AppSettings::editorStyleChanged);
}

bool AppSettings::matchBrackets() { return boolDefaultingTrue(matchBracketsKey); }

void AppSettings::setMatchBrackets(bool value)
{
    if (storeBoolIfChanged(matchBracketsKey, value, matchBrackets()))
        post(&AppSettings::editorStyleChanged);
}

bool AppSettings::autoPair() { return boolDefaultingTrue(autoPairKey); }
bool AppSettings::trimTrailingWhitespaceOnSave() { return boolDefaultingTrue(trimTrailingWhitespaceOnSaveKey); }
bool AppSettings::confirmsProjectReplace() { return boolDefaultingTrue(confirmsProjectReplaceKey); }
bool AppSettings::restoresSession() { return boolDefaultingTrue(restoresSessionKey); }
bool AppSettings::keepsUnsavedChanges() { return boolDefaultingTrue(keepsUnsavedChangesKey); }

bool AppSettings::showHiddenFiles() { return Defaults::store().boolValue(showHiddenFilesKey, false); }

void AppSettings::setShowHiddenFiles(bool value)
{
    if (storeBoolIfChanged(showHiddenFilesKey, value, showHiddenFiles()))
        post(&AppSettings::showHiddenFilesChanged);
}

bool AppSettings::continuousSpellChecking()
{
    return Defaults::store().boolValue(continuousSpellCheckingKey, false);
}

void AppSettings::setContinuousSpellChecking(bool value)
{
    if (storeBoolIfChanged(continuousSpellCheckingKey, value, continuousSpellChecking()))
        post(&AppSettings::spellingChanged);
}

bool AppSettings::automaticSpellingCorrection()
{
    return Defaults::store().boolValue(automaticSpellingCorrectionKey, false);
}

void AppSettings::setAutomaticSpellingCorrection(bool value)
{
    if (storeBoolIfChanged(automaticSpellingCorrectionKey, value, automaticSpellingCorrection()))
        post(&AppSettings::spellingChanged);
}

AppSettings::SidebarSide AppSettings::sidebarSide()
{
    // Anything but exactly "right", including an absent or misspelt value, means left.
    return Defaults::store().stringValue(sidebarSideKey) == QLatin1String("right") ? SidebarSide::right
                                                                                  : SidebarSide::left;
}

void AppSettings::setSidebarSide(SidebarSide value)
{
    if (value == sidebarSide())
        return;
    Defaults::store().setString(sidebarSideKey,
        value == SidebarSide::right ? QStringLiteral("right") : QStringLiteral("left"));
    post(&AppSettings::sidebarSideChanged);
}

double AppSettings::terminalDrawerHeight()
{
    const double stored = storedNumber(terminalDrawerHeightKey);
    // Absent, zero and negative heights all give the default, unlike font sizes, where a negative
    // number gives the minimum. The clamp needs the minimum height to be no greater than the
    // maximum.
    if (stored > 0)
        return std::clamp(stored, TerminalDrawerHeight::minimumHeight(), TerminalDrawerHeight::maximumHeight());
    return TerminalDrawerHeight::defaultHeight();
}

void AppSettings::setTerminalDrawerHeight(double value)
{
    if (std::isnan(value))
        return;
    // Zero or less asks for the default height, which is then stored as an ordinary number if it
    // differs from the current one.
    const double normalised = value <= 0
        ? TerminalDrawerHeight::defaultHeight()
        : std::clamp(value, TerminalDrawerHeight::minimumHeight(), TerminalDrawerHeight::maximumHeight());
    if (normalised == terminalDrawerHeight())
        return;
    // No signal follows, so whoever shows the drawer has to read the height again.
    Defaults::store().setDouble(terminalDrawerHeightKey, normalised);
}

AppSettings::FontCategory AppSettings::resolvedCategory(const QString& path)
{
    const QString extension = SyntaxLanguage::pathExtension(path).toLower();
    // Asked before the language, so these extensions get the prose font even where SyntaxLanguage
    // has an identifier for the path.
    if (proseExtensions().contains(extension))
        return FontCategory::prose;
    return SyntaxLanguage::identifier(path, std::nullopt) ? FontCategory::code : FontCategory::prose;
}

AppSettings::FontCategory AppSettings::category(const std::optional<QString>& path)
{
    if (!path)
        return FontCategory::prose;
    return FontCache::category(*path);
}

std::optional<QString> AppSettings::fontName(FontCategory category)
{
    const QLatin1String key = category == FontCategory::code ? codeFontNameKey : proseFontNameKey;
    // Keeps an absent name apart from a stored empty one; resolvedFont() treats both as no choice.
    if (!Defaults::store().contains(key))
        return std::nullopt;
    return Defaults::store().stringValue(key);
}

void AppSettings::setFontName(const std::optional<QString>& name, FontCategory category)
{
    const QLatin1String key = category == FontCategory::code ? codeFontNameKey : proseFontNameKey;
    if (name)
        Defaults::store().setString(key, *name);
    else
        Defaults::store().remove(key);
    // The old name is not compared, so setting the same name again also empties the font caches
    // and notifies observers.
    post(&AppSettings::editorStyleChanged);
}

QFont AppSettings::resolvedFont(FontCategory category, double pointSize)
{
    // A family that is not installed falls through to the system font; otherwise Qt would
    // substitute a family of its own choosing.
    if (const std::optional<QString> name = fontName(category); name && !name->isEmpty()
        && QFontDatabase::hasFamily(*name)) {
        QFont font(*name);
        font.setPointSizeF(pointSize);
        return font;
    }
    QFont font = QFontDatabase::systemFont(
        category == FontCategory::code ? QFontDatabase::FixedFont : QFontDatabase::GeneralFont);
    if (category == FontCategory::code) {
        font.setWeight(QFont::Normal);
        // Should the family need replacing, the hint steers Qt towards another fixed-width one,
        // which keeps code columns aligned.
        font.setStyleHint(QFont::Monospace);
    }
    // Replaces the size the system font came with. Qt requires a point size above zero.
    font.setPointSizeF(pointSize);
    return font;
}

QFont AppSettings::font(FontCategory category, std::optional<double> size)
{
    return FontCache::font(category, size);
}

// Gives the extra points between lines, not the whole line height. The font must be sized in
// points, as pointSizeF() is -1 for one sized in pixels.
double AppSettings::lineSpacing(const QFont& font)
{
    const double stored = storedNumber(lineHeightKey);
    double factor = 0;
    if (stored == 0)
        factor = LineHeightDefault - 1;
    else if (stored <= 1.0)
        factor = 0;
    else
        factor = std::min(stored, LineHeightMaximum) - 1;
    // At 13 points the default 1.34 gives 13 × 0.34 = 4.42, rounded to 4; a stored 3 is capped at
    // 2.5 and gives 19.5, rounded to 20.
    return std::round(font.pointSizeF() * factor);
}

} // namespace morwick
