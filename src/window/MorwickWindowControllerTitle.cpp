// The window title, the edited mark, the status bar's indicators and the
// caret readout with its debounced word count, all following the focused
// pane's active tab.

#include "window/MorwickWindowController.h"

#include "core/AppSettings.h"
#include "core/Document.h"
#include "core/LineIndex.h"
#include "core/WordCount.h"
#include "editor/CaretReadout.h"
#include "editor/EditorTextView.h"
#include "editor/MultiCursorController.h"
#include "platform/DeferredCalls.h"
#include "platform/NativePath.h"
#include "platform/text/TextStorage.h"
#include "sidebar/SidebarViewController.h"
#include "sidebar/VaultLocation.h"
#include "sidebar/VaultStore.h"
#include "syntax/SyntaxLanguage.h"
#include "window/PaneViewController.h"
#include "window/StatusBarView.h"

#include <QDir>
#include <QFileInfo>
#include <QWindow>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace morwick {

namespace {

// Documents longer than this show no word count.
constexpr int wordCountDelayMs = 250;

} // namespace

Document* MorwickWindowController::activeEditableDocument() const
{
    Document* document = m_focusedPane ? m_focusedPane->activeDocument() : nullptr;
    return document && !document->assetKind() ? document : nullptr;
}

QString MorwickWindowController::shownTitle() const
{
    if (!m_window)
        return QString();
    if (const QWindow* handle = m_window->windowHandle())
        return handle->title();
    // Not shown yet: the placeholder worked out as the desktop would.
    QString title = m_window->windowTitle();
    title.replace(QStringLiteral("[*][*]"), QStringLiteral("\x01"));
    title.replace(QStringLiteral("[*]"), m_window->isWindowModified() ? QStringLiteral("*") : QString());
    return title.replace(QStringLiteral("\x01"), QStringLiteral("[*]"));
}

void MorwickWindowController::updateWindowTitle()
{
    if (!m_window)
        return;
    const std::optional<QString> folderPath = m_sidebar->rootFolder();
    const std::optional<QString> folder
        = folderPath ? std::optional<QString>(QFileInfo(*folderPath).fileName()) : std::nullopt;

    Document* document = m_focusedPane ? m_focusedPane->activeDocument() : nullptr;
    if (document) {
        // The edited mark follows the name: "notes.md* — Projects". A
        // "[*]" in a name is doubled, which the title shows as written.
        QString title = document->displayName().replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"))
            + QStringLiteral("[*]");
        if (folder)
            title += QStringLiteral(" — ") + *folder;
        m_window->setWindowTitle(title);
        m_window->setWindowFilePath(NativePath::displayed(document->filePath().value_or(QString())));
        m_window->setWindowModified(document->isDirty());
    } else {
        QString title = folder.value_or(QStringLiteral("Morwick"));
        m_window->setWindowTitle(title.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]")));
        m_window->setWindowFilePath(QString());
        m_window->setWindowModified(false);
    }

    bool isVault = false;
    std::optional<QString> displayPath;
    if (folderPath) {
        const QString standardized = Document::standardizedPath(*folderPath);
        isVault = VaultStore::isVault(standardized);
        displayPath = VaultLocation::display(standardized, QDir::homePath());
    }
    m_statusBar->showFolder(folder, isVault, displayPath);
    m_sidebar->showFolderProvenance(isVault, displayPath);
    m_sidebar->highlightActiveFile(document ? document->filePath() : std::nullopt);

    Document* editable = document && !document->assetKind() ? document : nullptr;
    m_statusBar->setFormat(editable ? std::optional<TextFormat>(editable->format()) : std::nullopt);
    m_statusBar->applyFileIndicators();
    m_statusBar->setSyntaxName(editable ? std::optional<QString>(SyntaxLanguage::displayName(editable->syntaxIdentifier()))
                                        : std::nullopt);
    m_statusBar->applyFileIndicators();
    scheduleCaretUpdate();
}

