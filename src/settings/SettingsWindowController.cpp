/*
 * Builds the settings window once and keeps its controls in step with the settings. The
 * constructor makes the frame, adds each pane as a tab, selects the first and reads the settings
 * into the controls. m_tabs pairs each button with its pane; clicks, selectPane and refitPane pass
 * an index into it to selectTab, which switches the pane and sizes the window. Setting changes
 * arrive through observe() and end in refresh(), which re-reads the controls and redraws the tab
 * icons, while a change in update availability goes to refreshUpdateRow alone.
 */
#include "settings/SettingsWindowController.h"

#include "core/ChromeFont.h"
#include "core/SystemSymbols.h"
#include "core/Theme.h"
#include "core/UpdateAvailability.h"
#include "platform/QuietAccessibility.h"
#include "settings/HairlineView.h"
#include "settings/SettingsLayout.h"
#include "settings/SettingsPaneTabAccessible.h"
#include "settings/ShortcutRecorderView.h"
#include "settings/ShortcutTableView.h"
#include "settings/UpdaterService.h"
#include "settings/UtilityWindow.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace morwick {

namespace {

// Draws a symbol into a 22-point icon at the application's pixel ratio: at a ratio of 2 the pixmap
// is 44 by 44 pixels, but painting still uses 22-point coordinates. The label colour is fixed into
// the pixels, so refresh() has to make the icons anew after a theme change.
QIcon symbolIcon(const QString& symbol)
{
    const double ratio = qApp->devicePixelRatio();
    QPixmap pixmap(QSize(22, 22) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    SystemSymbols::draw(painter, symbol, QRectF(1, 1, 20, 20), Theme::labelColor().current(), 1.0);
    painter.end();
    return QIcon(pixmap);
}

} // namespace

const QStringList& SettingsWindowController::themeNames()
{
    static const QStringList names{QStringLiteral("light"), QStringLiteral("dark"), QStringLiteral("system")};
    return names;
}

SettingsWindowController::SettingsWindowController(MenuMaker makeDefaultMenu)
    : m_makeDefaultMenu(std::move(makeDefaultMenu))
{
    // What the widgets tell a reader while they are made reaches no one: a
    // reader finds the window whole when it shows. Left to go out, it is a
    // change of name or value for each of some hundreds of widgets, which a
    // reader works through long after the window opened.
    const QuietAccessibility quiet;
    // The frame comes first: addTab looks up the tab bar by name and uses m_panes, both made here.
    buildWindow();
    addTab(QStringLiteral("Editor"), QStringLiteral("textformat"), makeEditorPane());
    addTab(QStringLiteral("Appearance"), QStringLiteral("paintbrush"), makeAppearancePane());
    addTab(QStringLiteral("Vaults"), QStringLiteral("folder"), makeVaultsPane());
    addTab(QStringLiteral("Shortcuts"), QStringLiteral("keyboard"), makeShortcutsPane());
    addTab(QStringLiteral("About"), QStringLiteral("info.circle"), makeAboutPane());
    addTab(QStringLiteral("Help"), QStringLiteral("questionmark.circle"), makeHelpPane());
    selectTab(0);
    // The controls show the settings from the start, so showing the window
    // changes none of them.
    refresh();
    m_window->centre();
    observe();
}

// m_window and its widgets go only after this body, when the members are destroyed. A focus loss
// at that point would call into a controller already being torn down, so the callbacks are cut
// here.
SettingsWindowController::~SettingsWindowController()
{
    // The recorder calls back into this controller when it loses the focus.
    if (m_activeRecorder) {
        m_activeRecorder->onCancel = nullptr;
        m_activeRecorder->onRecord = nullptr;
    }
    // So does the font size field, which commits when the focus leaves it.
    if (m_sizeField)
        m_sizeField->disconnect(this);
}

QWidget* SettingsWindowController::window() const
{
    return m_window.get();
}

void SettingsWindowController::buildWindow()
{
    m_window = SettingsLayout::makeUtilityWindow(QString());
    m_window->setObjectName(QStringLiteral("settingsWindow"));
    auto* layout = new QVBoxLayout(m_window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* bar = new QWidget;
    bar->setObjectName(QStringLiteral("settingsTabBar"));
    // Marked before anything can ask for its interface, which stays.
    SettingsPaneTabAccessible::markSwitcher(bar);
    bar->setAccessibleName(QStringLiteral("Settings"));
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(12, 8, 12, 6);
    barLayout->setSpacing(4);
    // Tabs are inserted between these two stretches, which keeps the group centred.
    barLayout->addStretch(1);
    barLayout->addStretch(1);
    layout->addWidget(bar);
    auto* rule = new HairlineView;
    rule->setFixedHeight(1);
    layout->addWidget(rule);
    m_panes = new QStackedWidget;
    layout->addWidget(m_panes, 0, Qt::AlignLeft | Qt::AlignTop);
    layout->addStretch(1);
}

void SettingsWindowController::addTab(const QString& label, const QString& symbol, QWidget* pane)
{
    auto* bar = m_window->findChild<QWidget*>(QStringLiteral("settingsTabBar"));
    auto* barLayout = static_cast<QHBoxLayout*>(bar->layout());
    auto* button = new QToolButton;
    SettingsPaneTabAccessible::markTab(button);
    button->setText(label);
    button->setIcon(symbolIcon(symbol));
    button->setIconSize(QSize(22, 22));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setCheckable(true);
    button->setAutoRaise(true);
    button->setFont(ChromeFont::system(11));
    button->setAccessibleName(label);
    button->setMinimumWidth(72);
    // This is the place just before the closing stretch: with the two stretches alone count() is
    // 2, so the first tab goes in at 1, the next at 2.
    barLayout->insertWidget(barLayout->count() - 1, button);
    // Taken before the append below, so it is this tab's place in m_tabs. The click handler keeps
    // the number, which holds only while m_tabs is not reordered.
    const int index = int(m_tabs.size());
    connect(button, &QToolButton::clicked, this, [this, index] { selectTab(index); });
    m_panes->addWidget(pane);
    m_tabs.append({label, symbol, button, pane});
}

// Shows one tab and fits the window to it; an index out of range is ignored. Calling it with the
// current index has a use too: refitPane does so to apply a new pane height, and no selection
// change is then posted.
void SettingsWindowController::selectTab(int index)
{
    if (index < 0 || index >= m_tabs.size())
        return;
    const int before = m_selectedTab;
    m_selectedTab = index;
    // Set on every button, the clicked one included: a click on the selected tab unchecks its
    // checkable button, and this checks it again.
    for (qsizetype i = 0; i < m_tabs.size(); ++i)
        m_tabs.at(i).button->setChecked(i == index);
    if (before != index) {
        if (before >= 0 && before < m_tabs.size())
            SettingsPaneTabAccessible::postSelection(m_tabs.at(before).button);
        SettingsPaneTabAccessible::postSelection(m_tabs.at(index).button);
    }
    QWidget* pane = m_tabs.at(index).pane;
    m_panes->setCurrentWidget(pane);
    // A stacked widget otherwise asks for room for its largest page, so it is held to this pane's
    // size.
    m_panes->setFixedSize(pane->size());
    m_window->setWindowTitle(m_tabs.at(index).label);
    m_window->layout()->activate();
    // The extra 1 is the hairline under the bar: a bar of 60 and a pane of 400 give a window 461
    // high.
    const int barHeight = m_window->findChild<QWidget*>(QStringLiteral("settingsTabBar"))->sizeHint().height() + 1;
    m_window->setFixedSize(SettingsLayout::paneWidth, barHeight + pane->height());
}

void SettingsWindowController::refitPane(const QString& label)
{
    for (qsizetype i = 0; i < m_tabs.size(); ++i) {
        if (m_tabs.at(i).label != label)
            continue;
        QWidget* pane = m_tabs.at(i).pane;
        QWidget* content = pane->layout() ? pane->layout()->itemAt(0)->widget() : nullptr;
        if (!content)
            return;
        content->layout()->activate();
        const int height = content->sizeHint().height() + 48;
        if (height == pane->height())
            return;
        pane->setFixedHeight(height);
        // A hidden pane only gets its new height; selectTab fits the window to it when that tab is
        // chosen.
        if (m_selectedTab == i)
            selectTab(int(i));
        return;
    }
}

void SettingsWindowController::selectPane(const QString& label)
{
    if (!m_window)
        return;
    for (qsizetype i = 0; i < m_tabs.size(); ++i) {
        if (m_tabs.at(i).label == label) {
            selectTab(int(i));
            return;
        }
    }
}

QString SettingsWindowController::selectedPaneLabel() const
{
    return m_selectedTab >= 0 ? m_tabs.at(m_selectedTab).label : QString();
}

void SettingsWindowController::showWindow()
{
    m_window->show();
    refresh();
    // No field starts focused.
    QPointer<SettingsWindowController> self(this);
    // Put off to the event loop, so that it runs after show() has had the chance to give a field
    // the focus.
    QTimer::singleShot(0, this, [self] {
        if (!self || !self->m_window)
            return;
        if (QWidget* focus = self->m_window->focusWidget())
            focus->clearFocus();
    });
}

void SettingsWindowController::refresh()
{
    reloadVaults();
    reloadShortcuts();
    refreshEditorControls();
    // The panel colour follows the appearance.
    SettingsLayout::paintAsPanel(m_vaultTable);
    SettingsLayout::paintAsPanel(m_shortcutTable);
    colourNotices();
    for (const Tab& tab : std::as_const(m_tabs))
        tab.button->setIcon(symbolIcon(tab.symbol));
}

void SettingsWindowController::observe()
{
    // The application connects its theme change to refresh() too.
    for (const auto change : {&AppSettings::editorStyleChanged, &AppSettings::interfaceScaleChanged,
                              &AppSettings::sidebarSideChanged})
        connect(&AppSettings::shared(), change, this, &SettingsWindowController::refresh);
    // Only the update row is refreshed here, so the vault list is not rebuilt and keeps its
    // selection.
    connect(&UpdateAvailability::shared(), &UpdateAvailability::changed, this,
            &SettingsWindowController::refreshUpdateRow);
}

} // namespace morwick
