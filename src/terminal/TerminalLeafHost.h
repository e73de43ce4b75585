#pragma once

#include <QWidget>

#include <functional>
#include <memory>

namespace morwick {

class TerminalSession;

// One pane of the terminal drawer: it holds the terminal view of one
// session, inset by a small margin at the left and top, sizes it and starts
// the shell once the pane is shown with room for a terminal. A pane is
// disposable (the drawer makes new ones on every rebuild): it gives the
// terminal view back when it goes, so the terminal and its shell outlive it.
// A mouse press anywhere in it runs onActivate before the terminal sees the
// press.
class TerminalLeafHost : public QWidget {
    Q_OBJECT
public:
    explicit TerminalLeafHost(std::shared_ptr<TerminalSession> session, QWidget* parent = nullptr);
    ~TerminalLeafHost() override;

    TerminalSession* session() const { return m_session.get(); }
    const std::shared_ptr<TerminalSession>& sharedSession() const { return m_session; }
    std::function<void()> onActivate;

    // Places the terminal view in the inset frame (only the frame while its
    // size is frozen) and starts the shell on the next turn when the pane is
    // shown; nothing when the frame would be under 40 x 24.
    void syncTerminalFrameAndStart();
    // The frame the terminal view takes in a pane of `size`.
    static QRectF terminalFrame(const QSizeF& size);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void adopt();

    std::shared_ptr<TerminalSession> m_session;
};

} // namespace morwick