void MorwickWindowController::scheduleCaretUpdate()
{
    if (m_caretUpdateScheduled)
        return;
    m_caretUpdateScheduled = true;
    DeferredCalls::post(this, [this] {
        m_caretUpdateScheduled = false;
        updateCaretReadout();
    });
}

void MorwickWindowController::noteActiveDocumentEdited()
{
    m_wordCountIsStale = true;
    scheduleCaretUpdate();
}

void MorwickWindowController::updateCaretReadout()
{
    const std::optional<PaneViewController::Tab> tab
        = m_focusedPane ? m_focusedPane->activeTab() : std::nullopt;
    if (!tab || tab->isPreviewing || tab->document->assetKind() || !tab->textView) {
        m_statusBar->showCaret(std::nullopt);
        return;
    }
    const QString& text = tab->textView->string();
    const QList<Range> ranges = tab->textView->caretRanges();
    const std::optional<CaretReadout::Words> counted = words(tab->document.get());
    std::optional<QString> readout;
    if (ranges.size() >= 2) {
        readout = QString::number(ranges.size()) + QStringLiteral(" selection regions");
    } else if (ranges.size() == 1) {
        const int length = int(text.size());
        const int location = std::clamp(ranges.first().loc, 0, length);
        const int selected = std::min(ranges.first().len, length - location);
        // Positions come from the storage's paragraph table: nothing here
        // grows with the text, since this runs after every keystroke.
        const ParagraphTable& paragraphs = tab->textView->textStorage()->paragraphs();
        const LineIndex::Position caret = LineIndex::position(location, text, paragraphs);
        if (selected < 1)
            readout = CaretReadout::describe(caret, counted);
        else
            readout = CaretReadout::describe(Range(location, selected), caret,
                                             LineIndex::position(location + selected, text, paragraphs), text,
                                             counted);
    }
    m_statusBar->showCaret(readout);
}

std::optional<CaretReadout::Words> MorwickWindowController::words(Document* document)
{
    if (!document || AppSettings::category(document->filePath()) != AppSettings::FontCategory::prose) {
        forgetWordCount();
        return std::nullopt;
    }
    if (m_wordCountDocument != document) {
        m_wordCountDocument = document;
        m_documentWordCount.reset();
        m_wordCountIsStale = true;
    }
    if (m_wordCountIsStale) {
        if (std::shared_ptr<Document> shared = sharedDocument(document))
            scheduleWordCount(std::move(shared));
    }
    return CaretReadout::Words{m_documentWordCount};
}

void MorwickWindowController::forgetWordCount()
{
    m_pendingWordCount.stop();
    m_wordCountTarget.reset();
    m_wordCountDocument = nullptr;
    m_documentWordCount.reset();
    m_wordCountIsStale = false;
}

void MorwickWindowController::scheduleWordCount(std::shared_ptr<Document> document)
{
    m_pendingWordCount.stop();
    m_pendingWordCount.disconnect();
    m_pendingWordCount.setSingleShot(true);
    m_wordCountTarget = std::move(document);
    connect(&m_pendingWordCount, &QTimer::timeout, this, [this] {
        const std::shared_ptr<Document> target = std::move(m_wordCountTarget);
        m_wordCountTarget.reset();
        if (target)
            measureWordCount(target);
    });
    m_pendingWordCount.start(wordCountDelayMs);
}

void MorwickWindowController::measureWordCount(const std::shared_ptr<Document>& document)
{
    m_pendingWordCount.stop();
    if (m_wordCountDocument != document.get())
        return;
    m_wordCountIsStale = false;
    const QString& text = document->textStorage()->string();
    if (!WordCount::countsDocument(text.size())) {
        if (m_documentWordCount) {
            m_documentWordCount.reset();
            updateCaretReadout();
        }
        return;
    }
    const qsizetype count = text.isEmpty() ? 0 : WordCount::words(0, text.size(), text);
    if (m_documentWordCount && *m_documentWordCount == count)
        return;
    m_documentWordCount = count;
    updateCaretReadout();
}

} // namespace morwick
