#pragma once

#include "app/SessionRecord.h"
#include "app/SessionStore.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <memory>
#include <optional>

namespace morwick {

class Document;
class MorwickWindowController;

// One main window as a session record and back: its frame, folder, sidebar,
// tree of split panes with their proportions, focused pane and every tab with
// its document, selection, scroll offset and preview flag. Capture reads the
// window and changes nothing but the two tables it is given; restore builds
// the panes of a fresh window (made without an untitled tab, not yet shown).
// Main thread only.
namespace WindowSession {

// Document -> its identifier in one capture, so every tab of a document, in
// any pane of any window, carries the same one.
using DocumentIDs = QHash<const Document*, QString>;
// The documents made in one restore, so a document shown in several tabs
// and windows is read once and shared.
struct RestoredDocuments {
    // Document identifier -> document.
    QHash<QString, std::shared_ptr<Document>> byDocumentID;
    // Document identifier -> the scratch identifier its text came from.
    QHash<QString, QString> scratchIDOf;
    // Scratch identifier -> the untitled document of a text that a record
    // named for a document whose first record named another text: every
    // text the session holds comes back, none is left to be swept.
    QHash<QString, std::shared_ptr<Document>> byOtherScratchID;
    // The scratch identifiers a restored document has taken over as its own.
    QSet<QString> adoptedScratchIDs;
};

// The window's record; none without a window or when its pane tree cannot be
// captured. Texts the session holds go into `scratch` under the document's
// identifier.
std::optional<SessionRecord::Window> captureSession(const MorwickWindowController& controller, DocumentIDs& ids,
                                                    SessionStore::ScratchTexts& scratch);
// The same for the session's autosave: a held text is named in `texts`
// under its document's own scratch identifier (the same in every capture,
// so that a text unchanged since its last save need not be written again),
// never copied.
std::optional<SessionRecord::Window> captureSession(const MorwickWindowController& controller, DocumentIDs& ids,
                                                    SessionStore::SaveTexts& texts);

// Writes the unsaved texts the session holds of the window's documents now,
// as the autosave would (a text already on disk as it stands is not written
// again); false when they could not all be written.
bool keepTexts(const MorwickWindowController& controller);

// Rebuilds the window from a record. Qt lays out a hidden window only when
// it is shown, so the divider proportions and the tabs' scroll offsets are
// applied on the first event-loop turn after the caller shows the window.
void applySession(MorwickWindowController& controller, const SessionRecord::Window& record,
                  RestoredDocuments& documents);

} // namespace WindowSession

} // namespace morwick
