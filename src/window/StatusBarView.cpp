/*
 * Draws the strip under an editor and keeps its buttons, caret readout and message in place
 * without a layout manager. The owner pushes in folder, caret and file state; the apply methods
 * turn that into texts and visibility, then call relayout, which computes geometry by hand from
 * the widgets' isHidden flags. Clicks go out as named actions through CommandRouter or open a
 * menu. Messages share one timer, one opacity effect and one fade, with a generation number
 * telling a late fade whether its message is still current.
 */
#include "window/StatusBarView.h"

#include "core/AppSettings.h"
#include "core/ChromeMetrics.h"
#include "core/Theme.h"
#include "core/UpdateAvailability.h"
#include "platform/Appearance.h"
#include "platform/QtOneShotTimer.h"
#include "platform/commands/ActionName.h"
#include "platform/commands/CommandRouter.h"
#include "platform/commands/MenuItem.h"
#include "widgets/ChromeButton.h"
#include "core/ChromeFont.h"
#include "window/CaretReadoutView.h"
#include "window/StatusTextButton.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QGraphicsOpacityEffect>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace morwick {

namespace {

QString keys(QKeyCombination combination)
{
    return QKeySequence(combination).toString(QKeySequence::NativeText);
}

// A readout with every digit made a zero: readouts of one shape are as wide.
QString digitShape(QString text)
{
    // The text came in by value, so the caller's readout stays as it was. "Ln 12" and "Ln 47" both
    // become "Ln 00", while "Ln 9" becomes "Ln 0", a different shape.
    for (QChar& c : text) {
        if (c.isDigit())
            c = u'0';
    }
    return text;
}

} // namespace

StatusBarView::StatusBarView(QWidget* parent)
    : StatusBarView(parent, QtOneShotTimer::make)
{
}

StatusBarView::StatusBarView(QWidget* parent, const OneShotTimers& timers)
    : QWidget(parent)
    , m_messageTimer(timers())
{
    // The bar paints every pixel of itself: a readout that changes repaints
    // the bar under it, not the window beneath the bar as well.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_messageTimer->onTimeout = [this] { fadeOutMessage(); };

    m_syntaxButton = new StatusTextButton(this);
    m_syntaxButton->hide();
    connect(m_syntaxButton, &QAbstractButton::clicked, this, &StatusBarView::showSyntaxMenu);

    m_fileButton = new ChromeButton(QStringLiteral("ellipsis"), QStringLiteral("File settings"), 12, this);
    m_fileButton->setAccessibleName(QStringLiteral("File settings"));
    m_fileButton->hide();
    connect(m_fileButton, &QAbstractButton::clicked, this, &StatusBarView::showFileMenu);

    m_shortcutsButton = new ChromeButton(
        QStringLiteral("keyboard"),
        QStringLiteral("All keyboard shortcuts (%1)").arg(keys(Qt::META | Qt::CTRL | Qt::Key_Slash)), 12, this);
    m_shortcutsButton->setAccessibleName(QStringLiteral("Keyboard Shortcuts"));
    connect(m_shortcutsButton, &QAbstractButton::clicked, this,
            [this] { sendAction(ActionName::showKeyboardShortcuts); });

    m_updateButton = new ChromeButton(QStringLiteral("arrow.down.circle"),
                                      QStringLiteral("Update available — click to install"), 12, this);
    m_updateButton->setAccessibleName(QStringLiteral("Install Update"));
    m_updateButton->hide();
    connect(m_updateButton, &QAbstractButton::clicked, this, [this] { sendAction(ActionName::checkForUpdates); });

    m_sidebarButton = new ChromeButton(QStringLiteral("sidebar.left"),
                                       QStringLiteral("Toggle Sidebar (%1)\nRight-click to put it on the other side")
                                           .arg(keys(QKeyCombination(Qt::ControlModifier, Qt::Key_B))),
                                       12, this);
    m_sidebarButton->setAccessibleName(QStringLiteral("Toggle Sidebar"));
    connect(m_sidebarButton, &QAbstractButton::clicked, this,
            [this] { sendAction(ActionName::toggleSidebarVisibility); });
    m_sidebarMenu = new QMenu(this);
    connect(m_sidebarMenu, &QMenu::aboutToShow, this, [this] { menuNeedsUpdate(m_sidebarMenu); });
    m_sidebarButton->setMenu(m_sidebarMenu);
    // Picks the icon for the current side. The relayout it ends with returns at once, because the
    // message label doesn't exist yet; the widgets that relayout reads are created before that
    // label.
    applySidebarSide();

    m_vaultButton = new StatusTextButton(this);
    m_vaultButton->hide();
    connect(m_vaultButton, &QAbstractButton::clicked, this, [this] { sendAction(ActionName::switchVault); });

    m_caretLabel = new CaretReadoutView(this);
    m_caretLabel->hide();
    m_caretLabel->setToolTip(QStringLiteral("Where the caret is, and what's selected\nGo to line (%1)")
                                 .arg(keys(QKeyCombination(Qt::MetaModifier, Qt::Key_G))));
    styleCaretLabel();

    m_messageLabel = new QLabel(this);
    m_messageOpacity = new QGraphicsOpacityEffect(m_messageLabel);
    m_messageOpacity->setOpacity(0);
    m_messageLabel->setGraphicsEffect(m_messageOpacity);
    styleMessageLabel();

    connect(&AppSettings::shared(), &AppSettings::interfaceScaleChanged, this, [this] { applyChromeMetrics(); });
    connect(&AppSettings::shared(), &AppSettings::sidebarSideChanged, this, [this] { applySidebarSide(); });
    connect(&UpdateAvailability::shared(), &UpdateAvailability::changed, this, [this] { refreshUpdateIndicator(); });
    refreshUpdateIndicator();
}

