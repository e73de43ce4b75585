// The About tab (name, version, updates, the open-source notices) and the
// Help tab (the feedback form and the support address).
#include "settings/SettingsWindowController.h"

#include "core/ChromeFont.h"
#include "core/Theme.h"
#include "platform/commands/ActionName.h"
#include "platform/commands/CommandRouter.h"
#include "settings/Acknowledgements.h"
#include "settings/FeedbackFormView.h"
#include "settings/SettingsLabel.h"
#include "settings/SettingsLayout.h"
#include "settings/UpdaterService.h"

#include <QClipboard>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>
#include <QVBoxLayout>

namespace morwick {

namespace {

// Shared by makeHelpPane() and the timer in copySupportAddress(), so the button gets back exactly
// the title it began with.
const QString copyAddressTitle = QStringLiteral("Copy Email Address");

// The notices: selectable, never editable, in small fixed-pitch text.
QPlainTextEdit* makeNoticeView()
{
    auto* notices = new QPlainTextEdit;
    notices->setObjectName(QStringLiteral("noticeView"));
    notices->setPlainText(Acknowledgements::noticeText());
    notices->setReadOnly(true);
    // Set after setReadOnly(), which replaces the interaction flags itself; in the other order
    // selecting by keyboard would be lost.
    notices->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    notices->setFrameShape(QFrame::NoFrame);
    notices->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    notices->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // The family is the system's fixed-pitch one, the size that of the interface font at 10, so
    // the notices match the text around them.
    font.setPointSizeF(ChromeFont::system(10).pointSizeF());
    notices->setFont(font);
    // Room around the text inside the panel (one margin on every side).
    notices->document()->setDocumentMargin(11);
    SettingsLayout::clearBackground(notices);
    return notices;
}

} // namespace

QString SettingsWindowController::supportAddress()
{
    // The label and the clipboard both take the address from here, so what is copied is what is
    // shown.
    return QStringLiteral("support@morwick.app");
}

QWidget* SettingsWindowController::makeAboutPane()
{
    QLabel* name = SettingsLayout::label(QStringLiteral("Morwick"), 15, QFont::DemiBold);
    QLabel* version = SettingsLayout::label(Acknowledgements::versionLine(), 11, QFont::Normal, SettingsLayout::Tone::secondary);
    version->setObjectName(QStringLiteral("versionLabel"));

    auto* panel = new SettingsGroupView(SettingsLayout::contentWidth);
    panel->setPanel(true);
    panel->setFixedHeight(260);
    // Relies on SettingsGroupView having a QVBoxLayout; the cast is unchecked, so another layout
    // there would break it without a compile error.
    auto* panelLayout = static_cast<QVBoxLayout*>(panel->layout());
    panelLayout->setContentsMargins(1, 1, 1, 1);
    m_noticeView = makeNoticeView();
    // Needs m_noticeView assigned: colourNotices() returns at once while it is null.
    colourNotices();
    panelLayout->addWidget(m_noticeView);

    m_updateButton = new QPushButton(QStringLiteral("Check for Updates…"));
    m_updateButton->setObjectName(QStringLiteral("updateButton"));
    m_updateButton->setAutoDefault(false);
    // The application answers it, as the menu item: with an update service
    // it checks (or offers the pending update), without one nothing happens.
    connect(m_updateButton, &QPushButton::clicked, this,
            [this] { CommandRouter::send(ActionName::checkForUpdates, m_updateButton, m_window.get()); });
    m_updateStatusLabel = SettingsLayout::label(QString(), 11, QFont::Normal, SettingsLayout::Tone::secondary);
    m_updateStatusLabel->setObjectName(QStringLiteral("updateStatusLabel"));
    QWidget* updateRow = SettingsLayout::makeRow({m_updateButton, m_updateStatusLabel}, 8);
    // Called once the button and label exist and are in their row: it uses both unchecked, and
    // making a label without a parent visible would open it as a window.
    refreshUpdateRow();

    QWidget* stack = SettingsLayout::makeStack({
        {name, 2},
        {version, 10},
        {updateRow, 14},
        {SettingsLayout::makeHairline(), 14},
        {SettingsLayout::makeSectionLabel(QStringLiteral("Acknowledgements"))},
        {panel},
    });
    return SettingsLayout::makePane(stack, SettingsLayout::paneWidth);
}

// The notices in the label colour of the appearance shown now: long text in
// a small face reads only at full contrast.
void SettingsWindowController::colourNotices()
{
    if (!m_noticeView)
        return;
    const QColor colour = Theme::labelColor().current();
    QPalette palette = m_noticeView->palette();
    // Nothing to do when the colour is already right, so this can be called for any appearance
    // change.
    if (palette.color(QPalette::Text) == colour)
        return;
    palette.setColor(QPalette::Text, colour);
    m_noticeView->setPalette(palette);
}

void SettingsWindowController::refreshUpdateRow()
{
    const UpdaterService* service = UpdaterService::shared();
    // No service and no pending update look the same: "Check for Updates…" and a hidden label. A
    // pending "1.4" gives "Install Update…" and "Update available — 1.4". Only the title changes;
    // a click sends the same command either way.
    const std::optional<QString> pending = service ? service->pendingVersion() : std::nullopt;
    m_updateButton->setText(pending ? QStringLiteral("Install Update…") : QStringLiteral("Check for Updates…"));
    m_updateStatusLabel->setText(pending ? QStringLiteral("Update available — ") + *pending : QString());
    m_updateStatusLabel->setVisible(pending.has_value());
}

QWidget* SettingsWindowController::makeHelpPane()
{
    // The form picks its own send operation as it is constructed, so nothing has to be connected
    // here.
    m_feedbackForm = new FeedbackFormView;
    m_feedbackForm->setObjectName(QStringLiteral("feedbackForm"));
    m_feedbackForm->setFixedWidth(SettingsLayout::contentWidth);

    m_copyAddressButton = new QPushButton(copyAddressTitle);
    m_copyAddressButton->setObjectName(QStringLiteral("copyAddressButton"));
    m_copyAddressButton->setAutoDefault(false);
    connect(m_copyAddressButton, &QPushButton::clicked, this, [this] { copySupportAddress(); });
    QLabel* address = SettingsLayout::label(supportAddress(), 13);
    address->setObjectName(QStringLiteral("supportAddressLabel"));
    // Selectable as well, so the address can be copied without the button.
    address->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);

