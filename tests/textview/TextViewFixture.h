#pragma once

#include "MarkedText.h"

#include "textview/LayoutManager.h"
#include "textmodel/TextStorage.h"
#include "textmodel/TextStorageListener.h"
#include "textview/TextView.h"
#include "textview/TextViewDelegate.h"
#include "textmodel/UndoManager.h"

#include <QCoreApplication>
#include <QFont>
#include <QFontMetricsF>
#include <QTest>

#include <functional>
#include <memory>

namespace morwick::test {

inline QFont testFont()
{
    QFont f(QStringLiteral("DejaVu Sans Mono"));
    f.setPixelSize(14);
    return f;
}

// A document stand-in: one storage and one undo manager shared by its views;
// like a document, the storage's first listener.
struct SharedText : TextViewDelegate, TextStorageListener {
    SharedText()
    {
        TextAttributes attributes;
        attributes.font = testFont();
        attributes.tabInterval = 4 * QFontMetricsF(testFont()).horizontalAdvance(QLatin1Char('0'));
        storage.setTextAttributes(attributes);
        storage.addListener(this);
    }
    ~SharedText() override { storage.removeListener(this); }
    UndoManager* undoManager(TextView*) override { return &undo; }
    Kind listenerKind() const override { return Kind::Document; }
    void didProcessEditing(TextStorage*, EditMask mask, Range, int) override
    {
        if (heard)
            heard(mask);
    }

    // A view of the storage with its own layout manager.
    std::unique_ptr<TextView> makeView(int width = 400, int height = 300)
    {
        auto* layout = new LayoutManager;
        storage.addListener(layout);
        auto view = std::make_unique<TextView>(layout);
        layout->setParent(view.get());
        view->setDelegate(this);
        view->resize(width, height);
        return view;
    }

    TextStorage storage;
    UndoManager undo;
    // Told of each edit as the document would be, before any layout or view.
    std::function<void(EditMask)> heard;
};

inline QString marked(const TextView& view)
{
    return printMarked(view.string(), view.selectedRanges());
}

inline void setMarked(TextView& view, const QString& text)
{
    const Marked m = parseMarked(text);
    view.textStorage()->setString(m.text);
    view.setSelectedRanges(m.ranges);
}

// Lets the undo manager close the group of the current event-loop turn.
inline void nextTurn()
{
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

// Types the text into the view as keys, then lets the turn end.
inline void type(TextView& view, const QString& text)
{
    QTest::keyClicks(&view, text);
    nextTurn();
}

inline void key(TextView& view, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(&view, key, modifiers);
}

// One code point, two UTF-16 units.
inline QString surrogatePair()
{
    return QString::fromUtf16(u"\U0001F600");
}

} // namespace morwick::test
