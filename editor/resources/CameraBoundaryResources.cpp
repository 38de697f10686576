/*
 * Describes, as constant tables, the dialog in which boundaries are listed, named and given their
 * edges. The control rows feed the dialog row, the dialog row feeds the resource set, and the one
 * function here hands that set to AfxRegisterResources. The tables only place controls; filling
 * the lists and reading the edits is left to the dialog's own code. Registration has to come
 * before the dialog is created by its id.
 */
#include "editor/resources/CameraBoundaryResources.h"

#include "mfc/core/AfxConstants.h"
#include "mfc/window/AfxResources.h"

namespace
{
constexpr DWORD kBoundaryLabel = WS_VISIBLE | SS_LEFT;
constexpr DWORD kBoundaryGroup = WS_VISIBLE | BS_GROUPBOX;
constexpr DWORD kBoundaryEdit = WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL;
constexpr DWORD kBoundaryButton = WS_VISIBLE | WS_TABSTOP;
// No UDS_AUTOBUDDY or UDS_SETBUDDYINT here, so an up-down is not tied to its edit by style; the
// two only sit side by side, and code has to link them or handle the arrows.
constexpr DWORD kBoundarySpin = WS_VISIBLE | UDS_ARROWKEYS;
// CBS_SORT orders the entries by text, so an entry's index need not be the order in which it was
// added.
constexpr DWORD kBoundaryCombo = WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_SORT;

// Each row is id, class, text, style, extended style, then x, y, width and height in dialog units.
// The edge tables are indexed left, right, top, bottom, so index 2 starts the second line of a
// group. An up-down starts where its edit ends: 194 + 44 = 238. The passability group repeats the
// camera group 62 units lower, so move both together. A combo box's height covers its dropped
// list, which is why it may overlap the rows below.
const AfxDialogItem kCameraBoundaryItems[] = {
    {IDC_STATIC, u"STATIC", u"Terrain Layer", kBoundaryLabel, 0, 7, 9, 46, 8},
    {IDC_BOUNDARY_TERRAINLAYER, u"COMBOBOX", u"", kBoundaryCombo, 0, 56, 7, 96, 60},
    {IDC_BOUNDARY_NAME, u"EDIT", u"", kBoundaryEdit, 0, 7, 30, 145, 13},
    {IDC_BOUNDARY_LIST, u"LISTBOX", u"",
     WS_VISIBLE | WS_TABSTOP | WS_BORDER | WS_VSCROLL | LBS_SORT | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT, 0, 7, 48, 98,
     108},
    {IDC_BOUNDARY_ADD, u"BUTTON", u"Add", kBoundaryButton, 0, 110, 48, 42, 14},
    {IDC_BOUNDARY_RENAME, u"BUTTON", u"Rename", kBoundaryButton, 0, 110, 66, 42, 14},
    {IDC_BOUNDARY_DELETE, u"BUTTON", u"Delete", kBoundaryButton, 0, 110, 84, 42, 14},
    {IDC_BOUNDARY_DEFAULT, u"BUTTON", u"Default", WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 0, 110, 104, 48, 10},
    {IDC_BOUNDARY_EXPORTTGA, u"BUTTON", u"Export Minimap .tga", kBoundaryButton, 0, 7, 162, 100, 14},
    {IDC_STATIC, u"STATIC", u"Active Boundary:", kBoundaryLabel, 0, 162, 9, 58, 8},
    {IDC_BOUNDARY_ACTIVE, u"COMBOBOX", u"", kBoundaryCombo, 0, 222, 7, 112, 80},

    {IDC_STATIC, u"BUTTON", u"Camera Boundaries", kBoundaryGroup, 0, 162, 32, 172, 56},
    {IDC_STATIC, u"STATIC", u"Left", kBoundaryLabel, 0, 170, 48, 22, 8},
    {kCameraEdgeEditIDs[0], u"EDIT", u"", kBoundaryEdit, 0, 194, 46, 44, 13},
    {kCameraEdgeSpinIDs[0], u"msctls_updown32", u"", kBoundarySpin, 0, 238, 46, 10, 13},
    {IDC_STATIC, u"STATIC", u"Right", kBoundaryLabel, 0, 254, 48, 22, 8},
    {kCameraEdgeEditIDs[1], u"EDIT", u"", kBoundaryEdit, 0, 278, 46, 44, 13},
    {kCameraEdgeSpinIDs[1], u"msctls_updown32", u"", kBoundarySpin, 0, 322, 46, 10, 13},
    {IDC_STATIC, u"STATIC", u"Top", kBoundaryLabel, 0, 170, 68, 22, 8},
    {kCameraEdgeEditIDs[2], u"EDIT", u"", kBoundaryEdit, 0, 194, 66, 44, 13},
    {kCameraEdgeSpinIDs[2], u"msctls_updown32", u"", kBoundarySpin, 0, 238, 66, 10, 13},
    {IDC_STATIC, u"STATIC", u"Bottom", kBoundaryLabel, 0, 254, 68, 24, 8},
    {kCameraEdgeEditIDs[3], u"EDIT", u"", kBoundaryEdit, 0, 278, 66, 44, 13},
    {kCameraEdgeSpinIDs[3], u"msctls_updown32", u"", kBoundarySpin, 0, 322, 66, 10, 13},

    {IDC_STATIC, u"BUTTON", u"Passability Boundary", kBoundaryGroup, 0, 162, 94, 172, 56},
    {IDC_STATIC, u"STATIC", u"Left", kBoundaryLabel, 0, 170, 110, 22, 8},
    {kPassabilityEdgeEditIDs[0], u"EDIT", u"", kBoundaryEdit, 0, 194, 108, 44, 13},
    {kPassabilityEdgeSpinIDs[0], u"msctls_updown32", u"", kBoundarySpin, 0, 238, 108, 10, 13},
    {IDC_STATIC, u"STATIC", u"Right", kBoundaryLabel, 0, 254, 110, 22, 8},
    {kPassabilityEdgeEditIDs[1], u"EDIT", u"", kBoundaryEdit, 0, 278, 108, 44, 13},
    {kPassabilityEdgeSpinIDs[1], u"msctls_updown32", u"", kBoundarySpin, 0, 322, 108, 10, 13},
    {IDC_STATIC, u"STATIC", u"Top", kBoundaryLabel, 0, 170, 130, 22, 8},
    {kPassabilityEdgeEditIDs[2], u"EDIT", u"", kBoundaryEdit, 0, 194, 128, 44, 13},
    {kPassabilityEdgeSpinIDs[2], u"msctls_updown32", u"", kBoundarySpin, 0, 238, 128, 10, 13},
    {IDC_STATIC, u"STATIC", u"Bottom", kBoundaryLabel, 0, 254, 130, 24, 8},
    {kPassabilityEdgeEditIDs[3], u"EDIT", u"", kBoundaryEdit, 0, 278, 128, 44, 13},
    {kPassabilityEdgeSpinIDs[3], u"msctls_updown32", u"", kBoundarySpin, 0, 322, 128, 10, 13},

    {IDOK, u"BUTTON", u"Done", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 284, 162, 50, 14},
};

// The width leaves a margin of 7 units right of the two groups: 162 + 172 + 7 = 341.
const AfxDialogResource kCameraBoundaryDialogs[] = {
    {IDD_CAMERABOUNDARIES, u"Camera and Passability Boundaries", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0,
     0, 0, 341, 185, u"MS Shell Dlg", 8, kCameraBoundaryItems},
};

const AfxResourceSet kCameraBoundaryResources = {kCameraBoundaryDialogs, {}, {}, {}, {}};
} // namespace

void RegisterCameraBoundaryResources()
{
    AfxRegisterResources(kCameraBoundaryResources);
}
