#pragma once

#include "platform/text/TextView.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QLineEdit;

namespace morwick {

// The find bar of one pane; the pane owns it and slides it open under its
// tab bar.
//
// This is the bar as the pane hosts it before searching exists: the search
// field, the text view it will search (held weakly), the replace-row flag,
// seeding and focusing the field, and the two callbacks the pane listens
// to. Searching, matches and replacing come with the find bar itself.
class FindBarView : public QWidget {
    Q_OBJECT
public:
    explicit FindBarView(QWidget* parent = nullptr);

    TextView* textView() const { return m_textView; }
    void setTextView(TextView* view) { m_textView = view; }
    bool isReplaceShown() const { return m_isReplaceShown; }
    QLineEdit* searchField() const { return m_searchField; }

    // The bar asks to close (Escape).
    std::function<void()> onDismiss;
    // The replace row was shown or hidden; the flag says whether to animate.
    std::function<void(bool animate)> onHeightChange;

    // A single-line seed replaces the search text; focuses and selects the
    // search field.
    void activate(const std::optional<QString>& seed);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QPointer<TextView> m_textView;
    bool m_isReplaceShown = false;
    QLineEdit* m_searchField = nullptr;
};

} // namespace morwick
