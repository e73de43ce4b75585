#include "syntax/AssetPanels.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

namespace morwick {

AssetPanels& AssetPanels::shared()
{
    static AssetPanels panels(QCoreApplication::applicationDirPath());
    return panels;
}

AssetPanels::AssetPanels(QString folder)
    : m_folder(std::move(folder))
{
}

QString AssetPanels::fileName()
{
    return QStringLiteral(MORWICK_ASSET_PANELS_MODULE);
}

QString AssetPanels::filePath() const
{
    return QDir(m_folder).filePath(fileName());
}

bool AssetPanels::open()
{
    if (m_tried)
        return isOpen();
    m_tried = true;
    // By its full path: never a module of that name found elsewhere.
    QLibrary library(filePath());
    if (!QFileInfo::exists(filePath())) {
        m_error = QStringLiteral("%1 is missing").arg(filePath());
        qWarning("Morwick: %s", qUtf8Printable(m_error));
        return false;
    }
    if (!library.load()) {
        m_error = library.errorString();
        qWarning("Morwick: %s", qUtf8Printable(m_error));
        return false;
    }
    m_media = reinterpret_cast<MediaFactory>(library.resolve("morwick_make_media_panel"));
    m_pdf = reinterpret_cast<PdfFactory>(library.resolve("morwick_make_pdf_panel"));
    if (!isOpen()) {
        m_error = QStringLiteral("%1 lacks the preview panels").arg(filePath());
        m_media = nullptr;
        m_pdf = nullptr;
        qWarning("Morwick: %s", qUtf8Printable(m_error));
        return false;
    }
    return true;
}

QWidget* AssetPanels::mediaPanel(const QString& path, bool hasPicture, QWidget* parent)
{
    return open() ? m_media(path, hasPicture, parent) : nullptr;
}

QWidget* AssetPanels::pdfPanel(const QString& path, QWidget* parent)
{
    return open() ? m_pdf(path, parent) : nullptr;
}

} // namespace morwick
