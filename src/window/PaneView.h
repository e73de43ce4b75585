#pragma once

#include "platform/commands/Responder.h"

#include <QPointer>
#include <QWidget>

namespace morwick {

class PaneViewController;

// The root widget of a pane (its tab bar over its content area). It stands
// for its pane in the focus walk, so the pane's own commands reach the pane
// that holds the keyboard focus; once its pane is gone it answers none.
class PaneView : public QWidget, public Responder {
    Q_OBJECT
public:
    explicit PaneView(PaneViewController& pane);

    bool respondsTo(const QString& action) const override;
    void perform(const QString& action, QObject* sender) override;
    bool validate(MenuItem* item) override;

private:
    QPointer<PaneViewController> m_pane;
};

} // namespace morwick
