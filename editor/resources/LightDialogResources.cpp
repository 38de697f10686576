/*
 * Defines the templates of the lighting panel and of the terrain shadow dialog as constant tables
 * and registers them in one call. Shared style constants keep controls of the same kind alike; the
 * item arrays place them, kLightDialogs adds window style, size and font, and
 * kLightDialogResources is what the framework receives. The panel is a child window made to sit
 * inside another, while the shadow dialog is a popup with its own caption. Values, colours and
 * slider ranges aren't part of the templates and must come from the code behind the windows.
 */
#include "editor/resources/LightDialogResources.h"

#include "mfc/core/AfxConstants.h"
#include "mfc/window/AfxResources.h"

namespace
{
constexpr DWORD kLightLabel = WS_VISIBLE | SS_LEFT;
constexpr DWORD kLightGroup = WS_VISIBLE | BS_GROUPBOX;
// SS_NOTIFY lets the swatch report clicks, which a plain static control doesn't do.
constexpr DWORD kLightSwatch = WS_VISIBLE | WS_BORDER | SS_NOTIFY;
constexpr DWORD kLightNumber = WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL | ES_CENTER;
// Read-only instead of disabled: the text can still be selected and copied. There is no
// WS_TABSTOP, so Tab passes over these value displays.
constexpr DWORD kLightReadOnly = WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL | ES_READONLY;
constexpr DWORD kLightSlider = WS_VISIBLE | WS_TABSTOP | TBS_HORZ | TBS_NOTICKS;
constexpr DWORD kLightButton = WS_VISIBLE | WS_TABSTOP;
constexpr DWORD kLightCheck = WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX;
// LBS_NOINTEGRALHEIGHT keeps the list at exactly the height given; otherwise it would shrink to a
// whole number of rows. LBS_SORT orders rows by text, so a row's index doesn't match the order of
// adding.
constexpr DWORD kLightList = WS_VISIBLE | WS_TABSTOP | WS_BORDER | WS_VSCROLL | LBS_SORT | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT;
// The unfinished presets: in the template, never shown.
constexpr DWORD kLightUnused = WS_DISABLED | WS_TABSTOP;

// The point light list takes several selections, and LBS_WANTKEYBOARDINPUT sends its key presses
// to the parent first as WM_VKEYTOITEM, where a result of -1 asks for the normal handling. Its
// WS_HSCROLL has an effect once code sets a horizontal extent. The pitch slider is vertical, which
// puts its minimum at the top. The hidden preset controls share space with visible ones: Add
// covers 633 to 644 and Show Colliding Lights 637 to 647, so showing them requires a new layout.
const AfxDialogItem kLightViewItems[] = {
    {IDC_STATIC, u"STATIC", u"Lighting Panel", kLightLabel, 0, 41, 7, 45, 8},
    {IDC_LIGHT_TERRAINLAYERS, u"LISTBOX", u"", kLightList, 0, 7, 30, 114, 30},
    {IDC_STATIC, u"BUTTON", u"Global Sun Light", kLightGroup, 0, 7, 66, 114, 127},
    {IDC_STATIC, u"STATIC", u"Color", kLightLabel, 0, 18, 78, 18, 8},
    {IDC_LIGHT_SUNCOLOR, u"STATIC", u"", kLightSwatch, 0, 14, 87, 51, 13},
    {IDC_STATIC, u"STATIC", u"Intensity", kLightLabel, 0, 76, 78, 30, 8},
    {IDC_LIGHT_SUNINTENSITY, u"EDIT", u"", kLightNumber, 0, 78, 87, 25, 13},
    {IDC_STATIC, u"STATIC", u"Pitch", kLightLabel, 0, 20, 110, 16, 8},
    {IDC_LIGHT_SUNPITCH, u"msctls_trackbar32", u"", WS_VISIBLE | WS_TABSTOP | TBS_VERT | TBS_NOTICKS, 0, 23, 120, 12,
     33},
    {IDC_STATIC, u"STATIC", u"Heading", kLightLabel, 0, 65, 110, 27, 8},
    {IDC_LIGHT_SUNHEADING, u"msctls_trackbar32", u"", WS_VISIBLE | WS_TABSTOP, 0, 57, 129, 55, 37},
    {IDC_LIGHT_PITCHVALUE, u"EDIT", u"", kLightNumber | WS_DISABLED, 0, 14, 157, 27, 14},
    {IDC_STATIC, u"BUTTON", u"Global Ambient Light", kLightGroup, 0, 7, 196, 114, 41},
    {IDC_STATIC, u"STATIC", u"Color", kLightLabel, 0, 17, 207, 18, 8},
    {IDC_LIGHT_AMBIENTCOLOR, u"STATIC", u"", kLightSwatch, 0, 14, 216, 51, 13},
    {IDC_STATIC, u"STATIC", u"Intensity", kLightLabel, 0, 76, 207, 30, 8},
    {IDC_LIGHT_AMBIENTINTENSITY, u"EDIT", u"", kLightNumber, 0, 78, 216, 25, 13},
    {IDC_STATIC, u"BUTTON", u"Global Rim Light", kLightGroup, 0, 7, 239, 114, 41},
    {IDC_STATIC, u"STATIC", u"Color", kLightLabel, 0, 16, 252, 18, 8},
    {IDC_LIGHT_RIMCOLOR, u"STATIC", u"", kLightSwatch, 0, 14, 262, 51, 13},
    {IDC_STATIC, u"STATIC", u"Intensity", kLightLabel, 0, 76, 252, 30, 8},
    {IDC_LIGHT_RIMINTENSITY, u"EDIT", u"", kLightNumber, 0, 78, 262, 25, 13},
    {IDC_STATIC, u"STATIC", u"Shadow Color", kLightLabel, 0, 15, 281, 45, 8},
    {IDC_LIGHT_SHADOWCOLOR, u"STATIC", u"", kLightSwatch, 0, 13, 291, 51, 13},
    {IDC_STATIC, u"STATIC", u"Alpha", kLightLabel, 0, 78, 281, 19, 8},
    {IDC_LIGHT_SHADOWALPHA, u"EDIT", u"", kLightNumber, 0, 76, 291, 25, 13},
    {IDC_STATIC, u"STATIC", u"Initial time", kLightLabel, 0, 16, 306, 34, 8},
    {IDC_LIGHT_INITIALTIME, u"msctls_trackbar32", u"", kLightSlider, 0, 7, 316, 70, 10},
    {IDC_LIGHT_INITIALTIMEVALUE, u"EDIT", u"", kLightReadOnly, 0, 79, 313, 31, 13},
    {IDC_STATIC, u"STATIC", u"Shadow length", kLightLabel, 0, 16, 326, 48, 8},
    {IDC_LIGHT_SHADOWLENGTH, u"msctls_trackbar32", u"", kLightSlider, 0, 7, 334, 71, 10},
    {IDC_LIGHT_SHADOWLENGTHVALUE, u"EDIT", u"", kLightReadOnly, 0, 79, 331, 31, 13},
    {IDC_STATIC, u"BUTTON", u"Point Lights", kLightGroup, 0, 7, 346, 114, 264},
    {IDC_LIGHT_POINTLIGHTS, u"LISTBOX", u"", kLightList | WS_HSCROLL | LBS_EXTENDEDSEL | LBS_WANTKEYBOARDINPUT, 0, 7, 356,
     114, 85},
    {IDC_STATIC, u"STATIC", u"Diffuse Color", kLightLabel, 0, 40, 445, 42, 8},
    {IDC_LIGHT_DIFFUSECOLOR, u"STATIC", u"", kLightSwatch, 0, 16, 455, 96, 17},
    {IDC_STATIC, u"STATIC", u"Diffuse Intensity", kLightLabel, 0, 38, 477, 54, 8},
    {IDC_LIGHT_INTENSITY, u"msctls_trackbar32", u"", kLightSlider, 0, 16, 487, 97, 12},
    {IDC_STATIC, u"STATIC", u"Visible Radius", kLightLabel, 0, 38, 498, 44, 8},
    {IDC_LIGHT_RADIUS, u"msctls_trackbar32", u"", kLightSlider, 0, 16, 507, 97, 12},
    {IDC_STATIC, u"STATIC", u"Constant Attenuation", kLightLabel, 0, 28, 519, 70, 8},
    {IDC_LIGHT_CONSTANT, u"msctls_trackbar32", u"", kLightSlider, 0, 16, 528, 97, 12},
    {IDC_STATIC, u"STATIC", u"Linear Attenuation", kLightLabel, 0, 33, 540, 60, 8},
    {IDC_LIGHT_LINEAR, u"msctls_trackbar32", u"", kLightSlider, 0, 16, 549, 97, 12},
    {IDC_STATIC, u"STATIC", u"Quadratic Attenuation", kLightLabel, 0, 26, 564, 72, 8},
    {IDC_LIGHT_QUADRATIC, u"msctls_trackbar32", u"", kLightSlider, 0, 16, 574, 97, 12},
    {IDC_LIGHT_AUTOSIZE, u"BUTTON", u"AutoSize", kLightButton, 0, 32, 589, 64, 14},
    {IDC_LIGHT_SHOWCOLLIDINGOBJECTS, u"BUTTON", u"Show Colliding Objects", kLightCheck, 0, 16, 623, 79, 10},
    {IDC_LIGHT_SHOWCOLLIDINGLIGHTS, u"BUTTON", u"Show Colliding Lights", kLightCheck, 0, 16, 637, 82, 10},
    {IDC_STATIC, u"STATIC", u"Presets", SS_LEFT | WS_DISABLED, 0, 16, 572, 25, 9},
    {IDC_LIGHT_PRESETS, u"LISTBOX", u"", kLightUnused | WS_BORDER | LBS_NOTIFY, 0, 16, 613, 72, 10},
    {IDC_LIGHT_DELETEPRESET, u"BUTTON", u"Delete", kLightUnused, 0, 90, 614, 31, 11},
    {IDC_LIGHT_ADDPRESET, u"BUTTON", u"Add", kLightUnused, 0, 47, 633, 31, 11},
    {IDC_LIGHT_SAVEPRESET, u"BUTTON", u"Save", kLightUnused, 0, 83, 633, 31, 11},
    {IDC_LIGHT_RESETSETTINGS, u"BUTTON", u"Reset settings", kLightUnused, 0, 15, 625, 56, 13},
};

// The spin control sits at the edit's right edge, 81 + 22 = 103, but has no UDS flags to tie it to
// the edit, so code must connect the two. There is no OK or Cancel: the caption's close box ends
// the dialog, and the start button is the one tab stop.
const AfxDialogItem kShadowPropertyItems[] = {
    {IDC_SHADOW_STARTCALCULATION, u"BUTTON", u"Start calculation", kLightButton, 0, 41, 65, 88, 15},
    {IDC_STATIC, u"BUTTON", u"Properties", kLightGroup, 0, 7, 7, 151, 52},
    {IDC_STATIC, u"STATIC", u"Shadow color :", kLightLabel, 0, 20, 23, 48, 8},
    {IDC_SHADOW_COLOR, u"STATIC", u"", kLightSwatch, 0, 81, 22, 42, 11},
    {IDC_STATIC, u"STATIC", u"Smoothing level :", kLightLabel, 0, 20, 40, 59, 9},
    {IDC_SHADOW_SMOOTHINGLEVEL, u"EDIT", u"", WS_VISIBLE | WS_BORDER | WS_DISABLED | ES_AUTOHSCROLL, 0, 81, 39, 22, 12},
    {IDC_SHADOW_SMOOTHINGSPIN, u"msctls_updown32", u"", WS_VISIBLE, 0, 103, 39, 9, 11},
};

// The panel has WS_CHILD and no caption, so it needs a parent window, and without WS_VISIBLE it
// stays hidden until it is shown. The shadow dialog has no DS_CENTER, unlike the level dialogs, so
// its position isn't centred by the template.
const AfxDialogResource kLightDialogs[] = {
    {IDD_LIGHTVIEW, nullptr, WS_CHILD, 0, 0, 0, 128, 655, u"MS Shell Dlg", 8, kLightViewItems},
    {IDD_SHADOWPROPERTIES, u"Terrain shadow calculation", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0, 0, 0,
     165, 87, u"MS Shell Dlg", 8, kShadowPropertyItems},
};

// Dialogs take the first slot; the other four stay empty, as the light windows bring no strings
// here.
const AfxResourceSet kLightDialogResources = {kLightDialogs, {}, {}, {}, {}};
} // namespace

// Passes on both templates together, so one call covers the panel and the shadow dialog.
void RegisterLightDialogResources()
{
    AfxRegisterResources(kLightDialogResources);
}
