#include "editor/resources/TrapPanelResources.h"

namespace
{
constexpr DWORD kTrapLabel = WS_VISIBLE | SS_LEFT;
constexpr DWORD kTrapButton = WS_VISIBLE | WS_TABSTOP;
constexpr DWORD kTrapPushRadio = WS_VISIBLE | WS_TABSTOP | BS_AUTORADIOBUTTON | BS_PUSHLIKE;
constexpr DWORD kTrapRadio = WS_VISIBLE | WS_TABSTOP | BS_AUTORADIOBUTTON;
constexpr DWORD kTrapTree = WS_VISIBLE | WS_TABSTOP | WS_BORDER | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT |
                             TVS_SHOWSELALWAYS;

const AfxDialogItem kTrapPanelItems[] = {
    {IDC_STATIC, u"STATIC", u"Trap Panel", kTrapLabel, 0, 43, 7, 36, 8},
    {IDC_STATIC, u"STATIC", u"Trap Types", kTrapLabel, 0, 10, 19, 37, 8},
    {IDC_TRAP_TYPES, u"LISTBOX", u"",
     WS_VISIBLE | WS_TABSTOP | WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_SORT | LBS_NOINTEGRALHEIGHT, 0, 7, 29, 114,
     76},
    {IDC_TRAP_CREATE, u"BUTTON", u"Create Trap", kTrapButton, 0, 7, 110, 50, 14},
    {IDC_STATIC, u"STATIC", u"Traps", kTrapLabel, 0, 10, 130, 19, 8},
    {IDC_TRAP_TREE, u"SysTreeView32", u"", kTrapTree, 0, 7, 140, 114, 118},
    {IDC_TRAP_DISARM, u"BUTTON", u"Disarm", kTrapPushRadio | WS_GROUP, 0, 13, 267, 30, 18},
    {IDC_TRAP_TRIGGER, u"BUTTON", u"Trigger", kTrapPushRadio, 0, 48, 267, 30, 18},
    {IDC_TRAP_EFFECT, u"BUTTON", u"Effect", kTrapPushRadio, 0, 83, 267, 30, 18},
    {IDC_TRAP_POINTRADIUS, u"BUTTON", u"Point Radius", kTrapRadio | WS_GROUP, 0, 15, 290, 56, 10},
    {IDC_TRAP_POINTORIENTATION, u"BUTTON", u"Point Orientation", kTrapRadio, 0, 15, 301, 68, 10},
    {IDC_TRAP_BOUNDINGBOX, u"BUTTON", u"Bounding Box", kTrapRadio, 0, 15, 312, 60, 10},
    {IDC_TRAP_OBJECTMODE, u"BUTTON", u"Object", kTrapRadio, 0, 15, 326, 37, 10},
    {IDC_TRAP_OBJECTS, u"COMBOBOX", u"", WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN | CBS_SORT, 0, 16, 337,
     105, 30},
    {IDC_TRAP_LINKOBJECT, u"BUTTON", u"Link Object To Trap", kTrapButton, 0, 16, 353, 105, 12},
};

const AfxDialogResource kTrapPanels[] = {
    {IDD_TRAPVIEW, u"Trap Panel", WS_CHILD, 0, 0, 0, 128, 372, u"MS Sans Serif", 8, kTrapPanelItems},
};

const AfxResourceSet kTrapPanelResources = {kTrapPanels, {}, {}, {}, {}};
} // namespace

void RegisterTrapPanelResources()
{
    AfxRegisterResources(kTrapPanelResources);
}