StatusBarView::~StatusBarView() = default;

QSize StatusBarView::sizeHint() const
{
    return QSize(600, int(Chrome::pad(26)));
}

void StatusBarView::sendAction(const QString& action)
{
    // sender() names the button or menu action whose signal is being delivered, so this must be
    // called straight from a slot or a lambda connected with the bar as context. Called from
    // elsewhere it passes null as the origin.
    CommandRouter::send(action, sender(), window());
}

// ---- Messages

QString StatusBarView::messageText() const
{
    return m_messageText;
}

double StatusBarView::messageOpacity() const
{
    return m_messageOpacity->opacity();
}

void StatusBarView::setMessageOpacity(double opacity)
{
    // A running fade would overwrite the new opacity at its next step, so it goes first. Stopping
    // it midway doesn't emit finished, and m_fade, a QPointer, turns null on delete.
    if (m_fade) {
        m_fade->stop();
        delete m_fade;
    }
    m_messageOpacity->setOpacity(opacity);
}

void StatusBarView::showMessage(const QString& text, double duration)
{
    m_messageTimer->stop();
    ++m_messageGeneration;
    setMessageOpacity(1);
    m_messageText = text;
    m_lastMessageDuration = duration;
    // Font and colour come before relayout, because relayout measures the text with the label's
    // font. It is also relayout that hands the label its text, shortened to the room there is.
    styleMessageLabel();
    relayout();
    // Seconds become whole milliseconds: 2.5 gives 2500. A negative duration is raised to 0.
    m_messageTimer->start(std::max(0, int(std::lround(duration * 1000))));
}

// Works like showMessage without starting the timer, so the text also goes when someone calls
// fadeOutMessage. The last message duration keeps the value of the latest timed message.
void StatusBarView::showHint(const QString& text)
{
    m_messageTimer->stop();
    ++m_messageGeneration;
    setMessageOpacity(1);
    m_messageText = text;
    styleMessageLabel();
    relayout();
}

void StatusBarView::fadeOutMessage()
{
    // Stopped, not merely dropped: a timer left running would fade whatever
    // message is shown when it fires.
    m_messageTimer->stop();
    // Copied now and compared when the fade ends: if messages went from generation 4 to 5 in
    // between, finish sees 4 against 5 and leaves the newer text.
    const int generation = m_messageGeneration;
    const auto finish = [this, generation] {
        if (m_messageGeneration == generation) {
            m_messageText.clear();
            m_messageLabel->clear();
        }
    };
    // A second call during a fade replaces it. The new one starts from the opacity reached so far,
    // say 0.4, so the text doesn't flash back to full strength.
    if (m_fade) {
        m_fade->stop();
        delete m_fade;
    }
    if (!Theme::Motion::animates()) {
        m_messageOpacity->setOpacity(0);
        finish();
        return;
    }
    auto* fade = new QVariantAnimation(this);
    fade->setDuration(250);
    fade->setStartValue(m_messageOpacity->opacity());
    fade->setEndValue(0.0);
    connect(fade, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { m_messageOpacity->setOpacity(value.toDouble()); });
    // Runs when the fade reaches its end. The animation is the sender of this signal, so it is
    // released with deleteLater rather than deleted inside its own handler, and m_fade is cleared
    // so that nothing stops an animation about to go.
    connect(fade, &QVariantAnimation::finished, this, [this, fade, finish] {
        finish();
        if (m_fade == fade)
            m_fade = nullptr;
        fade->deleteLater();
    });
    m_fade = fade;
    fade->start();
}