    QWidget* stack = SettingsLayout::makeStack({
        {SettingsLayout::makeSectionLabel(QStringLiteral("Feedback"))},
        {m_feedbackForm, 14},
        {SettingsLayout::makeHairline(), 14},
        {SettingsLayout::makeNote(QStringLiteral("If you’d rather write from your own mail, this is the address.")), 6},
        {SettingsLayout::makeRow({address, m_copyAddressButton}, 8)},
    });
    return SettingsLayout::makePane(stack, SettingsLayout::paneWidth);
}

void SettingsWindowController::copySupportAddress()
{
    QGuiApplication::clipboard()->setText(supportAddress());
    // The title reverts by the clock, not by the last click: with clicks at 0 s and 1 s, the first
    // timer restores it at 1.2 s and the second sets it again at 2.2 s.
    m_copyAddressButton->setText(QStringLiteral("Copied"));
    // Each click puts the title back 1.2 s after itself.
    std::erase_if(m_copiedTimers, [](const std::unique_ptr<OneShotTimer>& timer) { return !timer->isActive(); });
    std::unique_ptr<OneShotTimer> timer = timers();
    // The timer is not removed in its own callback, which would destroy the function while it
    // runs; finished timers wait in m_copiedTimers for the next click to clear them.
    timer->onTimeout = [this] { m_copyAddressButton->setText(copyAddressTitle); };
    timer->start(1200);
    // The list keeps the timer alive after this method returns; without it the timer would be
    // destroyed here and the title would stay "Copied". Moving the pointer leaves the running
    // timer itself in place.
    m_copiedTimers.push_back(std::move(timer));
}

} // namespace morwick
