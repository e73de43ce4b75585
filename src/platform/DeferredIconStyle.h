#pragma once

#include <QProxyStyle>

namespace morwick {

// The application's style: the platform's own, except that the standard
// icons read from image files are read when first drawn, not when a widget
// asks for them. Reading one loads every image format plugin the system has
// (each is asked whether it reads the file), and the menu bar asks for its
// overflow button's icon when it is made, before the first window shows;
// that button is seen only in a window too narrow for the menus.
class DeferredIconStyle final : public QProxyStyle {
    Q_OBJECT
public:
    // Made on the style the application would use (a style named on the
    // command line or in the environment included).
    explicit DeferredIconStyle(const QString& baseStyleName);

    // Makes it the application's style; once, after the application is made
    // and before its first widget.
    static void install();

    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
};

} // namespace morwick
