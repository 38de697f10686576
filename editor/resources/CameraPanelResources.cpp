/*
 * Describes the camera mode's side panel as constant tables and registers it under IDD_CAMERAVIEW.
 * Styles shared with other panels come from PanelStyles.h, while the edit, list and slider styles
 * are local. Some controls start hidden or disabled, so the panel's code has to show or enable
 * them when they apply. The registering function must run before the panel is created.
 */
#include "editor/resources/CameraPanelResources.h"

#include "editor/resources/PanelStyles.h"

#include "mfc/core/AfxConstants.h"
#include "mfc/window/AfxResources.h"

namespace
{
constexpr DWORD kCameraEdit = WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL;
// LBS_EXTENDEDSEL allows several selected rows, so a reader has to ask for the set of selected
// items and not for one current index. LBS_WANTKEYBOARDINPUT sends key presses in the list to the
// parent window, and LBS_SORT means that a row's index follows its text.
constexpr DWORD kCameraList = WS_VISIBLE | WS_TABSTOP | WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_SORT |
                              LBS_EXTENDEDSEL | LBS_NOINTEGRALHEIGHT | LBS_WANTKEYBOARDINPUT;
constexpr DWORD kCameraSlider = WS_VISIBLE | WS_TABSTOP | TBS_HORZ | TBS_NOTICKS;

// The rows run down the panel from top to bottom. WS_GROUP on the raise button opens a radio group
// that reaches to the next row with WS_GROUP, so the order of the push radios matters. The
// constrain and slope angle sliders and their edits start disabled. The plane list, with
// WS_VISIBLE masked out, and its label start hidden because they lie over the Slope group: the
// list covers 649 to 722, the group 640 to 708. Labels with a number in place of IDC_STATIC can be
// looked up by that id.
const AfxDialogItem kCameraViewItems[] = {
    {IDC_STATIC, u"STATIC", u"Camera Panel", kPanelLabel, 0, 41, 7, 45, 8},
    {IDC_STATIC, u"BUTTON", u"Eye Position", kPanelGroup, 0, 7, 19, 113, 40},
    {1335, u"STATIC", u"x                 y                z", WS_VISIBLE | SS_CENTER, 0, 7, 29, 113, 9},
    {IDC_CAMERA_EYEX, u"EDIT", u"", kCameraEdit, 0, 17, 39, 27, 14},
    {IDC_CAMERA_EYEY, u"EDIT", u"", kCameraEdit, 0, 52, 39, 27, 14},
    {IDC_CAMERA_EYEZ, u"EDIT", u"", kCameraEdit, 0, 87, 39, 27, 14},
    {IDC_STATIC, u"BUTTON", u"Target Position", kPanelGroup, 0, 7, 61, 113, 40},
    {1334, u"STATIC", u"x                 y                z", WS_VISIBLE | SS_CENTER, 0, 7, 71, 113, 9},
    {IDC_CAMERA_TARGETX, u"EDIT", u"", kCameraEdit, 0, 17, 80, 27, 14},
    {IDC_CAMERA_TARGETY, u"EDIT", u"", kCameraEdit, 0, 52, 80, 27, 14},
    {IDC_CAMERA_TARGETZ, u"EDIT", u"", kCameraEdit, 0, 87, 80, 27, 14},
    {1807, u"STATIC", u"Camera Waypoint", kPanelLabel, 0, 8, 108, 57, 8},
    {IDC_CAMERA_WAYPOINTS, u"LISTBOX", u"", kCameraList, 0, 6, 116, 114, 70},
    {IDC_CAMERA_PLACEPOINT, u"BUTTON", u"Place Camera Point", kPanelButton, 0, 7, 186, 113, 14},
    {IDC_CAMERA_UPDATEPOINT, u"BUTTON", u"Update Camera Point", kPanelButton, 0, 7, 202, 113, 14},
    {1808, u"STATIC", u"Camera Paths", kPanelLabel, 0, 8, 227, 45, 8},
    {IDC_CAMERA_PATHTREE, u"SysTreeView32", u"Tree1", kPanelTree, 0, 7, 236, 113, 177},
    {IDC_CAMERA_UPDATECAMERA, u"BUTTON", u"Update Camera !", WS_TABSTOP | WS_DISABLED, 0, 7, 420, 113, 14},
    {IDC_STATIC, u"STATIC", u"Scroll Through Path", kPanelLabel, 0, 31, 441, 64, 8},
    {IDC_CAMERA_SCROLLPATH, u"msctls_trackbar32", u"", kCameraSlider, 0, 13, 452, 100, 13},
    {IDC_CAMERA_THIRDPERSON, u"BUTTON", u"3rd Person Scroll", kPanelCheck, 0, 29, 468, 69, 10},
    {IDC_STATIC, u"BUTTON", u"", kPanelGroup, 0, 6, 480, 114, 50},
    {IDC_CAMERA_ADJUSTGAMECAMERA, u"BUTTON", u"Adjust Game Camera", kPanelButton, 0, 23, 488, 79, 14},
    {IDC_STATIC, u"STATIC", u"Distance", kPanelLabel, 0, 15, 505, 28, 8},
    {IDC_STATIC, u"STATIC", u"Angle", kPanelLabel, 0, 69, 506, 20, 8},
    {IDC_CAMERA_DISTANCE, u"EDIT", u"", kCameraEdit, 0, 15, 516, 40, 14},
    {IDC_CAMERA_ANGLE, u"EDIT", u"", kCameraEdit, 0, 68, 516, 40, 14},
    {IDC_STATIC, u"BUTTON", u"Camera Mesh Heights", kPanelGroup, 0, 9, 532, 112, 176},
    {IDC_CAMERA_RAISE, u"BUTTON", u"RAISEHEIGHT", kPanelPushRadio | BS_BITMAP | WS_GROUP, 0, 15, 548, 30, 28},
    {IDC_CAMERA_LOWER, u"BUTTON", u"LOWERHEIGHT", kPanelPushRadio | BS_BITMAP, 0, 48, 548, 30, 28},
    {IDC_CAMERA_SMOOTH, u"BUTTON", u"SMOOTHHEIGHT", kPanelPushRadio | BS_BITMAP, 0, 81, 548, 30, 28},
    {IDC_CAMERA_FLATTEN, u"BUTTON", u"FLATTENHEIGHT", kPanelPushRadio | BS_BITMAP, 0, 48, 578, 30, 28},
    {IDC_CAMERA_CONSTRAIN, u"BUTTON", u"Constrain to height:", kPanelCheck, 0, 15, 610, 102, 10},
    {IDC_CAMERA_CONSTRAINSLIDER, u"msctls_trackbar32", u"", kCameraSlider | WS_DISABLED, 0, 10, 623, 82, 17},
    {IDC_CAMERA_CONSTRAINHEIGHT, u"EDIT", u"", kCameraEdit | WS_DISABLED, 0, 92, 623, 27, 12},
    {IDC_STATIC, u"BUTTON", u"Slope", kPanelGroup, 0, 9, 640, 112, 68},
    {IDC_CAMERA_SLOPE, u"BUTTON", u"Slope", kPanelPushRadio, 0, 16, 653, 30, 28},
    {IDC_CAMERA_SLOPEDIRECTION, u"msctls_trackbar32", u"", WS_VISIBLE | WS_TABSTOP, 0, 59, 651, 44, 38},
    {IDC_CAMERA_SLOPEANGLESLIDER, u"msctls_trackbar32", u"", kCameraSlider | WS_DISABLED, 0, 9, 687, 82, 17},
    {IDC_CAMERA_SLOPEANGLE, u"EDIT", u"", kCameraEdit | WS_DISABLED, 0, 91, 688, 27, 12},
    {1735, u"STATIC", u"Camera Planes", WS_DISABLED | SS_LEFT, 0, 9, 641, 48, 8},
    {IDC_CAMERA_PLANELIST, u"LISTBOX", u"", (kCameraList & ~WS_VISIBLE), 0, 7, 649, 113, 73},
    {IDC_CAMERA_DEFAULTMESH, u"BUTTON", u"Default Camera Mesh", kPanelButton, 0, 21, 729, 86, 14},
};

// A child window has no title bar, hence the null caption, and without WS_VISIBLE it stays hidden
// until its creator shows it. The height of 750 leaves 7 units below the last button, which ends
// at 729 + 14 = 743; a row added at the bottom needs a taller panel.
const AfxDialogResource kCameraPanelDialogs[] = {
    {IDD_CAMERAVIEW, nullptr, WS_CHILD, 0, 0, 0, 128, 750, u"MS Sans Serif", 8, kCameraViewItems},
};

const AfxResourceSet kCameraPanelResources = {kCameraPanelDialogs, {}, {}, {}, {}};
} // namespace

// Has no guard against a second call of its own; RegisterEditorResources calls it behind a flag
// that lets it through once.
void RegisterCameraPanelResources()
{
    AfxRegisterResources(kCameraPanelResources);
}
