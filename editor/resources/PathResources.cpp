/*
 * Holds the path tree's context menus, the prompts for their commands and four property dialogs,
 * and registers them together. Menu items and prompts are joined by the command id, which is used
 * as the string's id as well. In a prompt, the text before the line break is for the status bar
 * and the text after it for the tooltip. Two macros produce the control groups that the camera and
 * unit movement dialogs have in common, so a change in a macro reaches each dialog that uses it.
 * Both are undefined after their last use.
 */
#include "editor/resources/PathResources.h"

#include "mfc/core/AfxConstants.h"
#include "mfc/window/AfxResources.h"

namespace
{
// The first number is the nesting depth: the entry at depth 0 is a popup that holds the entries at
// depth 1. A context menu is shown from that inner popup, so the outer caption is just a name and
// does not appear on screen.
const AfxMenuItemResource kCameraRootMenu[] = {
    {0, 0, u"CAMERAROOTPOPUP", MF_POPUP},         {1, ID_CAMERAROOT_NEWPATH, u"New Path", 0},
    {1, ID_CAMERAROOT_NEWSCENE, u"New Scene", 0}, {1, ID_CAMERAROOT_HIDEALL, u"Hide All", 0},
    {1, ID_CAMERAROOT_SHOWALL, u"Show All", 0},
};

// New Path has a different command id here than in the root's menu, so a handler can tell from the
// id alone whether the path was asked for on a scene or on the root.
const AfxMenuItemResource kCameraSceneMenu[] = {
    {0, 0, u"", MF_POPUP},
    {1, ID_CAMERASCENE_NEWPATH, u"New Path", 0},
    {1, ID_CAMERASCENE_PREVIEWSCENE, u"Preview Scene", 0},
};

// The ampersands mark the access keys E, F, P and D, which must stay distinct within this menu.
// The separator has neither an id nor a text.
const AfxMenuItemResource kCameraPathMenu[] = {
    {0, 0, u"CAMERAPATHPOPUP", MF_POPUP},
    {1, ID_CAMERAPATH_INSERTNODEATEND, u"Insert Node At &End", 0},
    {1, ID_CAMERAPATH_INSERTNODEATFRONT, u"Insert Node At &Front", 0},
    {1, ID_CAMERAPATH_PREVIEWPATH, u"&Preview Path", 0},
    {1, ID_CAMERAPATH_DELETEPATH, u"&Delete Path", 0},
    {1, ID_CAMERAPATH_TOGGLEVISIBILITY, u"Toggle Path Visibility", 0},
    {1, ID_CAMERAPATH_HIDEALLOTHERS, u"Hide All Other Paths", 0},
    {1, 0, nullptr, MF_SEPARATOR},
    {1, ID_CAMERAPATH_PROPERTIES, u"Properties", 0},
};

// Up and down refer to the order in the node list: as the prompts say, up is closer to the front
// and down is closer to the back.
const AfxMenuItemResource kCameraPathNodeMenu[] = {
    {0, 0, u"CAMERAPATHNODEPOPUP", MF_POPUP},
    {1, ID_CAMERAPATHNODE_INSERTNODEAFTER, u"Insert Node After", 0},
    {1, ID_CAMERAPATHNODE_MOVEUP, u"Move Up", 0},
    {1, ID_CAMERAPATHNODE_MOVEDOWN, u"Move Down", 0},
    {1, ID_CAMERAPATHNODE_MOVENODETOCAMERA, u"Move Node To Camera", 0},
    {1, ID_CAMERAPATHNODE_RENAMENODE, u"Rename Node", 0},
    {1, ID_CAMERAPATHNODE_DELETENODE, u"Delete Node", 0},
    {1, 0, nullptr, MF_SEPARATOR},
    {1, ID_CAMERAPATHNODE_PROPERTIES, u"Properties", 0},
};

// The scene menu's id, 427, is also the number of the unit movement path dialog. They do not
// clash, because menus and dialogs are looked up as separate kinds of resource.
const AfxMenuResource kPathMenus[] = {
    {IDR_CAMERAROOTPOPUP, kCameraRootMenu},
    {IDR_CAMERASCENEPOPUP, kCameraSceneMenu},
    {IDR_CAMERAPATHPOPUP, kCameraPathMenu},
    {IDR_CAMERAPATHNODEPOPUP, kCameraPathNodeMenu},
};

// The status-bar prompts of the path and node commands.
const AfxStringResource kPathStrings[] = {
    {ID_CAMERAPATH_INSERTNODEATEND, u"Insert a new Camera Node At the end of the list\n Insert Node At End"},
    {ID_CAMERAPATH_INSERTNODEATFRONT, u"Insert a new camera node at the front of the list\n Insert Node At Front"},
    {ID_CAMERAPATH_PREVIEWPATH, u"Preview the selected camera path\n Preview Path"},
    {ID_CAMERAPATH_DELETEPATH, u"Delete the selected camera path\n Delete Path"},
    {ID_CAMERAPATH_PROPERTIES, u"Review the properties of the selected camera path\n Properties"},
    {ID_CAMERAPATHNODE_INSERTNODEAFTER, u"Insert a new camera path node after the selected node\n Insert Node After"},
    {ID_CAMERAPATHNODE_MOVEUP, u"Move the selected camera path node closer to the front of the list\n Move Up"},
    {ID_CAMERAPATHNODE_MOVEDOWN, u"Move the selected camera path node closer to the back of the list\n Move Down"},
    {ID_CAMERAPATHNODE_MOVENODETOCAMERA,
     u"Adjust the node so that its position is the same as that of the current camera position\n Move Node To Camera"},
    {ID_CAMERAPATHNODE_DELETENODE, u"Delete the selected camera path node\n Delete Node"},
    {ID_CAMERAPATHNODE_PROPERTIES, u"Review the properties of the selected camera path node\n Properties"},
    {ID_CAMERAPATHNODE_RENAMENODE, u"Rename the selected camera path node"},
};

constexpr DWORD kPathDialogLabel = WS_VISIBLE | SS_LEFT;
constexpr DWORD kPathDialogGroup = WS_VISIBLE | BS_GROUPBOX;
constexpr DWORD kPathDialogEdit = WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL;
// Without SS_NOTIFY a static control does not report clicks to its parent. With it, the colour
// field can act as a button.
constexpr DWORD kPathDialogSwatch = WS_VISIBLE | WS_BORDER | SS_NOTIFY;
constexpr DWORD kPathDialogCheck = WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX;
constexpr DWORD kPathDialogButton = WS_VISIBLE | WS_TABSTOP;
// A vertical trackbar has its lowest position at the top, while the node dialogs label the top +1
// and the bottom -1. Converting between position and value therefore has to reverse the direction.
constexpr DWORD kPathDialogSlider = WS_VISIBLE | WS_TABSTOP | TBS_VERT | TBS_BOTH | TBS_NOTICKS;
// For the two path dialogs, which carry OK and Cancel buttons.
constexpr DWORD kPathDialogModal = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
// For the two node dialogs. They have no OK or Cancel button, so the close box that WS_SYSMENU
// adds to the caption is the one visible means of closing them.
constexpr DWORD kPathDialogModeless = WS_POPUP | WS_CAPTION | WS_SYSMENU;

// clang-format off
// The velocity group: the curve with its axes, and the button that straightens it. The distance label is one letter
// wide, so its letters stand one above the other.
#define PATH_VELOCITY_GROUP(top)                                                                                   \
    {IDC_STATIC, u"BUTTON", u"Spline Velocity Control", kPathDialogGroup, 0, 7, top, 246, 112},                    \
    {IDC_STATIC, u"STATIC", u"D  i  s  t  a  n  c  e", kPathDialogLabel, 0, 13, top + 16, 5, 80},                  \
    {IDC_PATHPROPS_VELOCITY, u"STATIC", u"", WS_VISIBLE | SS_NOTIFY | SS_BLACKFRAME, 0, 22, top + 12, 224, 82},     \
    {IDC_STATIC, u"STATIC", u"Time", kPathDialogLabel, 0, 126, top + 97, 20, 8},                                   \
    {IDC_PATHPROPS_DEFAULTVELOCITY, u"BUTTON", u"Default Velocity", kPathDialogButton, 0, 176, top + 95, 70, 13}
// clang-format on

const AfxDialogItem kCameraPathPropsItems[] = {
    {IDC_STATIC, u"STATIC", u"Script Name", kPathDialogLabel, 0, 7, 7, 100, 8},
    {IDC_PATHPROPS_NAME, u"EDIT", u"", kPathDialogEdit, 0, 7, 17, 120, 13},
    {IDC_STATIC, u"STATIC", u"Total time in MS for the spline to interpolate", kPathDialogLabel, 0, 134, 4, 119, 16},
    {IDC_PATHPROPS_TOTALTIME, u"EDIT", u"", kPathDialogEdit | ES_NUMBER, 0, 134, 21, 60, 13},
    {IDC_STATIC, u"BUTTON", u"Eye", kPathDialogGroup, 0, 7, 38, 120, 50},
    {IDC_STATIC, u"STATIC", u"Spline Draw Color", kPathDialogLabel, 0, 14, 51, 60, 8},
    {IDC_PATHPROPS_EYECOLOR, u"STATIC", u"", kPathDialogSwatch, 0, 80, 49, 40, 12},
    {IDC_PATHPROPS_EYEBASED, u"BUTTON", u"Spline Velocity Based On", kPathDialogCheck, 0, 14, 69, 108, 10},
    {IDC_STATIC, u"BUTTON", u"Target", kPathDialogGroup, 0, 134, 38, 119, 50},
    {IDC_STATIC, u"STATIC", u"Spline Draw Color", kPathDialogLabel, 0, 141, 51, 60, 8},
    {IDC_PATHPROPS_TARGETCOLOR, u"STATIC", u"", kPathDialogSwatch, 0, 206, 49, 40, 12},
    {IDC_PATHPROPS_TARGETBASED, u"BUTTON", u"Spline Velocity Based On", kPathDialogCheck, 0, 141, 69, 108, 10},
    PATH_VELOCITY_GROUP(93),
    {IDOK, u"BUTTON", u"OK", kPathDialogButton | BS_DEFPUSHBUTTON, 0, 149, 211, 50, 14},
    {IDCANCEL, u"BUTTON", u"Cancel", kPathDialogButton, 0, 203, 211, 50, 14},
};

// The smaller form of the camera path dialog: one colour and no choice of what the velocity is
// based on. The colour field reuses the eye colour's id, so the same code can serve both dialogs,
// but the target colour and both check boxes do not exist here and looking them up finds nothing.
// Everything from the velocity group down sits 36 units higher: the group at 57 instead of 93, the
// buttons at 175 instead of 211, and the dialog is 196 high instead of 232.
const AfxDialogItem kUnitMovementPathPropsItems[] = {
    {IDC_STATIC, u"STATIC", u"Script Name", kPathDialogLabel, 0, 7, 7, 100, 8},
    {IDC_PATHPROPS_NAME, u"EDIT", u"", kPathDialogEdit, 0, 7, 17, 120, 13},
    {IDC_STATIC, u"STATIC", u"Total time in MS for the spline to interpolate", kPathDialogLabel, 0, 134, 4, 119, 16},
    {IDC_PATHPROPS_TOTALTIME, u"EDIT", u"", kPathDialogEdit | ES_NUMBER, 0, 134, 21, 60, 13},
    {IDC_STATIC, u"STATIC", u"Spline Draw Color", kPathDialogLabel, 0, 7, 41, 60, 8},
    {IDC_PATHPROPS_EYECOLOR, u"STATIC", u"", kPathDialogSwatch, 0, 73, 39, 40, 12},
    PATH_VELOCITY_GROUP(57),
    {IDOK, u"BUTTON", u"OK", kPathDialogButton | BS_DEFPUSHBUTTON, 0, 149, 175, 50, 14},
    {IDCANCEL, u"BUTTON", u"Cancel", kPathDialogButton, 0, 203, 175, 50, 14},
};
#undef PATH_VELOCITY_GROUP

// clang-format off
// A group of three node sliders from +1 at the top to -1 at the bottom, with its Defaults button.
#define NODE_SLIDER_GROUP(title, left, firstSlider, defaults)                                                      \
    {IDC_STATIC, u"BUTTON", title, kPathDialogGroup, 0, left, 22, 92, 112},                                        \
    {IDC_STATIC, u"STATIC", u"Tension", kPathDialogLabel, 0, left + 4, 32, 28, 8},                                 \
    {IDC_STATIC, u"STATIC", u"Continuity", kPathDialogLabel, 0, left + 30, 32, 34, 8},                             \
    {IDC_STATIC, u"STATIC", u"Bias", kPathDialogLabel, 0, left + 64, 32, 16, 8},                                   \
    {static_cast<int>(firstSlider), u"msctls_trackbar32", u"", kPathDialogSlider, 0, left + 6, 42, 18, 66},        \
    {static_cast<int>(firstSlider) + 1, u"msctls_trackbar32", u"", kPathDialogSlider, 0, left + 36, 42, 18, 66},   \
    {static_cast<int>(firstSlider) + 2, u"msctls_trackbar32", u"", kPathDialogSlider, 0, left + 62, 42, 18, 66},   \
    {IDC_STATIC, u"STATIC", u"+1", kPathDialogLabel, 0, left + 81, 44, 9, 8},                                      \
    {IDC_STATIC, u"STATIC", u"0", kPathDialogLabel, 0, left + 82, 71, 8, 8},                                       \
    {IDC_STATIC, u"STATIC", u"-1", kPathDialogLabel, 0, left + 82, 98, 8, 8},                                      \
    {static_cast<int>(defaults), u"BUTTON", u"Defaults", kPathDialogButton, 0, left + 16, 114, 60, 14}
// clang-format on

const AfxDialogItem kCameraPathNodePropsItems[] = {
    {IDC_STATIC, u"STATIC", u"Script Name", kPathDialogLabel, 0, 7, 8, 42, 8},
    {IDC_NODEPROPS_NAME, u"EDIT", u"", kPathDialogEdit | WS_DISABLED, 0, 52, 6, 145, 12},
    NODE_SLIDER_GROUP(u"Eye Controls", 7, IDC_NODEPROPS_EYETENSION, IDC_NODEPROPS_EYEDEFAULTS),
    NODE_SLIDER_GROUP(u"Target Controls", 105, IDC_NODEPROPS_TARGETTENSION, IDC_NODEPROPS_TARGETDEFAULTS),
    {IDC_STATIC, u"STATIC", u"Camera Roll In Degrees At This Node.", kPathDialogLabel, 0, 7, 142, 130, 8},
    {IDC_NODEPROPS_ROLL, u"EDIT", u"", kPathDialogEdit, 0, 140, 140, 57, 12},
};

// Has the eye sliders but no target group, so code shared with the camera dialog must allow for
// the missing controls. The slider macro numbers its controls firstSlider, + 1 and + 2: starting
// from 1013 it gives 1013, 1014 and 1015, which must remain the ids of tension, continuity and
// bias in that order. The name is disabled and can only be read here. The roll field is not
// limited to digits, so a minus sign or a decimal point can be typed.
const AfxDialogItem kUnitMovementPathNodePropsItems[] = {
    {IDC_STATIC, u"STATIC", u"Script Name", kPathDialogLabel, 0, 7, 8, 42, 8},
    {IDC_NODEPROPS_NAME, u"EDIT", u"", kPathDialogEdit | WS_DISABLED, 0, 52, 6, 47, 12},
    NODE_SLIDER_GROUP(u"Eye Controls", 7, IDC_NODEPROPS_EYETENSION, IDC_NODEPROPS_EYEDEFAULTS),
    {IDC_STATIC, u"STATIC", u"Roll In Degrees At This Node.", kPathDialogLabel, 0, 7, 142, 100, 8},
    {IDC_NODEPROPS_ROLL, u"EDIT", u"", kPathDialogEdit, 0, 7, 152, 92, 12},
};
#undef NODE_SLIDER_GROUP

// The widths follow the slider groups, each 92 units wide. The camera node dialog places its
// second group at 105, which ends at 197 of 204; the unit node dialog has one group, ending at 99
// of 106. Both node dialogs have the same caption, so the title does not tell them apart.
const AfxDialogResource kPathDialogs[] = {
    {IDD_CAMERAPATHPROPS, u"Camera Path Properties", kPathDialogModal, 0, 0, 0, 260, 232, u"MS Sans Serif", 8,
     kCameraPathPropsItems},
    {IDD_UNITMOVEMENTPATHPROPS, u"Unit Movement Path Properties", kPathDialogModal, 0, 0, 0, 260, 196, u"MS Sans Serif",
     8, kUnitMovementPathPropsItems},
    {IDD_CAMERAPATHNODEPROPS, u"Control Point Properties", kPathDialogModeless, 0, 0, 0, 204, 160, u"MS Sans Serif", 8,
     kCameraPathNodePropsItems},
    {IDD_UNITMOVEMENTPATHNODEPROPS, u"Control Point Properties", kPathDialogModeless, 0, 0, 0, 106, 172,
     u"MS Sans Serif", 8, kUnitMovementPathNodePropsItems},
};

// The order of the slots decides what a table is taken for: dialogs first, menus second and
// strings fourth. The fifth slot, for bitmaps, is empty because the path dialogs bring no
// pictures.
const AfxResourceSet kPathResources = {kPathDialogs, kPathMenus, {}, kPathStrings, {}};
} // namespace

// The tables above are private to this source file, so other code reaches them through this call
// and afterwards refers to them by id.
void RegisterPathResources()
{
    AfxRegisterResources(kPathResources);
}
