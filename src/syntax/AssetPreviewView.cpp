/*
 * Shows one file at a time above a caption strip: a scaled picture, an animation, a player, a PDF
 * reader or a failure panel with the reason. show() compares path and disk stamp with what is on
 * display, tears the old view down, then tries in turn a picture or drawing outside the asset
 * table, a known failure, the reader for the file's kind, and last a generic failure. Previews
 * enter the container's layout through pin(), while the failure panel sits in the same container
 * outside that layout and is positioned by placeFailure().
 */
#include "syntax/AssetPreviewView.h"

#include "core/AppSettings.h"
#include "core/ChromeFont.h"
#include "core/ChromeMetrics.h"
#include "core/SystemSymbols.h"
#include "core/Theme.h"
#include "platform/Appearance.h"
#include "platform/DrawingModule.h"
#include "syntax/AssetPanels.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QMovie>
#include <QPainter>
#include <QResizeEvent>
#include <QTextLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <memory>

namespace morwick {

namespace {

// The strip under the preview that carries the caption.
class CaptionBar : public QWidget {
public:
    explicit CaptionBar(QWidget* parent)
        : QWidget(parent)
    {
        label = new QLabel(this);
        label->setObjectName(QStringLiteral("caption"));
        // With the width ignored, a long caption cannot force a minimum width on the whole view.
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }

    QLabel* label = nullptr;
    QString text;

    // The full caption is kept in text and the label gets the shortened form, so widening the
    // strip can bring the lost part back.
    void setText(const QString& caption)
    {
        text = caption;
        elide();
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        const double inset = Chrome::pad(10);
        // The width is floored at zero for a strip narrower than its two insets. Eliding follows
        // because it measures the label's new width.
        label->setGeometry(QRectF(inset, 0, std::max(0.0, width() - 2 * inset), height()).toRect());
        elide();
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Theme::chrome().current());
        Theme::fillHairline(painter, *this, Theme::separatorPair().chosen(Appearance::increaseContrast()).current(),
                            Theme::HairlineEdge::top);
    }

private:
    // Too long a caption loses its middle.
    void elide()
    {
        label->setText(label->fontMetrics().elidedText(text, Qt::ElideMiddle, std::max(0, label->width())));
    }
};

// An image, an animation or a drawing, centred and scaled down to fit;
// never enlarged.
class ImageCanvas : public QWidget {
public:
    explicit ImageCanvas(QWidget* parent)
        : QWidget(parent)
    {
        setFocusPolicy(Qt::NoFocus);
    }

    void setImage(const QImage& picture)
    {
        image = picture;
        natural = picture.size();
        update();
    }

    void setDrawing(const QString& path)
    {
        // A drawing that cannot be read leaves the natural size empty, and paintEvent() then draws
        // nothing. The repaint callback may capture this because the canvas owns the drawing.
        drawing = DrawingModule::shared().readFile(path);
        natural = drawing ? QSizeF(drawing->defaultSize()) : QSizeF();
        if (drawing && drawing->isAnimated())
            drawing->onRepaintNeeded = [this] { update(); };
        update();
    }

    void setMovie(QMovie* animation)
    {
        movie = animation;
        movie->setParent(this);
        // Loads the first frame before the movie runs, as the natural size is taken from the
        // current image and would otherwise be unknown at the first paint.
        movie->jumpToFrame(0);
        natural = movie->currentImage().size();
        connect(movie, &QMovie::frameChanged, this, qOverload<>(&QWidget::update));
        movie->start();
        update();
    }

    // In a canvas of 400 by 400, a picture of 800 by 600 becomes 400 by 300 at (0, 50), while one
    // of 200 by 100 keeps its size and sits at (100, 150). An empty natural size gives an empty
    // rectangle.
    QRectF target() const
    {
        if (natural.isEmpty())
            return {};
        QSizeF size = natural;
        if (size.width() > width() || size.height() > height())
            size.scale(QSizeF(width(), height()), Qt::KeepAspectRatio);
        return QRectF((width() - size.width()) / 2, (height() - size.height()) / 2, size.width(), size.height());
    }

    QImage image;
    std::unique_ptr<Drawing> drawing;
    QPointer<QMovie> movie;
    QSizeF natural;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        const QRectF box = target();
        if (box.isEmpty())
            return;
        if (drawing)
            drawing->render(painter, box);
        else if (movie)
            painter.drawImage(box, movie->currentImage());
        else
            painter.drawImage(box, image);
    }
};

