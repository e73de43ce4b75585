/*
 * Checks settings, drawer heights and chrome sizes through the process-wide store that the static
 * getters and setters share. Tests write raw values into the store to exercise a getter's
 * clamping, or call a setter and then look at both the stored value and the signals a
 * NotificationLog caught. The bulk of the cases are table rows holding lambdas or function
 * pointers, so nothing in a row touches the settings until its test body runs. Since the state is
 * shared, each test relies on starting from an empty store, and a log has to be created before the
 * setter calls it is meant to witness.
 */
#include "core/AppSettings.h"
#include "core/ChromeMetrics.h"
#include "core/Defaults.h"
#include "core/TerminalDrawerHeight.h"

#include <gtest/gtest.h>

#include <ostream>

#include <QCoreApplication>
#include <QObject>

#include <cmath>

#include <functional>
#include <utility>

using namespace morwick;

namespace {

// The change signals, by the names the log keeps of them.
constexpr QLatin1String editorStyleChange{"editorStyleChanged"};
constexpr QLatin1String terminalStyleChange{"terminalStyleChanged"};
constexpr QLatin1String sidebarSideChange{"sidebarSideChanged"};
constexpr QLatin1String interfaceScaleChange{"interfaceScaleChanged"};
constexpr QLatin1String showHiddenFilesChange{"showHiddenFilesChanged"};

// Records the settings' change signals emitted while it lives.
class NotificationLog {
public:
    // Connects each of the five signals to a lambda that appends its name, so the list keeps both
    // the order and the number of emissions. Changes made before construction are not recorded,
    // which lets a test prepare the store first.
    NotificationLog()
    {
        const std::pair<void (AppSettings::*)(), QLatin1String> changes[] = {
            {&AppSettings::editorStyleChanged, editorStyleChange},
            {&AppSettings::terminalStyleChanged, terminalStyleChange},
            {&AppSettings::sidebarSideChanged, sidebarSideChange},
            {&AppSettings::interfaceScaleChanged, interfaceScaleChange},
            {&AppSettings::showHiddenFilesChanged, showHiddenFilesChange}};
        // The context object ties each connection to this log: when m_context is destroyed the
        // connections go with it, so the shared settings never call a lambda whose captured this
        // is gone. The name is copied by an init capture, which also works where a structured
        // binding cannot be captured directly.
        for (const auto& [change, name] : changes)
            QObject::connect(&AppSettings::shared(), change, &m_context, [this, name = name] { m_names.append(name); });
    }
    QStringList names() const { return m_names; }

private:
    // Exists for its lifetime alone. Being a QObject it also makes the log non-copyable, which
    // matters because the lambdas hold the log's address.
    QObject m_context;
    QStringList m_names;
};

DefaultsStore& store() { return Defaults::store(); }

// Table rows are built before main() runs, when nothing may touch the store:
// they name the drawer heights by these stand-ins, resolved in the test.
constexpr double DefaultDrawer = -1001;
constexpr double MinimumDrawer = -1002;

double resolved(double value)
{
    if (value == DefaultDrawer)
        return TerminalDrawerHeight::defaultHeight();
    if (value == MinimumDrawer)
        return TerminalDrawerHeight::minimumHeight();
    return value;
}

} // namespace

TEST(AppSettings, EverySettingHasItsDefaultWhenNothingIsStored)
{
    // Shows that the values below come from the defaults and not from something left in the store.
    EXPECT_TRUE(store().allKeys().isEmpty());
    EXPECT_EQ(AppSettings::fontSize(), 13);
    EXPECT_EQ(AppSettings::terminalFontSize(), 13);
    EXPECT_EQ(AppSettings::interfaceScale(), 1.0);
    EXPECT_EQ(AppSettings::lineHeight(), 1.34);
    EXPECT_EQ(AppSettings::tabWidth(), 2);
    EXPECT_FALSE(AppSettings::indentUsingTabs());
    EXPECT_FALSE(AppSettings::showHiddenFiles());
    // These ten switches default to on, unlike the two checked just above.
    for (bool value : {AppSettings::wordWrap(), AppSettings::lineNumbers(), AppSettings::syntaxHighlighting(),
             AppSettings::highlightCurrentLine(), AppSettings::matchBrackets(), AppSettings::autoPair(),
             AppSettings::trimTrailingWhitespaceOnSave(), AppSettings::confirmsProjectReplace(),
             AppSettings::restoresSession(), AppSettings::keepsUnsavedChanges()})
        EXPECT_TRUE(value);
    EXPECT_EQ(AppSettings::sidebarSide(), AppSettings::SidebarSide::left);
    // The default height is computed from the terminal font size and the scale, so it is compared
    // with the function and not with a fixed number.
    EXPECT_EQ(AppSettings::terminalDrawerHeight(), TerminalDrawerHeight::defaultHeight());
    // An absent name gives an empty optional, not an empty string.
    EXPECT_FALSE(AppSettings::fontName(AppSettings::FontCategory::prose));
}

