/*
 * Builds the About window once, keeps it hidden between uses and closes it on the Close Tab
 * command. The constructor creates the window, registers this object as its responder, fills in
 * the labels and then colours them, an order that matters because colouring uses the version
 * label. From then on the event filter colours the window again when the palette or theme changes.
 * The controller owns the window, and the window owns its labels.
 */
#include "settings/AboutWindowController.h"

#include "core/ChromeFont.h"
#include "core/Theme.h"
#include "platform/commands/ActionName.h"
#include "platform/commands/CommandRouter.h"
#include "settings/Acknowledgements.h"

#include <QEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>

namespace morwick {

AboutWindowController::AboutWindowController(QObject* parent)
    : QObject(parent)
{
    // The window has no parent, so the destructor must delete it. CustomizeWindowHint turns off
    // the default decorations, leaving the title and close button named here.
    m_window = new QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                                        | Qt::CustomizeWindowHint);
    m_window->setWindowTitle(QStringLiteral("About Morwick"));
    // Keeps this window out of Qt's decision to quit when the last window closes.
    m_window->setAttribute(Qt::WA_QuitOnClose, false);
    m_window->resize(minimumWidth, 200);
    m_window->setAutoFillBackground(true);
    CommandRouter::setWindowResponder(m_window, this);
    buildContent();
    applyColours();
    // Installed after the first colouring, so that the palette set there does not come back
    // through the filter.
    m_window->installEventFilter(this);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = m_window->frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        m_window->move(frame.topLeft());
    }
}

AboutWindowController::~AboutWindowController()
{
    // The pointer is null if the window was destroyed elsewhere. Responder and filter are detached
    // first so that events sent during deletion do not reach this object.
    if (m_window) {
        CommandRouter::setWindowResponder(m_window, nullptr);
        m_window->removeEventFilter(this);
        delete m_window;
    }
}

void AboutWindowController::buildContent()
{
    m_icon = new QLabel;
    m_icon->setFixedSize(64, 64);
    m_icon->setAlignment(Qt::AlignCenter);
    const QIcon icon(QStringLiteral(":/resources/morwick.svg"));
    // Rendered for the screen's scale: at a ratio of 2 the 64-unit icon gets up to 128 pixels a
    // side.
    m_icon->setPixmap(icon.pixmap(QSize(64, 64), m_window->devicePixelRatioF()));
    m_icon->setAccessibleName(QString());
    m_icon->setAccessibleDescription(QString());

    m_name = new QLabel(QStringLiteral("Morwick"));
    m_name->setFont(ChromeFont::system(20, QFont::DemiBold));
    m_name->setAlignment(Qt::AlignHCenter);

    m_version = new QLabel(Acknowledgements::versionLine());
    m_version->setFont(ChromeFont::system(12));
    m_version->setAlignment(Qt::AlignHCenter);

    // Installing the layout on the window also makes the window the parent of the labels added
    // below, so their raw pointers are valid only as long as it lives.
    auto* layout = new QVBoxLayout(m_window);
    layout->setContentsMargins(24, 28, 24, 28);
    layout->setSpacing(0);
    layout->addWidget(m_icon, 0, Qt::AlignHCenter);
    layout->addSpacing(16);
    layout->addWidget(m_name);
    layout->addSpacing(4);
    layout->addWidget(m_version);
    // The content decides the size: as high as it needs, at least 280 wide.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // The fixed-size constraint overrides the earlier resize, so the minimum width has to come
    // from a label: 280 - 48 = 232, plus two margins of 24.
    m_name->setMinimumWidth(minimumWidth - 2 * 24);
    m_window->adjustSize();
}

void AboutWindowController::applyColours()
{
    // Only a real change is set: setting a palette is itself a change.
    const auto set = [](QWidget* widget, QPalette::ColorRole role, const QColor& colour) {
        QPalette palette = widget->palette();
        // This also ends a loop: setting the window's palette sends it a PaletteChange, which runs
        // applyColours again through the filter, and that second pass finds the colour already
        // equal.
        if (palette.color(role) == colour)
            return;
        palette.setColor(role, colour);
        widget->setPalette(palette);
    };
    set(m_window, QPalette::Window, Theme::utilitySurface().current());
    set(m_version, QPalette::WindowText, Theme::secondaryLabel().current());
}

bool AboutWindowController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window && (event->type() == QEvent::PaletteChange || event->type() == QEvent::ThemeChange))
        applyColours();
    return QObject::eventFilter(watched, event);
}

void AboutWindowController::showWindow()
{
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

void AboutWindowController::closeTab()
{
    // Without WA_DeleteOnClose, closing only hides the window, so showWindow can bring the same
    // one back.
    m_window->close();
}

bool AboutWindowController::respondsTo(const QString& action) const
{
    return action == ActionName::closeTab;
}

void AboutWindowController::perform(const QString&, QObject*)
{
    // The action is not looked at because respondsTo accepts just one; accepting another there
    // needs a branch here.
    closeTab();
}

} // namespace morwick
