#pragma once
// The main tool bar: the edit-mode buttons, Animate World and the place/select switch. It keeps the document's
// "Show Toolbar" flag and the check of its menu item in step with whether it shows, however it was hidden.

#include "mfc/Mfc.h"

class CMainToolBar : public COXCoolToolBar
{
    DECLARE_DYNAMIC(CMainToolBar)
public:
    void OnWindowPosChanged(WINDOWPOS* lpwndpos);

    DECLARE_MESSAGE_MAP()
};