// --- Reading clamps what is stored ---------------------------------------

struct StoredRow {
    // Becomes part of the test's name, so it must be unique in its table and use just letters,
    // digits and underscores.
    const char* name;
    // GoogleTest finds this friend by argument-dependent lookup and prints the row's name where it
    // would otherwise dump the bytes of the struct.
    friend void PrintTo(const StoredRow& row, std::ostream* os) { *os << row.name; }
    QLatin1String key;
    // The type matters as much as the value: it picks the store setter the test uses.
    QVariant stored;
    // Readings of different types share one column as doubles; booleans become 0 or 1.
    std::function<double()> read;
    double expected;
};

class StoredValues : public ::testing::TestWithParam<StoredRow> {};

TEST_P(StoredValues, ReadAsTheirEffectiveValue)
{
    const StoredRow& row = GetParam();
    // The literal in the row decides the branch: 0.0 is written as a double, 0 as an integer, and
    // text as a string. Writing directly to the store bypasses the clamping of the AppSettings
    // setters, so an out-of-range value really reaches the getter.
    if (row.stored.typeId() == QMetaType::Int)
        store().setInteger(row.key, row.stored.toInt());
    else if (row.stored.typeId() == QMetaType::Double)
        store().setDouble(row.key, row.stored.toDouble());
    else
        store().setString(row.key, row.stored.toString());
    // Exact equality holds because a clamped reading is the limit itself and an in-range one is
    // the stored number.
    EXPECT_EQ(row.read(), resolved(row.expected));
}

// Zero counts as unset while other out-of-range numbers go to the nearest limit: font size 0 reads
// 13, but -3 and 5 read 8 and 100 reads 72. Tab width likewise turns 0 into 2 but -1 into 1. The
// drawer differs: -20 gives the default height, whereas 10 is raised to the minimum. Text that is
// no number falls back to the default size, and the sidebar name is case-sensitive, so "Right"
// reads as left.
INSTANTIATE_TEST_SUITE_P(AppSettings, StoredValues,
    ::testing::Values(StoredRow{"font_size_zero_is_default", AppSettings::fontSizeKey, 0.0, AppSettings::fontSize, 13},
        StoredRow{"font_size_5", AppSettings::fontSizeKey, 5.0, AppSettings::fontSize, 8},
        StoredRow{"font_size_100", AppSettings::fontSizeKey, 100.0, AppSettings::fontSize, 72},
        StoredRow{"font_size_negative", AppSettings::fontSizeKey, -3.0, AppSettings::fontSize, 8},
        StoredRow{"font_size_in_range", AppSettings::fontSizeKey, 15.5, AppSettings::fontSize, 15.5},
        StoredRow{"font_size_not_a_number", AppSettings::fontSizeKey, QStringLiteral("big"), AppSettings::fontSize, 13},
        StoredRow{"terminal_font_size_100", AppSettings::terminalFontSizeKey, 100.0, AppSettings::terminalFontSize, 72},
        StoredRow{"scale_0_5", AppSettings::interfaceScaleKey, 0.5, AppSettings::interfaceScale, 0.85},
        StoredRow{"scale_2", AppSettings::interfaceScaleKey, 2.0, AppSettings::interfaceScale, 1.6},
        StoredRow{"scale_1_2", AppSettings::interfaceScaleKey, 1.2, AppSettings::interfaceScale, 1.2},
        StoredRow{"line_height_0_5", AppSettings::lineHeightKey, 0.5, AppSettings::lineHeight, 1.0},
        StoredRow{"line_height_3", AppSettings::lineHeightKey, 3.0, AppSettings::lineHeight, 2.5},
        StoredRow{"tab_width_zero_is_default", AppSettings::tabWidthKey, 0, [] { return double(AppSettings::tabWidth()); }, 2},
        StoredRow{"tab_width_minus_1", AppSettings::tabWidthKey, -1, [] { return double(AppSettings::tabWidth()); }, 1},
        StoredRow{"tab_width_1", AppSettings::tabWidthKey, 1, [] { return double(AppSettings::tabWidth()); }, 1},
        StoredRow{"tab_width_12", AppSettings::tabWidthKey, 12, [] { return double(AppSettings::tabWidth()); }, 8},
        StoredRow{"word_wrap_string_reads_true", AppSettings::wordWrapKey, QStringLiteral("wrap"), [] { return double(AppSettings::wordWrap()); }, 1},
        StoredRow{"word_wrap_false", AppSettings::wordWrapKey, QStringLiteral("false"), [] { return double(AppSettings::wordWrap()); }, 0},
        StoredRow{"sidebar_right", AppSettings::sidebarSideKey, QStringLiteral("right"), [] { return double(AppSettings::sidebarSide() == AppSettings::SidebarSide::right); }, 1},
        StoredRow{"sidebar_capital_right_is_left", AppSettings::sidebarSideKey, QStringLiteral("Right"), [] { return double(AppSettings::sidebarSide() == AppSettings::SidebarSide::right); }, 0},
        StoredRow{"drawer_5000", AppSettings::terminalDrawerHeightKey, 5000.0, AppSettings::terminalDrawerHeight, 800},
        StoredRow{"drawer_negative_is_default", AppSettings::terminalDrawerHeightKey, -20.0, AppSettings::terminalDrawerHeight, DefaultDrawer},
        StoredRow{"drawer_10_is_minimum", AppSettings::terminalDrawerHeightKey, 10.0, AppSettings::terminalDrawerHeight, MinimumDrawer}),
    [](const ::testing::TestParamInfo<StoredRow>& info) { return std::string(info.param.name); });

