#pragma once

#include <QAbstractTextDocumentLayout>
#include <QFont>
#include <QTextOption>

#include <functional>
#include <optional>

class QTextDocumentLayout;

namespace morwick {

// The layout of a rendered preview, done in full by the thread that made
// the document and handed over with it. It is Qt's own document layout
// inside; what it adds is memory: a view that is given a document sets its
// page width again and so asks for the whole document to be laid out anew,
// and this layout answers such a request from what it has when nothing that
// the layout depends on has changed. Edits of the text pass through.
//
// A request for another width of a large document can be turned down
// (`onWidthChange`): the layout keeps drawing at the old width until the
// document is replaced by one laid out at the new width.
class PreviewDocumentLayout : public QAbstractTextDocumentLayout {
    Q_OBJECT
public:
    // Installs the layout on `document` and lays it out whole at `width`
    // (in the document's own thread). A document is large above this many
    // characters.
    static PreviewDocumentLayout* layOut(QTextDocument& document, double width);
    static constexpr int largeDocument = 20000;

    // The layout of a document if it is one of these.
    static PreviewDocumentLayout* of(const QTextDocument* document);

    explicit PreviewDocumentLayout(QTextDocument* document);

    // Asked before the large document is laid out again at another width;
    // true keeps the present layout.
    std::function<bool(double width)> onWidthChange;

    // The width it was last laid out at, and how many times the whole text
    // has been laid out.
    double laidOutWidth() const;
    int wholeLayouts() const { return m_wholeLayouts; }

    void draw(QPainter* painter, const PaintContext& context) override;
    int hitTest(const QPointF& point, Qt::HitTestAccuracy accuracy) const override;
    int pageCount() const override;
    QSizeF documentSize() const override;
    QRectF frameBoundingRect(QTextFrame* frame) const override;
    QRectF blockBoundingRect(const QTextBlock& block) const override;

protected:
    void documentChanged(int from, int charsRemoved, int charsAdded) override;

private:
    // What a whole layout depends on beside the text.
    struct Settings {
        double width = 0;
        QFont font;
        QTextOption::WrapMode wrap = QTextOption::WordWrap;
        Qt::Alignment alignment;
        QTextOption::Flags flags;
        double tabStop = 0;
        double margin = 0;
        bool operator==(const Settings&) const = default;
    };
    Settings settings() const;

    class Inner;
    Inner* m_inner;
    std::optional<Settings> m_settings;
    int m_wholeLayouts = 0;
};

} // namespace morwick
