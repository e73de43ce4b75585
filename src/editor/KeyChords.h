#pragma once

#include <QList>
#include <QString>
#include <Qt>

#include <optional>

class QAction;

namespace morwick {

// The two-stroke key chords of the editor: Command-K (Ctrl+K here) followed
// by a second stroke that runs a case conversion or unfolds everything, and
// the texts with which modifier keys and chords are written in the
// platform's form ("Ctrl+Shift+" and "Ctrl+K Ctrl+J" on Linux, glyphs on
// macOS). The command palette, the shortcuts window and the shortcut
// recorder write shortcuts with these too. The tables are built once.
namespace KeyChords {

// One second stroke: its key (one lower-case character, compared with the
// stroke's key lower-cased), its exact modifiers and the action it sends.
struct Binding {
    QString key;
    Qt::KeyboardModifiers modifiers;
    QString action;
    bool operator==(const Binding&) const = default;
};

// The first stroke of every chord: K with Command (Ctrl).
inline constexpr char16_t leaderKey = u'k';
inline constexpr Qt::KeyboardModifier leaderModifiers = Qt::ControlModifier;

// The chord table, in order: U, L, T, W, C, P, S, D and J, each with
// Command alone.
const QList<Binding>& bindings();

// The first binding whose key and modifiers are those of a stroke, or none.
std::optional<Binding> binding(const QString& key, Qt::KeyboardModifiers modifiers);

// The modifiers a stroke is compared with: Shift, Control, Option and
// Command; Caps Lock, the keypad and the rest are not part of a stroke.
Qt::KeyboardModifiers strokeModifiers(Qt::KeyboardModifiers modifiers);

// The written modifiers of a flag set in the platform's order, each present
// flag once ("Ctrl+Shift+"); the empty string for none.
QString glyphs(Qt::KeyboardModifiers modifiers);

// The chord text of an action: the first stroke, then the second one with
// its modifiers and its key in upper case ("Ctrl+K Ctrl+U" for
// convertToUpperCase:); none when no chord sends the action.
std::optional<QString> shortcutString(const QString& action);

// What the status bar shows while the first stroke waits ("Ctrl+K…").
QString pendingHint();
// The keys a menu item answers to, as the palette and the shortcuts window
// write them: its own shortcut, else its two-stroke chord; the terminal's
// clear has a chord of its own while a terminal has focus. Empty for none.
QString shortcutText(const QAction* item);

} // namespace KeyChords
} // namespace morwick
