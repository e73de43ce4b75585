/*
 * Holds the second strokes of the two-stroke key chords, finds the binding for a typed stroke, and
 * writes chords out as text. Each chord starts with the same leader stroke, so the table lists
 * only what follows it. Lookup by key and lookup by action both scan that one table, and the texts
 * share strokeText() and glyphs().
 */
#include "editor/KeyChords.h"

#include "core/KeyBinding.h"
#include "core/ShortcutCatalog.h"
#include "platform/commands/ActionName.h"

#include <QAction>
#include <QKeySequence>

namespace morwick::KeyChords {

namespace {

// Between the two strokes of a chord: the platform writes sequences with a
// blank between strokes ("Ctrl+K Ctrl+U"); macOS writes them together.
#ifdef Q_OS_MACOS
constexpr QStringView strokeSeparator = u"";
#else
constexpr QStringView strokeSeparator = u" ";
#endif

QString strokeText(const QString& key, Qt::KeyboardModifiers modifiers)
{
    return glyphs(modifiers) + key.toUpper();
}

} // namespace

const QList<Binding>& bindings()
{
    // Built on the first call and shared afterwards. Keys must be in lower case, because binding()
    // lowers only the key it is given.
    static const QList<Binding> table = [] {
        const Qt::KeyboardModifiers command = Qt::ControlModifier;
        return QList<Binding>{
            {QStringLiteral("u"), command, ActionName::convertToUpperCase},
            {QStringLiteral("l"), command, ActionName::convertToLowerCase},
            {QStringLiteral("t"), command, ActionName::convertToTitleCase},
            {QStringLiteral("w"), command, ActionName::swapCase},
            {QStringLiteral("c"), command, ActionName::convertToLowerCamelCase},
            {QStringLiteral("p"), command, ActionName::convertToUpperCamelCase},
            {QStringLiteral("s"), command, ActionName::convertToSnakeCase},
            {QStringLiteral("d"), command, ActionName::convertToKebabCase},
            {QStringLiteral("j"), command, ActionName::unfoldAll},
        };
    }();
    return table;
}

// Modifiers must match exactly, so one extra flag means no binding; strokeModifiers() strips those
// that do not count.
std::optional<Binding> binding(const QString& key, Qt::KeyboardModifiers modifiers)
{
    const QString lowered = key.toLower();
    for (const Binding& b : bindings()) {
        if (b.key == lowered && b.modifiers == modifiers)
            return b;
    }
    return std::nullopt;
}

// Drops flags such as the keypad's, which say where a key sits rather than what is held down.
Qt::KeyboardModifiers strokeModifiers(Qt::KeyboardModifiers modifiers)
{
    return modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
}

QString glyphs(Qt::KeyboardModifiers modifiers)
{
    modifiers = strokeModifiers(modifiers);
    if (!modifiers)
        return {};
    // The platform's own text of a chord, less its key: the modifiers in the
    // platform's order and words.
    const QString chord = QKeySequence(QKeyCombination(modifiers, Qt::Key_K)).toString(QKeySequence::NativeText);
    // K is only a carrier: "Ctrl+K" is cut to "Ctrl+", ready for any key to be appended.
    return chord.endsWith(u'K') ? chord.chopped(1) : chord;
}

std::optional<QString> shortcutString(const QString& action)
{
    for (const Binding& b : bindings()) {
        // The first entry with this action decides the text.
        if (b.action == action)
            return strokeText(QString(QChar(leaderKey)), leaderModifiers) + strokeSeparator
                + strokeText(b.key, b.modifiers);
    }
    return std::nullopt;
}

QString pendingHint()
{
    return strokeText(QString(QChar(leaderKey)), leaderModifiers) + QStringLiteral("…");
}

// The item's own shortcut wins, and only its first stroke is shown. Next come the fixed text for
// clearing the terminal and the action's chord; an item with none of these gets an empty string.
// `item` must not be null.
QString shortcutText(const QAction* item)
{
    const QKeySequence shortcut = item->shortcut();
    if (!shortcut.isEmpty())
        return QKeySequence(shortcut[0]).toString(QKeySequence::NativeText);
    const QString action = ShortcutCatalog::actionName(item);
    if (action == ActionName::clearTerminal)
        return KeyBinding(QStringLiteral("k"), KeyBinding::shift | KeyBinding::command).displayText();
    return shortcutString(action).value_or(QString());
}

} // namespace morwick::KeyChords
