/*
 * Opens a settings window that a test can drive without a person at it. The controller gets a
 * small menu in place of the application's, prompts are collected instead of shown for an answer,
 * and requests to clear the saved session are counted. The prompt script goes in before the
 * controller exists and comes out after it is gone, so a prompt raised at any point between
 * reaches the fixture. Tests find widgets by object name and answer prompts through lastPrompt().
 */
#pragma once

#include "core/KeyBinding.h"
#include "platform/Prompter.h"
#include "platform/commands/MenuItem.h"
#include "settings/SettingsWindowController.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <QMenu>
#include <QTest>
#include <QWidget>

#include <memory>
#include <vector>

namespace morwick::test {

// A settings window on a small main menu, shown, with every prompt kept for
// the test to read and answer.
class SettingsWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Prompter::setScript([this](const std::shared_ptr<Prompter::Pending>& pending) { prompts.push_back(pending); });
        controller = std::make_unique<SettingsWindowController>([] { return makeMenu(); });
        controller->clearSavedSession = [this] { ++sessionClears; };
        controller->showWindow();
        controller->window()->activateWindow();
        // A window becomes active some time after it is asked to. A fatal failure here also keeps
        // the test body from running without the focus it needs.
        ASSERT_TRUE(QTest::qWaitForWindowActive(controller->window()));
        // The focus reset of showing has run.
        runQueuedEvents();
    }

    void TearDown() override
    {
        // The controller goes first, while its prompts still have somewhere to go. The script
        // holds a pointer to this fixture, so it must be taken out before the fixture dies.
        controller.reset();
        Prompter::setScript({});
    }

    // File: New Tab, Save, Save As…, Save All (none), Close Tab;
    // Edit: Undo, Copy, Duplicate Line; View: Show Sidebar, Word Wrap.
    static std::unique_ptr<QMenu> makeMenu()
    {
        auto menu = std::make_unique<QMenu>();
        QMenu* file = menu->addMenu(QStringLiteral("File"));
        add(file, "New Tab", "newTab:", "n", KeyBinding::command);
        add(file, "Save", "saveDocument:", "s", KeyBinding::command);
        // Shares its key with Save and differs only by Shift, as Word Wrap differs from Undo by
        // Option.
        add(file, "Save As…", "saveDocumentAs:", "s", KeyBinding::shift | KeyBinding::command);
        add(file, "Save All", "saveAllDocuments:", {}, 0);
        add(file, "Close Tab", "closeTab:", "w", KeyBinding::command);
        QMenu* edit = menu->addMenu(QStringLiteral("Edit"));
        add(edit, "Undo", "undo:", "z", KeyBinding::command);
        add(edit, "Copy", "copy:", "c", KeyBinding::command);
        add(edit, "Duplicate Line", "duplicateLines:", "d", KeyBinding::shift | KeyBinding::command);
        QMenu* view = menu->addMenu(QStringLiteral("View"));
        add(view, "Show Sidebar", "toggleSidebarVisibility:", "b", KeyBinding::command);
        add(view, "Word Wrap", "toggleWordWrap:", "z", KeyBinding::option | KeyBinding::command);
        return menu;
    }

    // Titles are read as UTF-8 because of the ellipsis in "Save As…", which Latin-1 lacks. An
    // empty key leaves the item without a shortcut.
    static void add(QMenu* menu, const char* title, const char* action, const QString& key, quint64 modifiers)
    {
        auto* item = new MenuItem(QString::fromUtf8(title), QString::fromLatin1(action), menu);
        if (!key.isEmpty())
            item->setShortcut(KeyBinding(key, modifiers).keySequence());
        menu->addAction(item);
    }

    // Null when the window holds no widget of that name and type, so tests assert the result
    // before using it.
    template <typename T>
    T* child(const char* name) const
    {
        return controller->window()->findChild<T*>(QLatin1String(name));
    }

    // The prompt asked last, or null.
    std::shared_ptr<Prompter::Pending> lastPrompt() const { return prompts.empty() ? nullptr : prompts.back(); }

    std::unique_ptr<SettingsWindowController> controller;
    std::vector<std::shared_ptr<Prompter::Pending>> prompts;
    int sessionClears = 0;
};

} // namespace morwick::test
