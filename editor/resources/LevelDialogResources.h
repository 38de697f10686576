#pragma once
// The templates and messages of the Map menu's level dialogs and of File New's New Level dialog.

#include "mfc/Mfc.h"

// The Map menu's dialog commands.
inline constexpr UINT ID_ENVIRONMENT_SETTINGS = 393;
inline constexpr UINT ID_LEVEL_SETTINGS = 32843;
inline constexpr UINT ID_PLAYER_SETTINGS = 32802;

// New Level.
inline constexpr UINT IDD_FILENEW = 139;
inline constexpr UINT IDC_MAPSIZE = 1015;
inline constexpr UINT IDC_CUSTOMSIZE = 1016;
inline constexpr UINT IDC_CUSTOMWIDTH = 1017;
inline constexpr UINT IDC_CUSTOMHEIGHT = 1018;
inline constexpr UINT IDC_TOPHEIGHT = 1021;
inline constexpr UINT IDC_BOTTOMHEIGHT = 1022;
inline constexpr UINT IDC_TOPTERRAINSET = 1274;
inline constexpr UINT IDC_TOPDEFAULTTILE = 1275;
inline constexpr UINT IDC_BOTTOMTERRAINSET = 1277;
inline constexpr UINT IDC_BOTTOMDEFAULTTILE = 1278;
inline constexpr UINT IDS_CUSTOMSIZE_TOOSMALL = 61261;
inline constexpr UINT IDS_CUSTOMSIZE_TOOLARGE = 61264;
inline constexpr UINT IDS_CUSTOMSIZE_NOTBY4 = 61239;

// Level Settings.
inline constexpr UINT IDD_LEVELPROPS = 293;
inline constexpr UINT IDC_MAPNAME = 1378;
inline constexpr UINT IDC_MAPDESCRIPTION = 1379;
inline constexpr UINT IDC_MAPWIDTH = 1694;
inline constexpr UINT IDC_MAPDEPTH = 1712;
inline constexpr UINT IDC_GAMETYPES = 1686;
inline constexpr UINT IDC_USETEXTRESOURCES = 1260;
inline constexpr UINT IDC_NAMETEXTID = 1391;
inline constexpr UINT IDC_DESCRIPTIONTEXTID = 1392;
inline constexpr UINT IDC_NAMETEXTIDLABEL = 1382;
inline constexpr UINT IDC_DESCRIPTIONTEXTIDLABEL = 1383;

// Player Alliances.
inline constexpr UINT IDD_PLAYERALLIANCES = 201;
inline constexpr UINT IDC_ROWPLAYER = 1149;
inline constexpr UINT IDC_RELATION0 = 1138;
inline constexpr UINT IDC_RELATION1 = 1140;

// Player Properties: one row per player 0 to 8, by control kind, and the Alliances button.
inline constexpr UINT IDD_PLAYERPROPS = 200;
inline constexpr UINT IDC_ALLIANCES = 1137;
inline constexpr UINT kPlayerActiveIDs[] = {1222, 1223, 1224, 1225, 1226, 1227, 1228, 1229, 1230};
inline constexpr UINT kPlayerClanIDs[] = {1106, 1108, 1110, 1111, 1112, 1113, 1114, 1115, 1116};
inline constexpr UINT kPlayerColorIDs[] = {1107, 1127, 1128, 1129, 1130, 1131, 1132, 1133, 1134};
inline constexpr UINT kPlayerControlIDs[] = {1109, 1118, 1119, 1120, 1121, 1122, 1123, 1124, 1125};

// Registers the templates and strings above with the window framework.
void RegisterLevelDialogResources();
