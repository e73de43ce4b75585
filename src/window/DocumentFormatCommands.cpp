/*
 * Fills the window controller's command table with the indentation, syntax, line-ending and
 * encoding commands, and carries out the two encoding commands that write or re-read the file.
 * Each table entry finds the active document of the focused pane at the moment it runs and hands
 * it to a small struct's run; with no document it does nothing. Commands that need a value take it
 * from the menu item that sent them, after checking its type. The encoding commands then call
 * functions that can also be used directly with a given document. Nothing is stored here between
 * calls, so callbacks that finish later guard what they refer to.
 */
#include "window/DocumentFormatCommands.h"

#include "core/Document.h"
#include "core/IndentationStyle.h"
#include "core/LocalizedError.h"
#include "core/SyntaxLanguage.h"
#include "platform/Prompter.h"
#include "platform/commands/ActionName.h"
#include "platform/commands/MenuItem.h"
#include "textmodel/TextStorage.h"
#include "window/DocumentSaver.h"
#include "window/PaneViewController.h"

#include <QPointer>

#include <algorithm>

namespace morwick::DocumentFormatCommands {

namespace {

std::shared_ptr<Document> activeDocument(const MorwickWindowController& controller)
{
    PaneViewController* pane = controller.focusedPane();
    if (!pane)
        return nullptr;
    const std::optional<PaneViewController::Tab> tab = pane->activeTab();
    return tab ? tab->document : nullptr;
}

// Gives null for a sender that isn't a menu item, and the commands that need a value then do
// nothing.
MenuItem* menuItem(QObject* sender)
{
    return qobject_cast<MenuItem*>(sender);
}

// A command on the active document, when there is one.
template <typename Body>
MorwickWindowController::Command onActive()
{
    // The body is chosen at compile time, so the lambda has nothing to capture. The local shared
    // pointer keeps the document alive until run returns, even if the command closes its tab.
    return [](MorwickWindowController& controller, QObject* sender) {
        if (const std::shared_ptr<Document> document = activeDocument(controller))
            Body::run(controller, document, sender);
    };
}

struct ToggleIndentUsingSpaces {
    static void run(MorwickWindowController&, const std::shared_ptr<Document>& d, QObject*)
    {
        // Only the choice between tabs and spaces flips; the width is carried over.
        const IndentationStyle style{!d->indentation().usesTabs, d->indentation().width};
        d->chooseIndentation(style);
    }
};

struct SetTabWidth {
    static void run(MorwickWindowController&, const std::shared_ptr<Document>& d, QObject* sender)
    {
        const MenuItem* item = menuItem(sender);
        if (!item)
            return;
        // The item's tag is the width, held between 1 and 8: a tag of 4 gives 4, 0 gives 1 and 12
        // gives 8.
        const int width = std::clamp(item->tag(), 1, 8);
        d->chooseIndentation(IndentationStyle{d->indentation().usesTabs, width});
    }
};

struct GuessIndentation {
    static void run(MorwickWindowController&, const std::shared_ptr<Document>& d, QObject*)
    {
        d->guessIndentationFromBuffer();
    }
};

// One body serves both directions; the table registers false for the conversion to spaces and true
// for tabs.
template <bool ToTabs>
struct ConvertIndentation {
    static void run(MorwickWindowController&, const std::shared_ptr<Document>& d, QObject*)
    {
        d->convertIndentation(ToTabs);
    }
};

struct SetSyntaxLanguage {
    static void run(MorwickWindowController&, const std::shared_ptr<Document>& d, QObject* sender)
    {
        const MenuItem* item = menuItem(sender);
        // The stored type has to be a string exactly. toString would also turn a number into text,
        // which would then pass for a language.
        if (!item || item->representedObject().typeId() != QMetaType::QString)
            return;
        d->setSyntax(SyntaxLanguage::Choice::language(item->representedObject().toString()));
    }
};

struct SetSyntaxPlainText {
    static void run(MorwickWindowController&, const std::shared_ptr<Document>& d, QObject*)
    {
        d->setSyntax(SyntaxLanguage::Choice::plainText());
    }
};

struct SetLineEnding {
    static void run(MorwickWindowController&, const std::shared_ptr<Document>& d, QObject* sender)
    {
        const MenuItem* item = menuItem(sender);
        // Without this check, value() on a variant of an unrelated type would return a
        // default-constructed line ending, and the document would be changed to it without notice.
        if (!item || item->representedObject().metaType() != QMetaType::fromType<TextFormat::LineEnding>())
            return;
        d->setLineEnding(item->representedObject().value<TextFormat::LineEnding>());
    }
};

// Both encoding commands read their choice here, so a sender without a proper option makes either
// of them do nothing.
std::optional<TextFormat::EncodingOption> encodingOption(QObject* sender)
{
    const MenuItem* item = menuItem(sender);
    if (!item || item->representedObject().metaType() != QMetaType::fromType<TextFormat::EncodingOption>())
        return std::nullopt;
    return item->representedObject().value<TextFormat::EncodingOption>();
}

struct SaveWithEncoding {
    static void run(MorwickWindowController& c, const std::shared_ptr<Document>& d, QObject* sender)
    {
        if (const std::optional<TextFormat::EncodingOption> option = encodingOption(sender))
            saveWithEncoding(c, d, *option);
    }
};

struct ReopenWithEncoding {
    static void run(MorwickWindowController& c, const std::shared_ptr<Document>& d, QObject* sender)
    {
        if (const std::optional<TextFormat::EncodingOption> option = encodingOption(sender))
            reopenWithEncoding(c, d, *option);
    }
};

// Both ways of reopening, with and without the question, end here, so a failed read is shown in
// the window in either case.
void reopenNow(MorwickWindowController& controller, const std::shared_ptr<Document>& document,
               const TextFormat::EncodingOption& option)
{
    try {
        document->reopen(option);
    } catch (const LocalizedError& error) {
        controller.showError(error);
    }
}

} // namespace

void addCommands(MorwickWindowController::CommandTable& table)
{
    table.insert(ActionName::toggleIndentUsingSpaces, onActive<ToggleIndentUsingSpaces>());
    table.insert(ActionName::setTabWidth, onActive<SetTabWidth>());
    table.insert(ActionName::guessIndentationFromBuffer, onActive<GuessIndentation>());
    table.insert(ActionName::convertIndentationToSpaces, onActive<ConvertIndentation<false>>());
    table.insert(ActionName::convertIndentationToTabs, onActive<ConvertIndentation<true>>());
    table.insert(ActionName::setSyntaxLanguage, onActive<SetSyntaxLanguage>());
    table.insert(ActionName::setSyntaxPlainText, onActive<SetSyntaxPlainText>());
    table.insert(ActionName::setLineEnding, onActive<SetLineEnding>());
    table.insert(ActionName::saveWithEncoding, onActive<SaveWithEncoding>());
    table.insert(ActionName::reopenWithEncoding, onActive<ReopenWithEncoding>());
}

bool needsIndentationConversion(const MorwickWindowController& controller, bool toTabs)
{
    const std::shared_ptr<Document> document = activeDocument(controller);
    // Assets are turned away before their text storage is touched.
    if (!document || document->assetKind())
        return false;
    const int width = document->indentation().width;
    // The target keeps the document's width and differs only in tabs or spaces. The whole text is
    // handed over at each call, so the answer follows the current buffer.
    return IndentationStyle::needsConversion(document->textStorage()->string(), IndentationStyle{toTabs, width}, width);
}

// The encoding is set before the write, so that the save uses it, and is put back if nothing was
// written. A cancelled save panel thus leaves the document with the encoding it had.
void saveWithEncoding(MorwickWindowController& controller, const std::shared_ptr<Document>& document,
                      const TextFormat::EncodingOption& option)
{
    const TextFormat before = document->format();
    document->setEncoding(option.encoding, option.hasByteOrderMark);
    // The completion doesn't keep the document alive; if it has gone by then, there is nothing to
    // put back.
    std::weak_ptr<Document> weak = document;
    auto completion = [weak, before](bool written) {
        const std::shared_ptr<Document> d = weak.lock();
        if (!written && d)
            d->setEncoding(before.encoding, before.hasByteOrderMark);
    };
    if (document->filePath())
        controller.documentSaver().write(document, *document->filePath(), true, completion);
    else
        controller.documentSaver().saveAs(document, true, completion);
}

void reopenWithEncoding(MorwickWindowController& controller, const std::shared_ptr<Document>& document,
                        const TextFormat::EncodingOption& option)
{
    // A document without a file has nothing to re-read, so the command ends here without a
    // message.
    if (!document->filePath())
        return;
    // A clean document has no edits to lose and is reopened without a question.
    if (!document->isDirty()) {
        reopenNow(controller, document, option);
        return;
    }
    // Unsaved text is never thrown away without asking: with its window gone
    // the question comes application-modal.
    AlertSpec spec;
    spec.style = AlertStyle::Warning;
    spec.messageText = QStringLiteral("Reopen \u201c") + document->displayName() + QStringLiteral("\u201d as ")
        + option.name + QStringLiteral("?");
    spec.informativeText = QStringLiteral("The file will be re-read from disk. Your unsaved changes will be lost.");
    spec.buttons = {QStringLiteral("Reopen"), QStringLiteral("Cancel")};
    // The controller may be gone when the answer comes, so it is held weakly, while the document
    // and the option are kept by the handler itself.
    QPointer<MorwickWindowController> self(&controller);
    Prompter::showAlert(controller.window(), spec, [self, document, option](const AlertAnswer& answer) {
        // Only the first button reopens. Cancel, or any other ending of the alert, leaves the
        // buffer and its encoding alone.
        if (answer.button != 0 || !self)
            return;
        reopenNow(*self, document, option);
    });
}

} // namespace morwick::DocumentFormatCommands
