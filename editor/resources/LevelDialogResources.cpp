/*
 * Builds the dialog templates for New Level, Level Settings, Player Alliances, Player Properties
 * and Environment Settings as constant tables, and hands them to the framework in one call. Each
 * dialog has an array of items; kLevelDialogs joins the arrays to their captions, sizes and fonts,
 * and kLevelDialogResources joins those dialogs to the error strings. The two dialogs with a
 * repeated row or column per player get their items from constexpr functions, the others are
 * written out by hand. The tables hold layout and starting styles; list contents, slider ranges
 * and values have to be filled in by the dialogs' own code.
 */
#include "editor/resources/LevelDialogResources.h"

#include "mfc/core/AfxConstants.h"
#include "mfc/window/AfxResources.h"

#include <array>

namespace
{
// DS_CENTER places the dialog in the middle of the screen's working area, so the zero positions in
// kLevelDialogs don't put it in a corner.
constexpr DWORD kLevelDialogStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER;
// A combo box's height in these tables includes the list that drops down, which is why a height of
// 100 can reach across the rows below it. CBS_DROPDOWNLIST is the bits of CBS_SIMPLE and
// CBS_DROPDOWN together, so adding CBS_DROPDOWN to this style changes nothing: a combo that
// accepts typed text, such as the sky list, has to spell out its own flags.
constexpr DWORD kDropList = WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;
// With CBS_SORT a string added to the list lands at its alphabetical place. A row's index
// therefore says nothing about the order of adding, and code must identify the choice by its text
// or item data. Lists with plain kDropList, such as the map size, keep the order in which they are
// filled.
constexpr DWORD kSortedDropList = kDropList | CBS_SORT;
// ES_AUTOHSCROLL lets the text run on past the right edge. Without it a single-line edit accepts
// no more than fits in its width.
constexpr DWORD kEdit = WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL;
constexpr DWORD kLabel = WS_VISIBLE | SS_LEFT;
// A group box draws a frame and a title but doesn't own what lies inside it. The controls within
// are its siblings, placed from the dialog's corner, so moving a frame means moving each of them
// too.
constexpr DWORD kGroup = WS_VISIBLE | BS_GROUPBOX;

// The desktop's combo boxes stand taller than the system's: the rows are 22 units apart.
const AfxDialogItem kFileNewItems[] = {
    {IDC_STATIC, u"BUTTON", u"Top Layer", kGroup, 0, 7, 7, 155, 80},
    {IDC_STATIC, u"STATIC", u"Texture Set", kLabel, 0, 14, 22, 44, 8},
    {IDC_TOPTERRAINSET, u"COMBOBOX", u"", kSortedDropList, 0, 60, 18, 95, 100},
    {IDC_STATIC, u"STATIC", u"Default Tile", kLabel, 0, 14, 44, 44, 8},
    {IDC_TOPDEFAULTTILE, u"COMBOBOX", u"", kSortedDropList, 0, 60, 40, 95, 100},
    {IDC_STATIC, u"STATIC", u"Height", kLabel, 0, 14, 66, 44, 8},
    {IDC_TOPHEIGHT, u"EDIT", u"", kEdit, 0, 60, 64, 30, 13},
    {IDC_STATIC, u"STATIC", u"( 0 to 50 )", kLabel, 0, 95, 66, 60, 8},
    {IDC_STATIC, u"BUTTON", u"Bottom Layer", kGroup, 0, 169, 7, 155, 80},
    {IDC_STATIC, u"STATIC", u"Texture Set", kLabel, 0, 176, 22, 44, 8},
    {IDC_BOTTOMTERRAINSET, u"COMBOBOX", u"", kSortedDropList, 0, 222, 18, 95, 100},
    {IDC_STATIC, u"STATIC", u"Default Tile", kLabel, 0, 176, 44, 44, 8},
    {IDC_BOTTOMDEFAULTTILE, u"COMBOBOX", u"", kSortedDropList, 0, 222, 40, 95, 100},
    {IDC_STATIC, u"STATIC", u"Height", kLabel, 0, 176, 66, 44, 8},
    {IDC_BOTTOMHEIGHT, u"EDIT", u"", kEdit, 0, 222, 64, 30, 13},
    {IDC_STATIC, u"STATIC", u"( -60 to -10 )", kLabel, 0, 257, 66, 62, 8},
    {IDC_STATIC, u"STATIC", u"Map Size", kLabel, 0, 7, 99, 40, 8},
    {IDC_MAPSIZE, u"COMBOBOX", u"", kDropList, 0, 50, 95, 130, 80},
    {IDC_CUSTOMSIZE, u"BUTTON", u"Custom Size", WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 0, 7, 121, 58, 10},
    {IDC_STATIC, u"STATIC", u"( Units are in Meters )", kLabel, 0, 70, 122, 100, 8},
    {IDC_STATIC, u"STATIC", u"W:", kLabel, 0, 7, 140, 12, 8},
    {IDC_CUSTOMWIDTH, u"EDIT", u"", kEdit | ES_NUMBER, 0, 20, 138, 40, 13},
    {IDC_STATIC, u"STATIC", u"H:", kLabel, 0, 70, 140, 12, 8},
    {IDC_CUSTOMHEIGHT, u"EDIT", u"", kEdit | ES_NUMBER, 0, 83, 138, 40, 13},
    {IDOK, u"BUTTON", u"OK", WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON, 0, 274, 118, 50, 14},
    {IDCANCEL, u"BUTTON", u"Cancel", WS_VISIBLE | WS_TABSTOP, 0, 274, 137, 50, 14},
};

// The map's width and depth are disabled and serve as a display. The two text ID edits also start
// disabled, so the dialog must enable them when text resources are in use. ES_NUMBER stops other
// characters from being typed but not from being pasted, so the value still needs checking.
// ES_WANTRETURN makes Enter start a new line in the description instead of pressing OK. The game
// type list takes several selections and has no LBS_NOTIFY, so it reports no selection changes:
// its state has to be read from the list when needed.
const AfxDialogItem kLevelPropsItems[] = {
    {1376, u"STATIC", u"Map Name", kLabel, 0, 7, 7, 100, 8},
    {IDC_MAPNAME, u"EDIT", u"", kEdit, 0, 7, 17, 176, 13},
    {1377, u"STATIC", u"Description", kLabel, 0, 7, 35, 100, 8},
    // Without sideways scrolling the description wraps at the edit's width, as a paragraph is read.
    {IDC_MAPDESCRIPTION, u"EDIT", u"", (kEdit & ~ES_AUTOHSCROLL) | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN,
     0, 7, 45, 176, 50},
    {1713, u"BUTTON", u"Map Dimensions", kGroup, 0, 7, 100, 176, 32},
    {1714, u"STATIC", u"Width:", kLabel, 0, 14, 115, 24, 8},
    {IDC_MAPWIDTH, u"EDIT", u"", kEdit | WS_DISABLED | ES_CENTER, 0, 40, 113, 50, 13},
    {1715, u"STATIC", u"Depth:", kLabel, 0, 98, 115, 24, 8},
    {IDC_MAPDEPTH, u"EDIT", u"", kEdit | WS_DISABLED | ES_CENTER, 0, 126, 113, 50, 13},
    {1386, u"BUTTON", u"Supported Game Types", kGroup, 0, 7, 137, 176, 80},
    {IDC_GAMETYPES, u"LISTBOX", u"", WS_VISIBLE | WS_TABSTOP | WS_BORDER | WS_VSCROLL | LBS_SORT | LBS_EXTENDEDSEL, 0,
     14, 149, 162, 62},
    {IDC_USETEXTRESOURCES, u"BUTTON", u"Use text resources for map name and description",
     WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 0, 7, 222, 176, 10},
    {IDC_NAMETEXTIDLABEL, u"STATIC", u"Name:", kLabel, 0, 7, 240, 26, 8},
    {IDC_NAMETEXTID, u"EDIT", u"", kEdit | ES_NUMBER | WS_DISABLED, 0, 35, 238, 60, 13},
    {IDC_DESCRIPTIONTEXTIDLABEL, u"STATIC", u"Desc:", kLabel, 0, 7, 258, 26, 8},
    {IDC_DESCRIPTIONTEXTID, u"EDIT", u"", kEdit | ES_NUMBER | ES_MULTILINE | WS_DISABLED, 0, 35, 256, 60, 13},
    {IDOK, u"BUTTON", u"OK", WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON, 0, 133, 238, 50, 14},
    {IDCANCEL, u"BUTTON", u"Cancel", WS_VISIBLE | WS_TABSTOP, 0, 133, 256, 50, 14},
};

// "Player 0" ... "Player 9" over the ten relation lists, the row list on the left.
constexpr std::array<AfxDialogItem, 24> MakeAllianceItems()
{
    // One heading per relation column, indexed by player number, so the array must have as many
    // entries as the loop below has turns.
    constexpr const char16_t* kLabels[] = {u"Player 0", u"Player 1", u"Player 2", u"Player 3", u"Player 4",
                                           u"Player 5", u"Player 6", u"Player 7", u"Player 8", u"Player 9"};
    // The size must equal the number of items written: a heading and the row list, two items for
    // each of ten players, and two buttons, so 2 + 20 + 2 = 24. Since the result is a constexpr
    // table, one item too many stops the build. One too few compiles and leaves a blank item at
    // the end of the template.
    std::array<AfxDialogItem, 24> items = {};
    size_t next = 0;
    items[next++] = {IDC_STATIC, u"STATIC", u"Player", kLabel, 0, 7, 7, 30, 8};
    // The desktop's drop-down lists keep their arrow's width beside the text: each list is wide enough to read its
    // choice ("A", "E", "N", a player's number) beside it.
    items[next++] = {static_cast<int>(IDC_ROWPLAYER), u"COMBOBOX", u"", kDropList, 0, 7, 17, 40, 120};
    for (short player = 0; player < 10; ++player)
    {
        // The IDs of the relation lists have a gap after the first: player 0 has 1138, player 1
        // has 1140, and from there they count up to 1148 for player 9. IDC_ROWPLAYER is 1149, so
        // an eleventh player would collide with it.
        const int list = player == 0 ? static_cast<int>(IDC_RELATION0) : static_cast<int>(IDC_RELATION1) + player - 1;
        // Columns are 46 units apart and 42 wide, which leaves a gap of 4. Player 9 starts at 55 +
        // 9 * 46 = 469 and ends at 511, 7 units short of the dialog's width of 518; another column
        // needs a wider dialog.
        const short x = static_cast<short>(55 + player * 46);
        // The headings share IDC_STATIC, so code can't pick one of them out by ID. A heading that
        // has to change at run time needs an ID of its own.
        items[next++] = {IDC_STATIC, u"STATIC", kLabels[player], kLabel, 0, x, 7, 42, 8};
        // Heading and list are added as a pair, which keeps them together in the item order; the
        // Tab key follows that order and so walks through the lists from player 0 to player 9.
        items[next++] = {list, u"COMBOBOX", u"", kDropList, 0, x, 17, 42, 60};
    }
    // BS_DEFPUSHBUTTON makes this the button that Enter presses. WS_GROUP starts a new group,
    // which keeps the arrow keys from moving between the buttons and the lists before them.
    items[next++] = {IDOK, u"BUTTON", u"&Ok", WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON, 0, 406, 43, 50, 14};
    items[next++] = {IDCANCEL, u"BUTTON", u"&Cancel", WS_VISIBLE | WS_TABSTOP, 0, 461, 43, 50, 14};
    return items;
}
constexpr std::array<AfxDialogItem, 24> kAllianceItems = MakeAllianceItems();

// Under the headings, one row per player 0 to 8: the check box with its number on the left, the clan, the team
// colour (owner-drawn) and the control list; the Alliances button beside the rows.
constexpr std::array<AfxDialogItem, 43> MakePlayerItems()
{
    // Nine players here, 0 to 8, against ten columns in the alliances table. The loop below and
    // the four ID arrays in the header rely on the same nine.
    constexpr const char16_t* kNumbers[] = {u"0", u"1", u"2", u"3", u"4", u"5", u"6", u"7", u"8"};
    // Four headings, four controls for each of nine players and three buttons make 4 + 36 + 3 =
    // 43. A change to the number of rows or of controls in a row must change this size, both here
    // and at the table below.
    std::array<AfxDialogItem, 43> items = {};
    size_t next = 0;
    // The headings' x positions 45, 160 and 315 are those of the columns under them and must move
    // together with the values in the loop.
    items[next++] = {IDC_STATIC, u"STATIC", u"Player", kLabel, 0, 7, 7, 30, 8};
    items[next++] = {IDC_STATIC, u"STATIC", u"Clan", kLabel, 0, 45, 7, 60, 8};
    items[next++] = {IDC_STATIC, u"STATIC", u"Color", kLabel, 0, 160, 7, 60, 8};
    items[next++] = {IDC_STATIC, u"STATIC", u"Control", kLabel, 0, 315, 7, 60, 8};
    for (short player = 0; player < 9; ++player)
    {
        // The desktop's combo boxes stand taller than the system's: a row of 23 units keeps them apart.
        const short y = static_cast<short>(19 + player * 23);
        // BS_LEFTTEXT puts the number to the left of its box. The extra 2 units lower the 10-unit
        // check box so that it lines up with the taller closed combo boxes in its row.
        items[next++] = {static_cast<int>(kPlayerActiveIDs[player]), u"BUTTON", kNumbers[player],
                         WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX | BS_LEFTTEXT, 0, 7, static_cast<short>(y + 2), 30, 10};
        // The IDs come from per-player arrays because they follow no simple step: the clan lists
        // of players 0, 1 and 2 are 1106, 1108 and 1110, but player 3 has 1111.
        items[next++] = {static_cast<int>(kPlayerClanIDs[player]), u"COMBOBOX", u"", kDropList, 0, 45, y, 110, 80};
        // Wide enough for a colour's whole name beside its swatch and the list's arrow.
        items[next++] = {static_cast<int>(kPlayerColorIDs[player]), u"COMBOBOX", u"",
                         kDropList | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS, 0, 160, y, 150, 100};
        items[next++] = {static_cast<int>(kPlayerControlIDs[player]), u"COMBOBOX", u"", kDropList, 0, 315, y, 60, 40};
    }
    // The button is as tall as the rows beside it: it runs from the first row's 19 to 222, while
    // the last row starts at 19 + 8 * 23 = 203. More or fewer rows call for a new height here, new
    // positions for the buttons below and a new dialog height.
    items[next++] = {static_cast<int>(IDC_ALLIANCES), u"BUTTON", u"Alliances", WS_VISIBLE | WS_TABSTOP, 0, 382, 19, 50, 203};
    // Ok and Cancel start at 228, just below the nine rows, which take up 19 to 226. Cancel ends
    // at 375, in line with the right edge of the control lists.
    items[next++] = {IDOK, u"BUTTON", u"&Ok", WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON, 0, 270, 228, 50, 14};
    items[next++] = {IDCANCEL, u"BUTTON", u"&Cancel", WS_VISIBLE | WS_TABSTOP, 0, 325, 228, 50, 14};
    return items;
}
// Evaluating the function for a constexpr variable makes the table at compile time, so
// registration needs no earlier call to build it.
constexpr std::array<AfxDialogItem, 43> kPlayerItems = MakePlayerItems();

// Three columns: precipitation and wind; the sky, the fog of war and the audio preset; the grass and the
// environment map.
constexpr DWORD kSlider = WS_VISIBLE | WS_TABSTOP | TBS_HORZ | TBS_NOTICKS;
// SS_NOTIFY makes a static control report clicks to the dialog; without it the swatch couldn't be
// used to open a colour choice. The template holds no colour, so the dialog has to supply it.
constexpr DWORD kSwatch = WS_VISIBLE | SS_NOTIFY | WS_BORDER;
// ES_NUMBER is left out, so a sign or a decimal point can be typed, and so can text that isn't a
// number. Whoever reads the field must cope with that.
constexpr DWORD kNumberEdit = kEdit | ES_CENTER;
// A template can't carry slider ranges, so until the dialog sets them each trackbar runs from 0 to
// 100. Nothing here links a grass slider to the edit beside it; code has to copy the value both
// ways. WS_GROUP on Use SkyBox opens the group in which the two radio buttons switch each other
// off, and the next WS_GROUP, on OK, closes it. The direction, variance and rotation trackbars are
// square and take no TBS flags, unlike the rest. Cancel exists but is hidden and disabled, which
// leaves OK as the closing button on show.
const AfxDialogItem kEnvironmentItems[] = {
    {IDC_STATIC, u"BUTTON", u"Precipitation", kGroup, 0, 7, 4, 140, 148},
    {IDC_DISABLECLOUDS, u"BUTTON", u"Disable clouds", WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 0, 14, 15, 80, 10},
    {IDC_STATIC, u"STATIC", u"Min Humidity", kLabel, 0, 14, 28, 60, 8},
    {IDC_MINHUMIDITY, u"msctls_trackbar32", u"", kSlider, 0, 12, 37, 128, 12},
    {IDC_STATIC, u"STATIC", u"Max Humidity", kLabel, 0, 14, 50, 60, 8},
    {IDC_MAXHUMIDITY, u"msctls_trackbar32", u"", kSlider, 0, 12, 59, 128, 12},
    {IDC_STATIC, u"STATIC", u"Initial Humidity", kLabel, 0, 14, 72, 60, 8},
    {IDC_INITIALHUMIDITY, u"msctls_trackbar32", u"", kSlider, 0, 12, 81, 128, 12},
    {1393, u"STATIC", u"Precipitation starts at 80 humidity", kLabel, 0, 14, 96, 126, 8},
    {IDC_STATIC, u"STATIC", u"Precipitation Type", kLabel, 0, 14, 108, 80, 8},
    {IDC_PRECIPITATIONTYPE, u"COMBOBOX", u"", kDropList, 0, 14, 118, 126, 80},
    {IDC_STATIC, u"BUTTON", u"Wind", kGroup, 0, 7, 156, 140, 180},
    {IDC_STATIC, u"STATIC", u"Min Wind Speed", kLabel, 0, 14, 167, 60, 8},
    {IDC_MINWINDSPEED, u"msctls_trackbar32", u"", kSlider, 0, 12, 176, 128, 12},
    {IDC_STATIC, u"STATIC", u"Max Wind Speed", kLabel, 0, 14, 189, 60, 8},
    {IDC_MAXWINDSPEED, u"msctls_trackbar32", u"", kSlider, 0, 12, 198, 128, 12},
    {IDC_STATIC, u"STATIC", u"Initial Wind Speed", kLabel, 0, 14, 211, 70, 8},
    {IDC_INITIALWINDSPEED, u"msctls_trackbar32", u"", kSlider, 0, 12, 220, 128, 12},
    {IDC_STATIC, u"STATIC", u"Initial Direction", kLabel, 0, 14, 235, 60, 8},
    {IDC_WINDDIRECTION, u"msctls_trackbar32", u"", WS_VISIBLE | WS_TABSTOP, 0, 20, 245, 40, 40},
    {IDC_STATIC, u"STATIC", u"Variance", kLabel, 0, 84, 235, 50, 8},
    {IDC_WINDVARIANCE, u"msctls_trackbar32", u"", WS_VISIBLE | WS_TABSTOP, 0, 88, 245, 40, 40},
    {IDC_STATIC, u"STATIC", u"Wind Type", kLabel, 0, 14, 290, 60, 8},
    {IDC_WINDTYPE, u"COMBOBOX", u"", kDropList, 0, 14, 300, 126, 80},

    {IDC_STATIC, u"BUTTON", u"SkyBox/SkyDome", kGroup, 0, 154, 4, 148, 224},
    {IDC_USESKYBOX, u"BUTTON", u"Use SkyBox", WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, 0, 161, 16,
     60, 10},
    {IDC_USESKYDOME, u"BUTTON", u"Use SkyDome", WS_VISIBLE | WS_TABSTOP | BS_AUTORADIOBUTTON, 0, 230, 16, 64, 10},
    {IDC_STATIC, u"STATIC", u"Sky Box/ Sky Dome", kLabel, 0, 161, 30, 80, 8},
    {IDC_SKYLIST, u"COMBOBOX", u"", WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN | CBS_SORT, 0, 161, 40, 134,
     80},
    {IDC_STATIC, u"STATIC", u"Sky Color", kLabel, 0, 161, 64, 40, 8},
    {IDC_SKYCOLOR, u"STATIC", u"", kSwatch, 0, 205, 62, 40, 12},
    {IDC_STATIC, u"STATIC", u"Wrap U", kLabel, 0, 161, 82, 30, 8},
    {IDC_SKYWRAPU, u"EDIT", u"", kNumberEdit, 0, 192, 80, 36, 13},
    {IDC_STATIC, u"STATIC", u"Wrap V", kLabel, 0, 232, 82, 28, 8},
    {IDC_SKYWRAPV, u"EDIT", u"", kNumberEdit, 0, 260, 80, 36, 13},
    {IDC_STATIC, u"STATIC", u"Offset U", kLabel, 0, 161, 100, 30, 8},
    {IDC_SKYOFFSETU, u"EDIT", u"", kNumberEdit, 0, 192, 98, 36, 13},
    {IDC_STATIC, u"STATIC", u"Offset V", kLabel, 0, 232, 100, 28, 8},
    {IDC_SKYOFFSETV, u"EDIT", u"", kNumberEdit, 0, 260, 98, 36, 13},
    {IDC_STATIC, u"STATIC", u"Scale X, Y, Z", kLabel, 0, 161, 118, 60, 8},
    {IDC_SKYSCALEX, u"EDIT", u"", kNumberEdit, 0, 161, 128, 42, 13},
    {IDC_SKYSCALEY, u"EDIT", u"", kNumberEdit, 0, 207, 128, 42, 13},
    {IDC_SKYSCALEZ, u"EDIT", u"", kNumberEdit, 0, 253, 128, 42, 13},
    {IDC_STATIC, u"STATIC", u"Offset Pct.", kLabel, 0, 161, 146, 60, 8},
    {IDC_STATIC, u"STATIC", u"X", kLabel, 0, 161, 158, 8, 8},
    {IDC_SKYOFFSETPCTX, u"msctls_trackbar32", u"", kSlider, 0, 169, 155, 80, 14},
    {IDC_STATIC, u"STATIC", u"Y", kLabel, 0, 161, 176, 8, 8},
    {IDC_SKYOFFSETPCTY, u"msctls_trackbar32", u"", kSlider, 0, 169, 173, 80, 14},
    {IDC_STATIC, u"STATIC", u"Z", kLabel, 0, 161, 194, 8, 8},
    {IDC_SKYOFFSETPCTZ, u"msctls_trackbar32", u"", kSlider, 0, 169, 191, 80, 14},
    {IDC_STATIC, u"STATIC", u"Rotation", kLabel, 0, 255, 146, 40, 8},
    {IDC_SKYROTATION, u"msctls_trackbar32", u"", WS_VISIBLE | WS_TABSTOP, 0, 254, 158, 44, 44},

    {IDC_STATIC, u"BUTTON", u"Fog of War Color", kGroup, 0, 154, 232, 148, 54},
    {IDC_FOGOFWARCOLOR, u"STATIC", u"", kSwatch, 0, 161, 244, 40, 12},
    {IDC_DEFAULTFOGOFWAR, u"BUTTON", u"Default", WS_VISIBLE | WS_TABSTOP, 0, 245, 244, 50, 14},
    {IDC_STATIC, u"STATIC", u"Fog of War Alpha", kLabel, 0, 161, 259, 70, 8},
    {IDC_FOGOFWARALPHA, u"msctls_trackbar32", u"", kSlider, 0, 159, 268, 138, 12},
    {IDC_STATIC, u"BUTTON", u"Environmental Audio Preset", kGroup, 0, 154, 290, 148, 46},
    {IDC_AUDIOPRESET, u"COMBOBOX", u"", kDropList, 0, 161, 303, 134, 80},

    {IDC_STATIC, u"BUTTON", u"Grass Properties", kGroup, 0, 309, 4, 136, 250},
    {IDC_USEGRASS, u"BUTTON", u"Use Grass", WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 0, 316, 16, 60, 10},
    {IDC_STATIC, u"STATIC", u"Tint:", kLabel, 0, 380, 17, 18, 8},
    {IDC_GRASSTINT, u"STATIC", u"", kSwatch, 0, 400, 15, 38, 12},
    {IDC_STATIC, u"STATIC", u"UV Animation", kLabel, 0, 316, 32, 60, 8},
    {IDC_GRASSUVANIMATION, u"COMBOBOX", u"", kSortedDropList, 0, 316, 42, 122, 80},
    {IDC_STATIC, u"STATIC", u"Density", kLabel, 0, 316, 66, 80, 8},
    {IDC_GRASSDENSITY, u"msctls_trackbar32", u"", kSlider, 0, 314, 75, 92, 14},
    {IDC_GRASSDENSITYEDIT, u"EDIT", u"", kNumberEdit, 0, 408, 75, 30, 13},
    {IDC_STATIC, u"STATIC", u"Springiness %", kLabel, 0, 316, 95, 80, 8},
    {IDC_GRASSSPRINGINESS, u"msctls_trackbar32", u"", kSlider, 0, 314, 104, 92, 14},
    {IDC_GRASSSPRINGINESSEDIT, u"EDIT", u"", kNumberEdit, 0, 408, 104, 30, 13},
    {IDC_STATIC, u"STATIC", u"Motion Resistance %  ", kLabel, 0, 316, 124, 80, 8},
    {IDC_GRASSMOTIONRESISTANCE, u"msctls_trackbar32", u"", kSlider, 0, 314, 133, 92, 14},
    {IDC_GRASSMOTIONRESISTANCEEDIT, u"EDIT", u"", kNumberEdit, 0, 408, 133, 30, 13},
    {IDC_STATIC, u"STATIC", u"Wind Response %", kLabel, 0, 316, 153, 80, 8},
    {IDC_GRASSWINDRESPONSE, u"msctls_trackbar32", u"", kSlider, 0, 314, 162, 92, 14},
    {IDC_GRASSWINDRESPONSEEDIT, u"EDIT", u"", kNumberEdit, 0, 408, 162, 30, 13},
    {IDC_STATIC, u"STATIC", u"Object Response %", kLabel, 0, 316, 182, 80, 8},
    {IDC_GRASSOBJECTRESPONSE, u"msctls_trackbar32", u"", kSlider, 0, 314, 191, 92, 14},
    {IDC_GRASSOBJECTRESPONSEEDIT, u"EDIT", u"", kNumberEdit, 0, 408, 191, 30, 13},
    {IDC_STATIC, u"STATIC", u"Height (Meters)", kLabel, 0, 316, 211, 80, 8},
    {IDC_GRASSHEIGHT, u"msctls_trackbar32", u"", kSlider, 0, 314, 220, 92, 14},
    {IDC_GRASSHEIGHTEDIT, u"EDIT", u"", kNumberEdit, 0, 408, 220, 30, 13},
    {IDC_STATIC, u"BUTTON", u"Environment Map Texture", kGroup, 0, 309, 258, 136, 48},
    {IDC_ENVIRONMENTMAP, u"COMBOBOX", u"", kDropList, 0, 316, 271, 122, 80},
    {IDOK, u"BUTTON", u"OK", WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON, 0, 388, 318, 50, 14},
    {IDCANCEL, u"BUTTON", u"Cancel", WS_TABSTOP | WS_DISABLED, 0, 334, 318, 50, 14},
};

// Each entry joins a dialog ID to its caption, style, size, font and items. Sizes and positions
// are in dialog units, which scale with the font: changing a font or its size rescales the whole
// dialog. The sizes follow the items, as in New Level, where the right-hand frame ends at 169 +
// 155 = 324 and a margin of 7 gives 331.
const AfxDialogResource kLevelDialogs[] = {
    {IDD_FILENEW, u"New Level", kLevelDialogStyle, 0, 0, 0, 331, 160, u"MS Sans Serif", 8, kFileNewItems},
    {IDD_LEVELPROPS, u"Level Settings", kLevelDialogStyle, 0, 0, 0, 190, 286, u"MS Sans Serif", 8, kLevelPropsItems},
    {IDD_PLAYERALLIANCES, u"Player Alliances", kLevelDialogStyle, 0, 0, 0, 518, 62, u"MS Sans Serif", 8,
     kAllianceItems},
    {IDD_PLAYERPROPS, u"Player Properties", kLevelDialogStyle, 0, 0, 0, 439, 248, u"MS Sans Serif", 8, kPlayerItems},
    {IDD_ENVIRONMENT, u"Environment Settings", kLevelDialogStyle, 0, 0, 0, 452, 343, u"MS Shell Dlg", 8,
     kEnvironmentItems},
};

// The limits are written into the texts, so a change of limit has to be made here as well as where
// it is checked. By these words 96 is too small, 516 too large, and 102 lies in the range but
// fails as 102 / 4 leaves 2; both ends, 100 and 512, are allowed.
const AfxStringResource kLevelDialogStrings[] = {
    {IDS_CUSTOMSIZE_TOOSMALL, u"Custom values must be at least 100 in each dimension."},
    {IDS_CUSTOMSIZE_TOOLARGE, u"Custom values must be no more than 512 in each dimension"},
    {IDS_CUSTOMSIZE_NOTBY4, u"Custom values must be divisble by 4."},
};

// The slots are filled by position: dialogs come first and strings fourth, and the empty braces
// hold the places between and after them. Dropping one would shift the strings into the wrong
// slot.
const AfxResourceSet kLevelDialogResources = {kLevelDialogs, {}, {}, kLevelDialogStrings, {}};
} // namespace

// The tables have internal linkage, so this call is the way for the rest of the program to reach
// them. They have static storage and stay valid until the program ends.
void RegisterLevelDialogResources()
{
    AfxRegisterResources(kLevelDialogResources);
}
