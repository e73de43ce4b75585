/*
 * Shows a binding in a label and, while recording, turns the next key press into a new one.
 * beginRecording raises the flag and takes the focus; a key then passes through event,
 * keyPressEvent and capture, which ends the recording and calls onRecord. Escape or a lost focus
 * goes through cancelRecording to onCancel instead. The cell does not change m_binding on its own:
 * the new chord appears once setBinding is called. restyle brings label, colour and accessible
 * texts in line with the state after each change.
 */
#include "settings/ShortcutRecorderView.h"

#include "core/AccentColor.h"
#include "core/ChromeFont.h"
#include "core/ChromeMetrics.h"
#include "core/Theme.h"
#include "editor/ChordRecognizer.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace morwick {

namespace {

// The cell reads as a text field named "Shortcut" whose text (and value) is
// the text it shows: a reader reads a text field's text, and Qt's bridge
// forwards a change of it as text replaced (a value change of a text field
// it drops).
class RecorderAccessible final : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit RecorderAccessible(ShortcutRecorderView* view)
        : QAccessibleWidget(view, QAccessible::EditableText)
    {
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // Qt finds the text interface only through this cast; inheriting it is not enough.
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text kind) const override
    {
        switch (kind) {
        case QAccessible::Name:
            return QStringLiteral("Shortcut");
        case QAccessible::Value:
            return shown();
        case QAccessible::Help:
        case QAccessible::Description:
            return view()->accessibilityHelp();
        default:
            return QAccessibleWidget::text(kind);
        }
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        // A reader can read the text but not type into it, since keys are taken as chords and not
        // as characters.
        s.readOnly = true;
        return s;
    }

    // There is no caret or selection to report, so both offsets are set to 0, an empty range, and
    // the setters do nothing.
    void selection(int, int* startOffset, int* endOffset) const override { *startOffset = *endOffset = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QString text(int startOffset, int endOffset) const override
    {
        const QString value = shown();
        // Offsets from a reader are clamped to the text, and a negative end means up to its end.
        // For "Ctrl+K", 2 and -1 give "rl+K", 4 and 99 give "+K"; an end before the start gives an
        // empty string.
        const int start = std::clamp(startOffset, 0, int(value.size()));
        const int end = endOffset < 0 ? int(value.size()) : std::clamp(endOffset, start, int(value.size()));
        return value.mid(start, end - start);
    }
    int characterCount() const override { return int(shown().size()); }
    QRect characterRect(int) const override { return QRect(); }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int, int* startOffset, int* endOffset) const override
    {
        // One run over the whole text, so that a reader does not split it.
        *startOffset = 0;
        *endOffset = characterCount();
        return QString();
    }

private:
    ShortcutRecorderView* view() const { return static_cast<ShortcutRecorderView*>(widget()); }
    QString shown() const { return view()->displayText(); }
};

QAccessibleInterface* recorderAccessibleFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String("morwick::ShortcutRecorderView") && object && object->isWidgetType())
        return new RecorderAccessible(static_cast<ShortcutRecorderView*>(object));
    return nullptr;
}

// Keys that are no stroke of their own: modifiers, and dead keys, which
// wait for the key they combine with.
bool isNoStroke(int key)
{
    // The range test relies on Qt numbering its dead keys in one run between these two.
    return key == Qt::Key_unknown || ChordRecognizer::isModifierKey(key)
        || (key >= Qt::Key_Dead_Grave && key <= Qt::Key_Dead_Longsolidusoverlay);
}

} // namespace

ShortcutRecorderView::ShortcutRecorderView(QWidget* parent)
    : QWidget(parent)
{
    // The static initialiser registers the factory once, however many cells are made.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(recorderAccessibleFactory);
        return true;
    }();
    (void)factoryInstalled;

    setToolTip(QStringLiteral("Double-click, or press Return, to record a shortcut"));
    // At rest the cell stays out of the Tab order and a click does not focus it; beginRecording
    // lifts this for the length of a recording.
    setFocusPolicy(Qt::NoFocus);
    m_label = new QLabel(this);
    m_label->setFont(ChromeFont::system(12));
    m_label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_label->setTextFormat(Qt::PlainText);
    m_label->setMinimumWidth(0);
    // Ignoring the label's width hint keeps a long chord from widening the cell.
    m_label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // Lets clicks on the label reach the cell beneath it.
    m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 0, 8, 0);
    layout->addWidget(m_label);
    restyle();
}

void ShortcutRecorderView::setRecording(bool recording)
{
    m_isRecording = recording;
    // Mirrors the flag as a property, so code that knows the cell only as a QObject can ask
    // whether it is recording.
    setProperty(recordsKeyChordsProperty, recording);
}

void ShortcutRecorderView::setBinding(const KeyBinding& binding)
{
    m_binding = binding;
    restyle();
}

void ShortcutRecorderView::setCustomised(bool customised)
{
    m_isCustomised = customised;
    restyle();
}

QString ShortcutRecorderView::displayText() const
{
    if (m_isRecording)
        return QStringLiteral("Type a shortcut…");
    if (m_binding.isUnbound())
        return QStringLiteral("—");
    const QString text = m_binding.displayText();
    // A binding can be bound and still have no display text; it gets the dash too, so the cell is
    // not left blank.
    return text.isEmpty() ? QStringLiteral("—") : text;
}