// The failure panel's symbol, drawn when the symbol set has it.
class FailureIcon : public QWidget {
public:
    explicit FailureIcon(QWidget* parent)
        : QWidget(parent)
    {
    }
    QString symbol;

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!SystemSymbols::exists(symbol))
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing, true);
        SystemSymbols::draw(painter, symbol, rect(), Theme::systemQuaternaryLabel().current(), 1.0);
    }
};

QString lowerExtension(const QString& path)
{
    return QFileInfo(path).suffix().toLower();
}

// A text broken at word boundaries (anywhere inside a word wider than the
// width) into lines no wider than `width`, at most `limit` of them; the last
// one takes the rest of the text, cut at its tail with an ellipsis when it
// does not fit.
struct WrappedText {
    QStringList lines;
    bool cut = false;
};

// Lets QTextLayout find the breaks and copies out the text of each line. With a limit of 3, the
// first two lines are taken as broken and the third is given everything that is left. An empty
// text gives no lines at all.
WrappedText wrapped(const QString& text, const QFont& font, int width, int limit)
{
    WrappedText result;
    if (text.isEmpty())
        return result;
    const QFontMetricsF metrics(font);
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width must be set before the line's start and length are read, since it decides how
        // much text the line holds.
        line.setLineWidth(width);
        if (result.lines.size() == limit - 1) {
            // Takes the text to its end, not just this line's share, so that eliding can tell
            // whether it all fits. Trimming drops the space left at the break.
            const QString rest = text.mid(line.textStart()).trimmed();
            const QString shown = metrics.elidedText(rest, Qt::ElideRight, width);
            // Eliding returns a fitting text unchanged, so any difference means that something was
            // cut.
            result.cut = shown != rest;
            result.lines.append(shown);
            break;
        }
        result.lines.append(text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return result;
}

bool isDrawing(const QString& path)
{
    const QString extension = lowerExtension(path);
    return extension == QLatin1String("svg") || extension == QLatin1String("svgz");
}

} // namespace

// Without panels of its own the view uses the shared ones.
AssetPreviewView::AssetPreviewView(QWidget* parent, AssetPanels* panels)
    : QWidget(parent)
    , m_panels(panels ? *panels : AssetPanels::shared())
{
    build();
}

AssetPreviewView::~AssetPreviewView() = default;

void AssetPreviewView::build()
{
    setFocusPolicy(Qt::StrongFocus);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_previewContainer = new QWidget(this);
    m_containerLayout = new QVBoxLayout(m_previewContainer);
    m_containerLayout->setContentsMargins(0, 0, 0, 0);
    m_containerLayout->setSpacing(0);
    auto* caption = new CaptionBar(this);
    m_captionBar = caption;
    m_captionLabel = caption->label;
    layout->addWidget(m_previewContainer, 1);
    layout->addWidget(m_captionBar);

    m_failureStack = new QWidget(m_previewContainer);
    auto* stack = new QVBoxLayout(m_failureStack);
    stack->setContentsMargins(0, 0, 0, 0);
    m_failureIcon = new FailureIcon(m_failureStack);
    m_failureTitle = new QLabel(m_failureStack);
    m_failureTitle->setObjectName(QStringLiteral("failureTitle"));
    m_failureTitle->setAlignment(Qt::AlignHCenter);
    // The hint is broken into lines here (placeFailure), not by the label,
    // so that its height is always that of the lines it shows.
    m_failureHint = new QLabel(m_failureStack);
    m_failureHint->setObjectName(QStringLiteral("failureHint"));
    m_failureHint->setTextFormat(Qt::PlainText);
    m_failureHint->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    stack->addWidget(m_failureIcon, 0, Qt::AlignHCenter);
    stack->addWidget(m_failureTitle);
    stack->addWidget(m_failureHint);
    // The failure panel is placed by hand, centred on the container: in the
    // container's layout it would take the width its labels guess for
    // themselves, and lend the preview its minimum width.
    m_failureStack->hide();
    // The container's size is set by the outer layout, so its resize events are the cue to centre
    // the failure panel again.
    m_previewContainer->installEventFilter(this);

    // Comes after the widgets are built, because it sets sizes, fonts and colours on nearly all of
    // them.
    applyChromeMetrics();
    connect(&AppSettings::shared(), &AppSettings::interfaceScaleChanged, this, [this] { applyChromeMetrics(); });
}

