/*
 * Hands each position change to ReflectBarVisibility before the base class, so hiding by any route
 * reaches the flag and menu item.
 */
#include "editor/shell/ToolBar.h"

#include "editor/resources/EditorResources.h"
#include "editor/shell/MainFrame.h"

IMPLEMENT_DYNAMIC(CMainToolBar, COXCoolToolBar)

BEGIN_MESSAGE_MAP(CMainToolBar, COXCoolToolBar)
ON_WM_WINDOWPOSCHANGED()
END_MESSAGE_MAP()

void CMainToolBar::OnWindowPosChanged(WINDOWPOS* lpwndpos)
{
    ReflectBarVisibility(*lpwndpos, &CMedDoc::m_ShowToolbar, ID_SHOW_TOOLBAR);
    COXCoolToolBar::OnWindowPosChanged(lpwndpos);
}
