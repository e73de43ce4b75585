/*
 * Turns a keyboard shortcut into its stored text, a Qt key sequence or the text shown to the user,
 * and back from the first two. A binding is one unshifted, lower-case character plus a mask of
 * modifiers. The constructor brings input to that form, and both fromStorageString() and
 * fromKeySequence() end in it, so "?" and Shift with "/" become the same binding. keySequence()
 * goes the other way, and displayText() builds on it.
 */
#include "core/KeyBinding.h"

#include <QHash>

#include <array>
#include <utility>

namespace morwick {

namespace {

// The characters Shift makes on a US keyboard, each with the key carrying it.
const QHash<QString, QString>& shiftedCharacters()
{
    // Built at the first call and shared from then on.
    static const QHash<QString, QString> table = [] {
        const std::array<std::pair<const char*, const char*>, 21> pairs{{
            {"~", "`"}, {"!", "1"}, {"@", "2"}, {"#", "3"}, {"$", "4"}, {"%", "5"}, {"^", "6"},
            {"&", "7"}, {"*", "8"}, {"(", "9"}, {")", "0"}, {"_", "-"}, {"+", "="}, {"{", "["},
            {"}", "]"}, {"|", "\\"}, {":", ";"}, {"\"", "'"}, {"<", ","}, {">", "."}, {"?", "/"},
        }};
        QHash<QString, QString> result;
        for (const auto& [shifted, key] : pairs)
            result.insert(QString::fromLatin1(shifted), QString::fromLatin1(key));
        return result;
    }();
    return table;
}

// Keys without a printable character, as the characters of their stored form.
struct SpecialKey {
    Qt::Key key;
    char32_t character;
};

// The 35 function keys take 0xF704 to 0xF726, right up to Insert at 0xF727 in the table below.
constexpr char32_t functionKeyBase = 0xF704; // F1; F2 follows, and so on
constexpr int functionKeyCount = 35;

// Searched in both directions, by key and by character, so neither may appear twice: the first
// match would hide the second.
constexpr std::array<SpecialKey, 18> specialKeys{{
    {Qt::Key_Tab, 0x09},
    {Qt::Key_Backtab, 0x19},
    {Qt::Key_Return, 0x0D},
    {Qt::Key_Enter, 0x03},
    {Qt::Key_Escape, 0x1B},
    {Qt::Key_Backspace, 0x08},
    {Qt::Key_Up, 0xF700},
    {Qt::Key_Down, 0xF701},
    {Qt::Key_Left, 0xF702},
    {Qt::Key_Right, 0xF703},
    {Qt::Key_Insert, 0xF727},
    {Qt::Key_Delete, 0xF728},
    {Qt::Key_Home, 0xF729},
    {Qt::Key_End, 0xF72B},
    {Qt::Key_PageUp, 0xF72C},
    {Qt::Key_PageDown, 0xF72D},
    {Qt::Key_Print, 0xF72E},
    {Qt::Key_Pause, 0xF730},
}};

QString fromCharacter(char32_t character)
{
    return QString::fromUcs4(&character, 1);
}

// The character of a Qt key, lower case for letters; empty when the key has
// no character form.
QString characterOfKey(int key)
{
    // F5 is four after F1 and becomes 0xF708.
    if (key >= Qt::Key_F1 && key < Qt::Key_F1 + functionKeyCount)
        return fromCharacter(functionKeyBase + char32_t(key - Qt::Key_F1));
    for (const SpecialKey& special : specialKeys) {
        if (special.key == key)
            return fromCharacter(special.character);
    }
    // Printable keys carry their (upper-case) character as their code.
    if (key < 0x20 || key >= 0x01000000 || (key >= 0x7F && key < 0xA0))
        return {};
    // Qt::Key_A is 0x41, the code of "A", and comes out as "a". Qt's keys without a character
    // start at 0x01000000 and were turned away above, as were control codes.
    return fromCharacter(char32_t(key)).toLower();
}

// The Qt key of a stored character; Qt::Key_unknown when there is none.
int keyOfCharacter(const QString& text)
{
    // Counted in code points, so a character that takes two UTF-16 units is still one. Empty and
    // longer texts have no key.
    const QList<uint> codes = text.toUcs4();
    if (codes.size() != 1)
        return Qt::Key_unknown;
    const char32_t character = codes.front();
    // The function keys and the table must be tried before the range check further down, which
    // refuses 0xF700 to 0xF8FF, where arrows and function keys lie, and control codes such as Tab.
    if (character >= functionKeyBase && character < functionKeyBase + functionKeyCount)
        return Qt::Key_F1 + int(character - functionKeyBase);
    for (const SpecialKey& special : specialKeys) {
        if (special.character == character)
            return special.key;
    }
    if (character == 0x7F) // the Delete character of some stored forms
        return Qt::Key_Backspace;
    if (character < 0x20 || (character >= 0x7F && character < 0xA0) || (character >= 0xF700 && character < 0xF900))
        return Qt::Key_unknown;
    // Qt names letter keys by their upper case. Where that is more than one character, as with
    // "ß", which becomes "SS", the character itself serves as the code.
    const QString upper = text.toUpper();
    const QList<uint> upperCodes = upper.toUcs4();
    return upperCodes.size() == 1 ? int(upperCodes.front()) : int(character);
}

} // namespace

KeyBinding::KeyBinding(const QString& key, Modifiers modifiers)
    : m_key(unshifted(key))
    , m_modifiers(modifiers & bindingMask)
{
    // A changed key was upper case or a shifted character, so Shift is part of it even if the
    // caller did not pass it: "A" becomes Shift with "a".
    if (m_key != key)
        m_modifiers |= shift;
    // Without a key the modifiers mean nothing; clearing them leaves one form for an empty
    // binding.
    if (m_key.isEmpty())
        m_modifiers = 0;
}

std::optional<KeyBinding> KeyBinding::fromStorageString(const QString& text)
{
    // The first blank ends the mask, so the space bar can be a key: in "0" followed by two blanks,
    // the second is the key. A text with no blank, or with nothing before it, is refused.
    const qsizetype blank = text.indexOf(QLatin1Char(' '));
    if (blank <= 0)
        return std::nullopt;
    Modifiers mask = 0;
    for (qsizetype i = 0; i < blank; ++i) {
        const QChar c = text.at(i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        const Modifiers digit = Modifiers(c.unicode() - '0');
        // Tested before multiplying, since the product could wrap around unnoticed. With a 32-bit
        // unsigned mask, 429496729 followed by 5 just fits and followed by 6 is refused.
        if (mask > (~Modifiers(0) - digit) / 10)
            return std::nullopt; // does not fit the mask's width
        mask = mask * 10 + digit;
    }
    // Nothing after the blank is no error; it gives an empty binding.
    return KeyBinding(text.mid(blank + 1), mask);
}

QString KeyBinding::storageString() const
{
    return QString::number(m_modifiers) + QLatin1Char(' ') + m_key;
}

QString KeyBinding::unshifted(const QString& text)
{
    const auto found = shiftedCharacters().constFind(text);
    // Characters outside the table only lose their case, so keys such as "/" or an arrow stay as
    // they are.
    return found != shiftedCharacters().constEnd() ? *found : text.toLower();
}

KeyBinding KeyBinding::fromKeySequence(const QKeySequence& sequence)
{
    if (sequence.isEmpty())
        return {};
    // Only the first combination counts; the later ones of a multi-step sequence are dropped.
    const QKeyCombination combination = sequence[0];
    const QString key = characterOfKey(combination.key());
    const Qt::KeyboardModifiers qtModifiers = combination.keyboardModifiers();
    Modifiers modifiers = 0;
    if (qtModifiers & Qt::ShiftModifier)
        modifiers |= shift;
    // Control in Qt is `command` here, and Meta is `control`. keySequence() applies the same pairs
    // in reverse, so a change to one needs the same change in the other.
    if (qtModifiers & Qt::ControlModifier)
        modifiers |= command;
    if (qtModifiers & Qt::AltModifier)
        modifiers |= option;
    if (qtModifiers & Qt::MetaModifier)
        modifiers |= control;
    return KeyBinding(key, modifiers);
}

QKeySequence KeyBinding::keySequence() const
{
    const int key = keyOfCharacter(m_key);
    // A stored character that no key stands for gives an empty sequence, just as a binding without
    // a key does.
    if (m_key.isEmpty() || key == Qt::Key_unknown)
        return {};
    Qt::KeyboardModifiers modifiers;
    if (m_modifiers & shift)
        modifiers |= Qt::ShiftModifier;
    if (m_modifiers & command)
        modifiers |= Qt::ControlModifier;
    if (m_modifiers & option)
        modifiers |= Qt::AltModifier;
    if (m_modifiers & control)
        modifiers |= Qt::MetaModifier;
    return QKeySequence(QKeyCombination(modifiers, Qt::Key(key)));
}

QString KeyBinding::displayText() const
{
    // NativeText uses the platform's own names and symbols for keys; an empty sequence gives an
    // empty text.
    return keySequence().toString(QKeySequence::NativeText);
}

} // namespace morwick
