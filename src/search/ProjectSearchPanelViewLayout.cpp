// The find-in-folder panel's controls: building them, placing them at the
// interface scale, the replace row and the hairline above the results.

#include "search/ProjectSearchPanelView.h"

#include "core/AppSettings.h"
#include "core/ChromeFont.h"
#include "core/ChromeMetrics.h"
#include "core/Defaults.h"
#include "core/Theme.h"
#include "search/FindField.h"
#include "search/FindPushButton.h"
#include "search/FindToggleButton.h"
#include "search/ProjectSearchOutlineView.h"
#include "search/ReplaceDisclosure.h"
#include "search/SearchResultModel.h"
#include "search/SearchResultRowDelegate.h"
#include "widgets/RoundedFieldBox.h"

#include <QCheckBox>
#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QWindow>

#include <array>
#include <cmath>

namespace morwick {

// Boxes come before the fields that are made inside them, and the model and delegate before the
// outline that uses them. The closing steps also run in a fixed order: the stored state is read
// first, because the layout they trigger already places the replace row by m_showsReplace.
void ProjectSearchPanelView::buildUI()
{
    m_searchBox = new RoundedFieldBox(this);
    m_replaceBox = new RoundedFieldBox(this);
    m_searchField = FindField::make(QStringLiteral("Find in folder…"), m_searchBox);
    m_replaceField = FindField::make(QStringLiteral("Replace with"), m_replaceBox);
    m_caseButton = new FindToggleButton(QStringLiteral("Aa"), QStringLiteral("Match upper and lower case exactly"), this);
    m_wordButton = new FindToggleButton(QStringLiteral("W"), QStringLiteral("Whole word only"), this);
    m_regexButton = new FindToggleButton(QStringLiteral(".*"), QStringLiteral("Regular expression"), this);
    m_replaceToggle = new QCheckBox(QStringLiteral("Replace"), this);
    m_replaceAllButton = new FindPushButton(QStringLiteral("Replace All"), this);
    m_summaryLabel = new QLabel(this);
    // Left to detect the format, a label could take a summary with angle brackets in it for rich
    // text; this shows the characters as they are.
    m_summaryLabel->setTextFormat(Qt::PlainText);
    m_summaryLabel->setWordWrap(false);

    m_model = new SearchResultModel(this);
    m_delegate = new SearchResultRowDelegate(this);
    m_outline = new ProjectSearchOutlineView(this);
    m_outline->setModel(m_model);
    m_outline->setItemDelegate(m_delegate);
    m_outline->setHeaderHidden(true);
    m_outline->setAccessibleName(QStringLiteral("Results"));
    // The view measures one row and uses that height for all, so the delegate must give file rows
    // and match rows the same height.
    m_outline->setUniformRowHeights(true);
    // Double clicks go to rowClicked below; the view's own expanding would act on the same click a
    // second time.
    m_outline->setExpandsOnDoubleClick(false);
    m_outline->setFrameShape(QFrame::NoFrame);
    m_outline->setSelectionMode(QAbstractItemView::SingleSelection);
    m_outline->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_outline->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_outline->setAttribute(Qt::WA_MacShowFocusRect, false);
    // The outline paints no background of its own, so the surface that paintEvent fills shows
    // through behind the rows.
    m_outline->viewport()->setAutoFillBackground(false);
    m_outline->setAutoFillBackground(false);
    m_outline->setStyleSheet(QStringLiteral("QTreeView { background: transparent; }"));

    m_fieldKeys.watch(m_searchField, m_searchBox);
    m_fieldKeys.watch(m_replaceField, m_replaceBox);
    // textEdited reports the user's edits and not setText, so a text that code puts in the field
    // neither drops the summary's note nor starts the pause.
    connect(m_searchField, &QLineEdit::textEdited, this, [this] {
        userActed();
        m_pendingSearch->start(debounceMilliseconds);
    });
    connect(m_replaceField, &QLineEdit::textEdited, this, [this] { userActed(); });
    // clicked is not emitted by setChecked, so setting a toggle from code does not come back here
    // as a user's change.
    for (FindToggleButton* toggle : {m_caseButton, m_wordButton, m_regexButton})
        connect(toggle, &QAbstractButton::clicked, this, [this] { optionsChanged(); });
    connect(m_replaceToggle, &QCheckBox::clicked, this, [this] { toggleReplace(); });
    connect(m_replaceAllButton, &QAbstractButton::clicked, this, [this] { requestReplaceAll(); });
    connect(m_outline, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) { rowClicked(index); });
    connect(m_outline, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) { rowClicked(index); });
    // Collapsed files are kept by path, not by index, because indexes do not survive a rebuild of
    // the model while paths do.
    connect(m_outline, &QTreeView::collapsed, this, [this](const QModelIndex& index) {
        if (const SearchFileResult* file = m_model->file(index); file && !m_rebuilding)
            m_collapsedFiles.insert(file->path);
    });
    connect(m_outline, &QTreeView::expanded, this, [this](const QModelIndex& index) {
        if (const SearchFileResult* file = m_model->file(index); file && !m_rebuilding)
            m_collapsedFiles.remove(file->path);
    });
    // A view can have a current index with nothing selected. An invalid index then tells openRow
    // that no row was picked.
    m_outline->onActivateRow = [this] {
        openRow(m_outline->selectionModel()->hasSelection() ? m_outline->currentIndex() : QModelIndex());
    };
    m_outline->onCancel = [this] {
        if (onDismiss) {
            // A copy is called because the owner may clear onDismiss or delete the panel in
            // response, and a std::function must not be destroyed while it runs.
            const auto dismiss = onDismiss;
            dismiss();
        }
    };

    connect(&AppSettings::shared(), &AppSettings::interfaceScaleChanged, this, [this] { applyChromeMetrics(); });

    // Tab goes from the search field to the replace field (when shown) and
    // on to the results.
    setTabOrder(m_searchField, m_replaceField);
    setTabOrder(m_replaceField, m_outline);
    m_showsReplace = Defaults::store().boolValue(showsReplaceKey);
    // The value goes straight back, so the key is set from here on even if nothing had stored it
    // before.
    Defaults::store().setBool(showsReplaceKey, m_showsReplace);
    m_replaceAllButton->setEnabled(false);
    restoreOptions();
    applyChromeMetrics();
    applyReplaceShown();
    updateSummary();
}

