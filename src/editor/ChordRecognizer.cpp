/*
 * Runs the two-stroke state machine: a matching first stroke arms it, and the next stroke disarms
 * it and is looked up in the KeyChords bindings. Both strokes are compared by the modifiers that
 * KeyChords::strokeModifiers returns.
 */
#include "editor/ChordRecognizer.h"

#include "editor/KeyChords.h"

namespace morwick {

ChordRecognizer::Outcome ChordRecognizer::consume(const Stroke& stroke, bool eligible)
{
    const Qt::KeyboardModifiers modifiers = KeyChords::strokeModifiers(stroke.modifiers);
    if (!m_isArmed) {
        if (eligible && stroke.key.toLower() == QChar(KeyChords::leaderKey)
            && modifiers == KeyChords::leaderModifiers) {
            m_isArmed = true;
            return {Outcome::Kind::armed, std::nullopt};
        }
        return {};
    }
    // Disarmed before the lookup, so a stroke without a binding ends the chord too, as finished
    // with no action; `eligible` plays no part.
    m_isArmed = false;
    const auto found = KeyChords::binding(stroke.key, modifiers);
    return {Outcome::Kind::finished, found ? std::optional<QString>(found->action) : std::nullopt};
}

bool ChordRecognizer::abandon()
{
    // The old state is kept first, since the return value reports it.
    const bool was = m_isArmed;
    m_isArmed = false;
    return was;
}

bool ChordRecognizer::isModifierKey(int key)
{
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_Mode_switch:
        return true;
    default:
        return false;
    }
}

} // namespace morwick
