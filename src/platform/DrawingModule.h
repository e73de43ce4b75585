#pragma once

#include "platform/Drawing.h"
#include "platform/SideModule.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace morwick {

// Qt's SVG renderer lives in a module of our own beside the application
// binary, opened the first time a drawing is read (an SVG preview, a
// folder's composed icon): linked, the SVG library would be loaded and bound
// before every launch, which shows none. Any thread (a drawing is used on
// the thread that read it); the module stays open for the life of the
// process.
class DrawingModule final {
public:
    // The module in the application binary's folder.
    static DrawingModule& shared();
    // The module in `folder`.
    explicit DrawingModule(QString folder);
    DrawingModule(const DrawingModule&) = delete;
    DrawingModule& operator=(const DrawingModule&) = delete;

    // The drawing in the file at `path`, or in `source`; null when it is
    // not one, or when the module cannot be opened (errorString() then says
    // why).
    std::unique_ptr<Drawing> readFile(const QString& path);
    std::unique_ptr<Drawing> read(const QByteArray& source);

    // Why the module could not be opened; empty while it was not tried or opened.
    QString errorString() const { return m_module.errorString(); }
    // The module's file name and its full path.
    static QString fileName();
    QString filePath() const { return m_module.filePath(); }

    using FileReader = Drawing* (*)(const QString& path);
    using SourceReader = Drawing* (*)(const QByteArray& source);

private:
    SideModule m_module;
};

} // namespace morwick
