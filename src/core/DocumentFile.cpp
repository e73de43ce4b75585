// Reading and saving a document, and the changes other programs make to its
// file on disk.
#include "core/Document.h"

#include "core/AppSettings.h"
#include "core/DocumentTextView.h"
#include "core/EditCarrying.h"
#include "core/FileError.h"
#include "core/RecentDocuments.h"
#include "core/ReloadBookmarks.h"
#include "core/TextFileError.h"
#include "platform/FileSave.h"
#include "platform/NativePath.h"
#include "textmodel/TextStorage.h"
#include "textview/TextView.h"

#include <QFileInfo>

#include <algorithm>
#include <utility>

namespace morwick {

// ---- SaveConflict

Document::SaveConflict::SaveConflict(const QString& path, DiskSnapshot snapshot)
    : m_path(path)
    , m_snapshot(std::move(snapshot))
{
    noteDescription();
}

QString Document::SaveConflict::errorDescription() const
{
    return QStringLiteral("“") + NativePath::displayed(QFileInfo(m_path).fileName()) + QStringLiteral("” has changed on disk since it was opened.");
}

QString Document::SaveConflict::recoverySuggestion() const
{
    return QStringLiteral("Saving now would overwrite the other version.");
}

// ---- Making documents

std::unique_ptr<Document> Document::contentsOf(const QString& path)
{
    std::unique_ptr<Document> document(new Document(TextFollows{}));
    const std::optional<DiskStamp> stamp = DiskStamp::forFile(path);
    TextFormat::Decoded decoded = TextFormat::read(path, TextFormat::Indexing::paragraphs);
    document->m_format = decoded.format;
    document->guessIndentation(decoded.text, path);
    // The path comes before the text so that the text gets the font of the
    // file's category at once.
    document->m_filePath = standardizedPath(path);
    document->setText(std::move(decoded));
    document->m_diskStamp = stamp;
    return document;
}

std::unique_ptr<Document> Document::previewing(const QString& path, AssetFile::Kind kind)
{
    std::unique_ptr<Document> document(new Document(TextFollows{}));
    document->m_assetKind = kind;
    document->m_filePath = standardizedPath(path);
    document->m_diskStamp = DiskStamp::forFile(path);
    // Until the tab can show the file itself, it shows what the caption
    // tells of it, read-only; the document is never dirty and never saved.
    document->setText(AssetFile::caption(path, AssetFile::metrics(path)));
    return document;
}

std::unique_ptr<Document> Document::restoringFrom(const std::optional<QString>& path,
                                                  const std::optional<QString>& unsavedText)
{
    // Only an untitled document that kept no text gets none to style it.
    if (!path && !unsavedText)
        return std::make_unique<Document>();
    std::unique_ptr<Document> document(new Document(TextFollows{}));
    // Restoring announces nothing: the flags are set directly.
    if (!path) {
        document->setText(*unsavedText);
        document->m_isDirty = true;
        document->m_undoManager->forgetClean();
        document->updateUntitledTitle();
        return document;
    }
    const QString standardized = standardizedPath(*path);
    const std::optional<DiskStamp> stamp = DiskStamp::forFile(standardized);
    std::optional<TextFormat::Decoded> decoded;
    try {
        decoded = TextFormat::read(standardized, unsavedText ? TextFormat::Indexing::none
                                                              : TextFormat::Indexing::paragraphs);
    } catch (const LocalizedError&) {
        if (!unsavedText)
            throw;
    }
    if (decoded) {
        document->m_format = decoded->format;
        document->guessIndentation(unsavedText.value_or(decoded->text), standardized);
        document->m_filePath = standardized;
        // The kept text stands for the file's: only one of them is set.
        if (unsavedText)
            document->setText(*unsavedText);
        else
            document->setText(std::move(*decoded));
        document->m_isDirty = unsavedText.has_value();
        if (unsavedText)
            document->m_undoManager->forgetClean();
        document->m_diskStamp = stamp;
        return document;
    }
    document->guessIndentation(*unsavedText, standardized);
    document->m_filePath = standardized;
    document->m_isMissingOnDisk = true;
    document->setText(*unsavedText);
    document->m_isDirty = true;
    document->m_undoManager->forgetClean();
    return document;
}

void Document::setText(TextFormat::Decoded&& decoded)
{
    if (!decoded.paragraphs) {
        setText(decoded.text);
        return;
    }
    m_isLoadingProgrammatically = true;
    m_textStorage->beginEditing();
    m_textStorage->setTextAttributes(textAttributes(categoryFont(), m_indentation.width));
    m_textStorage->setString(std::move(decoded.text), std::move(*decoded.paragraphs));
    m_textStorage->endEditing();
    m_isLoadingProgrammatically = false;
    setDirty(false);
}

void Document::setText(const QString& text)
{
    m_isLoadingProgrammatically = true;
    m_textStorage->beginEditing();
    m_textStorage->setTextAttributes(textAttributes(categoryFont(), m_indentation.width));
    m_textStorage->setString(text);
    m_textStorage->endEditing();
    m_isLoadingProgrammatically = false;
    setDirty(false);
}

// ---- Saving

QList<Range> Document::trailingWhitespaceRunsToTrim(CaretLines caretLines) const
{
    std::vector<int> sparedLineStarts;
    if (caretLines == CaretLines::spared) {
        for (DocumentTextView* view : textViews()) {
            for (const Range& r : view->caretRanges()) {
                if (r.len == 0)
                    sparedLineStarts.push_back(lineStart(r.loc));
            }
        }
        std::sort(sparedLineStarts.begin(), sparedLineStarts.end());
    }
    const QString& text = m_textStorage->string();
    const int length = int(text.size());
    QList<Range> runs;
    int start = 0;
    while (start < length) {
        const int contentsEnd = int(LineIndex::contentsEnd(start, text));
        if (!std::binary_search(sparedLineStarts.begin(), sparedLineStarts.end(), start)) {
            int q = contentsEnd;
            while (q > start && (text[q - 1] == u' ' || text[q - 1] == u'\t'))
                --q;
            if (q < contentsEnd)
                runs.append(Range::fromBounds(q, contentsEnd));
        }
        if (contentsEnd >= length)
            break;
        start = (text[contentsEnd] == u'\r' && contentsEnd + 1 < length && text[contentsEnd + 1] == u'\n')
            ? contentsEnd + 2
            : contentsEnd + 1;
    }
    return runs;
}

void Document::save(const QString& path, CaretLines caretLines)
{
    if (m_assetKind)
        return;
    endCompositions();
    if (std::optional<DiskSnapshot> conflict = conflictOnSaving(path))
        throw SaveConflict(path, std::move(*conflict));

    // The trim is made before the text is encoded: when the save then
    // fails, it stays in the buffer as its own undoable step.
    const QList<Range> runs = AppSettings::trimTrailingWhitespaceOnSave()
        ? trailingWhitespaceRunsToTrim(caretLines)
        : QList<Range>();
    if (!runs.isEmpty()) {
        // Every view's carets are placed as the trim rule says: a caret in
        // removed whitespace lands where the run began.
        struct Carets {
            DocumentTextView* view;
            QList<Range> ranges;
        };
        std::vector<Carets> carets;
        for (DocumentTextView* view : textViews())
            carets.push_back({view, view->caretRanges()});
        QList<Replacement> removals;
        removals.reserve(runs.size());
        for (const Range& run : runs)
            removals.append({run, QString()});
        m_isLoadingProgrammatically = true;
        applyReplacements(removals, QStringLiteral("Trim Trailing Whitespace"));
        m_isLoadingProgrammatically = false;
        for (Carets& c : carets) {
            for (Range& r : c.ranges)
                r = EditCarrying::throughDeletions(r, runs);
            c.view->setCaretRanges(c.ranges);
        }
    }

    const QByteArray body = m_format.encodedBody(m_textStorage->string());
    const QByteArray bytes = m_format.hasByteOrderMark ? m_format.byteOrderMark() + body : body;
    if (const int error = FileSave::write(path, bytes))
        throw FileError(path, error, FileError::Operation::writing);

    m_filePath = standardizedPath(path);
    m_diskStamp = DiskStamp::forFile(path);
    m_isMissingOnDisk = false;
    m_notedUnreadableOnDisk = false;
    m_ignoresExternalChanges = false;
    setDirty(false);
    m_pendingTitleUpdate->stop();
    m_untitledTitle.reset();
    RecentDocuments::note(*m_filePath);
    refreshStyling();
    postDidChange();
}

std::optional<Document::DiskSnapshot> Document::conflictOnSaving(const QString& path) const
{
    if (!m_filePath || standardizedPath(path) != *m_filePath || m_ignoresExternalChanges)
        return std::nullopt;
    const std::optional<DiskStamp> stamp = DiskStamp::forFile(path);
    if (!stamp || stamp == m_diskStamp)
        return std::nullopt;
    TextFormat::Decoded decoded;
    try {
        decoded = TextFormat::read(path);
    } catch (const LocalizedError&) {
        return std::nullopt;
    }
    // Exact code units: a change on disk that only differs in Unicode
    // normalisation is still a change.
    if (decoded.text == TextFormat::normalized(m_textStorage->string()))
        return std::nullopt;
    return DiskSnapshot{decoded.text, stamp, decoded.format};
}

void Document::setEncoding(TextEncoding encoding, bool hasByteOrderMark)
{
    if (m_format.encoding == encoding && m_format.hasByteOrderMark == hasByteOrderMark)
        return;
    m_format.encoding = encoding;
    m_format.hasByteOrderMark = hasByteOrderMark;
    postDidChange();
}

void Document::setLineEnding(TextFormat::LineEnding ending)
{
    if (m_format.lineEnding == ending)
        return;
    m_format.lineEnding = ending;
    setDirty(true);
    postDidChange();
}

bool Document::reopen(const TextFormat::EncodingOption& option)
{
    if (!m_filePath)
        return false;
    const QString path = *m_filePath;
    const std::optional<DiskStamp> stamp = DiskStamp::forFile(path);
    TextFormat::refuseIfTooLarge(path);
    const QByteArray bytes = TextFormat::readBytes(path);
    std::optional<TextFormat::Decoded> decoded = TextFormat::decode(bytes, option);
    if (!decoded)
        throw TextFileError::undecodable(path, option.name);
    reload(DiskSnapshot{decoded->text, stamp, decoded->format});
    return true;
}

// ---- Changes on disk

Document::DiskProbe Document::probe(const DiskProbeRequest& request)
{
    DiskProbe result;
    result.request = request;
    // Taken before the bytes are read: a change during the read shows at
    // the next poll.
    result.stamp = DiskStamp::forFile(request.path);
    if (!request.reads || !result.stamp || (result.stamp == request.stamp && !request.wasMissing)) {
        result.read = DiskProbe::Read::unnecessary;
        return result;
    }
    try {
        TextFormat::Decoded decoded = TextFormat::read(request.path);
        result.read = DiskProbe::Read::succeeded;
        result.snapshot = DiskSnapshot{std::move(decoded.text), result.stamp, decoded.format};
    } catch (const LocalizedError&) {
        result.read = DiskProbe::Read::failed;
    }
    return result;
}

Document::ExternalChange Document::checkForExternalChange(const DiskProbe& probe)
{
    const DiskProbeRequest& request = probe.request;
    // A probe asked for before a save, move, reload or answer is stale.
    if (!m_filePath || request.path != *m_filePath || request.stamp != m_diskStamp
        || request.reads == m_ignoresExternalChanges || request.wasMissing != m_isMissingOnDisk)
        return {};
    if (m_ignoresExternalChanges) {
        m_diskStamp = probe.stamp;
        return {};
    }
    if (!probe.stamp) {
        m_notedUnreadableOnDisk = false;
        if (m_isMissingOnDisk)
            return {};
        return {ExternalChange::Kind::deleted, std::nullopt};
    }
    switch (probe.read) {
    case DiskProbe::Read::unnecessary:
        return {};
    case DiskProbe::Read::failed:
        if (m_notedUnreadableOnDisk)
            return {};
        return {ExternalChange::Kind::unreadable, std::nullopt};
    case DiskProbe::Read::succeeded:
        break;
    }
    m_notedUnreadableOnDisk = false;
    if (!probe.snapshot)
        return {};
    const DiskSnapshot& snapshot = *probe.snapshot;
    if (snapshot.contents != TextFormat::normalized(m_textStorage->string()))
        return {ExternalChange::Kind::modified, DiskSnapshot{snapshot.contents, probe.stamp, snapshot.format}};
    m_diskStamp = probe.stamp;
    if (!m_isDirty && snapshot.format != m_format) {
        m_format = snapshot.format;
        postDidChange();
    }
    // A file that had gone and came back with exactly the buffer's text and
    // format makes even an edited buffer clean.
    if (m_isMissingOnDisk && m_format == snapshot.format)
        setDirty(false);
    m_isMissingOnDisk = false;
    return {};
}

namespace {

// The one replacement that turns `before` into `after`, leaving out their
// common start and end, so the undo step of a reload keeps only the text
// that changed (a log that grew by a line keeps nothing but that line's
// neighbourhood). The cut never splits a surrogate pair or a CR LF.
Document::Replacement changedSpan(const QString& before, const QString& after)
{
    const qsizetype shorter = std::min(before.size(), after.size());
    const QChar* a = before.constData();
    const QChar* b = after.constData();
    qsizetype head = std::mismatch(a, a + shorter, b).first - a;
    const auto splits = [](const QString& text, qsizetype at) {
        return at > 0 && at < text.size()
            && ((text[at - 1].isHighSurrogate() && text[at].isLowSurrogate())
                || (text[at - 1] == u'\r' && text[at] == u'\n'));
    };
    while (head > 0 && (splits(before, head) || splits(after, head)))
        --head;
    qsizetype tail = 0;
    while (tail < shorter - head && a[before.size() - 1 - tail] == b[after.size() - 1 - tail])
        ++tail;
    while (tail > 0 && (splits(before, before.size() - tail) || splits(after, after.size() - tail)))
        --tail;
    return {Range(int(head), int(before.size() - head - tail)), after.mid(head, after.size() - head - tail)};
}

} // namespace

void Document::reload(const DiskSnapshot& snapshot)
{
    const std::vector<ViewState> states = captureViewStates();
    // The undo step keeps only the span that changed, but the bookmarks
    // follow the whole text's replacement: they are decided before the edit
    // and stay out of its way, so the list changes (and is announced) once.
    std::vector<int> bookmarks = std::exchange(m_bookmarks, {});
    const std::vector<int> kept =
        ReloadBookmarks::carried(bookmarks, m_textStorage->length(), int(snapshot.contents.size()));
    if (m_indentationOrigin != IndentationOrigin::chosen)
        guessIndentation(snapshot.contents, m_filePath);

    m_isLoadingProgrammatically = true;
    applyReplacements({changedSpan(m_textStorage->string(), snapshot.contents)}, QStringLiteral("Reload"));
    m_isLoadingProgrammatically = false;
    m_bookmarks = std::move(bookmarks);
    setBookmarks(kept);

    setDirty(false);
    m_diskStamp = snapshot.stamp;
    m_format = snapshot.format;
    m_isMissingOnDisk = false;
    m_notedUnreadableOnDisk = false;
    refreshStyling();
    for (DocumentTextView* view : textViews())
        view->applySyntaxHighlighting();
    restore(states);
    postDidChange();
}

bool Document::reloadFromDisk()
{
    if (!m_filePath)
        return false;
    const std::optional<DiskStamp> stamp = DiskStamp::forFile(*m_filePath);
    TextFormat::Decoded decoded = TextFormat::read(*m_filePath);
    reload(DiskSnapshot{std::move(decoded.text), stamp, decoded.format});
    return true;
}

void Document::noteFileMoved(const QString& path)
{
    m_filePath = standardizedPath(path);
    m_diskStamp = DiskStamp::forFile(path);
    m_isMissingOnDisk = false;
    m_notedUnreadableOnDisk = false;
    RecentDocuments::note(*m_filePath);
    refreshStyling();
    postDidChange();
}

void Document::noteDeletedOnDisk()
{
    m_isMissingOnDisk = true;
    m_notedUnreadableOnDisk = false;
    m_diskStamp = std::nullopt;
    if (!m_assetKind)
        setDirty(true);
    postDidChange();
}

void Document::acknowledgeExternalChange()
{
    if (m_filePath)
        m_diskStamp = DiskStamp::forFile(*m_filePath);
}

void Document::alwaysIgnoreExternalChanges()
{
    acknowledgeExternalChange();
    m_ignoresExternalChanges = true;
}

} // namespace morwick
