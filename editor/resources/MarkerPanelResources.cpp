/*
 * Describes the marker panel as constant tables and passes them to the framework in one call. The
 * item table feeds the dialog table, which feeds the resource set, so each is defined before the
 * one that refers to it. Item order is also the tab order, and positions are in dialog units.
 */
#include "editor/resources/MarkerPanelResources.h"

#include "mfc/core/AfxConstants.h"
#include "mfc/window/AfxResources.h"

namespace
{
constexpr DWORD kMarkerPanelLabel = WS_VISIBLE | SS_LEFT;
constexpr DWORD kMarkerPanelGroup = WS_VISIBLE | BS_GROUPBOX;
// A check box drawn as a push button: it toggles itself on a click and stays pressed while
// checked, so its state can be read back as a mode that is on or off.
constexpr DWORD kMarkerPanelSwitch = WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX | BS_PUSHLIKE;
// LBS_SORT means a row's index does not follow the order of insertion. LBS_WANTKEYBOARDINPUT
// passes key presses to the parent as WM_VKEYTOITEM, and LBS_NOINTEGRALHEIGHT keeps the given
// height instead of trimming it to whole rows.
constexpr DWORD kMarkerPanelList = WS_VISIBLE | WS_TABSTOP | WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_SORT | LBS_NOINTEGRALHEIGHT |
                        LBS_WANTKEYBOARDINPUT;
// These fields start disabled, so they take no input until code enables them.
constexpr DWORD kMarkerPanelValue = WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL | WS_DISABLED;

const AfxDialogItem kMarkerViewItems[] = {
    {IDC_STATIC, u"STATIC", u"Marker Panel", kMarkerPanelLabel, 0, 43, 7, 42, 8},
    {IDC_STATIC, u"BUTTON", u"Marker type", kMarkerPanelGroup, 0, 7, 22, 112, 28},
    {IDC_MARKERTYPE, u"COMBOBOX", u"", WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_SORT, 0, 14, 32,
     98, 213},
    {IDC_STATIC, u"STATIC", u"Used markers", kMarkerPanelLabel, 0, 7, 58, 96, 9},
    {IDC_USEDMARKERS, u"SysTreeView32", u"",
     WS_VISIBLE | WS_TABSTOP | WS_BORDER | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS, 0, 7,
     68, 111, 178},
    {IDC_STATIC, u"BUTTON", u"Town Grids", kMarkerPanelGroup, 0, 7, 251, 114, 112},
    {IDC_PLACEGRID, u"BUTTON", u"Place Grid", kMarkerPanelSwitch, 0, 10, 260, 39, 29},
    {IDC_GRIDTYPE, u"COMBOBOX", u"", WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN | CBS_SORT, 0, 54, 268, 59, 30},
    {IDC_GRIDLIST, u"LISTBOX", u"", kMarkerPanelList, 0, 7, 292, 111, 66},
    {IDC_STATIC, u"BUTTON", u"Trans Level Cylinders", kMarkerPanelGroup, 0, 7, 366, 113, 114},
    {IDC_PLACECYLINDER, u"BUTTON", u"Place Cyl", kMarkerPanelSwitch, 0, 10, 379, 39, 29},
    {IDC_CYLINDERLIST, u"LISTBOX", u"", kMarkerPanelList, 0, 7, 411, 111, 66},
    {IDC_STATIC, u"BUTTON", u"Korrin Fall Tweaking", kMarkerPanelGroup, 0, 7, 487, 114, 78},
    {IDC_KORRINFALL, u"COMBOBOX", u"", WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN | CBS_SORT, 0, 7, 497, 111,
     30},
    {IDC_STATIC, u"STATIC", u"Threshold", kMarkerPanelLabel, 0, 13, 515, 32, 8},
    {IDC_KORRINTHRESHOLD, u"EDIT", u"", kMarkerPanelValue, 0, 77, 514, 40, 14},
    {IDC_STATIC, u"STATIC", u"Count Minimum", kMarkerPanelLabel, 0, 13, 535, 49, 8},
    {IDC_KORRINCOUNTMINIMUM, u"EDIT", u"", kMarkerPanelValue, 0, 77, 532, 40, 14},
    {IDC_STATIC, u"STATIC", u"Count Maximum", kMarkerPanelLabel, 0, 13, 553, 52, 8},
    {IDC_KORRINCOUNTMAXIMUM, u"EDIT", u"", kMarkerPanelValue, 0, 77, 551, 40, 14},
};

// A child window with no caption, and without WS_VISIBLE it stays hidden until it is shown. The
// last group ends at 487 + 78 = 565, inside the height of 573; controls added below it need a
// larger height.
const AfxDialogResource kMarkerPanelDialogs[] = {
    {IDD_MARKERVIEW, nullptr, WS_CHILD, 0, 0, 0, 128, 573, u"MS Shell Dlg", 8, kMarkerViewItems},
};

const AfxResourceSet kMarkerPanelResources = {kMarkerPanelDialogs, {}, {}, {}, {}};
} // namespace

void RegisterMarkerPanelResources()
{
    AfxRegisterResources(kMarkerPanelResources);
}
