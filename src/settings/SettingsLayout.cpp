/*
 * Makes and dresses the plain widgets that a settings pane is composed of. The builders return new
 * widgets without a parent, and adding one to a row, stack or pane hands it to that container
 * through its layout. A pane is put together from the inside out: captions, notes and groups go
 * into a stack, and the finished stack goes into makePane, which measures it once and fixes the
 * pane's size.
 */
#include "settings/SettingsLayout.h"

#include "core/ChromeFont.h"
#include "core/ChromeMetrics.h"
#include "core/Theme.h"
#include "settings/HairlineView.h"
#include "settings/SettingsLabel.h"
#include "settings/SettingsSectionLabel.h"
#include "settings/UtilityWindow.h"

#include <QAbstractScrollArea>
#include <QHBoxLayout>
#include <QPalette>
#include <QVBoxLayout>

namespace morwick::SettingsLayout {

std::unique_ptr<UtilityWindow> makeUtilityWindow(const QString& title)
{
    return std::make_unique<UtilityWindow>(title);
}

// A null pointer or a window of another type is left alone, since the cast then gives null.
void centre(QWidget* window)
{
    if (auto* utility = qobject_cast<UtilityWindow*>(window))
        utility->centre();
}

QLabel* label(const QString& text, double size, QFont::Weight weight, Tone tone)
{
    auto* result = new SettingsLabel(text, tone == Tone::primary ? Theme::labelColor() : Theme::systemSecondaryLabel());
    result->setFont(ChromeFont::system(size, weight));
    return result;
}

void clearBackground(QWidget* widget)
{
    // Only the surfaces are set: every other colour (the text above all)
    // stays the application's, and so follows a change of theme. A style
    // sheet would fix the colours of the theme it was applied under.
    const auto clear = [](QWidget* surface) {
        surface->setAutoFillBackground(false);
        QPalette colours = surface->palette();
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            colours.setColor(group, QPalette::Base, Qt::transparent);
            colours.setColor(group, QPalette::Window, Qt::transparent);
        }
        surface->setPalette(colours);
    };
    // A scroll area shows its content on a separate viewport widget, which has to be cleared as
    // well.
    clear(widget);
    if (auto* area = qobject_cast<QAbstractScrollArea*>(widget))
        clear(area->viewport());
}

void paintAsPanel(QAbstractScrollArea* list)
{
    // The colour is written into the sheet as fixed text, alpha included, so the sheet holds the
    // theme of the moment of the call.
    list->setStyleSheet(QStringLiteral("QAbstractScrollArea { background: %1; border-radius: %2px; }")
                            .arg(Theme::panelSurface().current().name(QColor::HexArgb))
                            .arg(Chrome::pad(6)));
}

void makePanelList(QAbstractScrollArea* list, int width, int height)
{
    list->setFixedSize(width, height);
    list->setFrameShape(QFrame::NoFrame);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    paintAsPanel(list);
}

QWidget* makeRow(const QList<QWidget*>& views, int spacing)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    // With {a, b, null, c} the stretch takes the spare width, so a and b stay at the leading edge
    // and c goes to the trailing one.
    for (QWidget* view : views) {
        if (view)
            layout->addWidget(view);
        else
            layout->addStretch(1);
    }
    return row;
}

QWidget* makePane(QWidget* content, int width)
{
    auto* pane = new QWidget;
    auto* layout = new QVBoxLayout(pane);
    layout->setContentsMargins(0, 22, 0, 26);
    layout->setSpacing(0);
    layout->addWidget(content, 0, Qt::AlignHCenter | Qt::AlignTop);
    layout->activate();
    content->adjustSize();
    // 48 is the top margin of 22 plus the bottom one of 26: content 300 high gives a pane of 348.
    pane->setFixedSize(width, content->sizeHint().height() + 48);
    return pane;
}

SettingsGroupView* makeGroup(const QList<SettingsGroupView::Row>& rows, int width)
{
    auto* group = new SettingsGroupView(width);
    for (const SettingsGroupView::Row& row : rows)
        group->addRow(row);
    return group;
}

QWidget* makeStack(const QList<StackItem>& items)
{
    auto* stack = new QWidget;
    auto* layout = new QVBoxLayout(stack);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (qsizetype i = 0; i < items.size(); ++i) {
        const StackItem& item = items.at(i);
        layout->addWidget(item.view, 0, Qt::AlignLeft);
        // The last view gets no space after it, even if its item asks for some.
        if (i + 1 == items.size())
            break;
        // The gap depends on the view above it: 4 after a caption, 18 after another view, and an
        // item's own value before either.
        const bool caption = qobject_cast<SettingsSectionLabel*>(item.view) != nullptr;
        layout->addSpacing(item.spacingAfter.value_or(caption ? 4 : 18));
    }
    return stack;
}

SettingsSectionLabel* makeSectionLabel(const QString& title)
{
    auto* caption = new SettingsSectionLabel(title.toUpper(), Theme::systemSecondaryLabel());
    QFont font = ChromeFont::system(10.5, QFont::DemiBold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.7);
    caption->setFont(font);
    return caption;
}

QLabel* makeNote(const QString& text)
{
    auto* note = new SettingsLabel(text, Theme::systemSecondaryLabel());
    note->setFont(ChromeFont::system(11));
    note->setWordWrap(true);
    note->setTextInteractionFlags(Qt::NoTextInteraction);
    // The fixed width decides where the text wraps, and so how high the note becomes.
    note->setFixedWidth(contentWidth);
    return note;
}

HairlineView* makeHairline()
{
    auto* line = new HairlineView;
    line->setFixedSize(contentWidth, 1);
    return line;
}

} // namespace morwick::SettingsLayout
