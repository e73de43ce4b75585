// The window title, the edited mark and the status bar's indicators, all
// following the focused pane's active tab.

#include "window/MorwickWindowController.h"

#include "core/Document.h"
#include "core/LineIndex.h"
#include "core/SyntaxLanguage.h"
#include "core/WordCount.h"
#include "editor/CaretReadout.h"
#include "editor/EditorTextView.h"
#include "editor/MultiCursorController.h"
#include "base/DeferredCalls.h"
#include "platform/NativePath.h"
#include "sidebar/SidebarViewController.h"
#include "sidebar/VaultLocation.h"
#include "sidebar/VaultStore.h"
#include "core/SyntaxLanguage.h"
#include "window/CaretReadoutPresenter.h"
#include "window/PaneSet.h"
#include "window/PaneViewController.h"
#include "window/StatusBarView.h"

#include <QDir>
#include <QFileInfo>
#include <QWindow>

namespace morwick {

// Null when no pane has the focus, when the pane has no active document, or when the document has
// an asset kind, so callers must check the result.
Document* MorwickWindowController::activeEditableDocument() const
{
    const PaneViewController* focused = m_paneSet->focusedPane();
    Document* document = focused ? focused->activeDocument() : nullptr;
    return document && !document->assetKind() ? document : nullptr;
}

QString MorwickWindowController::shownTitle() const
{
    if (!m_window)
        return QString();
    // Once the native window exists, its title already has the edited mark resolved; the widget's
    // own title still holds the placeholders.
    if (const QWindow* handle = m_window->windowHandle())
        return handle->title();
    // Not shown yet: the placeholder worked out as the desktop would.
    QString title = m_window->windowTitle();
    title.replace(QStringLiteral("[*][*]"), QStringLiteral("\x01"));
    title.replace(QStringLiteral("[*]"), m_window->isWindowModified() ? QStringLiteral("*") : QString());
    return title.replace(QStringLiteral("\x01"), QStringLiteral("[*]"));
}

// Works everything out anew from the focused pane's active document and the sidebar's root folder.
// Nothing is remembered between calls, so it has to run again after a change to either, as the tab
// drag does for both windows.
void MorwickWindowController::updateWindowTitle()
{
    if (!m_window)
        return;
    const std::optional<QString> folderPath = m_sidebar->rootFolder();
    const std::optional<QString> folder
        = folderPath ? std::optional<QString>(QFileInfo(*folderPath).fileName()) : std::nullopt;

    const PaneViewController* focused = m_paneSet->focusedPane();
    Document* document = focused ? focused->activeDocument() : nullptr;
    if (document) {
        // The edited mark follows the name: "notes.md* — Projects". A
        // "[*]" in a name is doubled, which the title shows as written.
        QString title = document->displayName().replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"))
            + QStringLiteral("[*]");
        if (folder)
            title += QStringLiteral(" — ") + *folder;
        m_window->setWindowTitle(title);
        // A minimised window is named by its icon text: the same title.
        m_window->setWindowIconText(title);
        // Qt derives a title from the file path only while none has been set, so the title above
        // stands. A document without a file clears the path.
        m_window->setWindowFilePath(NativePath::displayed(document->filePath().value_or(QString())));
        // Comes after the title, because Qt warns when a window is marked modified while its title
        // has no "[*]" placeholder.
        m_window->setWindowModified(document->isDirty());
    } else {
        QString title = folder.value_or(QStringLiteral("Morwick"));
        title.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
        m_window->setWindowTitle(title);
        m_window->setWindowIconText(title);
        m_window->setWindowFilePath(QString());
        // Clears the mark that an edited document may have left; this title carries no placeholder
        // to show it.
        m_window->setWindowModified(false);
    }

    // Without a folder these stay false and empty, which replaces what the status bar and sidebar
    // showed for an earlier one.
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

    // An asset still gets its title and its highlight in the sidebar, but no text format or syntax
    // name: both are passed as empty below.
    Document* editable = document && !document->assetKind() ? document : nullptr;
    m_statusBar->setFormat(editable ? std::optional<TextFormat>(editable->format()) : std::nullopt);
    m_statusBar->applyFileIndicators();
    m_statusBar->setSyntaxName(editable ? std::optional<QString>(SyntaxLanguage::displayName(editable->syntaxIdentifier()))
                                        : std::nullopt);
    m_statusBar->applyFileIndicators();
    m_caretReadout->scheduleUpdate();
}

} // namespace morwick