// ---- Folder indicator

void StatusBarView::showFolder(const std::optional<QString>& name, bool isVault, const std::optional<QString>& path)
{
    m_folderName = name && !name->isEmpty() ? name : std::nullopt;
    m_folderIsVault = isVault;
    m_folderPath = path;
    applyFolderIndicator();
}

void StatusBarView::applyFolderIndicator()
{
    // While the sidebar is visible the button stays away. The folder is still stored, so a call
    // after setSidebarVisible(false) can bring it back without another showFolder.
    if (!m_folderName || m_isSidebarVisible) {
        m_vaultButton->hide();
        relayout();
        return;
    }
    m_vaultButton->setActiveTint(std::nullopt);
    m_vaultButton->setText(m_folderIsVault ? QStringLiteral("Vault: ") + *m_folderName : *m_folderName);
    m_vaultButton->setSymbolName(std::nullopt);
    m_vaultButton->setToolTip((m_folderIsVault ? QStringLiteral("Vault — ") : QStringLiteral("Folder, not a vault — "))
                              + m_folderPath.value_or(*m_folderName)
                              + QStringLiteral("\nSwitch vault (%1)").arg(keys(Qt::CTRL | Qt::SHIFT | Qt::Key_O)));
    m_vaultButton->show();
    m_vaultButton->applyChromeMetrics();
    relayout();
}

// ---- Caret readout

QString StatusBarView::caretText() const
{
    // showCaret hides the label without emptying it, so this can return the last readout while
    // none is shown; isCaretShown tells the two apart.
    return m_caretLabel->text();
}

bool StatusBarView::isCaretShown() const
{
    return !m_caretLabel->isHidden();
}

void StatusBarView::showCaret(const std::optional<QString>& text)
{
    if (!text || text->isEmpty()) {
        if (!m_caretLabel->isHidden()) {
            m_caretLabel->hide();
            relayout();
        }
        return;
    }
    if (!m_caretLabel->isHidden() && m_caretLabel->text() == *text)
        return;
    // Typing changes the readout on every key. The digits are all as wide,
    // so a readout that differs from the shown one only in its digits has
    // its width and keeps the bar's layout as it is, without measuring it.
    const bool wasHidden = m_caretLabel->isHidden();
    const QString shape = digitShape(*text);
    // A hidden readout took no room in the last layout, so it doesn't count as the same shape.
    // Going from "Ln 12" to "Ln 13" keeps "Ln 00" and skips both width measurements; "Ln 9" to "Ln
    // 10" changes "Ln 0" to "Ln 00", so the old width is read here, before setText replaces the
    // text.
    const bool sameShape = !wasHidden && shape == m_caretShape;
    const int widthBefore = sameShape ? 0 : m_caretLabel->sizeHint().width();
    m_caretShape = shape;
    m_caretLabel->show();
    m_caretLabel->setText(*text);
    const bool restyle = m_caretLabel->textColor() != Theme::systemSecondaryLabel().current();
    if (restyle)
        styleCaretLabel();
    if (wasHidden || restyle || (!sameShape && m_caretLabel->sizeHint().width() != widthBefore))
        relayout();
}

// ---- File indicators

