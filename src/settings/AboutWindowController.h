#pragma once

#include "platform/commands/Responder.h"

#include <QObject>
#include <QPointer>

class QLabel;
class QWidget;

namespace morwick {

// The small fixed-size About window: the application's icon, its name and
// its version. Made on the first About command and kept for the run.
class AboutWindowController final : public QObject, public Responder {
    Q_OBJECT
public:
    static constexpr int minimumWidth = 280;

    explicit AboutWindowController(QObject* parent = nullptr);
    ~AboutWindowController() override;

    QWidget* window() const { return m_window; }
    QLabel* iconView() const { return m_icon; }
    QLabel* nameLabel() const { return m_name; }
    QLabel* versionLabel() const { return m_version; }

    // Shows the window and makes it key and frontmost.
    void showWindow();
    // The Close Tab command while the window is key: closes it.
    void closeTab();

    bool respondsTo(const QString& action) const override;
    void perform(const QString& action, QObject* sender) override;

protected:
    // Follows the appearance: the window's surface and the version's colour.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildContent();
    void applyColours();

    QPointer<QWidget> m_window;
    QLabel* m_icon = nullptr;
    QLabel* m_name = nullptr;
    QLabel* m_version = nullptr;
};

} // namespace morwick