// --- Setters clamp, store only on change and post once ----------------------

struct SetterRow {
    const char* name;
    friend void PrintTo(const SetterRow& row, std::ostream* os) { *os << row.name; }
    QLatin1String key;
    // Written straight to the store, so preparing a row does not go through the setter under test.
    std::optional<double> before;           // stored before, if anything
    std::function<void()> set;
    // Empty means the key must be absent, which is stricter than reading back as the default.
    std::optional<double> after;            // stored after, if anything
    QLatin1String notification;             // empty: none
};

class Setters : public ::testing::TestWithParam<SetterRow> {};

TEST_P(Setters, StoreOnlyAnEffectiveChangeAndPostOnce)
{
    const SetterRow& row = GetParam();
    // Has to come before the log, so that the log covers the setter call alone.
    if (row.before)
        store().setDouble(row.key, *row.before);
    NotificationLog log;
    row.set();
    if (row.after) {
        // Stops the test here when the key is missing, since the value read next would then say
        // nothing about what was stored.
        ASSERT_TRUE(store().contains(row.key));
        EXPECT_DOUBLE_EQ(store().doubleValue(row.key), resolved(*row.after));
    } else {
        EXPECT_FALSE(store().contains(row.key));
    }
    const QStringList expected = row.notification.isEmpty() ? QStringList() : QStringList{row.notification};
    // Comparing whole lists catches a missing signal, a repeated one and a wrong one among the
    // five at once.
    EXPECT_EQ(log.names(), expected);
}

const QLatin1String none;