// Runs once while building and again at each change of the interface scale. Fonts and styles are
// set before layoutControls, which derives widths and heights from the size hints they produce.
void ProjectSearchPanelView::applyChromeMetrics()
{
    const QFont fieldFont = ChromeFont::system(Chrome::size(12.5, 9));
    m_searchField->setFont(fieldFont);
    m_replaceField->setFont(fieldFont);
    m_summaryLabel->setFont(ChromeFont::system(Chrome::size(11, 9), QFont::Medium));
    ReplaceDisclosure::style(m_replaceToggle);
    for (FindToggleButton* toggle : {m_caseButton, m_wordButton, m_regexButton}) {
        toggle->restyle();
        toggle->update();
    }
    m_replaceAllButton->restyle();
    m_replaceAllButton->update();
    const int rowHeight = int(std::lround(Chrome::pad(22)));
    m_delegate->setRowHeight(rowHeight);
    m_outline->setIndentation(int(std::lround(Chrome::pad(14))));
    // Resetting also makes the view forget which rows were expanded, so the same results are shown
    // again right after it.
    m_outline->reset();
    showResults(m_results, m_hitLimit);
    layoutControls();
    update();
}

void ProjectSearchPanelView::applyReplaceShown()
{
    m_replaceToggle->setChecked(m_showsReplace);
    m_replaceBox->setVisible(m_showsReplace);
    m_replaceAllButton->setVisible(m_showsReplace);
    // Takes the hidden field out of the Tab chain; the order set in buildUI stays and applies
    // again once the row is shown.
    m_replaceField->setFocusPolicy(m_showsReplace ? Qt::StrongFocus : Qt::NoFocus);
    layoutControls();
}