// Applies the interface scale to sizes and fonts. The fonts are set before the caption is elided
// and the failure panel placed, as both measure text with them.
void AssetPreviewView::applyChromeMetrics()
{
    m_captionBar->setFixedHeight(int(Chrome::pad(22)));
    m_failureStack->layout()->setSpacing(int(Chrome::pad(6)));
    const int side = int(std::ceil(Chrome::size(26, 9)));
    m_failureIcon->setFixedSize(side, side);
    m_failureTitle->setFont(ChromeFont::system(Chrome::size(13, 9)));
    m_failureHint->setFont(ChromeFont::system(Chrome::size(11, 9)));
    m_captionLabel->setFont(ChromeFont::system(Chrome::size(11, 9)));
    // Setting the same text again elides it afresh with the new font.
    static_cast<CaptionBar*>(m_captionBar)->setText(static_cast<CaptionBar*>(m_captionBar)->text);
    updateColors();
    placeFailure();
    updateGeometry();
}

// The palettes receive the colours as they are now, not dynamic pairs, so this has to run again
// when the theme changes.
void AssetPreviewView::updateColors()
{
    QPalette title = m_failureTitle->palette();
    title.setColor(QPalette::WindowText, Theme::systemTertiaryLabel().current());
    m_failureTitle->setPalette(title);
    QPalette hint = m_failureHint->palette();
    hint.setColor(QPalette::WindowText, Theme::systemQuaternaryLabel().current());
    m_failureHint->setPalette(hint);
    QPalette caption = m_captionLabel->palette();
    caption.setColor(QPalette::WindowText, Theme::systemSecondaryLabel().current());
    m_captionLabel->setPalette(caption);
}

bool AssetPreviewView::eventFilter(QObject* watched, QEvent* event)
{
    // The event is only observed: the base class result is returned, so the container still
    // handles its own resize.
    if (watched == m_previewContainer && event->type() == QEvent::Resize)
        placeFailure();
    return QWidget::eventFilter(watched, event);
}

// The panel is as wide as its widest line, but no wider than 0.8 of the
// view; the hint wraps within it to at most three lines, the third cut with
// an ellipsis when the hint goes on, and the label is exactly as high as
// the lines it shows.
void AssetPreviewView::placeFailure()
{
    const QFont hintFont = m_failureHint->font();
    const QFontMetricsF hintMetrics(hintFont);
    // The hint is measured as one unbroken line. In a view 400 wide, a hint of 500 asks for 500
    // and the panel gets 400 * 0.8 = 320, so the hint wraps; a hint of 200 under a shorter title
    // gets 200 and stays on one line.
    const double natural = std::max({double(m_failureIcon->width()),
                                     QFontMetricsF(m_failureTitle->font()).horizontalAdvance(m_failureTitle->text()),
                                     hintMetrics.horizontalAdvance(m_failureHintText)});
    // At least 1, so that a view with no width yet still gives the text layout a usable line
    // width.
    const int stackWidth = std::max(1, std::min(int(width() * 0.8), int(std::ceil(natural))));
    const WrappedText hint = wrapped(m_failureHintText, hintFont, stackWidth, 3);
    m_failureHint->setText(hint.lines.join(u'\n'));
    // The whole hint is offered as a tooltip only when its end was cut; the accessible name
    // carries it in either case.
    m_failureHint->setToolTip(hint.cut ? m_failureHintText : QString());
    m_failureHint->setAccessibleName(m_failureHintText);
    // Two lines at a spacing of 14.2 need 28.4 and get 29, so rounding never trims the last line.
    m_failureHint->setFixedHeight(int(std::ceil(hint.lines.size() * hintMetrics.lineSpacing())));
    m_failureHint->setVisible(!hint.lines.isEmpty());

    QLayout* stack = m_failureStack->layout();
    // The layout caches its size hint, and without this the height could still be that of the
    // previous texts.
    stack->invalidate();
    const int stackHeight = stack->sizeHint().height();
    const QRect area = m_previewContainer->rect();
    // A panel higher than the container starts at the top instead of above it, so the icon and
    // title stay in view and the end of the hint is what gets clipped.
    m_failureStack->setGeometry(area.x() + (area.width() - stackWidth) / 2,
                                area.y() + std::max(0, (area.height() - stackHeight) / 2), stackWidth, stackHeight);
    stack->activate();
}

// Gives the size of a picture or drawing whose extension the asset table does not list, and
// nothing otherwise. A listed extension is turned away at once, which leaves that file to the
// kind-based readers.
std::optional<QSizeF> AssetPreviewView::vectorImage(const QString& path)
{
    if (AssetFile::byExtension().contains(lowerExtension(path)))
        return std::nullopt;
    QSizeF size;
    if (isDrawing(path)) {
        if (const std::unique_ptr<Drawing> drawing = DrawingModule::shared().readFile(path))
            size = drawing->defaultSize();
    } else {
        QImageReader reader(path);
        if (reader.canRead())
            size = reader.size();
    }
    // Written as a negated test so that the default size of -1 by -1, a zero side and a NaN are
    // all refused.
    if (!(size.width() > 0 && size.height() > 0))
        return std::nullopt;
    return size;
}

