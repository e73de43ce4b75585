/*
 * Makes the media and PDF panels by calling factory functions in a module opened on demand. Each
 * request opens the module first and gives an empty result when that fails; media requests then
 * check the system's elements before a player is built.
 */
#include "syntax/AssetPanels.h"

#include <QCoreApplication>

namespace morwick {

AssetPanels& AssetPanels::shared()
{
    static AssetPanels panels(QCoreApplication::applicationDirPath());
    return panels;
}

// The names listed here are the ones later passed to function(), so the two must change together.
AssetPanels::AssetPanels(QString folder, MediaBackend::ElementLookup elements)
    : m_module(std::move(folder), fileName(), QStringLiteral("the preview panels"),
               {"morwick_make_media_panel", "morwick_make_pdf_panel", "morwick_has_media_element"})
    , m_elements(std::move(elements))
{
}

QString AssetPanels::fileName()
{
    return QStringLiteral(MORWICK_ASSET_PANELS_MODULE);
}

QStringList AssetPanels::missingMediaElements(bool hasPicture)
{
    if (!m_module.open())
        return {};
    // A lookup given to the constructor replaces the module's probe, but the module still has to
    // open first.
    if (m_elements)
        return MediaBackend::missingElements(hasPicture, m_elements);
    const auto probe = m_module.function<ElementProbe>("morwick_has_media_element");
    return MediaBackend::missingElements(hasPicture, [probe](const QString& element) {
        return probe(element.toLatin1().constData());
    });
}

QWidget* AssetPanels::mediaPanel(const QString& path, bool hasPicture, QWidget* parent)
{
    if (!m_module.open())
        return nullptr;
    // An empty list can also mean that the module did not open, which is why that is ruled out
    // above.
    if (const QStringList missing = missingMediaElements(hasPicture); !missing.isEmpty()) {
        qWarning("Morwick: no player for %s: %s", qUtf8Printable(path), qUtf8Printable(missing.join(u' ')));
        return nullptr;
    }
    return m_module.function<MediaFactory>("morwick_make_media_panel")(path, hasPicture, parent);
}

QWidget* AssetPanels::pdfPanel(const QString& path, QWidget* parent)
{
    return m_module.open() ? m_module.function<PdfFactory>("morwick_make_pdf_panel")(path, parent) : nullptr;
}

} // namespace morwick
