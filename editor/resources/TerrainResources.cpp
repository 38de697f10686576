/*
 * Lays out the terrain panel and three small dialogs as constant data and registers them in one
 * call. Shared style constants and the slot position helpers feed the control tables,
 * kTerrainDialogs pairs each table with a dialog id, caption and size, and
 * RegisterTerrainResources passes on the set that holds them. Within a control table the order
 * matters as much as the positions: it sets the tab order and decides which radio buttons belong
 * together.
 */
#include "editor/resources/TerrainResources.h"

#include "mfc/core/AfxConstants.h"
#include "mfc/window/AfxResources.h"

namespace
{
// For the three pop-up dialogs; the panel itself is WS_CHILD, since it sits inside another window.
constexpr DWORD kTerrainDialogStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
constexpr DWORD kTerrainLabel = WS_VISIBLE | SS_LEFT;
// Without a BS_ type this is a plain push button. The HyperTerrain toggle adds BS_CHECKBOX, which
// does not flip its own mark on a click, so the code handling the click has to set it.
constexpr DWORD kTerrainButton = WS_VISIBLE | WS_TABSTOP;
constexpr DWORD kTerrainGroupBox = WS_VISIBLE | BS_GROUPBOX;
// BS_PUSHLIKE draws the radio button as a push button that stays down while chosen. A click
// releases the other buttons of the same group, and a group runs from one WS_GROUP control to the
// next. The first tool button opens one group and the Append button another, so choosing an insert
// position leaves the chosen tool alone.
constexpr DWORD kTerrainToolButton = WS_VISIBLE | WS_TABSTOP | BS_AUTORADIOBUTTON | BS_PUSHLIKE;
// In contrast to BS_CHECKBOX, the automatic kind flips its own mark on a click.
constexpr DWORD kTerrainCheckBox = WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX;
// There is no ES_NUMBER, so signs and decimal points can be typed, and so can any other text. The
// constraint height and slope angle edits add WS_DISABLED and take no input until code enables
// them.
constexpr DWORD kTerrainEdit = WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL;
// The slope direction control is a trackbar too but does not use this style; its 40 by 40 square
// is no ordinary slider strip.
constexpr DWORD kTerrainSlider = WS_VISIBLE | WS_TABSTOP | TBS_HORZ | TBS_NOTICKS;
// The user can pick an entry but not type one. Sorting by text means that an index does not match
// the order of adding, so data belonging to an entry should be tied to the entry itself.
constexpr DWORD kTerrainDropList = WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_SORT;
// SS_NOTIFY makes a static control report clicks to its parent. WS_VISIBLE is absent, so the slots
// stay hidden until code shows them.
constexpr DWORD kTerrainTextureSlot = SS_NOTIFY | SS_ETCHEDFRAME | SS_SUNKEN;

// Left edge of a texture slot in a grid four wide. The step of 27 leaves a gap of 2 between slots
// 25 wide: slot 6 is in column 2, at 10 + 2 * 27 = 64. The last column ends at 91 + 25 = 116,
// level with the right edge of the button above.
constexpr short SlotX(int slot)
{
    return static_cast<short>(10 + (slot % 4) * 27);
}

// Top edge of a slot; the integer division gives its row, so slot 6 is in row 1, at 32 + 27 = 59.
// Slot 15 ends at 113 + 25 = 138, just above the Grass and Mow buttons at 146; a fifth row would
// run into them.
constexpr short SlotY(int slot)
{
    return static_cast<short>(32 + (slot / 4) * 27);
}

// The group boxes come first and the tool buttons after them in one radio group, so that a click on any tool
// button releases the others wherever they stand on the form.
const AfxDialogItem kTerrainPanelItems[] = {
    {IDC_STATIC, u"BUTTON", u"Terrain Texturing", kTerrainGroupBox, 0, 4, 3, 118, 164},
    {IDC_STATIC, u"BUTTON", u"Terrain Heights", kTerrainGroupBox, 0, 4, 171, 118, 156},
    {IDC_STATIC, u"BUTTON", u"Terrain Slope", kTerrainGroupBox, 0, 4, 331, 118, 194},
    {IDC_STATIC, u"BUTTON", u"", kTerrainGroupBox, 0, 8, 416, 110, 104},
    {static_cast<int>(IDC_HYPERTERRAINGROUP), u"BUTTON", u"HyperTerrain", kTerrainGroupBox, 0, 4, 529, 118, 170},
    {IDC_STATIC, u"BUTTON", u"Vertex Coloring", kTerrainGroupBox, 0, 4, 703, 118, 84},

    {static_cast<int>(IDC_PAINTTEXTURES), u"BUTTON", u"PAINTTEXTURES", kTerrainToolButton | WS_GROUP, 0, 10, 14, 106,
     14},
    {static_cast<int>(IDC_GRASS), u"BUTTON", u"Grass", kTerrainToolButton, 0, 10, 146, 52, 14},
    {static_cast<int>(IDC_MOW), u"BUTTON", u"Mow", kTerrainToolButton, 0, 64, 146, 52, 14},
    {static_cast<int>(IDC_SELECTVERTICES), u"BUTTON", u"SelectVertices", kTerrainToolButton, 0, 10, 182, 106, 14},
    {static_cast<int>(IDC_RAISEHEIGHT), u"BUTTON", u"RAISEHEIGHT", kTerrainToolButton, 0, 10, 198, 106, 14},
    {static_cast<int>(IDC_LOWERHEIGHT), u"BUTTON", u"LOWERHEIGHT", kTerrainToolButton, 0, 10, 214, 106, 14},
    {static_cast<int>(IDC_SMOOTHHEIGHT), u"BUTTON", u"SMOOTHHEIGHT", kTerrainToolButton, 0, 10, 230, 106, 14},
    {static_cast<int>(IDC_ROUGHENHEIGHT), u"BUTTON", u"ROUGHENHEIGHT", kTerrainToolButton, 0, 10, 246, 106, 14},
    {static_cast<int>(IDC_PUSHPULLHEIGHT), u"BUTTON", u"PUSHPULLHEIGHT", kTerrainToolButton, 0, 10, 262, 106, 14},
    {static_cast<int>(IDC_FLATTENHEIGHT), u"BUTTON", u"FLATTENHEIGHT", kTerrainToolButton, 0, 10, 278, 106, 14},
    {static_cast<int>(IDC_SLOPE), u"BUTTON", u"Slope", kTerrainToolButton, 0, 10, 342, 106, 14},
    {static_cast<int>(IDC_HYPERRAISE), u"BUTTON", u"Raise", kTerrainToolButton, 0, 10, 554, 52, 14},
    {static_cast<int>(IDC_HYPERLOWER), u"BUTTON", u"Lower", kTerrainToolButton, 0, 64, 554, 52, 14},
    {static_cast<int>(IDC_HYPERSMOOTH), u"BUTTON", u"Smooth", kTerrainToolButton, 0, 10, 570, 52, 14},
    {static_cast<int>(IDC_HYPERROUGHEN), u"BUTTON", u"Roughen", kTerrainToolButton, 0, 64, 570, 52, 14},
    {static_cast<int>(IDC_HYPERFLATTEN), u"BUTTON", u"Flatten", kTerrainToolButton, 0, 10, 586, 52, 14},
    {static_cast<int>(IDC_PAINTCOLOR), u"BUTTON", u"PAINTCOLOR", kTerrainToolButton, 0, 10, 714, 106, 14},
    {static_cast<int>(IDC_SMOOTHCOLOR), u"BUTTON", u"SMOOTHCOLOR", kTerrainToolButton, 0, 10, 730, 106, 14},
    {static_cast<int>(IDC_DROPPERTOOL), u"BUTTON", u"DROPPERTOOL", kTerrainToolButton, 0, 10, 746, 106, 14},

    {static_cast<int>(IDC_FIRSTTEXTURESLOT + 0), u"STATIC", u"", kTerrainTextureSlot | WS_GROUP, 0, SlotX(0), SlotY(0),
     25, 25},
    {static_cast<int>(IDC_FIRSTTEXTURESLOT + 1), u"STATIC", u"", kTerrainTextureSlot, 0, SlotX(1), SlotY(1), 25, 25},
    {static_cast<int>(IDC_FIRSTTEXTURESLOT + 2), u"STATIC", u"", kTerrainTextureSlot, 0, SlotX(2), SlotY(2), 25, 25},
    {static_cast<int>(IDC_FIRSTTEXTURESLOT + 3), u"STATIC", u"", kTerrainTextureSlot, 0, SlotX(3), SlotY(3), 25, 25},
    {static_cast<int>(IDC_FIRSTTEXTURESLOT + 4), u"STATIC", u"", kTerrainTextureSlot, 0, SlotX(4), SlotY(4), 25, 25},
    {static_cast<int>(IDC_FIRSTTEXTURESLOT + 5), u"STATIC", u"", kTerrainTextureSlot, 0, SlotX(5), SlotY(5), 25, 25},
    {static_cast<int>(IDC_FIRSTTEXTURESLOT + 6), u"STATIC", u"", kTerrainTextureSlot, 0, SlotX(6), SlotY(6), 25, 25},
    {static_cast<int>(IDC_FIRSTTEXTURESLOT + 7), u"STATIC", u"", kTerrainTextureSlot, 0, SlotX(7), SlotY(7), 25, 25},
    {static_cast<int>(IDC_FIRSTTEXTURESLOT + 8), u"STATIC", u"", kTerrainTextureSlot, 0, SlotX(8), SlotY(8), 25, 25},
    {static_cast<int>(IDC_FIRSTTEXTURESLOT + 9), u"STATIC", u"", kTerrainTextureSlot, 0, SlotX(9), SlotY(9), 25, 25},
    {static_cast<int>(IDC_FIRSTTEXTURESLOT + 10), u"STATIC", u"", kTerrainTextureSlot, 0, SlotX(10), SlotY(10), 25, 25},
    {static_cast<int>(IDC_FIRSTTEXTURESLOT + 11), u"STATIC", u"", kTerrainTextureSlot, 0, SlotX(11), SlotY(11), 25, 25},
    {static_cast<int>(IDC_FIRSTTEXTURESLOT + 12), u"STATIC", u"", kTerrainTextureSlot, 0, SlotX(12), SlotY(12), 25, 25},
    {static_cast<int>(IDC_FIRSTTEXTURESLOT + 13), u"STATIC", u"", kTerrainTextureSlot, 0, SlotX(13), SlotY(13), 25, 25},
    {static_cast<int>(IDC_FIRSTTEXTURESLOT + 14), u"STATIC", u"", kTerrainTextureSlot, 0, SlotX(14), SlotY(14), 25, 25},
    {static_cast<int>(IDC_FIRSTTEXTURESLOT + 15), u"STATIC", u"", kTerrainTextureSlot, 0, SlotX(15), SlotY(15), 25, 25},

    {static_cast<int>(IDC_CONSTRAINHEIGHTON), u"BUTTON", u"Constrain to height:", kTerrainCheckBox, 0, 10, 296, 106,
     10},
    {static_cast<int>(IDC_CONSTRAINHEIGHTSLIDER), u"msctls_trackbar32", u"", kTerrainSlider | WS_DISABLED, 0, 8, 309,
     76, 14},
    {static_cast<int>(IDC_CONSTRAINHEIGHT), u"EDIT", u"", kTerrainEdit | WS_DISABLED, 0, 86, 310, 30, 12},

    {static_cast<int>(IDC_SLOPEDIRECTION), u"msctls_trackbar32", u"", WS_VISIBLE | WS_TABSTOP, 0, 10, 360, 40, 40},
    {IDC_STATIC, u"STATIC", u"Angle", kTerrainLabel, 0, 54, 362, 24, 8},
    {static_cast<int>(IDC_SLOPEANGLE), u"EDIT", u"", kTerrainEdit | WS_DISABLED, 0, 80, 360, 36, 12},
    {static_cast<int>(IDC_SLOPEANGLESLIDER), u"msctls_trackbar32", u"", kTerrainSlider | WS_DISABLED, 0, 52, 376, 66,
     14},
    {static_cast<int>(IDC_ADVANCEDSLOPE), u"BUTTON", u"", kTerrainCheckBox, 0, 10, 404, 10, 10},
    {IDC_STATIC, u"STATIC", u"Advanced mode", kTerrainLabel, 0, 22, 405, 60, 8},
    {IDC_STATIC, u"STATIC", u"Width", kTerrainLabel, 0, 12, 428, 24, 8},
    {static_cast<int>(IDC_SLOPEWIDTH), u"EDIT", u"", kTerrainEdit, 0, 38, 426, 30, 12},
    {static_cast<int>(IDC_NEWSLOPENODESET), u"BUTTON", u"New", kTerrainButton, 0, 12, 444, 32, 14},
    {static_cast<int>(IDC_EDITSLOPENODESET), u"BUTTON", u"Edit", kTerrainButton, 0, 47, 444, 32, 14},
    {static_cast<int>(IDC_DELETESLOPENODESET), u"BUTTON", u"Delete", kTerrainButton, 0, 82, 444, 32, 14},
    {static_cast<int>(IDC_SLOPENODESET), u"COMBOBOX", u"", kTerrainDropList, 0, 12, 462, 102, 80},
    {static_cast<int>(IDC_INSERTAPPEND), u"BUTTON", u"Append", kTerrainToolButton | WS_GROUP, 0, 12, 480, 32, 14},
    {static_cast<int>(IDC_INSERTBEFORE), u"BUTTON", u"Before", kTerrainToolButton, 0, 47, 480, 32, 14},
    {static_cast<int>(IDC_INSERTAFTER), u"BUTTON", u"After", kTerrainToolButton, 0, 82, 480, 32, 14},
    {static_cast<int>(IDC_GENERATESLOPE), u"BUTTON", u"Generate", kTerrainButton | WS_GROUP, 0, 12, 498, 102, 14},

    {static_cast<int>(IDC_TOGGLEHYPERTERRAIN), u"BUTTON", u"Toggle HyperTerrain", kTerrainButton | BS_CHECKBOX, 0, 10,
     540, 106, 10},
    {IDC_STATIC, u"STATIC", u"Composition", kTerrainLabel, 0, 10, 606, 60, 8},
    {static_cast<int>(IDC_COMPOSITION), u"COMBOBOX", u"", kTerrainDropList, 0, 10, 616, 106, 80},
    {IDC_STATIC, u"STATIC", u"Constrain to:", kTerrainLabel, 0, 10, 636, 48, 8},
    {static_cast<int>(IDC_HYPERCONSTRAIN), u"EDIT", u"", kTerrainEdit, 0, 60, 634, 40, 12},
    {static_cast<int>(IDC_HYPERCONSTRAINHEIGHT), u"BUTTON", u"Height", kTerrainCheckBox, 0, 10, 650, 50, 10},
    {static_cast<int>(IDC_HYPERCONSTRAINELEVATION), u"BUTTON", u"Elevation", kTerrainCheckBox, 0, 62, 650, 54, 10},
    {static_cast<int>(IDC_CONFORMBELOWTERRAIN), u"BUTTON", u"Conform below terrain", kTerrainButton, 0, 10, 664, 106,
     14},
    {static_cast<int>(IDC_DELETEALLHYPERTERRAIN), u"BUTTON", u"Delete All Hyperterrain", kTerrainButton, 0, 10, 680,
     106, 14},

    {static_cast<int>(IDC_PAINTCOLORSWATCH), u"STATIC", u"", WS_VISIBLE | SS_NOTIFY | WS_BORDER, 0, 10, 764, 106, 16},

    {static_cast<int>(IDC_DELETEBELOW), u"BUTTON", u"Delete Below", kTerrainButton, 0, 4, 794, 118, 14},
    {static_cast<int>(IDC_NEWBELOW), u"BUTTON", u"New Below", kTerrainButton, 0, 4, 812, 118, 14},
    {static_cast<int>(IDC_ADJUSTHEIGHT), u"BUTTON", u"Adjust Height", kTerrainButton, 0, 4, 830, 118, 14},
};

// OK comes first in the table and so in the tab order, although the name edit is drawn above it.
// IDOK and IDCANCEL are the standard ids that Enter and Escape produce in a dialog.
const AfxDialogItem kSlopeNodeSetItems[] = {
    {IDOK, u"BUTTON", u"OK", kTerrainButton | WS_GROUP | BS_DEFPUSHBUTTON, 0, 7, 40, 50, 14},
    {IDCANCEL, u"BUTTON", u"Cancel", kTerrainButton, 0, 62, 40, 50, 14},
    {static_cast<int>(IDC_SLOPENODESETNAME), u"EDIT", u"", kTerrainEdit, 0, 7, 22, 105, 12},
    {IDC_STATIC, u"STATIC", u"Name", kTerrainLabel, 0, 14, 7, 20, 8},
};

// The list heights of 71 include the dropped part, which is why the first list, at 10, seems to
// overlap the second, at 32. The range beside the height is label text; the edit does not enforce
// it, so the value has to be checked when it is read. The minus sign can be typed because the edit
// lacks ES_NUMBER.
const AfxDialogItem kNewBottomTerrainLayerItems[] = {
    {IDOK, u"BUTTON", u"OK", kTerrainButton | WS_GROUP | BS_DEFPUSHBUTTON, 0, 28, 71, 50, 14},
    {IDCANCEL, u"BUTTON", u"Cancel", kTerrainButton, 0, 82, 71, 50, 14},
    {static_cast<int>(IDC_BOTTOMTERRAINSET), u"COMBOBOX", u"", kTerrainDropList, 0, 53, 10, 95, 71},
    {IDC_STATIC, u"STATIC", u"Texture Set", WS_VISIBLE | SS_RIGHT, 0, 11, 10, 38, 12},
    {static_cast<int>(IDC_BOTTOMDEFAULTTILE), u"COMBOBOX", u"", kTerrainDropList, 0, 53, 32, 95, 71},
    {IDC_STATIC, u"STATIC", u"Default Tile", WS_VISIBLE | SS_RIGHT, 0, 11, 32, 38, 12},
    {IDC_STATIC, u"STATIC", u"Height", kTerrainLabel, 0, 27, 55, 22, 8},
    {static_cast<int>(IDC_BOTTOMHEIGHT), u"EDIT", u"", kTerrainEdit, 0, 53, 52, 32, 14},
    {IDC_STATIC, u"STATIC", u"( -60 to -10 )", kTerrainLabel, 0, 91, 55, 39, 8},
};

// No range is printed here, unlike in the new layer dialog. The edit ends at 41 + 32 = 73, clear
// of the buttons at 81.
const AfxDialogItem kAdjustTerrainHeightItems[] = {
    {IDOK, u"BUTTON", u"OK", kTerrainButton | WS_GROUP | BS_DEFPUSHBUTTON, 0, 81, 7, 50, 14},
    {IDCANCEL, u"BUTTON", u"Cancel", kTerrainButton, 0, 81, 24, 50, 14},
    {IDC_STATIC, u"STATIC", u"Height", kTerrainLabel, 0, 15, 17, 22, 8},
    {static_cast<int>(IDC_ADJUSTHEIGHTVALUE), u"EDIT", u"", kTerrainEdit, 0, 41, 15, 32, 14},
};

// Each entry gives the id, caption, style, position, size, font and control table. The panel's
// height of 864 has to cover its lowest button, which ends at 830 + 14 = 844, so controls added
// below that need a taller panel. No control count is stated here, so a table can grow without a
// change to its entry.
const AfxDialogResource kTerrainDialogs[] = {
    {IDD_TERRAINPANEL, u"Terrain Panel", WS_CHILD, 0, 0, 0, 126, 864, u"MS Shell Dlg", 8, kTerrainPanelItems},
    {IDD_SLOPENODESET, u"Name", kTerrainDialogStyle, 0, 0, 0, 119, 61, u"MS Sans Serif", 8, kSlopeNodeSetItems},
    {IDD_NEWBOTTOMTERRAINLAYER, u"New Bottom Terrain Layer", kTerrainDialogStyle, 0, 0, 0, 160, 94, u"MS Shell Dlg", 8,
     kNewBottomTerrainLayerItems},
    {IDD_ADJUSTTERRAINHEIGHT, u"Adjust Terrain Height", kTerrainDialogStyle, 0, 0, 0, 138, 46, u"MS Shell Dlg", 8,
     kAdjustTerrainHeightItems},
};

// Just the dialog slot is filled; this set brings no strings of its own.
const AfxResourceSet kTerrainResources = {kTerrainDialogs, {}, {}, {}, {}};
} // namespace

// Has to run before the panel or one of its dialogs is created by id. The tables are constants at
// namespace scope, so they stay valid after the call returns.
void RegisterTerrainResources()
{
    AfxRegisterResources(kTerrainResources);
}
