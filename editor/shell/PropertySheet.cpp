#include "editor/shell/PropertySheet.h"

#include "editor/resources/EditorResources.h"
#include "editor/shell/MainFrame.h"

BEGIN_MESSAGE_MAP(CPropertiesSheet, COXSizeControlBar)
ON_WM_WINDOWPOSCHANGED()
END_MESSAGE_MAP()

CPropertiesSheet::CPropertiesSheet() : COXSizeControlBar(0) {}

void CPropertiesSheet::OnWindowPosChanged(WINDOWPOS* lpwndpos)
{
    COXSizeControlBar::OnWindowPosChanged(lpwndpos);
    ReflectBarVisibility(*lpwndpos, &CMedDoc::m_ShowProperties, ID_SHOW_PROPERTIES);
}
