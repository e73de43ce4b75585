#pragma once

#include "colouring/SyntaxToken.h"
#include "platform/OneShotTimer.h"
#include "syntax/BackgroundHighlighter.h"
#include "textmodel/Range.h"
#include "textview/TextViewPart.h"

#include <memory>
#include <optional>

namespace morwick {

class EditorTextView;
class SpellingPart;

// The syntax colours of one editor view: the document's language tokenised
// on the highlighter's worker thread and painted as temporary attributes of
// the view's own layout, never of the shared text. Only as much of the text
// is coloured as the window shows and a little beyond; the rest as the
// window nears it. An edit carries the colours with it and re-colours after
// a short delay; a view not on screen is coloured once it is placed (or,
// for a background tab, when first shown). The comment and string runs go
// to spelling as they are painted.
//
// When the text could not be coloured (colouring it took too long or
// needed too much memory) it is shown without colours; when the colouring
// program is unavailable the colours shown stay. Either way the view's
// owner hears why, once, until colours come again (the view's
// onColouringProblem).
//
// Owned by its view; it owns its re-colouring timer.
class SyntaxColouringPart final : public TextViewPart {
public:
    // Re-colouring waits this long after the last edit of a burst.
    static constexpr int delayMilliseconds = 120;

    SyntaxColouringPart(EditorTextView& view, SpellingPart& spelling, const OneShotTimers& timers);
    ~SyntaxColouringPart() override;

    // Colours the view now (or as soon as it is placed), or clears its
    // colours when it has no language or colouring is off.
    void apply();
    // Colours again after the delay; a later call restarts it.
    void setNeeded();
    // The view was shown: a colouring that waited for it runs.
    void viewShown();
    // The delay runs on a timer from `timers` (the view's).
    void useTimers(const OneShotTimers& timers);

    bool isColoured() const { return m_isColoured; }
    // Whether a debounced re-colouring is waiting.
    bool isPending() const { return m_pending->isActive(); }
    // Set by the pane: while the view is not on screen (a background tab)
    // its colouring waits until it is first shown.
    void setOnlyWhenShown(bool only) { m_onlyWhenShown = only; }
    // Whether a colouring waits for the view to be shown.
    bool isWaitingToBeShown() const { return m_whenShown; }

    // ---- TextViewPart
    // Draws nothing: as the view paints, a colouring that stopped short of
    // the text's end is carried further when the window nears its end.
    void drawOverText(QPainter* painter, const QRectF& rect) override;
    // The coloured end moves with an edit, and the text is coloured again
    // after the delay.
    void editFollowed(const TextChange& change) override;

private:
    std::optional<QString> language() const;
    // Asks for the colours of what the window shows and a little beyond
    // (up to `wanted` when given, or else as far as ColouringExtent says).
    void request(quint64 request, const QString& language, std::optional<int> wanted = std::nullopt);
    // The characters of the rows the window shows.
    Range shownCharacters() const;
    void paint(const QList<SyntaxToken>& tokens);
    // A pass failed: what the view shows, and what its owner hears.
    void failed(const BackgroundHighlighter::Failure& failure);
    // Tells the view's owner `problem`, unless it was the last told.
    void tell(const QString& problem);

    EditorTextView& m_view;
    SpellingPart& m_spelling;
    std::unique_ptr<OneShotTimer> m_pending;
    bool m_isColoured = false;
    bool m_onlyWhenShown = false;
    bool m_whenShown = false;
    bool m_turnPosted = false;
    // Counts colouring requests; only the latest one may paint.
    quint64 m_request = 0;
    // The colours are right up to here (carried through edits; the text's
    // length once the whole text is coloured), and the latest request will
    // make them right up to m_requestedEnd. A colouring that stops short of
    // the end grows as the window nears it (m_stopsShort).
    int m_colouredEnd = 0;
    int m_requestedEnd = 0;
    bool m_stopsShort = false;
    // The problem last told (empty once colours came since).
    QString m_toldProblem;
};

} // namespace morwick
