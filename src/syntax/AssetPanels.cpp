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

AssetPanels::AssetPanels(QString folder, MediaBackend::ElementLookup elements)
    : m_folder(std::move(folder))
    , m_elements(std::move(elements))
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
    m_probe = reinterpret_cast<ElementProbe>(library.resolve("morwick_has_media_element"));
    if (!isOpen() || !m_probe) {
        m_error = QStringLiteral("%1 lacks the preview panels").arg(filePath());
        m_media = nullptr;
        m_pdf = nullptr;
        m_probe = nullptr;
        qWarning("Morwick: %s", qUtf8Printable(m_error));
        return false;
    }
    return true;
}

QStringList AssetPanels::missingMediaElements(bool hasPicture)
{
    if (!open())
        return {};
    if (m_elements)
        return MediaBackend::missingElements(hasPicture, m_elements);
    return MediaBackend::missingElements(hasPicture, [this](const QString& element) {
        return m_probe(element.toLatin1().constData());
    });
}

QWidget* AssetPanels::mediaPanel(const QString& path, bool hasPicture, QWidget* parent)
{
    if (!open())
        return nullptr;
    if (const QStringList missing = missingMediaElements(hasPicture); !missing.isEmpty()) {
        qWarning("Morwick: no player for %s: %s", qUtf8Printable(path), qUtf8Printable(missing.join(u' ')));
        return nullptr;
    }
    return m_media(path, hasPicture, parent);
}

QWidget* AssetPanels::pdfPanel(const QString& path, QWidget* parent)
{
    return open() ? m_pdf(path, parent) : nullptr;
}

} // namespace morwick
