#pragma once

#include <QKeySequence>
#include <QString>

#include <optional>

namespace morwick {

// The property a widget sets to true while it records key chords: keys it
// has the focus for are its own then, so handlers of application-wide keys
// (the hidden menu aliases) leave them alone.
inline constexpr char recordsKeyChordsProperty[] = "morwickRecordsKeyChords";

// A key chord as the user binds it to a command: the unshifted key (one
// character, lower case for letters; empty when the command has no shortcut)
// and the modifier flags Shift, Control, Option and Command. Every binding is
// normalised when it is made: a shifted character becomes its unshifted key
// with Shift ("?" is "/" with Shift, "A" is "a" with Shift), other modifier
// bits are dropped, and an empty key carries no modifiers.
//
// Stored form: the modifier mask in decimal, one blank, the key ("1179648 d"
// is Shift+Command+D, "0 " is no shortcut). The masks are the stored values
// of the settings file, so they stay the same on every platform; Command is
// Qt's Ctrl, Option is Alt and Control is Meta. Special keys are stored as
// the characters their key equivalents carry in the stored form: Tab "\t",
// Return "\r", Escape "\x1b", Backspace "\b", the arrows and the function
// keys as the private-use characters U+F700 and up.
class KeyBinding {
public:
    using Modifiers = quint64;
    static constexpr Modifiers shift = 1ull << 17;
    static constexpr Modifiers control = 1ull << 18;
    static constexpr Modifiers option = 1ull << 19;
    static constexpr Modifiers command = 1ull << 20;
    // The four flags a binding may hold (1966080).
    static constexpr Modifiers bindingMask = shift | control | option | command;

    // No shortcut: an empty key and no modifiers.
    KeyBinding() = default;
    // The normalising construction.
    KeyBinding(const QString& key, Modifiers modifiers);

    static KeyBinding unbound() { return {}; }

    // Reads the stored form; none when the text has no blank or the part
    // before the first blank is not an unsigned decimal number.
    static std::optional<KeyBinding> fromStorageString(const QString& text);
    QString storageString() const;

    // The key that carries a character typed with Shift on a US keyboard
    // ("?" -> "/"); any other text lower-cased.
    static QString unshifted(const QString& text);

    // The binding of a menu item's shortcut (its first chord); unbound for an
    // empty sequence or a key that has no character form.
    static KeyBinding fromKeySequence(const QKeySequence& sequence);
    // The shortcut to give a menu item; empty when unbound.
    QKeySequence keySequence() const;
    // The chord as the platform shows it ("Ctrl+Shift+D" on Linux).
    QString displayText() const;

    const QString& key() const { return m_key; }
    Modifiers modifiers() const { return m_modifiers; }
    bool isUnbound() const { return m_key.isEmpty(); }

    bool operator==(const KeyBinding&) const = default;

private:
    QString m_key;
    Modifiers m_modifiers = 0;
};

} // namespace morwick
