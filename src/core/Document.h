#pragma once

#include "core/AssetFile.h"
#include "core/DiskStamp.h"
#include "core/IndentationStyle.h"
#include "core/LineIndex.h"
#include "core/LocalizedError.h"
#include "core/SyntaxLanguage.h"
#include "core/TextFormat.h"
#include "platform/OneShotTimer.h"
#include "textmodel/Range.h"
#include "textmodel/TextAttributes.h"
#include "textmodel/TextChange.h"
#include "textmodel/TextStorageListener.h"
#include "textview/TextViewDelegate.h"

#include <QFont>
#include <QLatin1String>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace morwick {

class DocumentTextView;
class TextStorage;
class TextView;
class UndoManager;

// One open file: an untitled buffer, a text file, or an asset shown as a
// preview. It owns the text storage and the one undo manager that every
// editor view of it shares, whichever pane or window shows it, so an edit in
// one view shows in all of them and is undone as one history. It also holds
// what belongs to the file rather than to a view: its path, its format, its
// indentation style, its language choice, the dirty flag, the disk stamp of
// the version last read or written, the flags of changes found on disk, the
// bookmarks and the cached line-start table.
//
// It is its storage's first listener and the delegate of every view made on
// it. Its views register with it (adoptView) and leave as they go; it does
// not own them. Main thread only, except the static probe().
//
// Invariants: text the document writes itself (opening, reloading, trimming
// on save) never marks it dirty; the dirty flag is set while the storage is
// still processing an edit, so no later code can see an edited buffer as
// clean; bookmarks are always line starts of the current text, ascending,
// without duplicates.
class Document final : public QObject, public TextStorageListener, public TextViewDelegate {
    Q_OBJECT
public:
    // Where the indentation style came from: the settings (and it follows
    // them), a guess from the text, or the user.
    enum class IndentationOrigin { unset, guessed, chosen };

    // One entry of a whole-buffer edit: `range` of the text before the call
    // becomes `text`.
    struct Replacement {
        Range range;
        QString text;
        bool operator==(const Replacement&) const = default;
    };

    // A file as read from disk: its text (LF line breaks), the stamp taken
    // before its bytes were read, and the format they were decoded in.
    struct DiskSnapshot {
        QString contents;
        std::optional<DiskStamp> stamp;
        TextFormat format;
        bool operator==(const DiskSnapshot&) const = default;
    };

    // The file changed on disk since the document last read or wrote it; a
    // save would overwrite the other version.
    class SaveConflict final : public LocalizedError {
    public:
        SaveConflict(const QString& path, DiskSnapshot snapshot);
        QString path() const { return m_path; }
        const DiskSnapshot& snapshot() const { return m_snapshot; }
        QString errorDescription() const override;
        QString recoverySuggestion() const override;

    private:
        QString m_path;
        DiskSnapshot m_snapshot;
    };

    // What a poll asks the probe to check for one document.
    struct DiskProbeRequest {
        QString path;
        std::optional<DiskStamp> stamp;
        bool reads = true; // false while changes on disk are ignored
        bool wasMissing = false;
        bool operator==(const DiskProbeRequest&) const = default;
    };

    // What the probe found.
    struct DiskProbe {
        enum class Read { succeeded, unnecessary, failed };
        DiskProbeRequest request;
        std::optional<DiskStamp> stamp; // none when the file is gone
        Read read = Read::unnecessary;
        std::optional<DiskSnapshot> snapshot; // with Read::succeeded only
    };

    // How the file on disk differs from the document.
    struct ExternalChange {
        enum class Kind { none, modified, deleted, unreadable };
        Kind kind = Kind::none;
        std::optional<DiskSnapshot> snapshot; // with Kind::modified only
    };

    // One bookmark as quick open lists it.
    struct BookmarkRow {
        int line = 1;  // from 1
        QString text;  // the line without its terminator, trimmed
        Range range;   // the line without its terminator
        bool operator==(const BookmarkRow&) const = default;
    };

    // Whether trimming on save leaves the lines that hold a caret alone.
    enum class CaretLines { trimmed, spared };

    // An untitled, clean, empty document, in the font and on the tab stops
    // of an untitled one.
    Document();
    ~Document() override;

    // The timer of its pause before an untitled title follows the text (the
    // real clock's until given another).
    void useTimers(const OneShotTimers& timers);

    // A clean document holding the file. Throws TextFileError (tooLarge,
    // notText) and FileError.
    static std::unique_ptr<Document> contentsOf(const QString& path);
    // A preview document without text; it never saves.
    static std::unique_ptr<Document> previewing(const QString& path, AssetFile::Kind kind);
    // A document of a saved session: the file, or the unsaved text, or both.
    // Throws the reading errors only when there is no unsaved text.
    static std::unique_ptr<Document> restoringFrom(const std::optional<QString>& path,
                                                   const std::optional<QString>& unsavedText);

