#pragma once

#include "textmodel/CaretSet.h"
#include "textmodel/Range.h"
#include "textmodel/TextChange.h"

#include <QList>
#include <QRectF>
#include <QString>

#include <optional>

class QKeyEvent;
class QPainter;

namespace morwick {

// Something added to a text view from outside it: spelling underlines,
// folds, the current line, guides, chords, bookmarks. A part draws with the
// view, is offered keys and commands before the view, and hears the view's
// edits and caret changes; it does all of that through this interface
// alone, so it has no need of the view's insides. The view calls its parts
// in the order they were attached, and owns none of them.
class TextViewPart {
public:
    virtual ~TextViewPart() = default;

    // ---- Decorate (document coordinates; `rect` is what is painted)
    // Under the text: after the background, before the selection.
    virtual void drawUnderText(QPainter* painter, const QRectF& rect)
    {
        Q_UNUSED(painter);
        Q_UNUSED(rect);
    }
    // Over the text, after the caret.
    virtual void drawOverText(QPainter* painter, const QRectF& rect)
    {
        Q_UNUSED(painter);
        Q_UNUSED(rect);
    }

    // ---- Handle a key: offered every key before the view's bindings and
    // the menus' shortcuts; true when the part took it.
    virtual bool handleKey(QKeyEvent* event)
    {
        Q_UNUSED(event);
        return false;
    }

    // ---- Commands, by action name, asked before the view's own
    virtual bool respondsTo(const QString& action) const
    {
        Q_UNUSED(action);
        return false;
    }
    // Whether the part performed `action`; when not, the view goes on to
    // its own command of that name.
    virtual bool perform(const QString& action)
    {
        Q_UNUSED(action);
        return false;
    }
    // Whether `action` is enabled now; none when the part has no say.
    virtual std::optional<bool> validate(const QString& action) const
    {
        Q_UNUSED(action);
        return std::nullopt;
    }

    // ---- Hear an edit of the text, whoever made it
    // Before an edit of the view's own is made, its ranges in the text as
    // it still is.
    virtual void editWillBeMade(const QList<Range>& ranges) { Q_UNUSED(ranges); }
    // Before the view's layout lays a storage edit out.
    virtual void editWillBeLaidOut(const TextChange& change) { Q_UNUSED(change); }
    // Once the view has carried its carets through the edit and repainted
    // the rows it changed.
    virtual void editFollowed(const TextChange& change) { Q_UNUSED(change); }
    // What the edit makes the view repaint, given the rows of the edited
    // paragraphs (and all below them when they moved): a part that draws
    // something the edit changes elsewhere widens it.
    virtual QRectF editRepaintRect(const TextChange& change, const QRectF& rows)
    {
        Q_UNUSED(change);
        return rows;
    }

    // ---- Carets and the keyboard
    // The carets were set (or an edit moved several of them) from `before`.
    virtual void caretsChanged(const CaretSet& before, bool stillSelecting)
    {
        Q_UNUSED(before);
        Q_UNUSED(stillSelecting);
    }
    // Once the carets are where they stay: after a change of them alone, or
    // once for the edits of a turn (`afterEdits`), their carets placed.
    virtual void caretsSettled(bool afterEdits) { Q_UNUSED(afterEdits); }
    // The view took the keyboard, or gave it up.
    virtual void focusChanged(bool focused) { Q_UNUSED(focused); }
};

} // namespace morwick
