#include "platform/DeferredIconStyle.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPointer>
#include <QStyleOption>

#include <functional>
#include <memory>
#include <optional>

namespace morwick {

namespace {

// An icon made on its first use; its copies share what was made.
class DeferredIconEngine final : public QIconEngine {
public:
    struct Source {
        std::function<QIcon()> make;
        std::optional<QIcon> icon;
    };

    explicit DeferredIconEngine(std::shared_ptr<Source> source) : m_source(std::move(source)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().actualSize(size, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().pixmap(size, mode, state);
    }
    // `size` is in device pixels here; the icon asked takes it in its own.
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        // A 48 by 48 request at scale 2 becomes 24 by 24 at ratio 2; a scale of zero or less
        // leaves the size as it is.
        return icon().pixmap(scale > 0 ? (QSizeF(size) / scale).toSize() : size, scale, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return icon().availableSizes(mode, state);
    }
    // Answered without making the icon, since a mere check would otherwise load it.
    bool isNull() override { return false; }
    QString key() const override { return QStringLiteral("MorwickDeferredIcon"); }
    QIconEngine* clone() const override { return new DeferredIconEngine(m_source); }

private:
    const QIcon& icon()
    {
        // Even a null icon fills the optional, so make() is not run again after it gave nothing.
        if (!m_source->icon)
            m_source->icon = m_source->make();
        return *m_source->icon;
    }

    std::shared_ptr<Source> m_source;
};

} // namespace

DeferredIconStyle::DeferredIconStyle(const QString& baseStyleName) : QProxyStyle(baseStyleName) {}

void DeferredIconStyle::install()
{
    // The proxy makes its own base from the name, so it does not lean on the style object that
    // setStyle() replaces.
    QApplication::setStyle(new DeferredIconStyle(QApplication::style()->name()));
}

QIcon DeferredIconStyle::standardIcon(StandardPixmap standardIcon, const QStyleOption* option,
                                      const QWidget* widget) const
{
    if (standardIcon != SP_ToolBarHorizontalExtensionButton && standardIcon != SP_ToolBarVerticalExtensionButton)
        return QProxyStyle::standardIcon(standardIcon, option, widget);
    // The arrows point the way the asking widget reads, as they would have.
    QStyleOption direction;
    // Only the direction is copied, because the option and the widget may be gone when the icon is
    // made.
    direction.direction = option ? option->direction
        : widget                 ? widget->layoutDirection()
                                 : QGuiApplication::layoutDirection();
    QPointer<DeferredIconStyle> self(const_cast<DeferredIconStyle*>(this));
    auto source = std::make_shared<DeferredIconEngine::Source>();
    source->make = [self, standardIcon, direction] {
        // The base style is asked, as asking this style would only return another deferred icon.
        // The guarded pointer turns null if the style is destroyed first, and the application's
        // current style then answers.
        const QStyle* style = self ? self->baseStyle() : QApplication::style();
        return style ? style->standardIcon(standardIcon, &direction) : QIcon();
    };
    return QIcon(new DeferredIconEngine(std::move(source)));
}

} // namespace morwick
