/*
 * Fills menus with the choices for encoding, indentation, syntax and line ending. Apart from the
 * indentation rows, which come from the main menu's own table, the items are made by one helper
 * that appends an item with its action name and tag and hands it back, so that the caller can
 * attach the value it stands for. The builders keep no state between calls.
 */
#include "window/DocumentFormatMenus.h"

#include "core/MainMenuTable.h"
#include "core/MenuTableBuilder.h"
#include "core/SyntaxLanguage.h"
#include "platform/commands/ActionName.h"
#include "platform/commands/MenuItem.h"

#include <QMenu>

namespace morwick::DocumentFormatMenus {

namespace {

MenuItem* addItem(QMenu* menu, const QString& title, const char* action, int tag = 0)
{
    // Qt reads "&" in a title as a mnemonic mark.
    QString text = title;
    // replace() edits in place, hence the copy of the const title. "A&B" becomes "A&&B", which the
    // menu shows as "A&B".
    auto* item = new MenuItem(text.replace(QLatin1Char('&'), QStringLiteral("&&")), QString::fromLatin1(action), menu, tag);
    menu->addAction(item);
    return item;
}

} // namespace

void addEncodingItems(QMenu* menu, const std::vector<std::vector<TextFormat::EncodingOption>>& groups,
                      const char* action)
{
    bool first = true;
    for (const auto& group : groups) {
        // The separator goes before a group, not after it, so two groups give one separator and
        // none trails.
        if (!first)
            menu->addSeparator();
        first = false;
        // The variant holds its own copy of the option, because the groups are temporaries in the
        // callers below.
        for (const TextFormat::EncodingOption& option : group)
            addItem(menu, option.name, action)->setRepresentedObject(QVariant::fromValue(option));
    }
}

void addSaveEncodingItems(QMenu* menu)
{
    addEncodingItems(menu, {TextFormat::unicodeSaveOptions(), TextFormat::legacyOptions()}, ActionName::saveWithEncoding);
}

void addReopenEncodingItems(QMenu* menu)
{
    addEncodingItems(menu, {TextFormat::unicodeReopenOptions(), TextFormat::legacyOptions()}, ActionName::reopenWithEncoding);
}

void addIndentationItems(QMenu* menu)
{
    MenuTableBuilder::add(menu, MainMenuTable::sectionRows(MainMenuTable::Section::indentation));
}

void addSyntaxItems(QMenu* menu)
{
    addItem(menu, QStringLiteral("Plain Text"), ActionName::setSyntaxPlainText);
    menu->addSeparator();
    for (const SyntaxLanguage::Language& language : SyntaxLanguage::all())
        addItem(menu, language.displayName, ActionName::setSyntaxLanguage)->setRepresentedObject(language.identifier);
}

void addLineEndingItems(QMenu* menu)
{
    // Tag and represented object name the same choice, so change them together.
    addItem(menu, QStringLiteral("Windows"), ActionName::setLineEnding, 1)
        ->setRepresentedObject(QVariant::fromValue(TextFormat::LineEnding::crlf));
    addItem(menu, QStringLiteral("Unix"), ActionName::setLineEnding, 2)
        ->setRepresentedObject(QVariant::fromValue(TextFormat::LineEnding::lf));
    addItem(menu, QStringLiteral("Mac OS 9"), ActionName::setLineEnding, 3)
        ->setRepresentedObject(QVariant::fromValue(TextFormat::LineEnding::cr));
}

} // namespace morwick::DocumentFormatMenus