    TextStorage* textStorage() const { return m_textStorage.get(); }
    UndoManager* undoManager() const { return m_undoManager.get(); }

    // The name the saved session keeps this document's unsaved text under:
    // made when first asked for, then the same for the document's life and
    // no other document's.
    const QString& sessionScratchID() const;
    // Takes over the scratch text the document was brought back from, so
    // that its text goes on under that name instead of leaving a second
    // copy behind. Only before the document was first asked for its own.
    void adoptSessionScratchID(const QString& scratchID);

    // Told the scratch identifier of a document whose kept text is thrown
    // away: the document was saved to its file, closed with Don't Save
    // (its unsaved mark cleared, or the document gone with its text). The
    // application installs it; without one nothing is told.
    using ScratchDiscarder = std::function<void(const QString& scratchID)>;
    static void setScratchDiscarder(ScratchDiscarder discarder);

    // The file as an absolute, cleaned path; none while untitled.
    const std::optional<QString>& filePath() const { return m_filePath; }
    const TextFormat& format() const { return m_format; }
    const IndentationStyle& indentation() const { return m_indentation; }
    IndentationOrigin indentationOrigin() const { return m_indentationOrigin; }
    const std::optional<SyntaxLanguage::Choice>& syntaxChoice() const { return m_syntaxChoice; }
    std::optional<AssetFile::Kind> assetKind() const { return m_assetKind; }

    bool isDirty() const { return m_isDirty; }
    // Emits didChange() when the value changes.
    void setDirty(bool dirty);

    const std::optional<DiskStamp>& diskStamp() const { return m_diskStamp; }
    void setDiskStamp(const std::optional<DiskStamp>& stamp) { m_diskStamp = stamp; }
    bool isMissingOnDisk() const { return m_isMissingOnDisk; }
    void setMissingOnDisk(bool missing) { m_isMissingOnDisk = missing; }
    bool notedUnreadableOnDisk() const { return m_notedUnreadableOnDisk; }
    void setNotedUnreadableOnDisk(bool noted) { m_notedUnreadableOnDisk = noted; }
    bool ignoresExternalChanges() const { return m_ignoresExternalChanges; }

    // The name shown for the document: the file name, else the first-line
    // title of an untitled document, else "untitled".
    QString displayName() const;
    const QString& untitledName() const { return m_untitledName; }
    const std::optional<QString>& untitledTitle() const { return m_untitledTitle; }
    // The first non-blank line of the first 4000 characters, trimmed and
    // cut to 40 characters with "…"; none when there is no such line.
    static std::optional<QString> firstLineTitle(const QString& text);

    // ---- Views
    // Takes a new view on the storage (its layout manager already listens to
    // it) as one of its views: the view shows this document, takes the
    // editor's settings, has the document as its delegate and is coloured at
    // once. The view stays the caller's and calls forgetView() as it goes.
    void adoptView(DocumentTextView* view);
    void forgetView(DocumentTextView* view);
    // The views adopted and not yet gone, in the order adopted.
    const QList<DocumentTextView*>& textViews() const { return m_views; }
    UndoManager* undoManager(TextView* view) override;
    void didProcessEditing(TextStorage* storage, EditMask mask, Range editedRange, int changeInLength) override;
    Kind listenerKind() const override { return Kind::Document; }

    // ---- Styling
    static TextAttributes textAttributes(const QFont& font, int tabWidth);
    // The font of the document's category (prose or code).
    QFont categoryFont() const;
    // Re-applies the font and the tab width to the storage and the views.
    void refreshStyling();

    // ---- Whole-buffer edits
    // Replaces every range (ascending, not overlapping, within the text) as
    // one undo step named `actionName`, carrying the bookmarks; false, with
    // nothing changed, for an empty or invalid list.
    bool applyReplacements(const QList<Replacement>& replacements, const QString& actionName);
    // Where an offset lands after a list of replacements; none inside a
    // replaced range.
    static std::optional<int> adjusted(int offset, const QList<Replacement>& replacements);

    // ---- Language
    std::optional<QString> syntaxIdentifier() const;
    void setSyntax(const SyntaxLanguage::Choice& choice);

    // ---- Line starts
    // The line-start table of the text, built when first asked for after an
    // edit and shared by every view until the next one.
    const LineIndex::Starts& lineStarts() const;

    // ---- Reading and saving
    // Saves the text to `path` in the document's format, atomically (through
    // a symbolic link to its target). Throws SaveConflict, TextFileError
    // unrepresentable or FileError; a failed save changes nothing.
    void save(const QString& path, CaretLines caretLines);
    // The version on disk a save to `path` would overwrite, or none.
    std::optional<DiskSnapshot> conflictOnSaving(const QString& path) const;
    void setEncoding(TextEncoding encoding, bool hasByteOrderMark);
    void setLineEnding(TextFormat::LineEnding ending);
    // Reads the file again in a chosen encoding as one undo step; false
    // without a file. Throws TextFileError (tooLarge, undecodable), FileError.
    bool reopen(const TextFormat::EncodingOption& option);