void StatusBarView::applyFileIndicators()
{
    // The syntax name decides for both buttons: without one they go, whatever m_format holds, and
    // relayout gives the room back.
    if (!m_syntaxName) {
        m_syntaxButton->hide();
        m_fileButton->hide();
        relayout();
        return;
    }
    m_syntaxButton->show();
    m_fileButton->show();
    m_syntaxButton->setText(*m_syntaxName);
    m_syntaxButton->setSymbolName(std::nullopt);
    m_syntaxButton->applyChromeMetrics();
    m_syntaxButton->setToolTip(*m_syntaxName == QLatin1String("Plain Text")
                                   ? QStringLiteral("Not highlighted — click to pick a language")
                                   : QStringLiteral("Highlighted as %1 — click to change").arg(*m_syntaxName));
    QStringList lines;
    if (m_format) {
        lines << QStringLiteral("Encoding — ") + m_format->encodingName();
        QString ending;
        switch (m_format->lineEnding) {
        case TextFormat::LineEnding::lf:
            ending = QStringLiteral("LF");
            break;
        case TextFormat::LineEnding::crlf:
            ending = QStringLiteral("CRLF");
            break;
        case TextFormat::LineEnding::cr:
            ending = QStringLiteral("CR");
            break;
        }
        lines << QStringLiteral("Line endings — ") + ending;
    }
    lines << QStringLiteral("Click for indentation, wrap, and more");
    m_fileButton->setToolTip(lines.join(QLatin1Char('\n')));
    relayout();
}

// ---- Update indicator

void StatusBarView::setPendingUpdateProvider(std::function<std::optional<QString>()> provider)
{
    m_pendingUpdate = std::move(provider);
    refreshUpdateIndicator();
}

void StatusBarView::refreshUpdateIndicator()
{
    const bool visible = m_pendingUpdate && m_pendingUpdate().has_value();
    // isHidden rather than isVisible: inside a window not yet shown isVisible is false even for a
    // button that is due to show, and the comparison would go wrong.
    if (visible == !m_updateButton->isHidden())
        return;
    m_updateButton->setVisible(visible);
    relayout();
}

// ---- Sidebar side and menu

void StatusBarView::applySidebarSide()
{
    m_sidebarButton->setSymbol(AppSettings::sidebarSide() == AppSettings::SidebarSide::right
                                   ? QStringLiteral("sidebar.right")
                                   : QStringLiteral("sidebar.left"));
    relayout();
}

void StatusBarView::menuNeedsUpdate(QMenu* menu)
{
    if (menu != m_sidebarMenu)
        return;
    // Built afresh from aboutToShow, so the title and check marks match the state at the moment of
    // opening. clear() also deletes the old actions, which belong to this menu.
    menu->clear();
    // The window keeps the bar told whether the sidebar is shown.
    const bool shown = m_isSidebarVisible;
    auto* toggle = new MenuItem(shown ? QStringLiteral("Hide Sidebar") : QStringLiteral("Show Sidebar"),
                                ActionName::toggleSidebarVisibility, menu);
    connect(toggle, &QAction::triggered, this, [this] { sendAction(ActionName::toggleSidebarVisibility); });
    menu->addAction(toggle);
    menu->addSeparator();
    const bool right = AppSettings::sidebarSide() == AppSettings::SidebarSide::right;
    QAction* left = menu->addAction(QStringLiteral("Sidebar on the Left"), this, [this] { moveSidebar(0); });
    left->setCheckable(true);
    // The marks are display state: choosing the side that is already set unticks its item, but the
    // next opening rebuilds both from the setting.
    left->setChecked(!right);
    QAction* onRight = menu->addAction(QStringLiteral("Sidebar on the Right"), this, [this] { moveSidebar(1); });
    onRight->setCheckable(true);
    onRight->setChecked(right);
}

void StatusBarView::moveSidebar(int tag)
{
    AppSettings::setSidebarSide(tag != 0 ? AppSettings::SidebarSide::right : AppSettings::SidebarSide::left);
}

// ---- Syntax and file menus

QMenu* StatusBarView::makeSyntaxMenu()
{
    // The menu is a child of the bar, which frees it if nothing else does. showSyntaxMenu makes it
    // delete itself on closing; a caller that pops it up itself decides on its lifetime.
    auto* menu = new QMenu(this);
    if (fillSyntaxMenu)
        fillSyntaxMenu(menu);
    CommandRouter::attachValidation(menu);
    return menu;
}

