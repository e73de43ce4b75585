#pragma once

#include "core/AssetFile.h"
#include "core/DiskStamp.h"

#include <QSizeF>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
class QVBoxLayout;

namespace morwick {

class AssetPanels;

// The content of a preview tab: an image (animated where the file is), an
// SVG drawing, a video, a sound or a PDF, with a one-line caption strip
// under it; or, when the file is gone or cannot be read, a panel with a
// title and a hint. A file is read again only when its disk stamp changed
// (or on refresh()); main thread only, every read synchronous. Players and
// PDF readers come from `panels` (by default the shared module).
class AssetPreviewView : public QWidget {
    Q_OBJECT
public:
    explicit AssetPreviewView(QWidget* parent = nullptr, AssetPanels* panels = nullptr);
    ~AssetPreviewView() override;

    // Shows the file; nothing happens when the same file is shown and its
    // disk stamp has not changed.
    void show(const QString& path);
    using QWidget::show;
    // Forgets the shown file and empties the view and the caption.
    void unload();
    // Shows the shown file again, unconditionally; nothing when none is.
    void refresh();

    const std::optional<QString>& shownURL() const { return m_shownURL; }
    // The view of the file now shown (image, drawing, player or PDF), or null.
    QWidget* preview() const { return m_preview; }
    QWidget* vectorView() const { return m_vectorView; }
    bool isFailureShown() const;
    QString failureTitle() const;
    QString failureHint() const;
    QString caption() const;

    // A file drawn as an image that is not an asset (an SVG drawing): its
    // size in points; none otherwise.
    static std::optional<QSizeF> vectorImage(const QString& path);
    struct Failure {
        QString symbol;
        QString title;
        QString hint;
    };
    static std::optional<Failure> failureReason(const QString& path, const std::optional<AssetFile::Metrics>& metrics);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void applyChromeMetrics();
    void updateColors();
    void tearDownPreview();
    void showVector(const QString& path);
    void showFailure(const Failure& failure);
    void placeFailure();
    QWidget* makePreview(const QString& path, AssetFile::Kind kind);
    void pin(QWidget* view);

    AssetPanels& m_panels;
    QPointer<QWidget> m_preview;
    QPointer<QWidget> m_vectorView;
    QWidget* m_previewContainer = nullptr;
    QVBoxLayout* m_containerLayout = nullptr;
    QWidget* m_captionBar = nullptr;
    QLabel* m_captionLabel = nullptr;
    QWidget* m_failureStack = nullptr;
    QWidget* m_failureIcon = nullptr;
    QLabel* m_failureTitle = nullptr;
    QLabel* m_failureHint = nullptr;
    QString m_failureSymbol;
    // The whole hint; the label shows as much of it as three lines hold.
    QString m_failureHintText;
    std::optional<QString> m_shownURL;
    std::optional<DiskStamp> m_shownStamp;
};

} // namespace morwick
