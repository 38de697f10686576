#pragma once
// The editor's resources as the window framework reads them: the main frame's template (menu, key table, document
// string), the tool bar's bitmap, the status-bar and prompt strings and the dialog templates of the shell.

#include "win32/Win32Types.h"

// Main frame and its bars.
inline constexpr UINT IDR_MAINFRAME = 128;
inline constexpr UINT IDB_MAINTOOLBAR = 280;
// The history window's icons. The tool bar's bitmap is 36 pixels a picture: cut into the history's 30-pixel
// icons it would show pieces of buttons, so the icons are a bitmap of their own.
inline constexpr UINT IDB_HISTORYICONS = 281;
inline constexpr UINT IDD_ABOUTBOX = 100;
inline constexpr UINT IDD_OBJECTVIEWPLACE = 320;
// The objects panel's trees and their labels.
inline constexpr UINT IDC_USEDTREE = 1471;
inline constexpr UINT IDC_AVAILABLETREE = 1472;
inline constexpr UINT IDC_AVAILABLELABEL = 1481;
inline constexpr UINT IDC_USEDLABEL = 1482;
inline constexpr UINT IDW_PROPERTIESBAR = 137;
inline constexpr UINT IDS_MODE_PANE = 61207;
inline constexpr UINT IDS_DEPTH_PANE = 1;
inline constexpr UINT IDS_POSITION_PANE = 61208;
inline constexpr UINT IDS_OPENFILE_TITLE = 61440;
inline constexpr UINT IDS_CREATE_MAP_FIRST = 61265;
inline constexpr UINT IDS_LAKE_BRUSH_TOO_SMALL = 61253;
inline constexpr UINT IDS_LAKE_NEEDS_TERRAIN = 61254;
inline constexpr UINT IDS_HELP_OPEN_FAILED = 61270;

// Edit modes (tool-bar buttons and function keys).
inline constexpr UINT ID_EDIT_TERRAIN = 1052;
inline constexpr UINT ID_EDIT_LAKES = 1048;
inline constexpr UINT ID_EDIT_PASSABILITY = 1060;
inline constexpr UINT ID_PLACE_OBJECTS = 1042;
inline constexpr UINT ID_EDIT_LIGHTING = 32831;
inline constexpr UINT ID_PLACE_SOUNDS = 32830;
inline constexpr UINT ID_PLACE_MARKERS = 1058;
inline constexpr UINT ID_PLACE_CAMERA_PLANES = 32832;
inline constexpr UINT ID_EDIT_TRAPS = 1098;
inline constexpr UINT ID_EDIT_UNIT_MOVEMENT_PATHS = 1099;
inline constexpr UINT ID_EDIT_MONSTER_SPAWNS = 1100;
inline constexpr UINT ID_SELECTION_TOGGLE = 32900;

