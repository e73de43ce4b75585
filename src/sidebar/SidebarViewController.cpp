#include "sidebar/SidebarViewController.h"

#include "core/Theme.h"

#include <QDir>
#include <QPainter>
#include <QWidget>

namespace morwick {

namespace {

class SidebarView final : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Theme::sidebarSurface().current());
    }
};

} // namespace

SidebarViewController::SidebarViewController() = default;

SidebarViewController::~SidebarViewController()
{
    if (m_view && !m_view->parent())
        delete m_view.data();
}

QWidget* SidebarViewController::view()
{
    if (!m_view)
        m_view = new SidebarView;
    return m_view;
}

void SidebarViewController::setRoot(const QString& folder)
{
    m_rootFolder = QDir::cleanPath(QDir(folder).absolutePath());
}

} // namespace morwick
