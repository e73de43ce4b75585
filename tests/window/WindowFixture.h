#pragma once

// A shown main window with scripted sheets, and files in a temporary folder.

#include "core/Document.h"
#include "platform/Prompter.h"
#include "platform/QtOneShotTimer.h"
#include "textmodel/TextStorage.h"
#include "support/ManualClock.h"
#include "support/Wait.h"
#include "window/DocumentOpener.h"
#include "window/MorwickWindowController.h"
#include "window/PaneViewController.h"
#include "window/WindowServices.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <deque>
#include <memory>

namespace morwick::test {

class WindowFixture : public ::testing::Test {
protected:
    // What the window asks of the application: a fixture fills it before
    // WindowFixture::SetUp() makes the window.
    std::shared_ptr<WindowServices> services = std::make_shared<WindowServices>();

    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        Prompter::setScript([this](const std::shared_ptr<Prompter::Pending>& pending) { prompts.push_back(pending); });
        if (runsOnTheTestClock())
            services->timers = clock.timers();
        controller = std::make_unique<MorwickWindowController>(false, services);
        controller->window()->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(controller->window()));
    }

    void TearDown() override
    {
        prompts.clear();
        controller.reset();
        Prompter::setScript({});
    }

    // Writes `bytes` to `name` under the temporary folder (making folders on
    // the way) and returns its path.
    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = folder.filePath(name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        return path;
    }

    // Shows `other` as a second window on the temporary folder and opens
    // `path` there in a new tab.
    std::shared_ptr<Document> openInSecondWindow(MorwickWindowController& other, const QString& path)
    {
        other.window()->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(other.window()));
        other.documentOpener().applyFolder(folder.path());
        return other.documentOpener().open(path, std::nullopt, true, OpenPolicy::insertAfterActive);
    }

    static QByteArray read(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    static void type(Document& document, const QString& text)
    {
        document.textStorage()->replaceCharacters(Range(int(document.textStorage()->string().size()), 0), text);
    }

    // The oldest unanswered prompt, waiting for one to come.
    std::shared_ptr<Prompter::Pending> nextPrompt()
    {
        waitUntil([this] {
            while (!prompts.empty() && prompts.front()->isAnswered())
                prompts.pop_front();
            return !prompts.empty();
        });
        if (prompts.empty())
            return nullptr;
        std::shared_ptr<Prompter::Pending> pending = prompts.front();
        prompts.pop_front();
        return pending;
    }

    // A fixture whose window waits on `clock` instead of Qt's says so.
    virtual bool runsOnTheTestClock() const { return false; }

    PaneViewController* pane(int index = 0) const { return controller->panes().value(index); }
    QString title() const { return controller->shownTitle(); }

    QTemporaryDir folder;
    std::deque<std::shared_ptr<Prompter::Pending>> prompts;
    ManualClock clock; // outlives the window's timers
    std::unique_ptr<MorwickWindowController> controller;
};

} // namespace morwick::test
