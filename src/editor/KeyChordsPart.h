#pragma once

#include "editor/ChordRecognizer.h"
#include "textview/TextViewPart.h"

#include <functional>

namespace morwick {

class EditorTextView;

// Two-stroke key chords of an editor view: Ctrl+K, then a second stroke
// that names a command the view performs. A chord waits only while the view
// is editable and has the keyboard; losing the keyboard abandons it.
class KeyChordsPart final : public TextViewPart {
public:
    explicit KeyChordsPart(EditorTextView& view) : m_view(view) {}

    // Set by the pane: a chord waits for its second stroke (the hint to
    // show, with no expiry), and the wait has ended. The owner fades the
    // hint only when no timed message is showing over it.
    std::function<void(const QString& hint)> onChordPending;
    std::function<void()> onChordEnded;

    const ChordRecognizer& chords() const { return m_chords; }
    // Gives up a chord that waits for its second stroke.
    void abandon();

    // ---- TextViewPart
    bool handleKey(QKeyEvent* event) override;
    void focusChanged(bool focused) override;

private:
    void chordEnded();

    EditorTextView& m_view;
    ChordRecognizer m_chords;
};

} // namespace morwick