std::optional<AssetPreviewView::Failure> AssetPreviewView::failureReason(const QString& path,
                                                                         const std::optional<AssetFile::Metrics>& metrics)
{
    // Tested first, because without metrics there is no pixel size to judge the picture by.
    if (!metrics)
        return Failure{QStringLiteral("questionmark.folder"), QStringLiteral("This file has gone"),
                       QStringLiteral("It was moved or deleted after the tab was opened.")};
    if (AssetFile::kind(path) == AssetFile::Kind::image && !metrics->pixelSize)
        return Failure{QStringLiteral("photo.badge.exclamationmark"), QStringLiteral("Can’t show this file"),
                       QStringLiteral("Its bytes don’t spell a picture anything here can read.")};
    return std::nullopt;
}

void AssetPreviewView::show(const QString& path)
{
    const std::optional<DiskStamp> stamp = DiskStamp::forFile(path);
    // A file rewritten in place has the same path but another stamp and is loaded again. Two
    // absent stamps compare equal, so asking again for a file without one changes nothing.
    if (m_shownURL == path && m_shownStamp == stamp)
        return;
    // Recorded before the preview is made, so a failed file is not tried again until its stamp
    // changes or refresh() is called.
    m_shownURL = path;
    m_shownStamp = stamp;
    tearDownPreview();

    std::optional<AssetFile::Metrics> metrics = AssetFile::metrics(path);
    if (const std::optional<QSizeF> size = vectorImage(path)) {
        if (metrics) {
            // A drawing's size can be fractional; 100.7 by 50.2 goes into the caption's metrics as
            // 100 by 50.
            metrics->pixelSize = QSizeF(std::trunc(size->width()), std::trunc(size->height()));
            metrics->frameCount = 1;
        }
        m_failureStack->hide();
        showVector(path);
    } else if (const std::optional<Failure> failure = failureReason(path, metrics)) {
        showFailure(*failure);
    } else if (const std::optional<AssetFile::Kind> kind = AssetFile::kind(path)) {
        // A preview that cannot be made has shown why.
        if (makePreview(path, *kind))
            m_failureStack->hide();
    } else {
        showFailure(Failure{QStringLiteral("eye.slash"), QStringLiteral("Can’t show this file"),
                            QStringLiteral("Previews of this kind of file aren’t available on this system.")});
    }
    // Set for failures too; the metrics are then passed on as they are, possibly absent.
    static_cast<CaptionBar*>(m_captionBar)->setText(AssetFile::caption(path, metrics));
}

void AssetPreviewView::unload()
{
    // Forgetting the path lets a later show() of the same file build its preview again instead of
    // returning early.
    m_shownURL.reset();
    m_shownStamp.reset();
    tearDownPreview();
    m_failureStack->hide();
    static_cast<CaptionBar*>(m_captionBar)->setText(QString());
}

void AssetPreviewView::refresh()
{
    if (!m_shownURL)
        return;
    // Copied first, because show() takes a reference and the optional that holds the path is
    // emptied before the call. Emptying it is what defeats the early return there.
    const QString path = *m_shownURL;
    m_shownURL.reset();
    m_shownStamp.reset();
    show(path);
}

void AssetPreviewView::tearDownPreview()
{
    // The view is destroyed later, from the event loop, so it is taken out of the layout and
    // hidden now; otherwise it would stay visible beside its successor. The pointers are cleared
    // at once and so never refer to a view that is on its way out.
    for (QPointer<QWidget>* view : {&m_preview, &m_vectorView}) {
        if (*view) {
            m_containerLayout->removeWidget(*view);
            (*view)->hide();
            (*view)->deleteLater();
        }
        *view = nullptr;
    }
}

void AssetPreviewView::pin(QWidget* view)
{
    // The preview fills the container; the failure panel stays hidden.
    m_containerLayout->insertWidget(0, view, 100);
    view->show();
}

void AssetPreviewView::showVector(const QString& path)
{
    auto* canvas = new ImageCanvas(m_previewContainer);
    canvas->setObjectName(QStringLiteral("vectorView"));
    // The same test as in vectorImage(), so the file is read here by the reader that reported its
    // size there.
    if (isDrawing(path))
        canvas->setDrawing(path);
    else
        canvas->setImage(QImage(path));
    m_vectorView = canvas;
    pin(canvas);
}

