#include "editor/KeyChordsPart.h"

#include "editor/EditorTextView.h"
#include "editor/KeyChords.h"

#include <QKeyEvent>
#include <QKeySequence>

namespace morwick {

namespace {

// The stroke's key ignoring modifiers, lower-cased. With Ctrl held the event
// carries a control character as its text, so letters and digits come from
// the key code (which Caps Lock and Shift leave alone).
ChordRecognizer::Stroke chordStroke(const QKeyEvent* event)
{
    const int key = event->key();
    QString text;
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9))
        text = QString(QChar(key)).toLower();
    else if (event->text().size() == 1 && event->text().at(0).isPrint())
        text = event->text().toLower();
    else
        text = QKeySequence(key).toString(QKeySequence::PortableText).toLower();
    return {text, event->modifiers()};
}

} // namespace

// The view offers every key here once, before its press is handled.
bool KeyChordsPart::handleKey(QKeyEvent* event)
{
    if (ChordRecognizer::isModifierKey(event->key()))
        return false;
    const bool eligible = m_view.isEditable() && m_view.isFirstResponderOfWindow();
    const ChordRecognizer::Outcome outcome = m_chords.consume(chordStroke(event), eligible);
    switch (outcome.kind) {
    case ChordRecognizer::Outcome::Kind::passed:
        return false;
    case ChordRecognizer::Outcome::Kind::armed:
        if (onChordPending) {
            const auto callback = onChordPending;
            callback(KeyChords::pendingHint());
        }
        return true;
    case ChordRecognizer::Outcome::Kind::finished:
        chordEnded();
        if (outcome.action)
            m_view.perform(*outcome.action, &m_view);
        return true;
    }
    return false;
}

void KeyChordsPart::chordEnded()
{
    if (onChordEnded) {
        const auto callback = onChordEnded;
        callback();
    }
}

void KeyChordsPart::abandon()
{
    if (m_chords.abandon())
        chordEnded();
}

void KeyChordsPart::focusChanged(bool focused)
{
    if (!focused)
        abandon();
}

} // namespace morwick
