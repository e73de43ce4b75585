#pragma once

#include <QFont>
#include <QLatin1String>
#include <QObject>
#include <QString>

#include <optional>

namespace morwick {

// The typed settings. Nothing is cached: every read asks Defaults::store()
// again and maps the stored value by the setting's effective-value rule
// (absent keys, values of the wrong type and out-of-range numbers all read
// as something sensible). Every setter normalises its argument, compares it
// with the effective value, writes only when they differ and then emits
// exactly one change signal of shared(). Setters are called on the main
// thread, where shared() lives.
class AppSettings final : public QObject {
    Q_OBJECT
public:
    enum class SidebarSide { left, right };
    enum class FontCategory { prose, code };

    // The one object that signals the changes.
    static AppSettings& shared();

    // Keys, for the code that writes a setting without a setter (the
    // settings window, the sidebar).
    static constexpr QLatin1String fontSizeKey{"MorwickFontSize"};
    static constexpr QLatin1String terminalFontSizeKey{"MorwickTerminalFontSize"};
    static constexpr QLatin1String interfaceScaleKey{"MorwickInterfaceScale"};
    static constexpr QLatin1String lineHeightKey{"MorwickLineHeight"};
    static constexpr QLatin1String tabWidthKey{"MorwickTabWidth"};
    static constexpr QLatin1String indentUsingTabsKey{"MorwickIndentUsingTabs"};
    static constexpr QLatin1String wordWrapKey{"MorwickWordWrap"};
    static constexpr QLatin1String lineNumbersKey{"MorwickLineNumbers"};
    static constexpr QLatin1String syntaxHighlightingKey{"MorwickSyntaxHighlighting"};
    static constexpr QLatin1String highlightCurrentLineKey{"MorwickHighlightCurrentLine"};
    static constexpr QLatin1String matchBracketsKey{"MorwickMatchBrackets"};
    static constexpr QLatin1String autoPairKey{"MorwickAutoPair"};
    static constexpr QLatin1String trimTrailingWhitespaceOnSaveKey{"MorwickTrimTrailingWhitespaceOnSave"};
    static constexpr QLatin1String confirmsProjectReplaceKey{"MorwickConfirmsProjectReplace"};
    static constexpr QLatin1String restoresSessionKey{"MorwickRestoresSession"};
    static constexpr QLatin1String keepsUnsavedChangesKey{"MorwickKeepsUnsavedChanges"};
    static constexpr QLatin1String showHiddenFilesKey{"MorwickShowHiddenFiles"};
    static constexpr QLatin1String continuousSpellCheckingKey{"MorwickContinuousSpellChecking"};
    static constexpr QLatin1String automaticSpellingCorrectionKey{"MorwickAutomaticSpellingCorrection"};
    static constexpr QLatin1String sidebarSideKey{"MorwickSidebarSide"};
    static constexpr QLatin1String terminalDrawerHeightKey{"MorwickTerminalDrawerHeight"};
    static constexpr QLatin1String proseFontNameKey{"MorwickProseFontName"};
    static constexpr QLatin1String codeFontNameKey{"MorwickCodeFontName"};

    // Editor font size in points: 13 by default, 8 to 72.
    static double fontSize();
    static void setFontSize(double value);
    // Terminal font size in points: 13 by default, 8 to 72.
    static double terminalFontSize();
    static void setTerminalFontSize(double value);
    // Interface scale: 1.0 by default, 0.85 to 1.6.
    static double interfaceScale();
    static void setInterfaceScale(double value);
    // Line-height multiple: 1.34 by default, 1.0 to 2.5.
    static double lineHeight();
    static void setLineHeight(double value);
    // Tab width in columns: 2 by default, 1 to 8. A stored 0 reads as 2, but
    // setting 0 stores 1.
    static int tabWidth();
    static void setTabWidth(int value);

    static bool indentUsingTabs();
    static void setIndentUsingTabs(bool value);
    static bool wordWrap();
    static void setWordWrap(bool value);
    static bool lineNumbers();
    static void setLineNumbers(bool value);
    static bool syntaxHighlighting();
    static void setSyntaxHighlighting(bool value);
    static bool highlightCurrentLine();
    static void setHighlightCurrentLine(bool value);
    static bool matchBrackets();
    static void setMatchBrackets(bool value);

    // Written by the settings window itself, without a change signal.
    static bool autoPair();
    static bool trimTrailingWhitespaceOnSave();
    static bool confirmsProjectReplace();
    static bool restoresSession();
    static bool keepsUnsavedChanges();

    static bool showHiddenFiles();
    static void setShowHiddenFiles(bool value);
    // Misspelled words underlined as the text changes; off by default.
    static bool continuousSpellChecking();
    static void setContinuousSpellChecking(bool value);
    // A misspelled word replaced by the dictionary's first guess when it
    // ends; off by default.
    static bool automaticSpellingCorrection();
    static void setAutomaticSpellingCorrection(bool value);
    static SidebarSide sidebarSide();
    static void setSidebarSide(SidebarSide value);

    // Height of the terminal drawer, between the minimum drawer height and
    // the larger of 800 and that minimum. Setting it signals nothing.
    static double terminalDrawerHeight();
    static void setTerminalDrawerHeight(double value);

    // Fonts. A file is prose or code: the prose extensions are prose, any
    // file whose language is known is code, everything else is prose.
    static FontCategory category(const std::optional<QString>& path);
    // The stored font family of a category, or nothing for the system font.
    static std::optional<QString> fontName(FontCategory category);
    // Stores the family (nothing removes it) and always emits
    // editorStyleChanged().
    static void setFontName(const std::optional<QString>& name, FontCategory category);
    // The font of a category at a size (clamped to 8…72), or at the editor
    // font size when no size is given. A family that is not installed falls
    // back to the system font of the category.
    static QFont font(FontCategory category, std::optional<double> size = std::nullopt);
    // The extra space between lines, in whole points, that the line-height
    // multiple adds to a font.
    static double lineSpacing(const QFont& font);

    // The category rule and the font resolution without any cache.
    static FontCategory resolvedCategory(const QString& path);
    static QFont resolvedFont(FontCategory category, double pointSize);

Q_SIGNALS:
    void editorStyleChanged();
    void terminalStyleChanged();
    void sidebarSideChanged();
    void interfaceScaleChanged();
    void showHiddenFilesChanged();
    // Checking spelling while typing or correcting it was turned on or off.
    void spellingChanged();

private:
    AppSettings() = default;
    using Change = void (AppSettings::*)();
    static void post(Change change);
    static bool storeBoolIfChanged(QLatin1String key, bool value, bool effective);
};

} // namespace morwick