// A setter clamps first and then compares with the value in effect. Font size 100 over a stored 72
// becomes 72, so nothing changes and nothing is posted; 13 with no key equals the default and
// leaves the key absent. Setting scale 2 twice posts once because the second call already finds
// 1.6. Drawer height 0 asks for the default: over a stored 300 that height is written, but with no
// key none is created. Drawer changes post none of the logged signals.
INSTANTIATE_TEST_SUITE_P(AppSettings, Setters,
    ::testing::Values(
        SetterRow{"font_size_default_stores_nothing", AppSettings::fontSizeKey, {}, [] { AppSettings::setFontSize(13); }, {}, none},
        SetterRow{"font_size_clamped_up", AppSettings::fontSizeKey, {}, [] { AppSettings::setFontSize(2); }, 8, editorStyleChange},
        SetterRow{"font_size_100_while_72_stored", AppSettings::fontSizeKey, 72, [] { AppSettings::setFontSize(100); }, 72, none},
        SetterRow{"terminal_font_size", AppSettings::terminalFontSizeKey, {}, [] { AppSettings::setTerminalFontSize(20); }, 20, terminalStyleChange},
        SetterRow{"scale_1_while_absent", AppSettings::interfaceScaleKey, {}, [] { AppSettings::setInterfaceScale(1.0); }, {}, none},
        SetterRow{"scale_2_stores_1_6", AppSettings::interfaceScaleKey, {}, [] { AppSettings::setInterfaceScale(2.0); }, 1.6, interfaceScaleChange},
        SetterRow{"scale_2_twice_posts_once", AppSettings::interfaceScaleKey, {}, [] { AppSettings::setInterfaceScale(2.0); AppSettings::setInterfaceScale(2.0); }, 1.6, interfaceScaleChange},
        SetterRow{"line_height", AppSettings::lineHeightKey, {}, [] { AppSettings::setLineHeight(9); }, 2.5, editorStyleChange},
        SetterRow{"tab_width_0_stores_1", AppSettings::tabWidthKey, {}, [] { AppSettings::setTabWidth(0); }, 1, editorStyleChange},
        SetterRow{"tab_width_2_while_absent", AppSettings::tabWidthKey, {}, [] { AppSettings::setTabWidth(2); }, {}, none},
        SetterRow{"tab_width_20_stores_8", AppSettings::tabWidthKey, {}, [] { AppSettings::setTabWidth(20); }, 8, editorStyleChange},
        SetterRow{"drawer_0_while_300_is_default", AppSettings::terminalDrawerHeightKey, 300, [] { AppSettings::setTerminalDrawerHeight(0); }, DefaultDrawer, none},
        SetterRow{"drawer_0_while_absent", AppSettings::terminalDrawerHeightKey, {}, [] { AppSettings::setTerminalDrawerHeight(0); }, {}, none},
        SetterRow{"drawer_5000_stores_800", AppSettings::terminalDrawerHeightKey, 300, [] { AppSettings::setTerminalDrawerHeight(5000); }, 800, none},
        SetterRow{"drawer_5000_while_800", AppSettings::terminalDrawerHeightKey, 800, [] { AppSettings::setTerminalDrawerHeight(5000); }, 800, none}),
    [](const ::testing::TestParamInfo<SetterRow>& info) { return std::string(info.param.name); });

struct BoolRow {
    const char* name;
    friend void PrintTo(const BoolRow& row, std::ostream* os) { *os << row.name; }
    QLatin1String key;
    std::function<bool()> get;
    std::function<void(bool)> set;
    QLatin1String notification;
};

class BoolSetters : public ::testing::TestWithParam<BoolRow> {};

// Traced for a switch that starts off: setting off stores nothing, on posts once, on again is
// silent, and off posts a second time, giving two signals from four calls.
TEST_P(BoolSetters, CompareWithTheGetterAndPostOncePerChange)
{
    const BoolRow& row = GetParam();
    // Taken from the getter so that one test serves switches that default to on as well as those
    // that default to off.
    const bool initial = row.get();
    NotificationLog log;
    row.set(initial); // no change
    EXPECT_FALSE(store().contains(row.key));
    row.set(!initial);
    row.set(!initial);
    EXPECT_EQ(row.get(), !initial);
    row.set(initial);
    EXPECT_EQ(row.get(), initial);
    EXPECT_EQ(log.names(), (QStringList{row.notification, row.notification}));
}

// Derives key and getter from one word: wordWrap gives AppSettings::wordWrapKey by token pasting
// and AppSettings::wordWrap as the getter. A setting whose key does not follow that pattern needs
// its row written out.
#define BOOL_ROW(name, prop, setter, note) BoolRow{name, AppSettings::prop##Key, AppSettings::prop, AppSettings::setter, note}

