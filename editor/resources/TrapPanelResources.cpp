/*
 * Holds the trap panel's dialog template as constant tables and registers it under IDD_TRAPVIEW,
 * so that the panel can be created by that number.
 */
#include "editor/resources/TrapPanelResources.h"

#include "editor/resources/PanelStyles.h"

#include "mfc/core/AfxConstants.h"
#include "mfc/window/AfxResources.h"

namespace
{
// With BS_AUTORADIOBUTTON Windows itself checks the clicked button and clears the others of its
// group.
constexpr DWORD kRadio = WS_VISIBLE | WS_TABSTOP | BS_AUTORADIOBUTTON;

// WS_GROUP starts a new group at Disarm and again at Point Radius. Without the second one, the
// radio buttons below would belong to the same group as the three buttons above. A group follows
// the order of this table, so keep its members together.
const AfxDialogItem kTrapPanelItems[] = {
    {IDC_STATIC, u"STATIC", u"Trap Panel", kPanelLabel, 0, 43, 7, 36, 8},
    {IDC_STATIC, u"STATIC", u"Trap Types", kPanelLabel, 0, 10, 19, 37, 8},
    {IDC_TRAP_TYPES, u"LISTBOX", u"",
     WS_VISIBLE | WS_TABSTOP | WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_SORT | LBS_NOINTEGRALHEIGHT, 0, 7, 29, 114,
     76},
    {IDC_TRAP_CREATE, u"BUTTON", u"Create Trap", kPanelButton, 0, 7, 110, 50, 14},
    {IDC_STATIC, u"STATIC", u"Traps", kPanelLabel, 0, 10, 130, 19, 8},
    {IDC_TRAP_TREE, u"SysTreeView32", u"", kPanelTree, 0, 7, 140, 114, 118},
    {IDC_TRAP_DISARM, u"BUTTON", u"Disarm", kPanelPushRadio | WS_GROUP, 0, 13, 267, 30, 18},
    {IDC_TRAP_TRIGGER, u"BUTTON", u"Trigger", kPanelPushRadio, 0, 48, 267, 30, 18},
    {IDC_TRAP_EFFECT, u"BUTTON", u"Effect", kPanelPushRadio, 0, 83, 267, 30, 18},
    {IDC_TRAP_POINTRADIUS, u"BUTTON", u"Point Radius", kRadio | WS_GROUP, 0, 15, 290, 56, 10},
    {IDC_TRAP_POINTORIENTATION, u"BUTTON", u"Point Orientation", kRadio, 0, 15, 301, 68, 10},
    {IDC_TRAP_BOUNDINGBOX, u"BUTTON", u"Bounding Box", kRadio, 0, 15, 312, 60, 10},
    {IDC_TRAP_OBJECTMODE, u"BUTTON", u"Object", kRadio, 0, 15, 326, 37, 10},
    {IDC_TRAP_OBJECTS, u"COMBOBOX", u"", WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN | CBS_SORT, 0, 16, 337,
     105, 30},
    {IDC_TRAP_LINKOBJECT, u"BUTTON", u"Link Object To Trap", kPanelButton, 0, 16, 353, 105, 12},
};

// The last button ends at 353 + 12 = 365, which leaves a margin of 7 in the height of 372.
// Controls added below it need a taller panel.
const AfxDialogResource kTrapPanels[] = {
    {IDD_TRAPVIEW, u"Trap Panel", WS_CHILD, 0, 0, 0, 128, 372, u"MS Sans Serif", 8, kTrapPanelItems},
};

const AfxResourceSet kTrapPanelResources = {kTrapPanels, {}, {}, {}, {}};
} // namespace

void RegisterTrapPanelResources()
{
    AfxRegisterResources(kTrapPanelResources);
}
