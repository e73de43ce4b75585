#pragma once

#include <QString>
#include <Qt>

#include <optional>

namespace morwick {

// The two-stroke chord state of one editor view: idle, or armed between an
// accepted first stroke (Ctrl+K) and the next stroke. It decides what a
// stroke means; the view shows the hint and sends the action. A stroke that
// arrives while armed always ends the chord and is always consumed, so a
// shortcut pressed as the second stroke never reaches the menus.
class ChordRecognizer {
public:
    // One key stroke: its key ignoring modifiers, lower-cased ("k"), and its
    // Shift, Control, Option and Command flags.
    struct Stroke {
        QString key;
        Qt::KeyboardModifiers modifiers;
    };

    // What a stroke did.
    struct Outcome {
        enum class Kind {
            passed,  // not part of a chord: the platform handles it
            armed,   // the first stroke: consumed, the hint shows
            finished // the second stroke: consumed, the hint fades
        };
        Kind kind = Kind::passed;
        // With finished: the action of the matching binding, if any.
        std::optional<QString> action;
    };

    bool isArmed() const { return m_isArmed; }

    // Takes one stroke. `eligible` (an editable view that is its window's
    // focus) is asked only of a first stroke.
    Outcome consume(const Stroke& stroke, bool eligible);
    // Ends a pending chord; true when one was pending.
    bool abandon();

    // Keys that only change modifiers (Shift, Ctrl, Caps Lock…): Qt reports
    // them as key presses of their own, but they are no stroke.
    static bool isModifierKey(int key);

private:
    bool m_isArmed = false;
};

} // namespace morwick