QString ShortcutRecorderView::accessibilityHelp() const
{
    return m_isRecording ? QStringLiteral("Press the shortcut you want. Delete clears it, Escape gives up.")
                         : QStringLiteral("Press Return to record a shortcut, Delete to clear it.");
}

QColor ShortcutRecorderView::labelColor() const
{
    // A recording overrides the accent colour, as the label then shows the prompt and not the
    // user's binding.
    if (!m_isRecording && m_isCustomised)
        return AccentColor::control();
    return Theme::systemSecondaryLabel().current();
}

void ShortcutRecorderView::restyle()
{
    const QString text = displayText();
    m_label->setText(text);
    QPalette palette = m_label->palette();
    palette.setColor(QPalette::WindowText, labelColor());
    m_label->setPalette(palette);
    // Only what changed on screen is told: a settings window restyles every
    // row when it opens, and a reader would wade through a change for each.
    if (const QString help = accessibilityHelp(); accessibleDescription() != help)
        setAccessibleDescription(help);
    if (QAccessible::isActive() && isVisible() && text != m_toldValue) {
        QAccessibleTextUpdateEvent change(this, 0, m_toldValue, text);
        QAccessible::updateAccessibility(&change);
    }
    // Kept up to date even when nothing was told, so the next event gives as its old text what the
    // cell showed just before.
    m_toldValue = text;
    update();
}

void ShortcutRecorderView::endRecording()
{
    // The flag must drop before the focus moves: the move runs focusOutEvent and cancelRecording,
    // which would otherwise call onCancel after a chord was recorded.
    setRecording(false);
    restyle();
    if (hasFocus()) {
        // focusReturnsTo is a guarded pointer; if it is unset or its widget is gone, the window
        // takes the focus.
        QWidget* next = focusReturnsTo ? focusReturnsTo.data() : window();
        setFocusPolicy(Qt::NoFocus);
        if (next)
            next->setFocus(Qt::OtherFocusReason);
    }
    setFocusPolicy(Qt::NoFocus);
}

void ShortcutRecorderView::beginRecording()
{
    if (m_isRecording)
        return;
    setRecording(true);
    restyle();
    setFocusPolicy(Qt::StrongFocus);
    setFocus(Qt::OtherFocusReason);
}

void ShortcutRecorderView::cancelRecording()
{
    if (!m_isRecording)
        return;
    endRecording();
    if (onCancel) {
        // The callback runs from a copy, because it may replace onCancel or destroy the cell that
        // holds it. For the same reason no member is touched after the call.
        const auto callback = onCancel;
        callback();
    }
}

bool ShortcutRecorderView::capture(QKeyEvent* event)
{
    if (!m_isRecording || !hasFocus())
        return false;
    const int key = event->key();
    // Masks out the keypad flag, so a keypad key counts as bare or held by the four real modifiers
    // alone.
    const Qt::KeyboardModifiers held = event->modifiers()
        & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    // Only bare keys cancel or clear. Ctrl+Delete or Shift+Escape falls through and is recorded as
    // a chord.
    if (!held) {
        if (key == Qt::Key_Escape) {
            cancelRecording();
            return true;
        }
        if (key == Qt::Key_Backspace || key == Qt::Key_Delete) {
            endRecording();
            if (onRecord) {
                const auto callback = onRecord;
                callback(KeyBinding::unbound());
            }
            return true;
        }
    }
    // The recording goes on, so pressing Ctrl on the way to Ctrl+K does not end it; the K arrives
    // later with Ctrl in its modifiers.
    if (isNoStroke(key))
        return false;
    const KeyBinding recorded = KeyBinding::fromKeySequence(QKeySequence(QKeyCombination(held, Qt::Key(key))));
    // A key without a character form (a media key, say) cannot be a
    // shortcut: recording goes on rather than taking the shortcut away.
    if (recorded.isUnbound())
        return false;
    endRecording();
    if (onRecord) {
        const auto callback = onRecord;
        callback(recorded);
    }
    return true;
}

bool ShortcutRecorderView::event(QEvent* event)
{
    // A chord that is a menu shortcut is recorded, not performed.
    if (event->type() == QEvent::ShortcutOverride && m_isRecording && hasFocus()) {
        // Accepting the override makes Qt deliver the key as an ordinary key press, which then
        // reaches capture.
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

void ShortcutRecorderView::keyPressEvent(QKeyEvent* event)
{
    if (capture(event)) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ShortcutRecorderView::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    // A popup (a menu opening over the window) does not end the recording.
    if (event->reason() != Qt::PopupFocusReason)
        cancelRecording();
}

void ShortcutRecorderView::paintEvent(QPaintEvent*)
{
    // At rest the label is all there is to see; the field behind it is painted only during a
    // recording.
    if (!m_isRecording)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const double radius = Chrome::pad(6);
    QPainterPath path;
    // The pen straddles the path, so the outline is inset by half a pixel to keep less of it from
    // being cut off at the cell's edge.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    painter.fillPath(path, Theme::panelSurface().current());
    painter.strokePath(path, QPen(AccentColor::control(), 1.5));
}

void ShortcutRecorderView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The colour is read from the theme at each restyle, so a theme change needs one. It sets the
    // label's palette, not the cell's, and so does not trigger this event again.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ThemeChange)
        restyle();
}

} // namespace morwick
