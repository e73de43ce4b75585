#pragma once

#include "platform/OneShotTimer.h"
#include "platform/QtOneShotTimer.h"
#include "quickopen/OverlayListModel.h"
#include "quickopen/OverlayRowDelegate.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QLineEdit;
class QListView;

namespace morwick {

class QuickOpenFieldBoxView;
class QuickOpenFieldIcon;
class QuickOpenPanelView;
class QuickOpenScrimView;

// The views of a keyboard overlay, shared by quick open and the command
// palette: the scrim, the rounded panel 42 points below the host's top and
// centred, the 48-point field box with its icon and field, and the list
// under it, whose height the owner sets in rows. It lays itself out, turns
// the field's list keys into commands for its owner and reports clicks. It
// owns its views for its whole life; showing puts the scrim into a host,
// closing takes it out again.
class OverlayListPanel : public QObject {
    Q_OBJECT
public:
    struct Config {
        QString symbol;
        QString placeholder;
        int rowHeight = 46;
        double maximumWidth = 680;
        OverlayRowDelegate::Style style = OverlayRowDelegate::Style::twoLines;
        // The wait before rows that replaced others are told to a reader.
        OneShotTimers timers = QtOneShotTimer::make;
    };
    explicit OverlayListPanel(Config config, QObject* parent = nullptr);
    ~OverlayListPanel() override;

    QuickOpenScrimView* scrim() const;
    QuickOpenPanelView* panel() const { return m_panel; }
    QLineEdit* field() const { return m_field; }
    QListView* list() const { return m_list; }
    OverlayListModel* model() const { return m_model; }

    // In a host and not fading out.
    bool isShown() const;
    // In a host, shown or fading out.
    bool isInHost() const;

    // Runs `fill` (which sets the field's text and the rows the panel opens
    // with), puts the scrim into `host`, sized to it and following it, fades
    // it in and gives the field the keyboard. What `fill` changes is not told
    // to a reader, who finds the field, its text and its selected row once
    // the field has the keyboard: told before, it would move the reader to
    // the field (or a row) ahead of the keyboard, and the field taking the
    // keyboard would then be no news. The rows it opens with are told once
    // the user moves among them or a key replaces them.
    void showIn(QWidget* host, const std::function<void()>& fill = {});
    // Fades out; `whenRemoved` runs once the scrim left its host.
    void close(std::function<void()> whenRemoved);

    // Replaces the rows; `visibleRows` of them fit the list, the rest scroll.
    void setRows(int count, OverlayListModel::Provider provider, int visibleRows);
    int rowCount() const;
    int selectedRow() const;
    // Selects the row alone and scrolls it into view; -1 clears the selection.
    // The selected row is the reader's focus while the field keeps the
    // keyboard: a row moved to among the same rows is told at once; in rows
    // that replaced others it is told once they have stood `settleDelay`,
    // so that a run of keys that replaces the rows again and again tells
    // no row that is gone by the time a reader looks at it.
    void selectRow(int row);
    static constexpr int settleDelay = 500;
    double listHeight() const { return m_listHeight; }
    double panelWidth() const { return m_panelWidth; }
    // The panel's width for an overlay host of that width (none measured:
    // 600): 80 %, between 320 and the maximum.
    static double panelWidth(double available, double maximum);

    std::function<void(const QString& text)> onTextChanged;
    // The list keys of the field: Down (+1) and Up (-1), Return, Escape.
    std::function<void(int step)> onMoveSelection;
    std::function<void()> onChoose;
    std::function<void()> onCancel;
    // Backspace: answers whether it was used; if not, the field deletes.
    std::function<bool()> onDeleteBackward;
    std::function<void(int row)> onRowClicked;
    // A click on the dimmed area.
    std::function<void()> onDismiss;
    // While the panel shows, the keyboard went to another widget of its
    // window (a command moved it): the panel is left behind.
    std::function<void()> onKeyboardLeft;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void layout();
    void noticeKeyboardLeaving();
    void tellSelectedRow();
    void shapeListViewport();
    void watchForChanges();

    Config m_config;
    QPointer<QuickOpenScrimView> m_scrim;
    QuickOpenPanelView* m_panel = nullptr;
    QuickOpenFieldBoxView* m_fieldBox = nullptr;
    QuickOpenFieldIcon* m_icon = nullptr;
    QLineEdit* m_field = nullptr;
    QListView* m_list = nullptr;
    // The list's viewport, compared by address alone: its events arrive
    // while the list is being destroyed.
    QWidget* m_rowsArea = nullptr;
    OverlayListModel* m_model = nullptr;
    // Runs while new rows have not stood long enough to be told.
    std::unique_ptr<OneShotTimer> m_settling;
    QPointer<QWidget> m_host;
    double m_listHeight = 0;
    double m_panelWidth = 560;
};

} // namespace morwick
