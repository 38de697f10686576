/*
 * Holds the main frame's strings, menus, key table, tool bar pictures and several dialogs, and
 * gathers the resource groups of the other editor parts behind one call. The tables are plain
 * constants tied together by ids: a command id in the menu reappears in the key table and in the
 * strings that describe it. RegisterEditorResources registers this set first and then each group
 * in turn, and does so once per process. It has to run before a window, menu or dialog is loaded
 * by id. Pictures are drawn on demand through DrawOnce, which keeps the finished pixels for later
 * loads.
 */
#include "editor/resources/EditorResources.h"

#include "editor/resources/CameraBoundaryResources.h"
#include "editor/resources/CameraPanelResources.h"
#include "editor/resources/ControlDialogResources.h"
#include "editor/resources/LakePanelResources.h"
#include "editor/resources/LevelDialogResources.h"
#include "editor/resources/LightDialogResources.h"
#include "editor/resources/MarkerPanelResources.h"
#include "editor/resources/ObjectPanelResources.h"
#include "editor/resources/PathResources.h"
#include "editor/resources/PassabilityPanelResources.h"
#include "editor/resources/SpawnPanelResources.h"
#include "editor/resources/TerrainResources.h"
#include "editor/resources/TileSetResources.h"
#include "editor/resources/ToolWindowResources.h"
#include "editor/resources/HeightToolPictures.h"
#include "editor/resources/HistoryPictures.h"
#include "editor/resources/ToolBarPictures.h"
#include "editor/resources/TrapPanelResources.h"
#include "editor/resources/UnitPathPanelResources.h"
#include "editor/resources/SoundPanelResources.h"

