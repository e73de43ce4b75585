#pragma once

#include "syntax/MarkdownRenderer.h"

#include <QFont>

namespace morwick::test {

// The fonts and light colours the Markdown tests render with.
inline MarkdownRenderer::Style markdownTestStyle()
{
    MarkdownRenderer::Style style;
    style.baseFont = QFont(QStringLiteral("DejaVu Sans"));
    style.baseFont.setPointSizeF(13);
    style.codeFont = QFont(QStringLiteral("DejaVu Sans Mono"));
    style.codeFont.setPointSizeF(13);
    style.headingFamily = QStringLiteral("DejaVu Sans");
    style.colors = MarkdownRenderer::Colors::forScheme(ColorScheme::light, false);
    return style;
}

} // namespace morwick::test
