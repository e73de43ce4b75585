#include "app/AppDelegate.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char* argv[])
{
    QApplication::setApplicationName(QStringLiteral("Morwick"));
    QApplication::setOrganizationName(QStringLiteral("Morwick"));
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/resources/morwick.svg")));

    morwick::AppDelegate delegate;
    delegate.applicationWillFinishLaunching();
    QTimer::singleShot(0, &delegate, [&delegate] { delegate.applicationDidFinishLaunching(); });
    return app.exec();
}
