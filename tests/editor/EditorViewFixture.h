#pragma once

#include "MarkedText.h"
#include "platform/commands/ActionName.h"
#include "support/ManualClock.h"
#include "support/Wait.h"

#include "core/AppSettings.h"
#include "core/Document.h"
#include "editor/EditorScrollView.h"
#include "editor/EditorTextView.h"
#include "textmodel/TextStorage.h"
#include "textmodel/UndoManager.h"

#include <QApplication>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace morwick::test {

// A real editor view of a document, in a shown and active window, driven by
// QTest keys on the offscreen platform.
class EditorViewTest : public testing::Test {
protected:
    // Opens the view of an untitled document on a marked text; the carets
    // are set as the marks say.
    void open(const QString& marked) { show(std::make_unique<Document>(), marked); }

    // The same with the document of a file (its name decides the font and
    // the language).
    void openFile(const QString& path, const QString& marked) { show(Document::contentsOf(path), marked); }

    void show(std::unique_ptr<Document> shown, const QString& marked)
    {
        document = std::move(shown);
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        view = EditorTextView::make(*document);
        ASSERT_NE(view, nullptr);
        scrollView = EditorTextView::makeScrollView(view);
        layout->addWidget(scrollView);
        window->resize(640, 420);
        window->show();
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        view->setFocus();
        ASSERT_EVENTUALLY_WITHIN(view->hasFocus(), 5000);
        setMarked(marked);
    }

    void setMarked(const QString& marked)
    {
        const MarkedText input = parseMarked(marked);
        document->textStorage()->setString(input.text);
        view->setCaretRanges(input.carets);
        nextTurn();
        document->undoManager()->removeAllActions();
    }

    QString marked() const { return printMarked(view->string(), view->caretRanges()); }

    // Lets the undo manager close the group of the current event-loop turn.
    static void nextTurn()
    {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    void type(const QString& text)
    {
        QTest::keyClicks(view, text);
        nextTurn();
    }

    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(view, key, modifiers);
        nextTurn();
    }

    void undo()
    {
        view->doCommand(ActionName::undo);
        nextTurn();
    }

    // A clock a test may give the view (useTimers); it outlives the view.
    ManualClock clock;
    // Declared first so that it goes last: the views' layout managers are
    // attached to its storage.
    std::unique_ptr<Document> document;
    std::unique_ptr<QWidget> window;
    EditorTextView* view = nullptr;
    EditorScrollView* scrollView = nullptr;
};

} // namespace morwick::test