#include "mfc/core/AfxConstants.h"
#include "mfc/window/AfxResources.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace
{
// A strip is drawn once per process and copied at every later load: each start of the frame loads the tool bars
// again, and a run of the shell's tests starts it a few hundred times.
template <void (*Draw)(uint32_t*, int, int)> void DrawOnce(uint32_t* pixels, int width, int height)
{
    // Each drawing function makes its own instance of the template and so has its own cache; the
    // tool bar and history strips cannot overwrite each other.
    static std::vector<uint32_t> drawn;
    static int drawnWidth = 0;
    static int drawnHeight = 0;
    // Comes before the casts below, where a negative size would turn into a huge count.
    if (pixels == nullptr || width <= 0 || height <= 0)
        return;
    // Both factors are widened first, so the product is not computed in int.
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    // One size is remembered. The starting size of 0 by 0 cannot match, as such sizes have
    // returned above, so the first call draws. Asking for size A, then B, then A again draws three
    // times.
    if (width != drawnWidth || height != drawnHeight)
    {
        // Clears what an earlier size left behind; pixels the drawing function does not touch are
        // 0.
        drawn.assign(count, 0);
        Draw(drawn.data(), width, height);
        // The size is noted after the drawing, so an exception on the way leaves the old size in
        // place and the same request draws again.
        drawnWidth = width;
        drawnHeight = height;
    }
    // The caller gets a copy, so changes to its buffer do not reach the cache.
    std::copy_n(drawn.begin(), count, pixels);
}

// MFC splits the IDR_MAINFRAME string at its line breaks into seven fields read by position
// (window title, document name, new file name, filter, extension, registry id, registry name), so
// a break must stay even where a field is empty. In a command's string the part before the break
// is the status bar prompt and the part after it the tool tip. A leading tab centres the text in a
// status bar pane.
const AfxStringResource kStrings[] = {
    {AFX_IDS_APP_TITLE, u"ZYNEditor"},
    {AFX_IDS_IDLEMESSAGE, u"Ready"},
    {IDR_MAINFRAME, u"ZYNEditor\n\nCartov\nZYNEditor Files (*.hvm)\n.hvm\nCartovane.Document\nCartovane Document"},
    {IDS_MODE_PANE, u"\tMODE: SELECT VERTS"},
    {IDS_DEPTH_PANE, u"\tWater Depth: 888.88"},
    {IDS_POSITION_PANE, u"\tmmmmmmmmmm"},
    {IDS_OPENFILE_TITLE, u"Open"},
    {IDS_CREATE_MAP_FIRST, u"Please create a new map first."},
    {IDS_LAKE_BRUSH_TOO_SMALL, u"Your brush needs to be at least 4x4 to make a lake"},
    {IDS_LAKE_NEEDS_TERRAIN, u"Terrain must be present to make a lake"},
    {IDS_HELP_OPEN_FAILED, u"Error opening the ZYNEditor Help file"},
    {ID_EDIT_TERRAIN, u"Edit Terrain (F1)\nEdit Terrain (F1)"},
    {ID_EDIT_LAKES, u"Edit Lakes (F2)\nEdit Lakes (F2)"},
    {ID_EDIT_PASSABILITY, u"Edit Passability (F3)\nEdit Passability (F3)"},
    {ID_PLACE_OBJECTS, u"Place Objects (F4)\nPlace Objects (F4)"},
    {ID_EDIT_LIGHTING, u"Edit Lighting (F5)\nEdit Lighting (F5)"},
    {ID_PLACE_SOUNDS, u"Place Sounds (F6)\nPlace Sounds (F6)"},
    {ID_PLACE_MARKERS, u"Place Markers (F7)\nPlace Markers (F7)"},
    {ID_PLACE_CAMERA_PLANES, u"Place Camera Planes (F8)\nPlace Camera Planes (F8)"},
    {ID_ANIMATE_WORLD, u"Animate the World (A)\nAnimate On/Off (A)"},
    {ID_SELECTION_TOGGLE, u"Selection On/Off (SPACE)\nSelection On/Off (SPACE)"},
    {ID_EDIT_TRAPS, u"Edit Traps\nEdit Traps"},
    {ID_EDIT_UNIT_MOVEMENT_PATHS, u"Edit Unit Movement Paths\nEdit Unit Movement Paths"},
    {ID_EDIT_MONSTER_SPAWNS, u"Edit Monster Spawns\nEdit Monster Spawns"},
};

// Depth 0 is a popup of the bar, depth 1 its items, depth 2 the items of a sub-popup.
const AfxMenuItemResource kMainMenu[] = {
    {0, 0, u"&File", MF_POPUP},
    {1, ID_FILE_NEW, u"&New\tCtrl+N", 0},
    {1, ID_FILE_OPEN, u"&Open...\tCtrl+O", 0},
    {1, ID_FILE_SAVE, u"&Save\tCtrl+S", 0},
    {1, ID_FILE_SAVE_AS, u"Save &As... \tCtrl+Shift+S", 0},
    {1, 0, nullptr, MF_SEPARATOR},
    {1, ID_BATCH_MAP_CHECKER, u"&Batch Map Checker", MF_GRAYED},
    {1, ID_SAVE_OBJECT_STATS, u"Save Object Stats...", 0},
    {1, 0, nullptr, MF_SEPARATOR},
    {1, ID_IMPORT_MARKERS, u"Import Markers...", 0},
    {1, ID_EXPORT_MARKERS, u"Export Markers...", 0},
    {1, ID_IMPORT_CAMERA_PATHS, u"Import Camera Paths...", 0},
    {1, ID_EXPORT_CAMERA_PATHS, u"Export Camera Paths...", 0},
    {1, ID_IMPORT_SOUNDS, u"Import Sounds...", 0},
    {1, ID_EXPORT_SOUNDS, u"Export Sounds...", 0},
    {1, ID_IMPORT_CAMERA_BOUNDARIES, u"Import Camera Boundaries...", 0},
    {1, ID_EXPORT_CAMERA_BOUNDARIES, u"Export Camera Boundaries...", 0},
    {1, 0, nullptr, MF_SEPARATOR},
    {1, ID_FILE_MRU_FILE1, u"Recent File", MF_GRAYED},
    {1, 0, nullptr, MF_SEPARATOR},
    {1, ID_APP_EXIT, u"E&xit", 0},
    {0, 0, u"&Edit", MF_POPUP},
    {1, ID_EDIT_UNDO, u"&Undo\tCtrl+Z", 0},
    {1, ID_EDIT_REDO, u"&Redo\tCtrl+Y", 0},
    {1, 0, nullptr, MF_SEPARATOR},
    {1, ID_EDIT_COPY, u"Copy\tCtrl+C", 0},
    {1, ID_EDIT_PASTE, u"Paste\tCtrl+V", 0},
    {0, 0, u"&View", MF_POPUP},
    {1, ID_ANIMATE_WORLD, u"&Animate World\tA", 0},
    {1, ID_WIREFRAME, u"&Wireframe\t\\", 0},
    {1, 0, nullptr, MF_SEPARATOR},
    {1, 32821, u"Show &Clouds\tC", 0},
    {1, 32893, u"Show Sky", 0},
    {1, 372, u"Show Grass\tG", 0},
    {1, 32818, u"Show &Water\tW", 0},
    {1, 32935, u"Ripple Water With Mouse", 0},
    {1, 32894, u"Show HyperTerrain\tH", 0},
    {1, 32915, u"Show Borders", 0},
    {1, 32938, u"Draw Terrain In Wireframe", MF_CHECKED},
    {1, 373, u"Show Walkable Meshes", 0},
    {1, 0, nullptr, MF_SEPARATOR},
    {1, 32845, u"Show &Object Models\tO", 0},
    {1, 385, u"Show Object Decals", 0},
    {1, 388, u"Show Stencil Shadows", 0},
    {1, 32904, u"Show Cloth", 0},
    {1, 32883, u"Show Locked Items\tX", 0},
    {1, 32825, u"Show &Effects\tE", 0},
    {1, 345, u"Show Effect Handles", 0},
    {1, 32874, u"Show &Light Ranges\tL", 0},
    {1, 32836, u"Show Sound Points\tS", 0},
    {1, 32837, u"Show Sound Ranges", 0},
    {1, 32822, u"Show &Markers\tM", 0},
    {1, 32891, u"Show Marker Radii", 0},
    {1, 32910, u"Show Trans Level Cylinders", MF_CHECKED},
    {1, 32916, u"Show Traps", MF_CHECKED},
    {1, 32953, u"Show Spawns", 0},
    {1, 32902, u"Edit Dungeon", 0},
    {1, 0, nullptr, MF_SEPARATOR},
    {1, 340, u"Show Camera Boundaries", 0},
    {1, 32860, u"Show Camera Paths\tCtrl + P", 0},
    {1, 32936, u"Show Camera Mesh", 0},
    {1, 32937, u"Draw Camera Mesh In Wireframe", MF_CHECKED},
    {1, 0, nullptr, MF_SEPARATOR},
    {1, ID_GOTO_MAP_CENTER, u"Goto &Map Center\tHOME", 0},
    {1, 333, u"&Game Camera\tAlt+G", 0},
    {1, 32939, u"Lock In Game Camera Mode\tCtrl+Alt+G", 0},
    {1, 0, u"Camera Settings", MF_POPUP},
    {2, 378, u"&Force 4:3 Aspect Ratio", 0},
    {2, 387, u"&Letterbox Mode", 0},
    {0, 0, u"&Map", MF_POPUP},
    {1, 391, u"&Program Options...", 0},
    {1, 393, u"Environment Settings...", 0},
    {1, 32843, u"Level Settings...", 0},
    {1, 32802, u"Player Settings...", 0},
    {1, 0, nullptr, MF_SEPARATOR},
    {1, 361, u"Calculate shadows...", 0},
    {1, 338, u"Camera Boundaries...", 0},
    {1, 366, u"Switch Tilesets...", 0},
    {0, 0, u"&Window", MF_POPUP},
    {1, 344, u"Show Object and Effect View...", 0},
    {1, 389, u"Show MiniMap View...\tCtrl+M", 0},
    {1, 395, u"Show Brushes...\tCtrl+B", 0},
    {1, ID_SHOW_HISTORY, u"Show &History...\tCtrl+H", 0},
    {1, 0, nullptr, MF_SEPARATOR},
    {1, ID_SHOW_TOOLBAR, u"Show Toolbar...\tCtrl+T", MF_CHECKED},
    {1, ID_SHOW_PROPERTIES, u"Show Properties...", MF_CHECKED},
    {0, 0, u"&Debug", MF_POPUP},
    {1, 32804, u"Show Grid", 0},
    {1, 32800, u"Show &Normals", 0},
    {1, 365, u"Show Terrain QuadTree", 0},
    {0, 0, u"&Help", MF_POPUP},
    {1, ID_HELP_CONTENTS, u"ZYNEditor &Help...", 0},
    {1, ID_APP_ABOUT, u"&About ZYNEditor...", 0},
};

// The brush palette's context menu.
const AfxMenuItemResource kBrushMenu[] = {
    {0, 0, u"DUMMYPOPUP", MF_POPUP},
    {1, ID_BRUSH_OPTIONS, u"&Options", 0},
};

// Nesting follows from row order and depth alone: Camera Settings is a popup at depth 1, the two
// rows of depth 2 after it are its items, and the Map row at depth 0 ends both. Moving a row can
// therefore move it into another popup. The brush menu needs its depth 0 row just to hold the
// item, since a context menu is shown from a popup. IDs are separate for each kind of resource, so
// IDR_MAINFRAME can name the menu, the key table and a string.
const AfxMenuResource kMenus[] = {{IDR_MAINFRAME, kMainMenu}, {IDR_BRUSHMENU, kBrushMenu}};

// The key table: letters are plain keys; the mode keys, the camera keys and the file and edit commands.
const ACCEL kKeys[] = {
    {FVIRTKEY, VK_F1, ID_EDIT_TERRAIN},
    {FVIRTKEY, VK_F2, ID_EDIT_LAKES},
    {FVIRTKEY, VK_F3, ID_EDIT_PASSABILITY},
    {FVIRTKEY, VK_F4, ID_PLACE_OBJECTS},
    {FVIRTKEY, VK_F5, ID_EDIT_LIGHTING},
    {FVIRTKEY, VK_F6, ID_PLACE_SOUNDS},
    {FVIRTKEY, VK_F7, ID_PLACE_MARKERS},
    {FVIRTKEY, VK_F8, ID_PLACE_CAMERA_PLANES},
    {FVIRTKEY, 'A', ID_ANIMATE_WORLD},
    {FVIRTKEY, 'C', 32821},
    {FVIRTKEY, 'E', 32825},
    {FVIRTKEY, 'G', 372},
    {FVIRTKEY, 'H', 32894},
    {FVIRTKEY, 'L', 32874},
    {FVIRTKEY, 'M', 32822},
    {FVIRTKEY, 'O', 32845},
    {FVIRTKEY, 'S', 32836},
    {FVIRTKEY, 'W', 32818},
    {FVIRTKEY, 'X', 32883},
    {0, '\\', ID_WIREFRAME},
    {FVIRTKEY, 192, 32905},
    {FVIRTKEY, VK_HOME, ID_GOTO_MAP_CENTER},
    {FVIRTKEY | FALT, 'G', 333},
    {FVIRTKEY | FCONTROL | FALT, 'G', 32939},
    {FVIRTKEY | FALT, 'F', 378},
    {FVIRTKEY | FALT, 'L', 387},
    {FVIRTKEY | FCONTROL, 'B', 395},
    {FVIRTKEY | FCONTROL, 'H', ID_SHOW_HISTORY},
    {FVIRTKEY | FCONTROL, 'M', 389},
    {FVIRTKEY | FCONTROL, 'P', 32942},
    {FVIRTKEY | FCONTROL, 'T', 32838},
    {FVIRTKEY | FCONTROL, 'Z', ID_EDIT_UNDO},
    {FVIRTKEY | FCONTROL, 'Y', ID_EDIT_REDO},
    {FVIRTKEY | FCONTROL, 'C', ID_EDIT_COPY},
    {FVIRTKEY | FCONTROL, 'V', ID_EDIT_PASTE},
    {FVIRTKEY | FCONTROL, 'N', ID_FILE_NEW},
    {FVIRTKEY | FCONTROL, 'O', ID_FILE_OPEN},
    {FVIRTKEY | FCONTROL, 'S', ID_FILE_SAVE},
    {FVIRTKEY | FCONTROL | FSHIFT, 'S', ID_FILE_SAVE_AS},
};

// The key names in the menu texts are only display; a shortcut works through its row in kKeys, so
// change both. Modifiers must match exactly, which lets S alone, Ctrl+S and Ctrl+Shift+S send
// three different commands. The backslash row lacks FVIRTKEY and is matched as a typed character,
// so the keyboard layout decides which key produces it.
const AfxAcceleratorResource kAccelerators[] = {{IDR_MAINFRAME, kKeys}};

// The tool bar's strip: thirteen pictures of 36 by 36, drawn by the editor.
const AfxBitmapResource kBitmaps[] = {
    {IDB_MAINTOOLBAR, TOOLBARPICTURES_COUNT * TOOLBARPICTURES_SIZE, TOOLBARPICTURES_SIZE, nullptr,
     DrawOnce<DrawToolBarPictures>},
    {IDB_HISTORYICONS, HISTORYPICTURES_COUNT * HISTORYPICTURES_SIZE, HISTORYPICTURES_SIZE, nullptr,
     DrawOnce<DrawHistoryPictures>},
};

// The build number is fixed text in this table and does not follow the program's version by
// itself.
const AfxDialogItem kAboutItems[] = {
    {IDC_STATIC, u"STATIC", u"ZYNEditor", WS_VISIBLE | SS_LEFT, 0, 40, 10, 119, 8},
    {IDC_STATIC, u"STATIC", u"Build:", WS_VISIBLE | SS_LEFT, 0, 40, 25, 30, 8},
    {IDC_STATIC, u"STATIC", u"0.00.103", WS_VISIBLE | SS_LEFT, 0, 72, 25, 60, 8},
    {IDOK, u"BUTTON", u"OK", WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON, 0, 178, 7, 50, 14},
};

constexpr DWORD kToolWindowStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU;
constexpr DWORD kToolSlider = WS_VISIBLE | WS_TABSTOP | TBS_HORZ | TBS_NOTICKS;

// The list is owner drawn with rows of varying height, so its parent must answer the measure and
// draw messages. LBS_HASSTRINGS makes the list keep the text of its rows, so it can still be read
// back. There is no LBS_SORT, which keeps the entries in the order they are inserted. The maximum
// is an edit without ES_NUMBER, so whoever reads it must expect text that is not a number.
const AfxDialogItem kHistoryItems[] = {
    {IDC_HISTORYLIST, u"LISTBOX", u"",
     WS_VISIBLE | WS_TABSTOP | WS_BORDER | WS_VSCROLL | LBS_OWNERDRAWVARIABLE | LBS_HASSTRINGS | LBS_NOTIFY |
         LBS_NOINTEGRALHEIGHT,
     0, 4, 4, 120, 264},
    {IDC_CLEARHISTORY, u"BUTTON", u"Clear History", WS_VISIBLE | WS_TABSTOP, 0, 4, 274, 120, 14},
    {IDC_STATIC, u"STATIC", u"Max Undo/Redo", WS_VISIBLE | SS_LEFT, 0, 4, 298, 54, 8},
    {IDC_MAXHISTORY, u"EDIT", u"", WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 0, 60, 296, 28, 13},
    {IDC_APPLYHISTORY, u"BUTTON", u"Apply", WS_VISIBLE | WS_TABSTOP, 0, 92, 295, 32, 14},
};

// The rate and softness ids appear again in the brush options dialog; that works because a control
// id need only be unique within its own window.
const AfxDialogItem kBrushesItems[] = {
    {IDC_BRUSHPALETTE, u"STATIC", u"", WS_VISIBLE | SS_BLACKFRAME | SS_NOTIFY, 0, 2, 2, 120, 90},
    {IDC_STATIC, u"STATIC", u"Rate", WS_VISIBLE | SS_LEFT, 0, 4, 100, 30, 8},
    {IDC_BRUSHRATE, u"msctls_trackbar32", u"", kToolSlider, 0, 36, 98, 88, 14},
    {IDC_STATIC, u"STATIC", u"Softness", WS_VISIBLE | SS_LEFT, 0, 4, 120, 30, 8},
    {IDC_BRUSHSOFTNESS, u"msctls_trackbar32", u"", kToolSlider, 0, 36, 118, 88, 14},
};

// Adds a tip that shows the position while the thumb is dragged.
constexpr DWORD kOptionSlider = kToolSlider | TBS_TOOLTIPS;
// ES_NUMBER stops other characters from being typed but not from being pasted, and it sets no
// range, so the value still needs checking when read.
constexpr DWORD kDigits = WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL | ES_NUMBER;
constexpr DWORD kBrushSlider = WS_VISIBLE | WS_TABSTOP | TBS_HORZ;

// A letter marked in a label moves the focus to the next control that takes it, so each such label
// must stand directly before its edit: Alt+W goes to the width edit. The falloff picture reports
// clicks, while the preview is drawn by the parent when it gets the draw message. A vertical
// slider has its minimum at the top, so Faster is the low end of the smoothing slider.
const AfxDialogItem kBrushOptionsItems[] = {
    {IDC_STATIC, u"STATIC", u"Brush Name:", WS_VISIBLE | SS_LEFT, 0, 7, 9, 44, 8},
    {IDC_BRUSHNAME, u"EDIT", u"", WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 0, 52, 7, 149, 12},
    {IDC_CONSTRAINPROPORTIONS, u"BUTTON", u"&Constrain Proportions", WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 0,
     7, 24, 120, 10},
    {IDC_STATIC, u"STATIC", u"Brush &Width", WS_VISIBLE | SS_LEFT, 0, 7, 42, 48, 8},
    {IDC_BRUSHWIDTH, u"EDIT", u"", kDigits, 0, 56, 40, 28, 12},
    {IDC_BRUSHWIDTHSLIDER, u"msctls_trackbar32", u"", kBrushSlider, 0, 88, 39, 113, 14},
    {IDC_BRUSHHEIGHTLABEL, u"STATIC", u"Brush &Height", WS_VISIBLE | SS_LEFT, 0, 7, 60, 48, 8},
    {IDC_BRUSHHEIGHT, u"EDIT", u"", kDigits, 0, 56, 58, 28, 12},
    {IDC_BRUSHHEIGHTSLIDER, u"msctls_trackbar32", u"", kBrushSlider, 0, 88, 57, 113, 14},
    {IDC_BRUSHRATELABEL, u"STATIC", u"Opacity, Speed, Strength", WS_VISIBLE | SS_CENTER, 0, 7, 80, 123, 8},
    {IDC_BRUSHRATEEDIT, u"EDIT", u"", kDigits, 0, 7, 92, 28, 12},
    {IDC_BRUSHRATE, u"msctls_trackbar32", u"", kBrushSlider, 0, 38, 91, 92, 14},
    {IDC_BRUSHSOFTNESSLABEL, u"STATIC", u"&Softness", WS_VISIBLE | SS_RIGHT, 0, 7, 112, 36, 8},
    {IDC_BRUSHSOFTNESSEDIT, u"EDIT", u"", kDigits, 0, 7, 124, 28, 12},
    {IDC_BRUSHSOFTNESS, u"msctls_trackbar32", u"", kBrushSlider, 0, 38, 123, 92, 14},
    {IDC_SMOOTHINGGROUP, u"BUTTON", u"Smoothing Rate", WS_VISIBLE | BS_GROUPBOX, 0, 136, 76, 65, 68},
    {IDC_SMOOTHINGFASTER, u"STATIC", u"Faster", WS_VISIBLE | SS_CENTER, 0, 140, 88, 57, 8},
    {IDC_SMOOTHINGSLIDER, u"msctls_trackbar32", u"", WS_VISIBLE | WS_TABSTOP | TBS_VERT | TBS_NOTICKS, 0, 160, 98, 16,
     32},
    {IDC_SMOOTHINGSLOWER, u"STATIC", u"Slower", WS_VISIBLE | SS_CENTER, 0, 140, 132, 57, 8},
    {IDC_STATIC, u"STATIC", u"Softness Falloff", WS_VISIBLE | SS_LEFT, 0, 7, 150, 95, 8},
    {IDC_BRUSHFALLOFF, u"STATIC", u"", WS_VISIBLE | SS_NOTIFY, 0, 7, 160, 95, 95},
    {IDC_STATIC, u"STATIC", u"Brush Preview", WS_VISIBLE | SS_LEFT, 0, 106, 150, 95, 8},
    {IDC_BRUSHPREVIEW, u"STATIC", u"", WS_VISIBLE | SS_OWNERDRAW, 0, 106, 160, 95, 95},
    {IDOK, u"BUTTON", u"OK", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 90, 286, 50, 14},
    {IDCANCEL, u"BUTTON", u"Cancel", WS_VISIBLE | WS_TABSTOP, 0, 151, 286, 50, 14},
};

// The sliders' ranges are not part of a template; the page's code has to set them before it sets
// positions.
const AfxDialogItem kViewOptionsItems[] = {
    {IDC_STATIC, u"STATIC", u"Far Clip Plane", WS_VISIBLE | SS_LEFT, 0, 7, 9, 60, 8},
    {IDC_FARCLIPPLANE, u"msctls_trackbar32", u"", kOptionSlider, 0, 70, 7, 133, 14},
    {IDC_STATIC, u"STATIC", u"Scroll Speed", WS_VISIBLE | SS_LEFT, 0, 7, 31, 60, 8},
    {IDC_SCROLLSPEED, u"msctls_trackbar32", u"", kOptionSlider, 0, 70, 29, 133, 14},
    {IDC_STATIC, u"STATIC", u"Zoom Speed", WS_VISIBLE | SS_LEFT, 0, 7, 53, 60, 8},
    {IDC_ZOOMSPEED, u"msctls_trackbar32", u"", kOptionSlider, 0, 70, 51, 133, 14},
    {IDC_STATIC, u"STATIC", u"Rotate Speed", WS_VISIBLE | SS_LEFT, 0, 7, 75, 60, 8},
    {IDC_ROTATESPEED, u"msctls_trackbar32", u"", kOptionSlider, 0, 70, 73, 133, 14},
    {IDC_BACKUPMAP, u"BUTTON", u"Back up current version of map on save", WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX,
     0, 7, 97, 196, 10},
};

// Sizes are in dialog units, which scale with the font: a horizontal unit is a quarter of the
// average character width, so 128 units are about 32 characters. WS_EX_TOOLWINDOW gives the three
// tool windows a small title bar and keeps them off the task bar. The view options are a child
// with a caption, the style of a property page, whose caption serves as the text of its tab.
const AfxDialogResource kDialogs[] = {
    {IDD_HISTORY, u"History", kToolWindowStyle, WS_EX_TOOLWINDOW, 0, 0, 128, 323, u"MS Sans Serif", 8,
     kHistoryItems},
    {IDD_BRUSHES, u"Brushes", kToolWindowStyle, WS_EX_TOOLWINDOW, 0, 0, 128, 140, u"MS Sans Serif", 8,
     kBrushesItems},
    // No controls: the picture covers the whole client area.
    {IDD_MINIMAP, u"MiniMap View", kToolWindowStyle, WS_EX_TOOLWINDOW, 0, 0, 128, 113, u"MS Sans Serif", 8, {}},
    {IDD_BRUSHOPTIONS, u"Brush Options", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0, 0, 0, 208, 308,
     u"MS Sans Serif", 8, kBrushOptionsItems},
    {IDD_VIEWOPTIONS, u"View", WS_CHILD | WS_CAPTION, 0, 0, 0, 210, 116, u"MS Sans Serif", 8, kViewOptionsItems},
    {IDD_ABOUTBOX, u"About ZYNEditor", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER, 0, 0, 0, 235, 55,
     u"MS Sans Serif", 8, kAboutItems},
};

// The order is dialogs, menus, accelerators, strings, bitmaps; the smaller sets of the other files
// leave unused places as empty braces.
const AfxResourceSet kResources = {kDialogs, kMenus, kAccelerators, kStrings, kBitmaps};
} // namespace

// May be called again at each start of the frame: calls after the first return at once.
void RegisterEditorResources()
{
    static bool registered = false;
    if (registered)
        return;
    // Set before the work, so a call made while registration is running returns too and nothing is
    // registered twice.
    registered = true;
    AfxRegisterResources(kResources);
    // The camera and control dialog functions have no flag of their own and rely on the one above,
    // so they should be reached through here. A new group needs its header included at the top and
    // its call added to this list, or its dialogs are not registered.
    RegisterCameraBoundaryResources();
    RegisterLevelDialogResources();
    RegisterControlDialogResources();
    RegisterTrapPanelResources();
    RegisterSoundPanelResources();
    RegisterLightDialogResources();
    RegisterMarkerPanelResources();
    RegisterPassabilityPanelResources();
    RegisterLakePanelResources();
    RegisterObjectPanelResources();
    RegisterSpawnPanelResources();
    RegisterTerrainResources();
    RegisterTileSetResources();
    RegisterPathResources();
    RegisterCameraPanelResources();
    RegisterHeightToolPictures();
    RegisterUnitPathPanelResources();
}
