#pragma once

#include "platform/SideModule.h"
#include "syntax/MediaBackend.h"

#include <QString>

class QWidget;

namespace morwick {

// The media player and the PDF reader of preview tabs live in a module of
// their own beside the application binary, opened the first time such a
// preview is made: their libraries (the multimedia and audio stack, the PDF
// engine) are large, and linked they would be loaded and relocated before
// every launch, which never needs them. Main thread only; the module stays
// open for the life of the process.
class AssetPanels final {
public:
    // The module in the application binary's folder.
    static AssetPanels& shared();
    // The module in `folder`; `elements` says which media elements the
    // system has (by default the module asks GStreamer's registry).
    explicit AssetPanels(QString folder, MediaBackend::ElementLookup elements = {});

    // The elements a player of a video (with its picture) or sound needs
    // that the system lacks; empty when it has them all, or when the module
    // cannot be opened (mediaPanel() then gives null and errorString() says why).
    QStringList missingMediaElements(bool hasPicture);
    // A player of the video (with its picture) or sound at `path`, or null
    // when the module cannot be opened or the system lacks elements the
    // player needs: then none is built.
    QWidget* mediaPanel(const QString& path, bool hasPicture, QWidget* parent);
    // A reader of the PDF at `path`, or null as above.
    QWidget* pdfPanel(const QString& path, QWidget* parent);

    bool isOpen() const { return m_module.isOpen(); }
    // Why the module could not be opened; empty while it was not tried or opened.
    QString errorString() const { return m_module.errorString(); }
    // The module's file name and its full path.
    static QString fileName();
    QString filePath() const { return m_module.filePath(); }

    using MediaFactory = QWidget* (*)(const QString& path, bool hasPicture, QWidget* parent);
    using PdfFactory = QWidget* (*)(const QString& path, QWidget* parent);
    using ElementProbe = bool (*)(const char* element);

private:
    SideModule m_module;
    MediaBackend::ElementLookup m_elements;
};

} // namespace morwick
