/*
 * Decides for each menu command whether it is enabled, whether it is checked and what title it
 * shows. It does so in two steps: facts() reads the window controller into a plain WindowFacts,
 * and validate() looks up the action's rule and applies it to those facts. The rules touch no
 * controller themselves, apart from the indentation check, which is passed along as a function.
 * Several rules first ask whether the terminal drawer has the focus, because the same command then
 * acts on terminal tabs instead of editor tabs.
 */
#include "window/MenuValidation.h"

#include "core/Document.h"
#include "core/TextFormat.h"
#include "platform/commands/ActionName.h"
#include "sidebar/PathRelation.h"
#include "sidebar/PinStore.h"
#include "sidebar/SidebarViewController.h"
#include "terminal/TerminalDrawerController.h"
#include "window/DocumentFormatCommands.h"
#include "window/EditorColumnView.h"
#include "window/DocumentOpener.h"
#include "window/MorwickWindowController.h"
#include "window/PaneViewController.h"
#include "window/SidebarPresenter.h"
#include "window/TerminalPresenter.h"

#include <QFileInfo>
#include <QHash>

namespace morwick::MenuValidation {

namespace {

using Rule = CommandState (*)(const WindowFacts&, int tag, const QVariant& represented);

// Null both without a document and for an asset, so the rules built on it need one test to cover
// the two cases.
const Document* editable(const WindowFacts& f)
{
    return f.activeDocument && !f.activeDocument->assetKind() ? f.activeDocument : nullptr;
}

// The two empty values leave the check mark and the title unspecified; rules that care about those
// build a CommandState themselves.
CommandState enabledWhen(bool enabled)
{
    return CommandState{enabled, std::nullopt, std::nullopt};
}

CommandState needsEditable(const WindowFacts& f, int, const QVariant&)
{
    return enabledWhen(editable(f) != nullptr);
}

CommandState needsSavedFile(const WindowFacts& f, int, const QVariant&)
{
    const Document* d = editable(f);
    // These commands read the file again, so a document that was never saved, or whose file has
    // vanished, doesn't qualify.
    return enabledWhen(d && d->filePath() && !d->isMissingOnDisk());
}

CommandState needsFolder(const WindowFacts& f, int, const QVariant&)
{
    return enabledWhen(f.folderOpen);
}

CommandState needsTwoTabs(const WindowFacts& f, int, const QVariant&)
{
    // The drawer's focus settles the matter alone: with one terminal tab and five editor tabs the
    // command is disabled while the drawer has the focus.
    if (f.drawerHasFocus)
        return enabledWhen(f.drawerTabCount >= 2);
    return enabledWhen(f.hasFocusedPane && f.focusedPaneTabCount >= 2);
}

CommandState needsTwoPanes(const WindowFacts& f, int, const QVariant&)
{
    if (f.drawerHasFocus)
        return enabledWhen(f.drawerHasSplitLayout);
    return enabledWhen(f.paneCount >= 2);
}

CommandState findRule(const WindowFacts& f, int, const QVariant&)
{
    if (f.drawerHasFocus)
        return enabledWhen(f.drawerTabCount >= 1);
    // Having no document at all leaves find enabled; only an asset in front disables it.
    return enabledWhen(!f.activeDocument || !f.activeDocument->assetKind());
}

CommandState always(const WindowFacts&, int, const QVariant&)
{
    return enabledWhen(true);
}

// The direction is a template argument because a Rule is a bare function pointer and can't capture
// it. An unset needsIndentationConversion counts as nothing to convert.
template <bool ToTabs>
CommandState conversionRule(const WindowFacts& f, int, const QVariant&)
{
    return enabledWhen(f.needsIndentationConversion && f.needsIndentationConversion(ToTabs));
}

const QHash<QString, Rule>& rules()
{
    // Filled on the first call and kept. The lambdas below must stay without captures, or they
    // would no longer convert to Rule; whatever they need has to come through the facts, the tag
    // or the represented value.
    static const QHash<QString, Rule> table = [] {
        QHash<QString, Rule> t;
        // One rule can serve several actions. Listing an action a second time would replace its
        // earlier rule, as the hash keeps one value per key.
        const auto add = [&t](std::initializer_list<const char*> actions, Rule rule) {
            for (const char* action : actions)
                t.insert(QString::fromLatin1(action), rule);
        };
        add({ActionName::saveDocument, ActionName::saveDocumentAs, ActionName::printDocument, ActionName::saveWithEncoding, ActionName::guessIndentationFromBuffer,
             ActionName::showGoToLine, ActionName::showGoToSymbol, ActionName::showGoToBookmark},
            &needsEditable);
        add({ActionName::saveAllDocuments}, [](const WindowFacts& f, int, const QVariant&) { return enabledWhen(f.anyDocumentDirty); });
        add({ActionName::closeAllTabs}, [](const WindowFacts& f, int, const QVariant&) {
            return enabledWhen(f.drawerHasFocus ? f.drawerTabCount >= 1 : f.anyPaneHasTabs);
        });
        add({ActionName::revertDocumentToSaved, ActionName::reopenWithEncoding}, &needsSavedFile);
        add({ActionName::closeOtherTabs, ActionName::selectNextTab, ActionName::selectPreviousTab}, &needsTwoTabs);
        add({ActionName::newFile, ActionName::newFolder, ActionName::showProjectSearch}, &needsFolder);
        // Either a file or an open folder is enough here, unlike revealInSidebar below, which
        // needs both.
        add({ActionName::revealInFileManager}, [](const WindowFacts& f, int, const QVariant&) {
            return enabledWhen((f.activeDocument && f.activeDocument->filePath()) || f.folderOpen);
        });
        add({ActionName::reopenClosedTab}, [](const WindowFacts& f, int, const QVariant&) { return enabledWhen(!f.closedTabsEmpty); });
        // Looks at editor panes even while the drawer has the focus, unlike the pane focus
        // commands that follow.
        add({ActionName::closePane}, [](const WindowFacts& f, int, const QVariant&) { return enabledWhen(f.paneCount >= 2); });
        add({ActionName::focusPaneLeft, ActionName::focusPaneRight, ActionName::focusPaneUp, ActionName::focusPaneDown}, &needsTwoPanes);
        // The tag is a zero-based tab index: with three tabs, 0 to 2 are enabled, while 3 and -1
        // are not.
        add({ActionName::selectTabByNumber}, [](const WindowFacts& f, int tag, const QVariant&) {
            if (f.drawerHasFocus)
                return enabledWhen(tag >= 0 && tag < f.drawerTabCount);
            return enabledWhen(f.hasFocusedPane && tag >= 0 && tag < f.focusedPaneTabCount);
        });
        // Toggles of this kind are enabled at all times and tell their state through the title
        // instead of a check mark.
        add({ActionName::toggleSidebarVisibility}, [](const WindowFacts& f, int, const QVariant&) {
            return CommandState{true, std::nullopt,
                                f.sidebarShown ? QStringLiteral("Hide Sidebar") : QStringLiteral("Show Sidebar")};
        });
        add({ActionName::togglePinnedList}, [](const WindowFacts& f, int, const QVariant&) {
            return CommandState{true, std::nullopt,
                                f.sidebarShowsPinnedList ? QStringLiteral("Hide Pinned Files")
                                                         : QStringLiteral("Show Pinned Files")};
        });
        add({ActionName::togglePin}, [](const WindowFacts& f, int, const QVariant&) {
            const bool hasFile = f.activeDocument && f.activeDocument->filePath();
            // Without a file the title falls back to "Pin File" and the command is disabled.
            return CommandState{hasFile, std::nullopt,
                                hasFile && f.activeFilePinned ? QStringLiteral("Unpin File") : QStringLiteral("Pin File")};
        });
        add({ActionName::toggleTerminal}, [](const WindowFacts& f, int, const QVariant&) {
            return CommandState{true, std::nullopt,
                                f.drawerShown ? QStringLiteral("Hide Bottom Terminal Panel")
                                              : QStringLiteral("Show Bottom Terminal Panel")};
        });
        add({ActionName::newTerminal, ActionName::showEditorView}, &always);
        add({ActionName::toggleTerminalSessionsList}, [](const WindowFacts& f, int, const QVariant&) {
            return CommandState{true, std::nullopt,
                                f.sidebarShowsTerminals ? QStringLiteral("Hide Terminal View")
                                                        : QStringLiteral("Show Terminal View")};
        });
        // Needs the drawer to be on show but not focused, so a session can be closed while typing
        // in the editor. Clearing and renaming, next, do require the focus.
        add({ActionName::closeTerminalSession}, [](const WindowFacts& f, int, const QVariant&) {
            return enabledWhen(f.drawerShown && f.drawerTabCount >= 1);
        });
        add({ActionName::clearTerminal, ActionName::renameTerminalTab}, [](const WindowFacts& f, int, const QVariant&) {
            return enabledWhen(f.drawerHasFocus && f.drawerTabCount >= 1);
        });
        add({ActionName::showFindBar, ActionName::findNextMatch, ActionName::findPreviousMatch, ActionName::useSelectionForFind}, &findRule);
        add({ActionName::revealInSidebar}, [](const WindowFacts& f, int, const QVariant&) {
            return enabledWhen(f.folderOpen && f.activeDocument && f.activeDocument->filePath());
        });
        add({ActionName::toggleMarkdownPreview}, [](const WindowFacts& f, int, const QVariant&) {
            // The conditional makes a temporary optional, and binding it to a const reference
            // keeps it alive to the end of the lambda.
            const std::optional<QString>& path = f.activeDocument ? f.activeDocument->filePath() : std::nullopt;
            // Lowercasing lets "logo.SVG" count as svg, which gives the title "Image Preview";
            // anything else, a missing path included, reads "Markdown Preview".
            const bool svg = path && QFileInfo(*path).suffix().toLower() == QLatin1String("svg");
            return CommandState{f.hasFocusedPane && f.canPreviewActiveTab, f.isPreviewingActiveTab,
                                svg ? QStringLiteral("Image Preview") : QStringLiteral("Markdown Preview")};
        });
        add({ActionName::toggleIndentUsingSpaces}, [](const WindowFacts& f, int, const QVariant&) {
            const Document* d = editable(f);
            return CommandState{d != nullptr, d && !d->indentation().usesTabs, std::nullopt};
        });
        add({ActionName::setTabWidth}, [](const WindowFacts& f, int tag, const QVariant&) {
            const Document* d = editable(f);
            // The tag is the width the menu item stands for: in a document of width 4, the item
            // with tag 4 is checked and the one with tag 8 is not.
            return CommandState{d != nullptr, d && d->indentation().width == tag, std::nullopt};
        });
        add({ActionName::setSyntaxLanguage}, [](const WindowFacts& f, int, const QVariant& represented) {
            const Document* d = editable(f);
            // Only a value that really holds a string names a language. Otherwise the choice stays
            // empty, and two empty optionals compare equal, so such an item is checked for a
            // document without a syntax identifier.
            const std::optional<QString> chosen = represented.typeId() == QMetaType::QString
                ? std::optional<QString>(represented.toString())
                : std::nullopt;
            return CommandState{d != nullptr, d && chosen == d->syntaxIdentifier(), std::nullopt};
        });
        add({ActionName::setSyntaxPlainText}, [](const WindowFacts& f, int, const QVariant&) {
            const Document* d = editable(f);
            // Without an editable document the check mark is left unspecified, where the
            // neighbouring rules report it as off.
            if (!d)
                return enabledWhen(false);
            return CommandState{true, !d->syntaxIdentifier(), std::nullopt};
        });
        add({ActionName::setLineEnding}, [](const WindowFacts& f, int, const QVariant& represented) {
            const Document* d = editable(f);
            // The exact type is tested before the value is read. On a mismatch, value() could hand
            // back a default line ending, which might equal the document's and check the wrong
            // item.
            const bool isEnding = represented.metaType() == QMetaType::fromType<TextFormat::LineEnding>();
            return CommandState{d != nullptr,
                                d && isEnding && represented.value<TextFormat::LineEnding>() == d->format().lineEnding,
                                std::nullopt};
        });
        add({ActionName::convertIndentationToSpaces}, &conversionRule<false>);
        add({ActionName::convertIndentationToTabs}, &conversionRule<true>);
        return t;
    }();
    return table;
}

} // namespace

std::optional<CommandState> validate(const WindowFacts& facts, const QString& action, int tag,
                                     const QVariant& representedObject)
{
    const Rule rule = rules().value(action);
    // An empty result means there is no rule for the action, which differs from a rule that says
    // disabled. Callers must keep the two apart.
    if (!rule)
        return std::nullopt;
    return rule(facts, tag, representedObject);
}

// The result borrows from the window: it holds a plain pointer to the active document and a
// function that refers to the controller. Use it at once and don't keep it beyond either of them.
WindowFacts facts(MorwickWindowController& controller)
{
    WindowFacts f;
    const PaneViewController* focused = controller.focusedPane();
    f.hasFocusedPane = focused != nullptr;
    // Without a focused pane these fields keep their initial values, and the rules that depend on
    // them test hasFocusedPane or the document as well.
    if (focused) {
        f.activeDocument = focused->activeDocument();
        f.focusedPaneTabCount = int(focused->tabs().size());
        f.canPreviewActiveTab = focused->canPreviewActiveTab();
        f.isPreviewingActiveTab = focused->isPreviewingActiveTab();
    }
    f.paneCount = int(controller.panes().size());
    // True as soon as one pane has a tab; the later panes are then no longer asked.
    for (const PaneViewController* pane : controller.panes())
        f.anyPaneHasTabs = f.anyPaneHasTabs || !pane->tabs().isEmpty();
    for (const std::shared_ptr<Document>& document : controller.allDocuments())
        f.anyDocumentDirty = f.anyDocumentDirty || document->isDirty();
    f.folderOpen = controller.sidebar()->rootFolder().has_value();
    f.closedTabsEmpty = controller.documentOpener().closedTabs().isEmpty();
    f.sidebarShown = controller.sidebarPresenter().isSidebarShown();
    f.sidebarShowsPinnedList = controller.sidebar()->mode() == SidebarViewController::Mode::pinned;
    // The path is standardized before the lookup, so another spelling of the same path can still
    // match its pin.
    f.activeFilePinned = f.activeDocument && f.activeDocument->filePath()
        && PinStore::isPinned(PathRelation::standardized(*f.activeDocument->filePath()));
    f.sidebarShowsTerminals = controller.sidebar()->mode() == SidebarViewController::Mode::terminals;
    f.drawerShown = controller.editorColumn()->terminalPresentation() != TerminalPresentation::hidden;
    f.drawerHasFocus = controller.terminalPresenter().terminalHasFocus();
    f.drawerTabCount = int(controller.terminalDrawer()->tabs().size());
    f.drawerHasSplitLayout = controller.terminalDrawer()->hasSplitLayout();
    // Left as a function so that the check runs only when one of the two conversion commands is
    // validated, not each time the facts are gathered.
    f.needsIndentationConversion = [&controller](bool toTabs) {
        return DocumentFormatCommands::needsIndentationConversion(controller, toTabs);
    };
    return f;
}

} // namespace morwick::MenuValidation