// Works from top to bottom with y as the running position: each row is placed at y, then adds its
// height and a gap. The two fields are the exception, as their coordinates are relative to their
// boxes, so each box must be placed before its field.
void ProjectSearchPanelView::layoutControls()
{
    const double edge = Chrome::pad(10);
    const double boxHeight = Chrome::pad(26);
    const double buttonHeight = Chrome::pad(26) - Chrome::pad(4);
    const double w = width();
    const auto place = [](QWidget* widget, double x, double y, double width, double height) {
        // Negative sizes, as in a panel narrower than its margins, become zero. Fractions grow
        // outward to whole pixels: x 10.5 with width 20 covers 10 to 31, so 21 pixels.
        widget->setGeometry(QRectF(x, y, std::max(0.0, width), std::max(0.0, height)).toAlignedRect());
    };
    const auto hintWidth = [](const QWidget* widget) { return double(widget->sizeHint().width()); };

    const double boxRight = w - edge;
    double y = Chrome::pad(8);
    place(m_searchBox, edge, y, boxRight - edge, boxHeight);
    const double inset = Chrome::pad(9);
    const double fieldHeight = m_searchField->sizeHint().height();
    place(m_searchField, inset, (boxHeight - fieldHeight) / 2, m_searchBox->width() - 2 * inset, fieldHeight);
    y += boxHeight + Chrome::pad(6);

    // In a narrow sidebar nothing shrinks out of sight: the toggles give up
    // some of the room around their titles (never the titles), and the
    // checkbox and Replace All each go on a row of their own when they have
    // no room beside the others.
    const double room = boxRight - edge;
    const std::array<FindToggleButton*, 3> toggles{m_caseButton, m_wordButton, m_regexButton};
    double togglesWidth = 2 * Chrome::pad(2);
    for (FindToggleButton* toggle : toggles)
        togglesWidth += hintWidth(toggle);
    // With hints of 32 each, gaps of 4 in all and a room of 80, the factor is 80 / 100 = 0.8 and
    // each toggle gets floor(25.6) = 25. Ample room leaves the factor at 1, so toggles never grow
    // past their hints.
    const double squeeze = std::min(1.0, room / togglesWidth);
    double x = edge;
    for (FindToggleButton* toggle : toggles) {
        const double title = std::ceil(QFontMetricsF(toggle->font()).horizontalAdvance(toggle->text()));
        // The title's width is the floor: a title of 22 with a hint of 32 and a factor of 0.5 gets
        // 22, not 16.
        const double tw = std::max(title, std::floor(hintWidth(toggle) * squeeze));
        place(toggle, x, y, tw, buttonHeight);
        x += tw + Chrome::pad(2);
    }
    const double checkWidth = std::min(hintWidth(m_replaceToggle), room);
    const double checkHeight = m_replaceToggle->sizeHint().height();
    // x already includes the gap after the last toggle. If pad returned its argument, toggles of
    // 32 would end at x = 112, and a checkbox of 70 would need boxRight to be at least 188.
    if (x + Chrome::pad(6) + checkWidth <= boxRight) {
        place(m_replaceToggle, boxRight - checkWidth, y + (buttonHeight - checkHeight) / 2, checkWidth, checkHeight);
        y += buttonHeight;
    } else {
        y += buttonHeight + Chrome::pad(4);
        place(m_replaceToggle, boxRight - checkWidth, y, checkWidth, checkHeight);
        y += checkHeight;
    }

    if (m_showsReplace) {
        y += Chrome::pad(6);
        const double allWidth = std::min(hintWidth(m_replaceAllButton), room);
        // The replace field keeps room for a few characters of the replacement.
        const double fieldMinimum = Chrome::pad(64);
        // For example, with pads taken at face value and a button of 90, a room of 180 leaves the
        // field 82 and both share a row; a room of 150 leaves 52, below 64, and the button moves
        // under the field.
        if (room - allWidth - Chrome::pad(8) >= fieldMinimum) {
            place(m_replaceAllButton, boxRight - allWidth, y + (boxHeight - buttonHeight) / 2, allWidth, buttonHeight);
            place(m_replaceBox, edge, y, room - allWidth - Chrome::pad(8), boxHeight);
            y += boxHeight;
        } else {
            place(m_replaceBox, edge, y, room, boxHeight);
            y += boxHeight + Chrome::pad(6);
            place(m_replaceAllButton, boxRight - allWidth, y, allWidth, buttonHeight);
            y += buttonHeight;
        }
        // The search field's height serves here too, since applyChromeMetrics gives both fields
        // the same font.
        place(m_replaceField, inset, (boxHeight - fieldHeight) / 2, m_replaceBox->width() - 2 * inset, fieldHeight);
    }

    y += Chrome::pad(6) + 1;
    double resultsTop = y;
    // Without a summary the results move up into its place; the label keeps its old geometry but
    // its text is emptied below.
    if (!m_summaryText.isEmpty()) {
        const double summaryHeight = QFontMetricsF(m_summaryLabel->font()).height();
        place(m_summaryLabel, edge + 1, y, boxRight - edge - 1, summaryHeight);
        resultsTop = y + summaryHeight + Chrome::pad(7);
    }
    // Has to follow the placing of the label, whose new width decides where the text is cut.
    elideSummary();
    place(m_outline, 0, resultsTop, w, height() - resultsTop);
    update();
}

// The summary keeps to one line: a text too long for it loses its tail to an
// ellipsis, and the whole text stays the label's tooltip and accessible name.
void ProjectSearchPanelView::elideSummary()
{
    // Cuts from m_summaryText, never from the label's own text, so a wider panel brings the lost
    // tail back.
    const QString shown =
        m_summaryLabel->fontMetrics().elidedText(m_summaryText, Qt::ElideRight, std::max(0, m_summaryLabel->width()));
    m_summaryLabel->setText(shown);
    // The tooltip is there just while the text is cut.
    m_summaryLabel->setToolTip(shown == m_summaryText ? QString() : m_summaryText);
    m_summaryLabel->setAccessibleName(m_summaryText);
}

void ProjectSearchPanelView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutControls();
}

void ProjectSearchPanelView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The colours are looked up at each paint, so a repaint is enough to follow a new palette.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        update();
}

// The hairline above the results, one device pixel high.
void ProjectSearchPanelView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Theme::sidebarSurface().current());
    const double top = m_outline->geometry().top();
    // The outline has not been placed below any controls yet, so there is no edge to draw.
    if (top <= 0)
        return;
    // Before the native window exists there is no handle to ask, and a ratio of 2 is assumed. At 2
    // the line is 0.5 high: with the outline at 100 it fills 99.5 to 100, just outside the
    // outline, which as a child paints over the panel.
    const double pixel = 1.0 / (window() && window()->windowHandle() ? window()->windowHandle()->devicePixelRatio() : 2.0);
    const QColor color = Theme::separatorPair().chosen(Theme::increasesContrast()).current();
    painter.fillRect(QRectF(0, top - pixel, width(), pixel), color);
}

} // namespace morwick