    // ---- Changes on disk
    // Stamps the file and reads it when needed; touches nothing but the file
    // system, so it runs on any thread. Never fails.
    static DiskProbe probe(const DiskProbeRequest& request);
    ExternalChange checkForExternalChange(const DiskProbe& probe);
    // Replaces the text with the snapshot's as one undo step "Reload"; the
    // document becomes clean and every view keeps its place. Only a bookmark
    // on the first line and one on the empty last line survive it.
    void reload(const DiskSnapshot& snapshot);
    // false without a file; throws the reading errors, changing nothing.
    bool reloadFromDisk();
    void noteFileMoved(const QString& path);
    // The file is gone from the disk: the document is missing there (not
    // unreadable), has no disk stamp and, unless it previews an asset, is
    // dirty. Emits didChange() even when none of that changed.
    void noteDeletedOnDisk();
    void acknowledgeExternalChange();
    void alwaysIgnoreExternalChanges();

    // ---- Bookmarks
    const std::vector<int>& bookmarks() const { return m_bookmarks; }
    void setBookmarks(std::vector<int> offsets);
    int lineStart(int offset) const;
    void toggleBookmark(int offset);
    std::optional<int> bookmarkAfter(int offset) const;
    std::optional<int> bookmarkBefore(int offset) const;
    QList<BookmarkRow> bookmarkRows() const;

    // ---- Indentation
    void guessIndentationFromBuffer();
    // The user's choice: the origin becomes chosen; a style that differs is
    // applied to every view and announced, the same one changes nothing more.
    void chooseIndentation(const IndentationStyle& style);
    // Rewrites the leading whitespace of every line as one undo step; false
    // when no line needed it.
    bool convertIndentation(bool toTabs);

    static QString standardizedPath(const QString& path);

Q_SIGNALS:
    // Its path, title, dirty flag, format, indentation or disk state changed.
    // Every document also tells DocumentChanges, right after.
    void didChange();
    void bookmarksChanged();

private:
    // A document that its maker gives its text at once: setting the text
    // styles it for its file, so it is not styled for no file first.
    struct TextFollows {};
    explicit Document(TextFollows);

    struct ViewState {
        DocumentTextView* view = nullptr;
        // Every caret of the view, the first one first.
        QList<Range> carets;
        QPointF scrollOrigin;
    };

    void setText(const QString& text);
    // A text read from the file, with the paragraph table made while reading
    // when there is one.
    void setText(TextFormat::Decoded&& decoded);
    void guessIndentation(const QString& text, const std::optional<QString>& path);
    void undoablySetIndentation(const IndentationStyle& style, IndentationOrigin origin);
    void editorStyleDidChange();
    void runAfterEditWork();
    void setNeedsTitleUpdate();
    void updateUntitledTitle();
    void adjustBookmarks(const TextChange& change);
    std::vector<ViewState> captureViewStates() const;
    void restore(const std::vector<ViewState>& states);
    // The trailing spaces and tabs to remove on save, sparing lines with a
    // caret when asked.
    QList<Range> trailingWhitespaceRunsToTrim(CaretLines caretLines) const;
    void postDidChange();
    // What is saved or replaced is the text the user sees: a composition
    // still open in a view ends first. A step of the history being replayed
    // was measured without it, so then it is taken back out instead.
    void endCompositions();

    std::unique_ptr<TextStorage> m_textStorage;
    QList<DocumentTextView*> m_views;
    std::unique_ptr<UndoManager> m_undoManager;
    mutable QString m_sessionScratchID;
    std::optional<QString> m_filePath;
    TextFormat m_format = TextFormat::defaultFormat();
    IndentationStyle m_indentation;
    IndentationOrigin m_indentationOrigin = IndentationOrigin::unset;
    std::optional<SyntaxLanguage::Choice> m_syntaxChoice;
    bool m_isDirty = false;
    std::optional<AssetFile::Kind> m_assetKind;
    std::optional<DiskStamp> m_diskStamp;
    bool m_isMissingOnDisk = false;
    bool m_notedUnreadableOnDisk = false;
    bool m_ignoresExternalChanges = false;
    QString m_untitledName = QStringLiteral("untitled");
    bool m_isLoadingProgrammatically = false;
    std::optional<QString> m_untitledTitle;
    std::unique_ptr<OneShotTimer> m_pendingTitleUpdate;
    std::vector<int> m_bookmarks;
    bool m_isApplyingBatch = false;
    mutable std::optional<LineIndex::Starts> m_cachedLineStarts;
    mutable int m_cachedLineStartsLength = 0;
    // The deferred half of the work after an edit is scheduled once per turn.
    bool m_afterEditScheduled = false;
    // The dirty flag was set by an edit and not yet announced.
    bool m_dirtyAnnouncementPending = false;
};

} // namespace morwick
