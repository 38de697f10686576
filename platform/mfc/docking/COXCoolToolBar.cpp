/*
 * Run-time class data for a tool bar that otherwise behaves as CToolBar.
 */
#include "mfc/docking/COXCoolToolBar.h"

IMPLEMENT_DYNAMIC(COXCoolToolBar, CToolBar)
