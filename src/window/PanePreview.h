#pragma once

#include "platform/OneShotTimer.h"
#include "platform/QtOneShotTimer.h"
#include "syntax/PreviewScrollSync.h"
#include "syntax/PreviewTextView.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QTextDocument;

namespace morwick {

class Document;
class TextView;

// The rendered preview of a pane: one preview view shared by the pane's
// tabs (only the active tab's preview is shown), the delayed refresh after
// edits, checkbox clicks turned into edits of the source, and the mapping
// between source lines and preview offsets that keeps the reading position
// when a tab switches between its editor and its preview.
//
// Rendering runs off the GUI thread; the GUI thread only swaps the finished
// document in. A render asked for while another is on its way replaces it.
class PanePreview : public QObject {
    Q_OBJECT
public:
    static constexpr int refreshDelayMs = 150;

    // Its refresh waits on `timers`.
    explicit PanePreview(QObject* parent = nullptr, const OneShotTimers& timers = QtOneShotTimer::make);
    ~PanePreview() override;

    // Whether a document previews as Markdown: a file whose extension is a
    // Markdown one, not an asset preview. (A drawing previews as a picture,
    // which the pane shows.)
    static bool canPreview(const Document& document);

    // The preview view, made on first use.
    PreviewTextView* view();
    bool hasView() const;

    // The active tab's document while it previews, else none; asked before
    // every refresh and checkbox click.
    std::function<Document*()> previewedDocument;
    // Called when the preview view takes the keyboard focus.
    std::function<void()> onFocus;
    // The refresh of a previewed document that is not Markdown (a drawing
    // shown as a picture).
    std::function<void()> onRefreshDrawing;

    // Renders `document` into the view; with `fresh` it goes to the top,
    // else the scroll offset stays. `scrollToLine` is applied when the
    // render is shown.
    void render(Document& document, bool fresh, std::optional<double> scrollToLine = std::nullopt);
    // Renders again 0.15 s after the last call while a tab previews (a
    // drawing is shown again instead).
    void scheduleRefresh();
    void cancelRefresh();
    bool isRefreshPending() const { return m_refresh->isActive(); }
    // True while a render is on its way.
    bool isRendering() const { return m_rendering > 0; }

    // A checkbox click: flips the task's state character in the source as
    // one undoable edit, if the preview still shows the current text and
    // the state there is the one the checkbox showed.
    void toggleTask(int sourceOffset, bool expectedChecked);

    // Source line (fractional, 1-based) at the top of the preview, and
    // scrolling the preview to one.
    double topLine(Document& document);
    void scrollToLine(Document& document, double line);
    QList<PreviewScrollSync::Anchor> anchors(Document& document);

    // The same for an editor view.
    static double topLine(TextView& view);
    static void scroll(TextView& view, double line);

private:
    void show(std::unique_ptr<QTextDocument> rendered, bool fresh, std::optional<double> line,
              const PreviewTextView::Geometry& geometry);
    // The previewed Markdown document rendered again where it stands.
    void renderAgain();

    QPointer<PreviewTextView> m_view;
    std::unique_ptr<OneShotTimer> m_refresh;
    int m_rendering = 0;
    quint64 m_generation = 0;
    bool m_pendingFresh = false;
    std::optional<double> m_pendingLine;
    // The text the shown preview was rendered from.
    QString m_renderedText;
    QPointer<Document> m_renderedDocument;
};

} // namespace morwick
