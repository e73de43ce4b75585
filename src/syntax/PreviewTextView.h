#pragma once

#include "core/Document.h"
#include "platform/commands/Responder.h"

#include <QPointer>
#include <QTextBrowser>
#include <QTextOption>

#include <functional>
#include <memory>
#include <optional>

class QTextDocument;

namespace morwick {


// The read-only view of a rendered Markdown preview. A click on a task
// checkbox goes to its owner (with the checkbox's ordinal, the state it
// shows and the source offset of its state character) instead of selecting;
// the pointer is a pointing hand over checkboxes and links; Undo and Redo act
// on the document whose preview is shown; inline code is drawn on a rounded
// box and each quote paragraph with its rule on the left.
//
// The view shows documents it is handed and owns them: showing a new one
// gives back the old one for the caller to dispose of (off the GUI thread,
// when it is large).
class PreviewTextView : public QTextBrowser, public Responder {
    Q_OBJECT
public:
    // Space between the view's edges and the text.
    static constexpr double horizontalInset = 10;
    static constexpr double verticalInset = 14;
    static constexpr QTextOption::WrapMode wrapMode = QTextOption::WrapAtWordBoundaryOrAnywhere;

    explicit PreviewTextView(QWidget* parent = nullptr);
    ~PreviewTextView() override;

    std::function<void(int ordinal, bool isChecked, int sourceOffset)> onToggleTask;
    std::function<void()> onAppearanceChange;
    // The view's width changed under a large preview: it keeps showing the
    // old layout until a preview laid out for the new width arrives.
    std::function<void()> onRelayoutNeeded;

    // What a preview is laid out for: the text width with and without the
    // scroll bar, and the height that decides between them.
    struct Geometry {
        int width = 0;
        int narrowWidth = 0;
        int height = 0;
        bool operator==(const Geometry&) const = default;
    };
    // The view's geometry now (main thread).
    Geometry layoutGeometry() const;
    // Readies a rendered document to be shown in a view of `geometry`: its
    // insets and wrapping, and its whole layout. Runs on any thread, on a
    // document that thread owns.
    static void prepare(QTextDocument& document, const Geometry& geometry);

    Document* previewedDocument() const { return m_document; }
    void setPreviewedDocument(Document* document) { m_document = document; }

    // Shows `rendered`, prepared for `geometry`; with `fresh` the view goes
    // to the top, else it keeps its scroll offset. Returns the document
    // shown before.
    std::unique_ptr<QTextDocument> showRendered(std::unique_ptr<QTextDocument> rendered, bool fresh,
                                                const Geometry& geometry);

    // The character drawn under a point of the viewport, if any.
    std::optional<int> characterIndex(const QPoint& viewportPoint) const;
    // The top of a character's glyph in text-container coordinates (the
    // text's top is 0); laid out as far as needed.
    double characterTop(int position) const;
    // The height of the laid-out text (lays out the whole text).
    double usedHeight() const;
    // The scroll offset in text-container coordinates, and scrolling to one.
    double visibleTop() const;
    void scrollToY(double y);

    bool respondsTo(const QString& action) const override;
    void perform(const QString& action, QObject* sender) override;
    bool validate(MenuItem* item) override;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    // Tab and Shift+Tab move to the next or previous link, then out of the
    // view; a reader is told of the link moved to.
    bool focusNextPrevChild(bool next) override;

private:
    void paintBoxes(QPainter& painter, const QRect& area);

    QPointer<Document> m_document;
    std::unique_ptr<QTextDocument> m_shown;
};

} // namespace morwick
