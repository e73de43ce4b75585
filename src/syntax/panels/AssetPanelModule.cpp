// The preview panels that need the multimedia and PDF libraries, built as a
// module that the application opens when it first shows such a file (see
// syntax/AssetPanels.h).
#include <QAudioOutput>
#include <QHBoxLayout>
#include <QMediaPlayer>
#include <QPdfDocument>
#include <QPdfView>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QVideoWidget>

#include <gst/gst.h>

namespace {

// A video or a sound with a play and pause button; playback never starts
// by itself.
class MediaPanel : public QWidget {
public:
    MediaPanel(const QString& path, bool hasPicture, QWidget* parent)
        : QWidget(parent)
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        player = new QMediaPlayer(this);
        output = new QAudioOutput(this);
        player->setAudioOutput(output);
        if (hasPicture) {
            auto* video = new QVideoWidget(this);
            player->setVideoOutput(video);
            layout->addWidget(video, 1);
        } else {
            layout->addStretch(1);
        }
        button = new QPushButton(QStringLiteral("Play"), this);
        button->setFocusPolicy(Qt::NoFocus);
        auto* row = new QHBoxLayout;
        row->addStretch(1);
        row->addWidget(button);
        row->addStretch(1);
        layout->addLayout(row);
        if (!hasPicture)
            layout->addStretch(1);
        connect(button, &QPushButton::clicked, this, [this] {
            if (player->playbackState() == QMediaPlayer::PlayingState)
                player->pause();
            else
                player->play();
        });
        connect(player, &QMediaPlayer::playbackStateChanged, this, [this](QMediaPlayer::PlaybackState state) {
            button->setText(state == QMediaPlayer::PlayingState ? QStringLiteral("Pause") : QStringLiteral("Play"));
        });
        player->setSource(QUrl::fromLocalFile(path));
    }

    QMediaPlayer* player = nullptr;
    QAudioOutput* output = nullptr;
    QPushButton* button = nullptr;
};

// A PDF's pages, one under the other, fitted to the width.
class PdfPanel : public QPdfView {
public:
    PdfPanel(const QString& path, QWidget* parent)
        : QPdfView(parent)
    {
        pdf = new QPdfDocument(this);
        pdf->load(path);
        setDocument(pdf);
        setPageMode(QPdfView::PageMode::MultiPage);
        setZoomMode(QPdfView::ZoomMode::FitToWidth);
    }

    // The document goes first, while the view can still hear it go.
    ~PdfPanel() override
    {
        setDocument(nullptr);
        delete pdf;
    }

    QPdfDocument* pdf = nullptr;
};

} // namespace

extern "C" {

__attribute__((visibility("default"))) QWidget* morwick_make_media_panel(const QString& path, bool hasPicture,
                                                                         QWidget* parent)
{
    return new MediaPanel(path, hasPicture, parent);
}

// Whether GStreamer's registry has the element factory `name`. Qt's backend
// initialises GStreamer on the main thread as it builds a player, which
// comes right after this; the registry is read once (from its cache file)
// and each look-up is a table search.
__attribute__((visibility("default"))) bool morwick_has_media_element(const char* name)
{
    static const bool ready = gst_init_check(nullptr, nullptr, nullptr);
    if (!ready)
        return false;
    GstElementFactory* factory = gst_element_factory_find(name);
    if (!factory)
        return false;
    gst_object_unref(factory);
    return true;
}

__attribute__((visibility("default"))) QWidget* morwick_make_pdf_panel(const QString& path, QWidget* parent)
{
    return new PdfPanel(path, parent);
}
}