// The stand-in for the system's file preview: a reader for each kind.
QWidget* AssetPreviewView::makePreview(const QString& path, AssetFile::Kind kind)
{
    // Every path that returns null has already called showFailure(), so the caller must not hide
    // the failure panel in that case.
    QWidget* view = nullptr;
    switch (kind) {
    case AssetFile::Kind::image: {
        auto* canvas = new ImageCanvas(m_previewContainer);
        QImageReader reader(path);
        // Anything but a count of exactly one goes to QMovie, including a count the reader cannot
        // give. A file QMovie rejects falls back to a still picture.
        if (reader.supportsAnimation() && reader.imageCount() != 1) {
            auto* movie = new QMovie(path, QByteArray(), canvas);
            // Frames are decoded as they play and not kept, so a long animation does not hold them
            // all in memory.
            movie->setCacheMode(QMovie::CacheNone);
            if (movie->isValid())
                canvas->setMovie(movie);
            else
                canvas->setImage(QImage(path));
        } else {
            // Applies the orientation stored in the file: a photo of 4000 by 3000 marked as turned
            // by 90 degrees is read as 3000 by 4000, and the canvas scales it by that size.
            reader.setAutoTransform(true);
            canvas->setImage(reader.read());
        }
        view = canvas;
        break;
    }
    case AssetFile::Kind::video:
    case AssetFile::Kind::audio: {
        // A system whose media stack cannot build a player says so; the
        // player is never tried, as a half-built one takes the process down.
        const bool hasPicture = kind == AssetFile::Kind::video;
        // Checked here as well as in mediaPanel() because the missing elements are needed for the
        // message. When the module cannot be opened the list is empty, mediaPanel() gives null,
        // and the general message below is shown.
        if (const QStringList missing = m_panels.missingMediaElements(hasPicture); !missing.isEmpty()) {
            showFailure(Failure{QStringLiteral("eye.slash"), QStringLiteral("Can’t play this file"),
                                MediaBackend::reason(missing)});
            return nullptr;
        }
        view = m_panels.mediaPanel(path, hasPicture, m_previewContainer);
        break;
    }
    case AssetFile::Kind::pdf:
        view = m_panels.pdfPanel(path, m_previewContainer);
        break;
    }
    if (!view) {
        // The panels' module is missing or broken: said, never a crash (the
        // module's path and the loader's reason go to the log).
        showFailure(Failure{QStringLiteral("eye.slash"), QStringLiteral("Can’t show this file"),
                            QStringLiteral("Morwick’s preview module is missing or can’t be opened.")});
        return view;
    }
    view->setObjectName(QStringLiteral("preview"));
    m_preview = view;
    pin(view);
    return view;
}

void AssetPreviewView::showFailure(const Failure& failure)
{
    // Removes any preview first, so that the failure panel is not laid over a live view.
    tearDownPreview();
    m_failureStack->show();
    m_failureTitle->setText(failure.title);
    // The label holds the hint broken into lines, so the original is kept here to be wrapped again
    // at another width or font.
    m_failureHintText = failure.hint;
    auto* icon = static_cast<FailureIcon*>(m_failureIcon);
    icon->symbol = failure.symbol;
    icon->setAccessibleName(failure.title);
    // A hidden icon takes no room in the stack, so the title moves up when the symbol set lacks
    // the symbol.
    icon->setVisible(SystemSymbols::exists(failure.symbol));
    icon->update();
    // Comes last, as it measures the title, the hint and the stack with the icon shown or hidden.
    placeFailure();
}

bool AssetPreviewView::isFailureShown() const
{
    // Asks for the panel's own hidden flag and not isVisible(), which would be false whenever the
    // view itself is not on screen.
    return !m_failureStack->isHidden();
}

QString AssetPreviewView::failureTitle() const
{
    return m_failureTitle->text();
}

QString AssetPreviewView::failureHint() const
{
    // The hint as given, without the line breaks and the ellipsis that the label may show.
    return m_failureHintText;
}

QString AssetPreviewView::caption() const
{
    // The full caption, even when the strip shows it shortened.
    return static_cast<CaptionBar*>(m_captionBar)->text;
}

void AssetPreviewView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The image canvas paints no background, so this surface is what shows around a picture and
    // through its transparent parts.
    painter.fillRect(rect(), Theme::editorSurface().current());
}

void AssetPreviewView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The label colours are stored in palettes and must be set anew, while the view and the
    // caption strip look theirs up when painting and need only a repaint.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ThemeChange) {
        updateColors();
        update();
        m_captionBar->update();
    }
}

} // namespace morwick