// View and window toggles.
inline constexpr UINT ID_ANIMATE_WORLD = 32810;
inline constexpr UINT ID_WIREFRAME = 32773;
inline constexpr UINT ID_GOTO_MAP_CENTER = 32829;
inline constexpr UINT ID_SHOW_TOOLBAR = 32871;
inline constexpr UINT ID_SHOW_PROPERTIES = 32872;
inline constexpr UINT ID_SHOW_HISTORY = 32840;
inline constexpr UINT ID_SHOW_CLOUDS = 32821;
inline constexpr UINT ID_SHOW_SKY = 32893;
inline constexpr UINT ID_SHOW_GRASS = 372;
inline constexpr UINT ID_SHOW_WATER = 32818;
inline constexpr UINT ID_RIPPLE_WATER = 32935;
inline constexpr UINT ID_SHOW_HYPERTERRAIN = 32894;
inline constexpr UINT ID_SHOW_BORDERS = 32915;
inline constexpr UINT ID_DRAW_TERRAIN_WIREFRAME = 32938;
inline constexpr UINT ID_SHOW_WALKABLE_MESHES = 373;
inline constexpr UINT ID_SHOW_OBJECT_MODELS = 32845;
inline constexpr UINT ID_SHOW_OBJECT_DECALS = 385;
inline constexpr UINT ID_SHOW_STENCIL_SHADOWS = 388;
inline constexpr UINT ID_SHOW_CLOTH = 32904;
inline constexpr UINT ID_SHOW_LOCKED_ITEMS = 32883;
inline constexpr UINT ID_SHOW_EFFECTS = 32825;
inline constexpr UINT ID_SHOW_EFFECT_HANDLES = 345;
inline constexpr UINT ID_SHOW_LIGHT_RANGES = 32874;
inline constexpr UINT ID_SHOW_SOUND_POINTS = 32836;
inline constexpr UINT ID_SHOW_SOUND_RANGES = 32837;
inline constexpr UINT ID_SHOW_MARKERS = 32822;
inline constexpr UINT ID_SHOW_MARKER_RADII = 32891;
inline constexpr UINT ID_SHOW_TRANS_LEVEL_CYLINDERS = 32910;
inline constexpr UINT ID_SHOW_TRAPS = 32916;
inline constexpr UINT ID_SHOW_SPAWNS = 32953;
inline constexpr UINT ID_SHOW_CAMERA_BOUNDARIES = 340;
inline constexpr UINT ID_SHOW_CAMERA_PATHS = 32860;
inline constexpr UINT ID_SHOW_CAMERA_PATHS_KEY = 32942;
inline constexpr UINT ID_SHOW_CAMERA_MESH = 32936;
inline constexpr UINT ID_DRAW_CAMERA_MESH_WIREFRAME = 32937;
inline constexpr UINT ID_LETTERBOX_MODE = 387;
inline constexpr UINT ID_SHOW_GRID = 32804;
inline constexpr UINT ID_SHOW_NORMALS = 32800;
inline constexpr UINT ID_SHOW_QUADTREE = 365;
inline constexpr UINT ID_SHOW_PREVIEW_WINDOW = 344;
inline constexpr UINT ID_SHOW_MINIMAP_WINDOW = 389;
inline constexpr UINT ID_SHOW_BRUSHES = 395;
inline constexpr UINT ID_SHOW_STATS = 32828;
inline constexpr UINT ID_CAMERA_BOUNDARIES = 338;
inline constexpr UINT ID_SWITCH_TILESETS = 366;
inline constexpr UINT ID_PROGRAM_OPTIONS = 391;

// Camera and terrain-layer commands.
inline constexpr UINT ID_EDIT_DUNGEON = 32902;
inline constexpr UINT ID_SWITCH_TERRAIN_LAYER = 32905;
inline constexpr UINT ID_GAME_CAMERA = 333;
inline constexpr UINT ID_LOCK_IN_GAME_CAMERA = 32939;
inline constexpr UINT ID_FORCE_ASPECT_RATIO = 378;
inline constexpr UINT ID_BATCH_MAP_CHECKER = 32835;
inline constexpr UINT ID_HELP_CONTENTS = 32846;
inline constexpr UINT ID_SAVE_OBJECT_STATS = 32913;
inline constexpr UINT ID_CLEAR_SHADOWS = 363;

// The File menu's side files.
inline constexpr UINT ID_IMPORT_CAMERA_PATHS = 32921;
inline constexpr UINT ID_EXPORT_CAMERA_PATHS = 32922;
inline constexpr UINT ID_IMPORT_MARKERS = 32923;
inline constexpr UINT ID_EXPORT_MARKERS = 32924;
inline constexpr UINT ID_IMPORT_SOUNDS = 32925;
inline constexpr UINT ID_EXPORT_SOUNDS = 32926;
inline constexpr UINT ID_IMPORT_CAMERA_BOUNDARIES = 32931;
inline constexpr UINT ID_EXPORT_CAMERA_BOUNDARIES = 32932;

// Registers the editor's resources with the window framework (once; later calls do nothing).
void RegisterEditorResources();