// Six of the switches share the editor style signal; hidden files have a signal of their own.
INSTANTIATE_TEST_SUITE_P(AppSettings, BoolSetters,
    ::testing::Values(BOOL_ROW("indent_using_tabs", indentUsingTabs, setIndentUsingTabs, editorStyleChange),
        BOOL_ROW("word_wrap", wordWrap, setWordWrap, editorStyleChange),
        BOOL_ROW("line_numbers", lineNumbers, setLineNumbers, editorStyleChange),
        BOOL_ROW("syntax_highlighting", syntaxHighlighting, setSyntaxHighlighting, editorStyleChange),
        BOOL_ROW("highlight_current_line", highlightCurrentLine, setHighlightCurrentLine, editorStyleChange),
        BOOL_ROW("match_brackets", matchBrackets, setMatchBrackets, editorStyleChange),
        BOOL_ROW("show_hidden_files", showHiddenFiles, setShowHiddenFiles, showHiddenFilesChange)),
    [](const ::testing::TestParamInfo<BoolRow>& info) { return std::string(info.param.name); });

#undef BOOL_ROW

// Of three calls just the middle one changes the side: left is already in effect with nothing
// stored, and the second right repeats the first.
TEST(AppSettings, SidebarSideStoresItsNameAndPostsOnChange)
{
    NotificationLog log;
    AppSettings::setSidebarSide(AppSettings::SidebarSide::left);
    EXPECT_FALSE(store().contains(AppSettings::sidebarSideKey));
    AppSettings::setSidebarSide(AppSettings::SidebarSide::right);
    EXPECT_EQ(store().stringValue(AppSettings::sidebarSideKey), QStringLiteral("right"));
    AppSettings::setSidebarSide(AppSettings::SidebarSide::right);
    EXPECT_EQ(log.names(), QStringList{sidebarSideChange});
}

// Unlike the other setters tested here, this one does not compare with the current value, so the
// three calls post three times: a new name, the same name again, and removal.
TEST(AppSettings, SettingAFontNamePostsEvenWhenUnchanged)
{
    NotificationLog log;
    AppSettings::setFontName(QStringLiteral("DejaVu Sans Mono"), AppSettings::FontCategory::code);
    AppSettings::setFontName(QStringLiteral("DejaVu Sans Mono"), AppSettings::FontCategory::code);
    EXPECT_EQ(AppSettings::fontName(AppSettings::FontCategory::code), QStringLiteral("DejaVu Sans Mono"));
    EXPECT_EQ(store().stringValue(AppSettings::codeFontNameKey), QStringLiteral("DejaVu Sans Mono"));
    // Passing no name removes the key rather than storing an empty text.
    AppSettings::setFontName(std::nullopt, AppSettings::FontCategory::code);
    EXPECT_FALSE(store().contains(AppSettings::codeFontNameKey));
    EXPECT_EQ(log.names().size(), 3);
    // Together with the total of three, this rules out any other logged signal.
    EXPECT_EQ(log.names().count(editorStyleChange), 3);
}

// --- Drawer heights ------------------------------------------------------------

TEST(TerminalDrawerHeight, IsRowsOfTheTerminalFontPlusChrome)
{
    // 13 pt: a row is max(17.55, 17); chrome 36 + 12 at scale 1.
    EXPECT_DOUBLE_EQ(TerminalDrawerHeight::defaultHeight(), 12 * 17.55 + 48);
    // Eight rows where the default has twelve: 8 * 17.55 + 48 = 188.4 against 258.6.
    EXPECT_DOUBLE_EQ(TerminalDrawerHeight::minimumHeight(), 8 * 17.55 + 48);
    // At this size the second candidate wins, so small fonts keep a row of 12 and not 10.8.
    // Heights follow the current settings, so the calls below see both changes.
    AppSettings::setTerminalFontSize(8); // max(10.8, 12) = 12
    AppSettings::setInterfaceScale(1.6); // chrome 58 + 19
    // 144 for the rows and 77 for the chrome make 221. The chrome parts are rounded separately: 36
    // * 1.6 = 57.6 gives 58, and 12 * 1.6 = 19.2 gives 19.
    EXPECT_DOUBLE_EQ(TerminalDrawerHeight::defaultHeight(), 12 * 12 + 58 + 19);
}

