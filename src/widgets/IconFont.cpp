/*
 * Registers the icon font once and turns its characters into outlines that can be filled in a
 * chosen colour. image() asks font() for a raw font of the scaled size, font() asks family(), and
 * family() triggers the registration; a missing result at one step is passed up as none. The
 * registration result, the font id and the fonts by size sit in one process-wide state without a
 * lock.
 */
#include "widgets/IconFont.h"

#include "core/ChromeMetrics.h"

#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QPainter>

#include <cmath>
#include <cstdio>
#include <unordered_map>

namespace morwick {

namespace {

QString bundledResource() { return QStringLiteral(":/resources/SymbolsNerdFontMono-Regular.woff2"); }

struct State {
    QString resourcePath = bundledResource();
    bool registered = false;
    std::optional<QString> family;
    int fontId = -1;
    // Exact size -> font; grows by one entry per distinct size.
    std::unordered_map<double, std::unique_ptr<QRawFont>> fonts;
};

State& state()
{
    static State s;
    return s;
}

void report(const QString& line) { std::fprintf(stderr, "%s\n", line.toUtf8().constData()); }

std::optional<QString> registerFont()
{
    const QString path = state().resourcePath;
    const QString name = QFileInfo(path).fileName();
    if (!QFile::exists(path)) {
        report(QStringLiteral("Morwick: %1 is not in the bundle \u2014 file icons will be blank").arg(name));
        return std::nullopt;
    }
    const int id = QFontDatabase::addApplicationFont(path);
    // Qt answers -1 for a font it cannot load; that becomes an empty list and shares the failure
    // branch below.
    const QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
    if (families.isEmpty()) {
        report(QStringLiteral("Morwick: could not register %1 (unknown)").arg(name));
        return std::nullopt;
    }
    state().fontId = id;
    return families.first();
}

} // namespace

QString IconFont::resourcePath() { return state().resourcePath; }

void IconFont::setResourcePathForTesting(const QString& path) { state().resourcePath = path; }

void IconFont::resetForTesting()
{
    State& s = state();
    // The raw fonts go before the application font they were made from is removed. Pointers handed
    // out by font() dangle from here on.
    s.fonts.clear();
    if (s.fontId >= 0)
        QFontDatabase::removeApplicationFont(s.fontId);
    // This also restores the bundled path, so a test must set its own path after the reset, not
    // before.
    s = State();
}

std::optional<QString> IconFont::family()
{
    State& s = state();
    if (!s.registered) {
        // Set before the attempt and kept after a failure, so a missing font is logged once and
        // not looked up again at each draw.
        s.registered = true;
        s.family = registerFont();
    }
    return s.family;
}

const QRawFont* IconFont::font(double size)
{
    State& s = state();
    if (const auto found = s.fonts.find(size); found != s.fonts.end())
        return found->second.get();
    const std::optional<QString> name = family();
    if (!name)
        return nullptr;
    QFont font(*name);
    // QFont takes whole pixels above zero: 13.65 is requested as 14 here, and the raw font is then
    // set back to 13.65.
    font.setPixelSize(std::max(1, int(std::lround(size)))); // whole pixels here; exact below
    font.setHintingPreference(QFont::PreferNoHinting);
    auto raw = std::make_unique<QRawFont>(QRawFont::fromFont(font));
    if (!raw->isValid())
        return nullptr;
    raw->setPixelSize(size);
    // The map owns the font through a pointer, so the returned address stays valid when later
    // sizes make the map rehash.
    return s.fonts.emplace(size, std::move(raw)).first->second.get();
}

std::optional<quint32> IconFont::glyph(char32_t character, const QRawFont& font)
{
    const QString text = QString::fromUcs4(&character, 1);
    const QList<quint32> indexes = font.glyphIndexesForString(text);
    // Index 0 is the font's placeholder for characters it lacks, so it counts as no glyph.
    if (indexes.isEmpty() || indexes.first() == 0)
        return std::nullopt;
    return indexes.first();
}

std::optional<IconFont::Image> IconFont::image(char32_t character, double size, const QString& description)
{
    const double scaled = Chrome::size(size, 9);
    const double fontSize = scaled * 1.05;
    const QRawFont* raw = font(fontSize);
    if (!raw)
        return std::nullopt;
    const std::optional<quint32> index = glyph(character, *raw);
    if (!index)
        return std::nullopt;
    Image image;
    // Rounded up to whole points: a scaled size of 13 gives a font size of 13.65, then about
    // 13.66, so a side of 14.
    image.side = std::ceil(fontSize * 1.0007);
    image.description = description;
    const QPainterPath outline = raw->pathForGlyph(*index);
    const QRectF box = outline.boundingRect();
    // Centre the inked box, whatever the glyph's own side bearings.
    image.outline = outline.translated((image.side - box.width()) / 2 - box.left(), (image.side - box.height()) / 2 - box.top());
    return image;
}

void IconFont::draw(QPainter& painter, const Image& image, const QRectF& box, const QColor& color)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.translate(box.center() - QPointF(image.side / 2, image.side / 2));
    painter.drawPath(image.outline);
    painter.restore();
}

} // namespace morwick