QMenu* StatusBarView::makeFileMenu()
{
    auto* menu = new QMenu(this);
    const auto submenu = [this, menu](const QString& title, const std::function<void(QMenu*)>& fill) {
        QMenu* sub = menu->addMenu(title);
        if (fill)
            fill(sub);
        CommandRouter::attachValidation(sub);
    };
    submenu(QStringLiteral("Indentation"), fillIndentationMenu);
    submenu(QStringLiteral("Line Endings"), fillLineEndingMenu);
    menu->addSeparator();
    submenu(QStringLiteral("Save with Encoding"), fillSaveEncodingMenu);
    submenu(QStringLiteral("Reopen with Encoding"), fillReopenEncodingMenu);
    menu->addSeparator();
    const auto item = [this, menu](const QString& title, const QString& action, QKeyCombination key) {
        // The item performs its own action when chosen.
        auto* entry = new MenuItem(title, action, menu);
        entry->setShortcut(QKeySequence(key));
        menu->addAction(entry);
    };
    item(QStringLiteral("Markdown Preview"), ActionName::toggleMarkdownPreview, Qt::CTRL | Qt::SHIFT | Qt::Key_M);
    item(QStringLiteral("Word Wrap"), ActionName::toggleWordWrap, Qt::CTRL | Qt::ALT | Qt::Key_Z);
    item(QStringLiteral("Line Numbers"), ActionName::toggleLineNumbers, Qt::CTRL | Qt::ALT | Qt::Key_L);
    CommandRouter::attachValidation(menu);
    return menu;
}

void StatusBarView::showSyntaxMenu()
{
    QMenu* menu = makeSyntaxMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // Opens upwards, as the bar lies at the bottom. For a menu 200 high the offset is 4 - 200 =
    // -196, so its lower edge lands 4 pixels below the button's top. The size hint stands in for
    // the height of a menu not yet shown.
    menu->popup(m_syntaxButton->mapToGlobal(QPoint(0, 4 - menu->sizeHint().height())));
}

void StatusBarView::showFileMenu()
{
    QMenu* menu = makeFileMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(m_fileButton->mapToGlobal(QPoint(0, 4 - menu->sizeHint().height())));
}

// ---- Metrics, layout and drawing

void StatusBarView::styleCaretLabel()
{
    // Digits of equal width are what lets showCaret skip measuring; a font with digits of
    // differing widths would make its shape test wrong.
    m_caretLabel->setFont(ChromeFont::monospacedDigits(Chrome::size(11, 9), QFont::Medium));
    m_caretLabel->setColors(Theme::systemSecondaryLabel().current(), Theme::chrome().current());
}

void StatusBarView::styleMessageLabel()
{
    m_messageLabel->setFont(ChromeFont::system(Chrome::size(11, 9), QFont::Medium));
    QPalette palette = m_messageLabel->palette();
    palette.setColor(QPalette::WindowText, Theme::systemSecondaryLabel().current());
    m_messageLabel->setPalette(palette);
}

void StatusBarView::applyChromeMetrics()
{
    m_sidebarButton->applyChromeMetrics();
    m_shortcutsButton->applyChromeMetrics();
    m_updateButton->applyChromeMetrics();
    m_syntaxButton->applyChromeMetrics();
    m_fileButton->applyChromeMetrics();
    styleCaretLabel();
    styleMessageLabel();
    // The preferred height depends on the scale. relayout is called as well, because no resize
    // event comes if the bar's size stays the same.
    updateGeometry();
    relayout();
    update();
}

void StatusBarView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    relayout();
}

