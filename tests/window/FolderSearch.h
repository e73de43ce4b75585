/*
 * Carries out a find in folder through a window's own command and returns the panel once the
 * search has ended, so that a test can read its results.
 */
#pragma once

#include "search/ProjectSearchPanelView.h"
#include "support/Wait.h"
#include "window/DocumentOpener.h"
#include "window/FolderSearchPresenter.h"
#include "window/MorwickWindowController.h"

#include <QLineEdit>

#include <gtest/gtest.h>

namespace morwick::test {

// Shows find in folder on `folder` and searches for `text` to the end.
inline ProjectSearchPanelView* searchFolder(MorwickWindowController& controller, const QString& folder,
                                            const QString& text)
{
    controller.documentOpener().applyFolder(folder);
    controller.perform(QStringLiteral("showProjectSearch:"), nullptr);
    ProjectSearchPanelView* panel = controller.folderSearch().projectSearchPanel();
    EXPECT_NE(panel, nullptr);
    // EXPECT_NE records the failure but does not return, so the null panel has to be caught here.
    if (!panel)
        return nullptr;
    panel->searchField()->setText(text);
    panel->runSearchNow();
    // On a timeout the failure is recorded and the panel is still returned.
    EXPECT_TRUE(waitUntil([&] { return !panel->isSearching(); }, 30000));
    return panel;
}

} // namespace morwick::test
