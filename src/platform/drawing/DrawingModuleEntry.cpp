// Qt's SVG renderer, built as a module that the application opens the first
// time it reads a drawing (see platform/DrawingModule.h).
#include "platform/Drawing.h"

#include <QByteArray>
#include <QPainter>
#include <QString>
#include <QSvgRenderer>

#include <memory>

namespace {

// Adapts a QSvgRenderer it owns to the Drawing interface.
class SvgDrawing final : public morwick::Drawing {
public:
    explicit SvgDrawing(std::unique_ptr<QSvgRenderer> renderer)
        : m_renderer(std::move(renderer))
    {
        // The lambda keeps `this`, so the object must stay at one address; the connection ends
        // with the renderer, which this object owns.
        if (m_renderer->animated())
            QObject::connect(m_renderer.get(), &QSvgRenderer::repaintNeeded, m_renderer.get(), [this] {
                // Read at each signal, so the callback may be set after construction or left
                // empty.
                if (onRepaintNeeded)
                    onRepaintNeeded();
            });
    }

    QSize defaultSize() const override { return m_renderer->defaultSize(); }
    bool isAnimated() const override { return m_renderer->animated(); }
    void render(QPainter& painter, const QRectF& box) override { m_renderer->render(&painter, box); }

private:
    std::unique_ptr<QSvgRenderer> m_renderer;
};

// Takes over the renderer: one that loaded nothing valid is freed and gives null, otherwise the
// caller gets a new object to delete.
morwick::Drawing* valid(std::unique_ptr<QSvgRenderer> renderer)
{
    if (!renderer->isValid())
        return nullptr;
    return new SvgDrawing(std::move(renderer));
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) morwick::Drawing* morwick_read_drawing_file(const QString& path)
{
    return valid(std::make_unique<QSvgRenderer>(path));
}

__attribute__((visibility("default"))) morwick::Drawing* morwick_read_drawing(const QByteArray& source)
{
    return valid(std::make_unique<QSvgRenderer>(source));
}
}
