// The overlays of a window: quick open with its go-to modes and the command
// palette. They show one at a time over the editor column; the controller
// only makes them, routes their commands and closes the others first.

#include "window/MorwickWindowController.h"

#include "window/CommandPaletteController.h"
#include "window/QuickOpenController.h"

namespace morwick {

void MorwickWindowController::makeOverlays()
{
    m_quickOpen = std::make_unique<QuickOpenController>();
    m_commandPalette = std::make_unique<CommandPaletteController>();
}

void MorwickWindowController::dismissOverlays(const QObject* except)
{
    if (m_quickOpen && m_quickOpen.get() != except)
        m_quickOpen->dismiss();
    if (m_commandPalette && m_commandPalette.get() != except)
        m_commandPalette->dismiss();
}

void MorwickWindowController::addOverlayCommands(CommandTable& table)
{
    table.insert(QStringLiteral("showQuickOpen:"), [](MorwickWindowController& c, QObject*) {
        c.dismissOverlays(c.m_quickOpen.get());
        c.m_quickOpen->toggle(&c, QString());
    });
    table.insert(QStringLiteral("showGoToLine:"), [](MorwickWindowController& c, QObject*) {
        c.dismissOverlays(c.m_quickOpen.get());
        c.m_quickOpen->toggle(&c, QStringLiteral(":"));
    });
    table.insert(QStringLiteral("showGoToSymbol:"), [](MorwickWindowController& c, QObject*) {
        c.dismissOverlays(c.m_quickOpen.get());
        c.m_quickOpen->toggle(&c, QStringLiteral("@"));
    });
    table.insert(QStringLiteral("showGoToBookmark:"), [](MorwickWindowController& c, QObject*) {
        c.dismissOverlays(c.m_quickOpen.get());
        c.m_quickOpen->toggle(&c, QStringLiteral("*"));
    });
    table.insert(QStringLiteral("showCommandPalette:"), [](MorwickWindowController& c, QObject*) {
        c.dismissOverlays(c.m_commandPalette.get());
        c.m_commandPalette->toggle(&c);
    });
}

} // namespace morwick
