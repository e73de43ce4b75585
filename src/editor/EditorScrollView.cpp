/*
 * Runs the base tiling pass under a flag, so a nested request returns at once.
 */
#include "editor/EditorScrollView.h"

namespace morwick {

EditorScrollView::EditorScrollView(QWidget* parent) : TextScrollView(parent) {}

void EditorScrollView::retile()
{
    if (m_isTiling)
        return;
    m_isTiling = true;
    TextScrollView::retile();
    m_isTiling = false;
}

} // namespace morwick
