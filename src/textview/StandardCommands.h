#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace morwick {

class TextView;

// The text view's standard commands by action name ("moveLeft:",
// "deleteWordBackward:", "paste:", "undo:"…): moving and extending the
// carets, deleting, the clipboard, undo, scrolling, speaking. Each is a
// function of the view, built from its public primitives (the carets,
// apply, the row queries, the scroll view), and acts at every caret as the
// table says. A view's parts are offered every command first and may
// perform it in their own way (the editor's typing rules take Tab, Return
// and Backspace).
namespace StandardCommands {

// How a command treats several carets: it acts at each caret on its own
// (typing, deleting, moving), on the selections together (the clipboard),
// or once for the view (undo, select all, scrolling).
enum class Carets { each, selections, once };

// Every command of the table.
QStringList names();
std::optional<Carets> carets(const QString& action);
// Whether `action` moves the carets by rows, keeping the x they started from.
bool movesByRows(const QString& action);
// Performs `action` on `view`; false when the table has no such command.
bool perform(TextView& view, const QString& action);
// Whether `action` can be performed on `view` now, for the commands whose
// row says so (speaking: there is text, and a synthesizer to read it);
// none for the others.
std::optional<bool> enabled(const TextView& view, const QString& action);
// Why `action` cannot be had on this system at all, for the menu to say
// (speaking: no speech module or engine); empty when it can.
QString unavailableReason(const QString& action);

// What "startSpeaking:" reads aloud: the selected text, the selections in
// text order with a line break between two, or the whole text when nothing
// is selected.
QString textToSpeak(const TextView& view);

// Line breaks in memory are LF: pasted and dropped text is brought to that.
QString withLineFeeds(QString text);

} // namespace StandardCommands

} // namespace morwick
