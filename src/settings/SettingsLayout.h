#pragma once

#include "settings/HairlineView.h"
#include "settings/SettingsGroupView.h"
#include "settings/SettingsSectionLabel.h"
#include "settings/UtilityWindow.h"

#include <QFont>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

class QAbstractScrollArea;
class QLabel;
class QWidget;

namespace morwick {

// The pieces every pane of the settings windows is built from: panes of a
// fixed width, stacks of views, groups of rows, section captions, notes and
// hairlines. Sizes are the chrome's points (see ChromeFont).
namespace SettingsLayout {

enum class Tone { primary, secondary };

// The width of every settings pane and of the content inside it.
inline constexpr int paneWidth = 560;
inline constexpr int contentWidth = 512;

std::unique_ptr<UtilityWindow> makeUtilityWindow(const QString& title);
void centre(QWidget* window);

// A plain label in the system font of that size, in the label or the
// secondary label colour.
QLabel* label(const QString& text, double size, QFont::Weight weight = QFont::Normal, Tone tone = Tone::primary);
// A field or a scroll area that draws no background of its own; its text
// keeps the application's colours, so it follows a change of theme.
void clearBackground(QWidget* widget);
// A list drawn on the theme's panel surface with rounded corners; applied
// again when the appearance changes.
void paintAsPanel(QAbstractScrollArea* list);
// A frameless list of a fixed size on the panel surface, scrolling down only.
void makePanelList(QAbstractScrollArea* list, int width, int height);
// The views side by side with that spacing; a null view is a stretch.
QWidget* makeRow(const QList<QWidget*>& views, int spacing);

// A pane of the given width holding the content centred, 22 points below
// its top, with 26 points to spare below the content.
QWidget* makePane(QWidget* content, int width);
// A group of rows of the given width.
SettingsGroupView* makeGroup(const QList<SettingsGroupView::Row>& rows, int width);

// One view of a stack, with the room after it when it is not the usual.
struct StackItem {
    StackItem(QWidget* view, std::optional<int> spacingAfter = std::nullopt)
        : view(view)
        , spacingAfter(spacingAfter)
    {
    }
    QWidget* view = nullptr;
    std::optional<int> spacingAfter;
};
// A vertical, leading-aligned stack: 18 points between views, 4 after a
// section caption, unless an item says otherwise.
QWidget* makeStack(const QList<StackItem>& items);

SettingsSectionLabel* makeSectionLabel(const QString& title);
// A wrapping note 512 points wide in the small secondary text.
QLabel* makeNote(const QString& text);
HairlineView* makeHairline();

} // namespace SettingsLayout

} // namespace morwick