// Places everything from the two ends inward. R is the right-hand limit for what comes from the
// left, L the next free position from the left, and E the end of the last thing actually placed
// there; the message gets what remains. For the numbers in the comments below, take pad(n) as n, a
// bar 600 by 26 and the sidebar on the left.
void StatusBarView::relayout()
{
    if (!m_messageLabel) // still being built
        return;
    ++m_layoutCount;
    const double H = height(), W = width();
    // T is the height of a text button and S the side of a symbol button: 26 - 10 = 16 and 26 - 4
    // = 22. Insets of (22 - 16) / 2 = 3 bring the symbol buttons' fills to the height of the text
    // buttons.
    const double T = H - 2 * Chrome::pad(5);
    const double S = H - Chrome::pad(4);
    const bool right = AppSettings::sidebarSide() == AppSettings::SidebarSide::right;
    for (ChromeButton* button : {m_sidebarButton, m_shortcutsButton, m_updateButton, m_fileButton})
        button->setFillInsets(QSizeF(0, (S - T) / 2));
    const double y = (H - S) / 2;
    const auto square = [&](ChromeButton* button, double x) { button->setGeometry(QRectF(x, y, S, S).toRect()); };

    // The sidebar button goes first, because with the sidebar on the right the shortcuts button is
    // placed from its x. On the left they land at 6 and 600 - 6 - 22 = 572; on the right at 572
    // and 572 - 4 - 22 = 546.
    square(m_sidebarButton, right ? W - Chrome::pad(6) - S : Chrome::pad(6));
    const double shortcutsX = right ? m_sidebarButton->x() - Chrome::pad(4) - S : W - Chrome::pad(6) - S;
    square(m_shortcutsButton, shortcutsX);
    // Follows the leftmost button placed so far, so hidden ones leave no gap. From 572 the update
    // button goes to 546 and the file button to 520; without the update button the file button
    // takes 546.
    double leftmost = shortcutsX;
    if (!m_updateButton->isHidden()) {
        square(m_updateButton, leftmost - Chrome::pad(4) - S);
        leftmost = m_updateButton->x();
    }
    if (!m_fileButton->isHidden()) {
        square(m_fileButton, leftmost - Chrome::pad(4) - S);
        leftmost = m_fileButton->x();
    }
    double R = leftmost - Chrome::pad(4);
    if (!m_syntaxButton->isHidden()) {
        const double width = m_syntaxButton->sizeHint().width();
        R -= width;
        m_syntaxButton->setGeometry(QRectF(R, (H - T) / 2, width, T).toRect());
        R -= Chrome::pad(4);
    }

    // QRect::right() is the last pixel inside, hence the + 1: a button at 6 that is 22 wide gives
    // 28.
    double L = right ? Chrome::pad(8) : m_sidebarButton->geometry().right() + 1;
    double E = right ? 0 : L;
    if (!m_vaultButton->isHidden()) {
        // Set before the size hint is read, because hugging makes the button narrower. It applies
        // when the sidebar button stands directly to the left.
        m_vaultButton->setHugsAGlyphButton(!right);
        const double width = std::min<double>(m_vaultButton->sizeHint().width(), Chrome::pad(180));
        m_vaultButton->setGeometry(QRectF(L, (H - T) / 2, width, T).toRect());
        L = L + width + Chrome::pad(4);
        E = m_vaultButton->x() + width;
    }
    if (!m_caretLabel->isHidden()) {
        L += Chrome::pad(6);
        const QSize fitting = m_caretLabel->sizeHint();
        const double width = std::min<double>(R - Chrome::pad(12) - L, fitting.width());
        if (width < Chrome::pad(40)) {
            // An empty rectangle instead of hide(), so isCaretShown stays true and the readout
            // returns by itself when a later layout has room. E isn't moved, and the message takes
            // the space.
            m_caretLabel->setGeometry(QRect());
        } else {
            m_caretLabel->setGeometry(QRectF(L, (H - fitting.height()) / 2, width, fitting.height()).toRect());
            E = L + width;
        }
    }
    const double x = E + Chrome::pad(12);
    // With E at 208 and R at 452 the message starts at 220 and gets 452 - 12 - 220 = 220. In a
    // narrow bar the difference goes negative and is cut to 0.
    const double messageWidth = std::max(0.0, R - Chrome::pad(12) - x);
    const QFontMetricsF metrics(m_messageLabel->font());
    const double messageHeight = std::ceil(metrics.height());
    m_messageLabel->setGeometry(QRectF(x, (H - messageHeight) / 2, messageWidth, messageHeight).toRect());
    // Shortened from the stored full text at each layout, so a wider bar brings back what a narrow
    // one cut.
    m_messageLabel->setText(metrics.elidedText(m_messageText, Qt::ElideMiddle, messageWidth));
}

void StatusBarView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The fill must cover the whole rectangle, because WA_OpaquePaintEvent stops Qt from clearing
    // it beforehand. The hairline goes over the fill.
    painter.fillRect(rect(), Theme::chrome().current());
    Theme::fillHairline(painter, *this, Theme::separatorPair().chosen(Appearance::increaseContrast()).current(),
                        Theme::HairlineEdge::top);
}

void StatusBarView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ThemeChange) {
        // Both labels hold resolved colours and have to be given new ones, while paintEvent looks
        // its own up on each run. New colours move nothing, so there is no relayout.
        styleCaretLabel();
        styleMessageLabel();
        update();
    }
}

} // namespace morwick
