#pragma once

#include "core/KeyBinding.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QKeyEvent;
class QLabel;

namespace morwick {

// The key-chord cell at the trailing edge of a row of the shortcuts list. At
// rest it shows a command's binding (in the accent colour when the user set
// it); while recording it takes the next chord pressed, turns it into a
// KeyBinding and hands it to its owner, which checks and stores it. It never
// stores anything itself. Escape gives up, Backspace or Delete records "no
// shortcut", and losing the focus gives up too.
//
// Every way out of recording first returns to rest and restyles, and only
// then calls back, so the owner may rebuild the row from inside the callback.
// Starting a recording is the owner's step: set recording, restyle, focus.
class ShortcutRecorderView : public QWidget {
    Q_OBJECT
public:
    explicit ShortcutRecorderView(QWidget* parent = nullptr);

    std::function<void(const KeyBinding&)> onRecord;
    std::function<void()> onCancel;
    // Takes the focus back when a recording ends (the shortcuts list).
    QPointer<QWidget> focusReturnsTo;

    bool isRecording() const { return m_isRecording; }
    // The recording flag alone (no restyle, no focus).
    void setRecording(bool recording);
    const KeyBinding& binding() const { return m_binding; }
    void setBinding(const KeyBinding& binding);
    bool isCustomised() const { return m_isCustomised; }
    void setCustomised(bool customised);

    // "Type a shortcut…" while recording; else the chord in the platform's
    // form, or "—" for no shortcut.
    QString displayText() const;
    // What a screen reader is told about the cell in its present state.
    QString accessibilityHelp() const;
    // The label's text and colour, the accessible texts and a repaint.
    void restyle();
    // Back to rest; the focus returns to `focusReturnsTo` when the cell had it.
    void endRecording();
    // Turns a key press into a binding while recording; whether it was used.
    bool capture(QKeyEvent* event);
    // Starts a recording unless one runs: the owner's step.
    void beginRecording();
    // Gives up a running recording: back to rest, then onCancel.
    void cancelRecording();

    // The label's colour as drawn now (for tests of the customised look).
    QColor labelColor() const;

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    bool m_isRecording = false;
    KeyBinding m_binding;
    bool m_isCustomised = false;
    QLabel* m_label = nullptr;
    // The value a reader was last told.
    QString m_toldValue;
};

} // namespace morwick
