/*
 * Describes three dialogs as constant tables and hands them to the resource registry in one call.
 * Each item table lists a dialog's controls, a dialog table ties those lists to dialog numbers,
 * sizes and fonts, and RegisterTileSetResources passes on the set built from it. The tables have
 * static lifetime, so they outlast the registering call. A dialog can be created by its number
 * only once its set is registered.
 */
#include "editor/resources/TileSetResources.h"

#include "mfc/core/AfxConstants.h"
#include "mfc/window/AfxResources.h"

namespace
{
constexpr DWORD kTileSetLabel = WS_VISIBLE | SS_LEFT;
constexpr DWORD kTileSetButton = WS_VISIBLE | WS_TABSTOP;
// No WS_TABSTOP here: the Tab key passes over these fields, which only show a name. ES_AUTOHSCROLL
// lets a name longer than the field be scrolled.
constexpr DWORD kTileSetReadOnly = WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL | ES_READONLY;

// The last four numbers are left, top, width and height in dialog units. The list box ends at 49 +
// 90 = 139 and the buttons at 154 + 50 = 204, which leaves a margin of 7 inside the 211 by 146
// dialog. A combo box's height of 100 includes its dropped-down list.
const AfxDialogItem kSwitchTilesetsItems[] = {
    {IDC_STATIC, u"STATIC", u"Tileset Type", kTileSetLabel, 0, 7, 7, 100, 8},
    {static_cast<int>(IDC_TILESETTYPE), u"COMBOBOX", u"",
     WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN | CBS_SORT, 0, 7, 18, 140, 100},
    {IDC_STATIC, u"STATIC", u"Default Tile Type", kTileSetLabel, 0, 7, 38, 100, 8},
    {static_cast<int>(IDC_DEFAULTTILETYPE), u"LISTBOX", u"",
     WS_VISIBLE | WS_TABSTOP | WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_SORT | LBS_NOINTEGRALHEIGHT, 0, 7, 49, 140,
     90},
    {IDOK, u"BUTTON", u"OK", kTileSetButton | WS_GROUP | BS_DEFPUSHBUTTON, 0, 154, 7, 50, 14},
    {IDCANCEL, u"BUTTON", u"Cancel", kTileSetButton, 0, 154, 24, 50, 14},
};

const AfxDialogItem kSwitchTilesetPage1Items[] = {
    {IDC_STATIC, u"STATIC", u"Source Tileset Name", kTileSetLabel, 0, 10, 12, 120, 8},
    {static_cast<int>(IDC_SOURCETILESET), u"EDIT", u"", kTileSetReadOnly, 0, 10, 23, 150, 12},
    {IDC_STATIC, u"STATIC", u"Target Tileset", kTileSetLabel, 0, 10, 45, 120, 8},
    {static_cast<int>(IDC_TARGETTILESET), u"COMBOBOX", u"",
     WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_SORT, 0, 10, 56, 150, 100},
};

// The rows of the mapping are made in the group box, under the two name fields they line up with.
const AfxDialogItem kSwitchTilesetPage2Items[] = {
    {IDC_STATIC, u"STATIC", u"Source Tileset", kTileSetLabel, 0, 10, 6, 110, 8},
    {static_cast<int>(IDC_SOURCETILESET), u"EDIT", u"", kTileSetReadOnly, 0, 10, 16, 110, 12},
    {IDC_STATIC, u"STATIC", u"Target Tileset", kTileSetLabel, 0, 150, 6, 110, 8},
    {static_cast<int>(IDC_TARGETTILESETNAME), u"EDIT", u"", kTileSetReadOnly, 0, 150, 16, 110, 12},
    {static_cast<int>(IDC_MAPPINGGROUP), u"BUTTON", u"Mapping", WS_VISIBLE | BS_GROUPBOX, 0, 4, 34, 268, 262},
};

// The chooser is a window of its own (WS_POPUP), while the wizard pages are WS_CHILD and need a
// parent to hold them. The mapping group ends at 4 + 268 = 272 across and 34 + 262 = 296 down, so
// page 2 must stay at least that large.
const AfxDialogResource kTileSetDialogs[] = {
    {IDD_SWITCHTILESETS, u"Switch Tilesets...", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0, 0, 0, 211, 146,
     u"MS Sans Serif", 8, kSwitchTilesetsItems},
    {IDD_SWITCHTILESETPAGE1, u"Switch Tileset Wizard", WS_CHILD | WS_CAPTION, 0, 0, 0, 276, 90, u"MS Sans Serif", 8,
     kSwitchTilesetPage1Items},
    {IDD_SWITCHTILESETPAGE2, u"Switch Tileset Wizard", WS_CHILD | WS_CAPTION, 0, 0, 0, 276, 300, u"MS Sans Serif", 8,
     kSwitchTilesetPage2Items},
};

const AfxResourceSet kTileSetResources = {kTileSetDialogs, {}, {}, {}, {}};
} // namespace

void RegisterTileSetResources()
{
    AfxRegisterResources(kTileSetResources);
}
