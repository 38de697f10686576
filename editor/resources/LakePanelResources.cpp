/*
 * Holds the lake tools' dialogs, shortcut menu and confirmation text as constant tables and
 * registers them with the window framework. Item tables feed the dialog table, which together with
 * the menu and string tables feeds one resource set. The tables give only layout, styles and ids:
 * slider ranges, swatch colours and the choice among controls that share a place are left to the
 * windows using them. Positions and sizes are in dialog units, so they scale with each dialog's
 * font.
 */
#include "editor/resources/LakePanelResources.h"

#include "editor/resources/PanelStyles.h"

#include "mfc/core/AfxConstants.h"
#include "mfc/window/AfxResources.h"

namespace
{
// Trackbars show their position as a tip and no ticks.
constexpr DWORD kLakeSlider = WS_VISIBLE | WS_TABSTOP | TBS_NOTICKS | TBS_TOOLTIPS;
// Made but never shown: their handlers stay reachable should they be shown again.
constexpr DWORD kLakeUnused = WS_DISABLED;
// SS_NOTIFY makes the static control report clicks to its parent; without it a click on a colour
// would go unnoticed.
constexpr DWORD kLakeSwatch = WS_VISIBLE | WS_BORDER | SS_NOTIFY;
// The user can't type here, but code can still set the text, for instance after a browse button or
// spin. It has no WS_TABSTOP, so the Tab key passes it by.
constexpr DWORD kLakeReadOnly = WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL | ES_READONLY;

// Items are created in this order, which is also the tab order. The captions for maximum depth,
// fixed value and roughen range overlap at y 148, and their sliders share one rectangle at y 158.
// All start visible, so the panel has to hide those that don't fit the current tool; that is why
// these captions have ids of their own instead of IDC_STATIC. LBS_SORT means a lake's list index
// is not its insertion order. LBS_NOINTEGRALHEIGHT keeps the list at its full 76 units, ending at
// 107, just above the next label at 108.
const AfxDialogItem kEditLakeItems[] = {
    {IDC_STATIC, u"STATIC", u"Lake Panel", kPanelLabel, 0, 45, 7, 37, 8},
    {IDC_STATIC, u"STATIC", u"Current Lakes", kPanelLabel, 0, 7, 23, 45, 8},
    {IDC_LAKE_LIST, u"LISTBOX", u"",
     WS_VISIBLE | WS_TABSTOP | WS_BORDER | WS_VSCROLL | LBS_SORT | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT, 0, 7, 31, 114,
     76},
    {IDC_STATIC, u"STATIC", u"Tool", kPanelLabel, 0, 7, 108, 15, 8},
    {IDC_LAKE_TOOL, u"COMBOBOX", u"", kPanelDropList, 0, 7, 118, 114, 113},
    {IDC_LAKE_USEFIXEDVALUE, u"BUTTON", u"Use Fixed Value", kPanelCheck, 0, 30, 135, 67, 10},
    // Wide enough for the desktop font, which would cut "Depth" off at 52 units.
    {IDC_LAKE_MAXDEPTHLABEL, u"STATIC", u"Maximum Depth", kPanelLabel, 0, 33, 148, 62, 8},
    {IDC_LAKE_FIXEDVALUELABEL, u"STATIC", u"Fixed Translucency Value", kPanelLabel, 0, 21, 148, 82, 8},
    {IDC_LAKE_ROUGHENRANGELABEL, u"STATIC", u"Roughen Range", WS_VISIBLE | SS_CENTER, 0, 21, 148, 82, 8},
    {IDC_LAKE_MAXDEPTH, u"msctls_trackbar32", u"", kLakeSlider, 0, 7, 158, 114, 12},
    {IDC_LAKE_FIXEDVALUE, u"msctls_trackbar32", u"", kLakeSlider | WS_DISABLED, 0, 7, 158, 114, 12},
    {IDC_LAKE_ROUGHENRANGE, u"msctls_trackbar32", u"", kLakeSlider, 0, 7, 158, 114, 12},
    {IDC_LAKE_RESETTRANSLUCENCY, u"BUTTON", u"Reset Water Translucency", kPanelButton, 0, 17, 172, 93, 14},
    {IDC_LAKE_GENERATE, u"BUTTON", u"Generate", kLakeUnused, 0, 27, 186, 37, 14},
    {IDC_LAKE_POINTDENSITY, u"msctls_trackbar32", u"", kLakeUnused | TBS_NOTICKS | TBS_TOOLTIPS, 0, 17, 187, 93, 12},
    {IDC_LAKE_CLEAR, u"BUTTON", u"Clear", kLakeUnused, 0, 64, 187, 37, 14},
    {IDC_STATIC, u"BUTTON", u"Water Points", kLakeUnused | BS_GROUPBOX, 0, 7, 193, 114, 9},
    {IDC_STATIC, u"STATIC", u"Water-point Density", kLakeUnused, 0, 31, 192, 63, 8},
    {IDC_LAKE_CUBEMAP, u"EDIT", u"", kLakeUnused | WS_BORDER | ES_AUTOHSCROLL | ES_READONLY, 0, 7, 187, 114, 14},
    {IDC_STATIC, u"STATIC", u"Cubemap (Sky) Texture", kLakeUnused, 0, 23, 190, 75, 8},
    {IDC_LAKE_BROWSECUBEMAP, u"BUTTON", u"...", kLakeUnused, 0, 105, 189, 16, 14},
};

// Two columns, 7 to 143 and 152 to 288, leave a margin of 7 in the width of 295. The scale spin
// sits flush against its field (74 + 28 = 102), but without UDS_AUTOBUDDY or UDS_SETBUDDYINT the
// template doesn't tie them together; pairing them and writing the value is up to code. A trackbar
// runs from 0 to 100 until its range is set. The fog and bump-map controls lack WS_VISIBLE, which
// leaves the lower right of the page blank.
const AfxDialogItem kLakePropsGeneralItems[] = {
    {IDC_STATIC, u"STATIC", u"Script Name", kPanelLabel, 0, 7, 9, 50, 8},
    {IDC_LAKEPROPS_NAME, u"EDIT", u"", WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 0, 62, 7, 80, 12},
    {IDC_STATIC, u"STATIC", u"Surface Color", kPanelLabel, 0, 7, 25, 50, 8},
    {IDC_LAKEPROPS_SURFACECOLOR, u"STATIC", u"", kLakeSwatch, 0, 62, 24, 30, 10},
    {IDC_STATIC, u"STATIC", u"Scale Factor( X, Y )", kPanelLabel, 0, 7, 41, 64, 8},
    {IDC_LAKEPROPS_SCALEFACTOR, u"EDIT", u"", kLakeReadOnly, 0, 74, 39, 28, 12},
    {IDC_LAKEPROPS_SCALEFACTORSPIN, u"msctls_updown32", u"", WS_VISIBLE | UDS_ARROWKEYS, 0, 102, 39, 10, 12},
    {IDC_STATIC, u"STATIC", u"Surface Texture Animation", kPanelLabel, 0, 7, 57, 90, 8},
    {IDC_LAKEPROPS_TEXTUREANIMATION, u"EDIT", u"", kLakeReadOnly, 0, 7, 67, 118, 12},
    {IDC_LAKEPROPS_BROWSETEXTUREANIMATION, u"BUTTON", u"...", kPanelButton, 0, 127, 66, 16, 14},
    {IDC_STATIC, u"STATIC", u"Reflectivity", kPanelLabel, 0, 7, 87, 40, 8},
    {IDC_LAKEPROPS_REFLECTIVITY, u"msctls_trackbar32", u"", kLakeSlider, 0, 50, 85, 93, 12},
    {IDC_STATIC, u"STATIC", u"Viscosity", kPanelLabel, 0, 7, 103, 40, 8},
    {IDC_LAKEPROPS_VISCOSITY, u"msctls_trackbar32", u"", kLakeSlider, 0, 50, 101, 93, 12},
    {IDC_STATIC, u"BUTTON", u"Ripples", kPanelGroup, 0, 7, 119, 136, 80},
    {IDC_LAKEPROPS_RIPPLES, u"BUTTON", u"Enable Water Ripples", kPanelCheck, 0, 14, 131, 100, 10},
    {IDC_LAKEPROPS_RANDOMRIPPLES, u"BUTTON", u"Enable Random Ripples", kPanelCheck, 0, 14, 145, 100, 10},
    {IDC_STATIC, u"STATIC", u"Dampening", kPanelLabel, 0, 14, 163, 40, 8},
    {IDC_LAKEPROPS_DAMPENING, u"msctls_trackbar32", u"", kLakeSlider, 0, 56, 161, 82, 12},
    {IDC_STATIC, u"STATIC", u"Update Int.", kPanelLabel, 0, 14, 181, 40, 8},
    {IDC_LAKEPROPS_UPDATEINTERVAL, u"msctls_trackbar32", u"", kLakeSlider, 0, 56, 179, 82, 12},
    {IDC_STATIC, u"BUTTON", u"Lake Bottom Color", kPanelGroup, 0, 152, 7, 136, 82},
    {IDC_STATIC, u"STATIC", u"Start Color", kPanelLabel, 0, 159, 21, 40, 8},
    {IDC_LAKEPROPS_BOTTOMSTARTCOLOR, u"STATIC", u"", kLakeSwatch, 0, 204, 20, 30, 10},
    {IDC_STATIC, u"STATIC", u"End Color", kPanelLabel, 0, 159, 37, 40, 8},
    {IDC_LAKEPROPS_BOTTOMENDCOLOR, u"STATIC", u"", kLakeSwatch, 0, 204, 36, 30, 10},
    {IDC_STATIC, u"STATIC", u"Start Range", kPanelLabel, 0, 159, 53, 40, 8},
    {IDC_LAKEPROPS_BOTTOMSTARTRANGE, u"msctls_trackbar32", u"", kLakeSlider, 0, 204, 51, 80, 12},
    {IDC_STATIC, u"STATIC", u"End Range", kPanelLabel, 0, 159, 69, 40, 8},
    {IDC_LAKEPROPS_BOTTOMENDRANGE, u"msctls_trackbar32", u"", kLakeSlider, 0, 204, 67, 80, 12},
    {IDC_STATIC, u"BUTTON", u"Depth Fog Color", kLakeUnused | BS_GROUPBOX, 0, 152, 95, 136, 90},
    {IDC_STATIC, u"STATIC", u"Start Color", kLakeUnused, 0, 159, 109, 40, 8},
    {IDC_LAKEPROPS_FOGSTARTCOLOR, u"STATIC", u"", kLakeUnused | WS_BORDER | SS_NOTIFY, 0, 204, 108, 30, 10},
    {IDC_STATIC, u"STATIC", u"End Color", kLakeUnused, 0, 159, 125, 40, 8},
    {IDC_LAKEPROPS_FOGENDCOLOR, u"STATIC", u"", kLakeUnused | WS_BORDER | SS_NOTIFY, 0, 204, 124, 30, 10},
    {IDC_STATIC, u"STATIC", u"Start Range", kLakeUnused, 0, 159, 141, 40, 8},
    {IDC_LAKEPROPS_FOGSTARTRANGE, u"msctls_trackbar32", u"", kLakeUnused | TBS_NOTICKS, 0, 204, 139, 60, 12},
    {IDC_STATIC, u"STATIC", u"End Range", kLakeUnused, 0, 159, 157, 40, 8},
    {IDC_LAKEPROPS_FOGENDRANGE, u"msctls_trackbar32", u"", kLakeUnused | TBS_NOTICKS, 0, 204, 155, 60, 12},
    {IDC_LAKEPROPS_FOGSTARTALPHA, u"msctls_trackbar32", u"", kLakeUnused | TBS_VERT | TBS_NOTICKS, 0, 266, 105, 10, 50},
    {IDC_LAKEPROPS_FOGENDALPHA, u"msctls_trackbar32", u"", kLakeUnused | TBS_VERT | TBS_NOTICKS, 0, 278, 105, 10, 50},
    {IDC_STATIC, u"STATIC", u"Bumpmap UV Animation (High LOD only)", kLakeUnused, 0, 152, 175, 130, 8},
    {IDC_LAKEPROPS_BUMPANIMATION, u"EDIT", u"", kLakeUnused | WS_BORDER | ES_AUTOHSCROLL | ES_READONLY, 0, 152, 185,
     118, 12},
    {IDC_LAKEPROPS_BROWSEBUMPANIMATION, u"BUTTON", u"...", kLakeUnused, 0, 272, 184, 16, 14},
};

// BS_DEFPUSHBUTTON lets Enter press OK, and IDCANCEL also answers Escape. The level field can be
// typed into and has no ES_NUMBER, so it accepts signs and decimals but letters as well; whoever
// reads it must cope with text that is no number. As on the properties page, the spin touches its
// field (7 + 60 = 67) without being paired by style.
const AfxDialogItem kSetWaterLevelItems[] = {
    {IDOK, u"BUTTON", u"OK", kPanelButton | WS_GROUP | BS_DEFPUSHBUTTON, 0, 90, 7, 50, 14},
    {IDCANCEL, u"BUTTON", u"Cancel", kPanelButton, 0, 90, 25, 50, 14},
    {IDC_STATIC, u"STATIC", u"Water Level", kPanelLabel, 0, 7, 9, 50, 8},
    {IDC_WATERLEVEL, u"EDIT", u"", WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 0, 7, 21, 60, 12},
    {IDC_WATERLEVELSPIN, u"msctls_updown32", u"", WS_VISIBLE | UDS_ARROWKEYS, 0, 67, 21, 10, 12},
};

// The first two are WS_CHILD and need a parent window to sit in; the water level box is a popup
// with its own frame. A property sheet takes a page's tab title from the template's caption, so
// the text of the second shows up there. Sizes follow from the items plus a margin of 7: the popup
// is 90 + 50 + 7 = 147 wide and 25 + 14 + 7 = 46 high. When moving an item at the edge, change the
// size here too.
const AfxDialogResource kLakeDialogs[] = {
    {IDD_EDITLAKEVIEW, nullptr, WS_CHILD, 0, 0, 0, 128, 209, u"MS Sans Serif", 8, kEditLakeItems},
    {IDD_LAKEPROPSGENERAL, u"General Properties", WS_CHILD | WS_CAPTION, 0, 0, 0, 295, 206, u"MS Shell Dlg", 8,
     kLakePropsGeneralItems},
    {IDD_SETWATERLEVEL, u"Set Lake Water Level", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0, 0, 0, 147, 46,
     u"MS Shell Dlg", 8, kSetWaterLevelItems},
};

// The first number is the depth: the entry at 0 opens a popup and the entries at 1 belong to it. A
// shortcut menu shows the popup's contents, so the name at depth 0 isn't seen by the user.
// Separators carry no id or text. Properties is reached with R because P already belongs to Paste
// Data.
const AfxMenuItemResource kLakePopupItems[] = {
    {0, 0, u"LAKE_POPUP", MF_POPUP},
    {1, ID_LAKE_COPYDATA, u"&Copy Data", 0},
    {1, ID_LAKE_PASTEDATA, u"&Paste Data", 0},
    {1, ID_LAKE_PASTEDATATOALL, u"Paste Data To All", 0},
    {1, 0, nullptr, MF_SEPARATOR},
    {1, ID_LAKE_COLORLAKEBOTTOM, u"Color Lake Bottom", 0},
    {1, ID_LAKE_SETWATERPLANEHEIGHT, u"Set Water Plane Height...", 0},
    {1, 0, nullptr, MF_SEPARATOR},
    {1, ID_LAKE_PROPERTIES, u"P&roperties", 0},
};

const AfxMenuResource kLakeMenus[] = {{IDR_LAKEPOPUP, kLakePopupItems}};

// The wording covers every lake, so it suits only a reset that touches all translucencies.
const AfxStringResource kLakeStrings[] = {
    {IDS_RESET_WATER_TRANSLUCENCY,
     u"Are you sure you want to restore all water translucencies to their default settings?"},
};

// The order is fixed by position: dialogs, menus, an empty list, strings, then bitmaps, also empty
// here. A table put in the wrong place would not be registered as its own kind.
const AfxResourceSet kLakeResources = {kLakeDialogs, kLakeMenus, {}, kLakeStrings, {}};
} // namespace

// Call it before creating any of these dialogs or loading the menu or string by id. The tables
// have static storage, so they stay valid after the call returns.
void RegisterLakePanelResources()
{
    AfxRegisterResources(kLakeResources);
}
