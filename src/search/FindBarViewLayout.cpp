// The find bar's controls: building them, placing them in the search row
// and the replace row at the interface scale, the replace row, drawing.

#include "search/FindBarView.h"

#include "core/AppSettings.h"
#include "core/ChromeFont.h"
#include "core/ChromeMetrics.h"
#include "core/Theme.h"
#include "search/FindField.h"
#include "search/FindPushButton.h"
#include "search/FindToggleButton.h"
#include "search/ReplaceDisclosure.h"
#include "widgets/ChromeButton.h"
#include "widgets/RoundedFieldBox.h"

#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>

#include <cmath>

namespace morwick {

void FindBarView::buildUI()
{
    m_replaceToggle = new QCheckBox(QStringLiteral("Replace"), this);
    m_searchBox = new RoundedFieldBox(this);
    m_replaceBox = new RoundedFieldBox(this);
    m_searchField = FindField::make(QStringLiteral("Find"), m_searchBox);
    m_replaceField = FindField::make(QStringLiteral("Replace with"), m_replaceBox);
    m_countLabel = new QLabel(this);
    m_countLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_caseButton = new FindToggleButton(QStringLiteral("Aa"), QStringLiteral("Match upper and lower case exactly"), this);
    m_wordButton = new FindToggleButton(QStringLiteral("W"), QStringLiteral("Whole word only"), this);
    m_regexButton = new FindToggleButton(QStringLiteral(".*"), QStringLiteral("Regular expression"), this);
    m_prevButton = new ChromeButton(QStringLiteral("chevron.up"), QStringLiteral("Previous Match (Ctrl+Shift+G)"), 12, this);
    m_nextButton = new ChromeButton(QStringLiteral("chevron.down"), QStringLiteral("Next Match (Ctrl+G)"), 12, this);
    m_closeButton = new ChromeButton(QStringLiteral("xmark"), QStringLiteral("Done (Esc)"), 12, this);
    m_replaceButton = new FindPushButton(QStringLiteral("Replace"), this);
    m_replaceAllButton = new FindPushButton(QStringLiteral("All"), this);
    // "All" beside the replace field is clear to the eye; a reader that
    // comes to the button alone hears what it does.
    m_replaceAllButton->setAccessibleName(QStringLiteral("Replace All"));
    // Tab goes through the search row as it shows: the "Replace" box stands
    // after the toggles, before the previous and next buttons.
    setTabOrder(m_regexButton, m_replaceToggle);
    setTabOrder(m_replaceToggle, m_prevButton);

    m_fieldKeys.watch(m_searchField, m_searchBox);
    m_fieldKeys.watch(m_replaceField, m_replaceBox);
    connect(m_searchField, &QLineEdit::textEdited, this, [this] { setNeedsSearch(true); });
    // Toggled, not clicked: a screen reader's toggle action changes the box
    // without a click.
    connect(m_replaceToggle, &QCheckBox::toggled, this, [this](bool on) {
        if (on != m_isReplaceShown)
            toggleReplace();
    });
    for (FindToggleButton* toggle : {m_caseButton, m_wordButton, m_regexButton})
        connect(toggle, &QAbstractButton::clicked, this, [this] { runSearch(false); });
    connect(m_prevButton, &QAbstractButton::clicked, this, [this] { findPrevious(); });
    connect(m_nextButton, &QAbstractButton::clicked, this, [this] { findNext(); });
    connect(m_closeButton, &QAbstractButton::clicked, this, [this] {
        if (onDismiss) {
            const auto dismiss = onDismiss;
            dismiss();
        }
    });
    connect(m_replaceButton, &QAbstractButton::clicked, this, [this] { replaceCurrent(); });
    connect(m_replaceAllButton, &QAbstractButton::clicked, this, [this] { replaceAll(); });

    connect(&AppSettings::shared(), &AppSettings::interfaceScaleChanged, this, [this] { applyChromeMetrics(); });
    applyChromeMetrics();
    setReplaceShown(false, false);
    updateCount();
}

void FindBarView::applyChromeMetrics()
{
    const QFont fieldFont = ChromeFont::system(Chrome::size(12.5, 9));
    m_searchField->setFont(fieldFont);
    m_replaceField->setFont(fieldFont);
    m_countLabel->setFont(ChromeFont::system(Chrome::size(11, 9), QFont::Medium));
    ReplaceDisclosure::style(m_replaceToggle);
    for (FindToggleButton* toggle : {m_caseButton, m_wordButton, m_regexButton}) {
        toggle->restyle();
        toggle->update();
    }
    for (FindPushButton* button : {m_replaceButton, m_replaceAllButton}) {
        button->restyle();
        button->update();
    }
    for (ChromeButton* button : {m_prevButton, m_nextButton, m_closeButton})
        button->applyChromeMetrics();
    layoutControls();
    update();
}

// The search row: the field box takes what the row leaves; after it the
// three toggles, the replace checkbox, the count (as wide as its text), the
// previous and next buttons, and the done button against the right edge.
// The replace row: the replacement box, then "Replace" and "All" against
// the right edge. Rows are pad(38) high; boxes pad(38) - pad(12) high and
// pad(6) below the row's top; toggles and push buttons pad(38) - pad(14)
// high; the symbol buttons pad(24) square. A row too narrow for all of it
// keeps its leading edge: its box gives up its width first, down to none,
// and what still does not fit goes past the right edge.
void FindBarView::layoutControls()
{
    const double edge = Chrome::pad(10);
    const double top = Chrome::pad(6);
    const double fieldHeight = Chrome::pad(38) - Chrome::pad(12);
    const double toggleHeight = Chrome::pad(38) - Chrome::pad(14);
    const double side = Chrome::pad(24);
    const double centre = top + fieldHeight / 2;
    const double w = width();
    const auto place = [](QWidget* widget, double x, double centreY, double width, double height) {
        widget->setGeometry(QRectF(x, centreY - height / 2, std::max(0.0, width), height).toAlignedRect());
    };
    const auto hintWidth = [](const QWidget* widget) { return double(widget->sizeHint().width()); };

    // Each control after the box, with the gap before it.
    struct Slot {
        QWidget* widget;
        double gap;
        double width;
        double height;
    };
    const double countWidth = std::ceil(QFontMetricsF(m_countLabel->font()).horizontalAdvance(m_countLabel->text()));
    const Slot searchSlots[] = {
        {m_caseButton, Chrome::pad(8), hintWidth(m_caseButton), toggleHeight},
        {m_wordButton, Chrome::pad(2), hintWidth(m_wordButton), toggleHeight},
        {m_regexButton, Chrome::pad(2), hintWidth(m_regexButton), toggleHeight},
        {m_replaceToggle, Chrome::pad(12), hintWidth(m_replaceToggle), double(m_replaceToggle->sizeHint().height())},
        {m_countLabel, Chrome::pad(12), countWidth, fieldHeight},
        {m_prevButton, Chrome::pad(6), side, side},
        {m_nextButton, Chrome::pad(1), side, side},
        {m_closeButton, Chrome::pad(8), side, side},
    };
    const double replaceCentre = top + fieldHeight + Chrome::pad(6) + fieldHeight / 2;
    const Slot replaceSlots[] = {
        {m_replaceButton, Chrome::pad(6), hintWidth(m_replaceButton), toggleHeight},
        {m_replaceAllButton, Chrome::pad(4), hintWidth(m_replaceAllButton), toggleHeight},
    };
    const auto layOutRow = [&](QWidget* box, double rowCentre, const auto& slots) {
        double taken = 0;
        for (const Slot& slot : slots)
            taken += slot.gap + slot.width;
        const double boxWidth = std::max(0.0, w - 2 * edge - taken);
        place(box, edge, rowCentre, boxWidth, fieldHeight);
        double x = edge + boxWidth;
        for (const Slot& slot : slots) {
            x += slot.gap;
            place(slot.widget, x, rowCentre, slot.width, slot.height);
            x += slot.width;
        }
    };
    layOutRow(m_searchBox, centre, searchSlots);
    layOutRow(m_replaceBox, replaceCentre, replaceSlots);

    const double inset = Chrome::pad(9);
    for (QLineEdit* field : {m_searchField, m_replaceField}) {
        const QWidget* box = field->parentWidget();
        const double height = std::min<double>(box->height(), field->sizeHint().height());
        place(field, inset, box->height() / 2.0, box->width() - 2 * inset, height);
    }
}

void FindBarView::setReplaceShown(bool shown, bool animated)
{
    m_isReplaceShown = shown;
    for (QWidget* widget : {static_cast<QWidget*>(m_replaceBox), static_cast<QWidget*>(m_replaceButton),
                            static_cast<QWidget*>(m_replaceAllButton)})
        widget->setVisible(shown);
    m_replaceToggle->setChecked(shown);
    if (onHeightChange)
        onHeightChange(animated);
}

void FindBarView::toggleReplace()
{
    setReplaceShown(m_replaceToggle->isChecked(), true);
    (m_isReplaceShown ? m_replaceField : m_searchField)->setFocus(Qt::OtherFocusReason);
}

void FindBarView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Theme::chrome().current());
    Theme::fillHairline(painter, *this, Theme::separatorPair().chosen(Theme::increasesContrast()).current(),
                        Theme::HairlineEdge::bottom);
}

void FindBarView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutControls();
}

void FindBarView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ThemeChange)
        update();
}

} // namespace morwick
