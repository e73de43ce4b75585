#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;

namespace morwick {

class ChromeButton;

// The find interface of a terminal view: a small strip laid over the view's
// top right corner with the search field, the "3 of 12" count, previous and
// next buttons and a done button. Return steps to the next match,
// Shift+Return to the previous one, Escape closes. It holds no matches: the
// view searches and tells it the count.
class TerminalFindBar : public QWidget {
    Q_OBJECT
public:
    explicit TerminalFindBar(QWidget* parent = nullptr);

    QLineEdit* searchField() const { return m_field; }
    QString searchText() const;
    // Puts `text` in the field without reporting a change.
    void setSearchText(const QString& text);
    // "3 of 12", "No results", or nothing for an empty field.
    void setCount(int current, int total);
    QString countText() const;

    // The field's text changed (typing).
    std::function<void(const QString&)> onTextChange;
    std::function<void()> onNext;
    std::function<void()> onPrevious;
    std::function<void()> onDismiss;

    // Places the bar at the top right of its parent, as wide as the parent
    // allows.
    void placeInParent();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QLineEdit* m_field = nullptr;
    QLabel* m_count = nullptr;
    ChromeButton* m_previous = nullptr;
    ChromeButton* m_next = nullptr;
    ChromeButton* m_done = nullptr;
    bool m_settingText = false;
};

} // namespace morwick
