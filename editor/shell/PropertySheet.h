#pragma once
// The Properties bar: a docking bar titled "Properties" on the frame's right side. It reports its own hiding and
// showing into the document's view flag and the check of "Show Properties..."; the grid it holds comes with the
// property pages.

#include "mfc/Mfc.h"

class CPropertiesSheet : public COXSizeControlBar
{
public:
    CPropertiesSheet();

    void OnWindowPosChanged(WINDOWPOS* lpwndpos);

    DECLARE_MESSAGE_MAP()
};
