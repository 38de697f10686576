/*
 * Holds the template of the unit movement path panel, a tree above one button, and registers it
 * under its dialog number.
 */
#include "editor/resources/UnitPathPanelResources.h"

#include "editor/resources/PanelStyles.h"

#include "mfc/core/AfxConstants.h"
#include "mfc/window/AfxResources.h"

namespace
{
// TVS_SHOWSELALWAYS keeps the selected path marked while another window has the focus.
const AfxDialogItem kUnitPathPanelItems[] = {
    {IDC_STATIC, u"STATIC", u"Unit Movement Path Panel", kPanelLabel, 0, 20, 7, 86, 8},
    {IDC_UNITPATH_TREE, u"SysTreeView32", u"",
     WS_VISIBLE | WS_TABSTOP | WS_BORDER | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS, 0, 6, 19, 113, 177},
    {IDC_UNITPATH_NEW, u"BUTTON", u"New Unit Movement Path", kPanelButton, 0, 6, 201, 113, 14},
};

// A child without a caption has no title to show, hence the null. The height is 201 + 14 for the
// button plus a margin of 7.
const AfxDialogResource kUnitPathPanels[] = {
    {IDD_UNITMOVEMENTPATHVIEW, nullptr, WS_CHILD, 0, 0, 0, 128, 222, u"MS Sans Serif", 8, kUnitPathPanelItems},
};

const AfxResourceSet kUnitPathPanelResources = {kUnitPathPanels, {}, {}, {}, {}};
} // namespace

void RegisterUnitPathPanelResources()
{
    AfxRegisterResources(kUnitPathPanelResources);
}
