#pragma once
// The kit's flat tool bar.

#include "mfc/app/CControlBar.h"

class COXCoolToolBar : public CToolBar
{
    DECLARE_DYNAMIC(COXCoolToolBar)
public:
    COXCoolToolBar() = default;
};