// The minimum is 8 * 97.2 + 48 = 825.6, above the usual ceiling of 800. The maximum is raised to
// meet it, so clamping still has a valid range, here a single value.
TEST(TerminalDrawerHeight, LargeTerminalFontsNeverInvertTheBounds)
{
    AppSettings::setTerminalFontSize(72); // rows of 97.2: eight of them pass 800
    const double minimum = TerminalDrawerHeight::minimumHeight();
    // Establishes the premise: unless the minimum passes 800, the checks below would not exercise
    // the raised maximum.
    ASSERT_GT(minimum, 800);
    EXPECT_EQ(TerminalDrawerHeight::maximumHeight(), minimum);
    AppSettings::setTerminalDrawerHeight(5000);
    EXPECT_EQ(store().doubleValue(AppSettings::terminalDrawerHeightKey), minimum);
    // Bypasses the setter to leave a height below the minimum in the store, so that the getter's
    // own clamping has to raise it.
    store().setDouble(AppSettings::terminalDrawerHeightKey, 500);
    EXPECT_EQ(AppSettings::terminalDrawerHeight(), minimum);
}

// --- Chrome metrics -------------------------------------------------------------

struct ChromeRow {
    const char* name;
    friend void PrintTo(const ChromeRow& row, std::ostream* os) { *os << row.name; }
    // Rows stay within 0.85 to 1.6, the limits the setter clamps to, so the scale applied is the
    // one written here.
    double scale;
    std::function<double()> measure;
    double expected;
};

class ChromeMetrics : public ::testing::TestWithParam<ChromeRow> {};

TEST_P(ChromeMetrics, RoundAtTheInterfaceScale)
{
    // Set before measuring, since the measures take no scale argument and read the one in effect.
    AppSettings::setInterfaceScale(GetParam().scale);
    EXPECT_DOUBLE_EQ(GetParam().measure(), GetParam().expected);
}

// Padding is scaled and rounded to whole points: 10 * 0.85 = 8.5 gives 9, and 0.2 * 0.85 = 0.17 is
// lifted to 1 so a positive gap does not vanish. Zero and negative values skip scaling. Sizes
// round to quarter points: 13 * 1.6 = 20.8 gives 20.75, and 11 * 1.2 = 13.2 gives 13.25. The
// second argument of size is the lowest result allowed.
INSTANTIATE_TEST_SUITE_P(Chrome, ChromeMetrics,
    ::testing::Values(ChromeRow{"pad_zero_unchanged", 1.3, [] { return Chrome::pad(0); }, 0},
        ChromeRow{"pad_negative_unchanged", 1.3, [] { return Chrome::pad(-4); }, -4},
        ChromeRow{"pad_never_below_one_point", 0.85, [] { return Chrome::pad(0.2); }, 1},
        ChromeRow{"pad_1_at_0_85", 0.85, [] { return Chrome::pad(1); }, 1},
        ChromeRow{"pad_10_at_0_85_rounds_half_away", 0.85, [] { return Chrome::pad(10); }, 9},
        ChromeRow{"pad_10_at_1_6", 1.6, [] { return Chrome::pad(10); }, 16},
        ChromeRow{"pad_12_at_1", 1.0, [] { return Chrome::pad(12); }, 12},
        ChromeRow{"size_13_floor_11_at_0_85", 0.85, [] { return Chrome::size(13, 11); }, 11},
        ChromeRow{"size_13_floor_11_at_1_6", 1.6, [] { return Chrome::size(13, 11); }, 20.75},
        ChromeRow{"size_quarter_points", 1.2, [] { return Chrome::size(11, 0); }, 13.25}),
    [](const ::testing::TestParamInfo<ChromeRow>& info) { return std::string(info.param.name); });

TEST(Chrome, PadOfNotANumberPassesUnchanged)
{
    // Needs isnan because a NaN compares unequal even to itself, so an equality check would fail
    // on a correct result.
    EXPECT_TRUE(std::isnan(Chrome::pad(std::nan(""))));
}

// --- The store of a test process ----------------------------------------------------

// Every test starts from empty settings: the test main empties the store.
TEST(Defaults, TheStoreIsTheStandardStoreAndEmptyAtTheStartOfATest)
{
    // Compares addresses: both accessors must return the same object, not merely stores with equal
    // contents.
    EXPECT_EQ(&Defaults::store(), &DefaultsStore::standard());
    // On failure the message lists the leftover keys, which helps to find the test or startup code
    // that wrote them.
    EXPECT_TRUE(Defaults::store().allKeys().isEmpty()) << Defaults::store().allKeys().join(QLatin1Char(',')).toStdString();
}
