#pragma once

#include "core/DynamicColor.h"
#include "widgets/ChromeButton.h"

#include <optional>

namespace morwick {

// The hover-tinted text button of the status bar (the vault and syntax
// buttons): its title in the small medium-weight chrome font, in the
// secondary label colour, the label colour while the pointer is over it, or
// an active tint that overrides both; a rounded hover and pressed fill.
class StatusTextButton : public ChromeButton {
    Q_OBJECT
public:
    explicit StatusTextButton(QWidget* parent = nullptr);

    const std::optional<DynamicColor>& activeTint() const { return m_activeTint; }
    void setActiveTint(const std::optional<DynamicColor>& tint);
    // An optional symbol drawn before the title.
    const std::optional<QString>& symbolName() const { return m_symbolName; }
    void setSymbolName(const std::optional<QString>& name);
    // The button sits right after a symbol button and gives up part of its
    // leading room.
    bool hugsAGlyphButton() const { return m_hugsAGlyphButton; }
    void setHugsAGlyphButton(bool hugs);
    bool hasImage() const { return m_hasImage; }

    // The tint the title is drawn in now.
    QColor tint() const;
    QFont titleFont() const;

    void applyChromeMetrics() override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<DynamicColor> m_activeTint;
    std::optional<QString> m_symbolName;
    bool m_hugsAGlyphButton = false;
    bool m_hasImage = false;
};

} // namespace morwick
