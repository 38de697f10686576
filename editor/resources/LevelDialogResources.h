/*
 * Supplies the IDs shared by the level dialogs' templates and the code that runs those dialogs,
 * along with the call that registers the templates. Numbers are unique within one dialog but
 * return across dialogs: 1694 is the map width in Level Settings and the sky's Wrap U in
 * Environment Settings. Handlers therefore have to be bound to their own dialog. Where a control
 * repeats for each player, the ID comes from an array or a small calculation instead of a name per
 * player.
 */
#pragma once
// The templates and messages of the Map menu's level dialogs and of File New's New Level dialog.

#include "win32/Win32Types.h"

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
// The numbers of the three messages are neither consecutive nor in the order of the checks, so a
// message can't be chosen by adding an offset to the first.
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
// These two labels have IDs of their own, unlike labels that share IDC_STATIC, so the dialog can
// reach them together with their edits.
inline constexpr UINT IDC_NAMETEXTIDLABEL = 1382;
inline constexpr UINT IDC_DESCRIPTIONTEXTIDLABEL = 1383;

// Player Alliances.
inline constexpr UINT IDD_PLAYERALLIANCES = 201;
inline constexpr UINT IDC_ROWPLAYER = 1149;
inline constexpr UINT IDC_RELATION0 = 1138;
// The first of a run: player n from 1 to 9 has IDC_RELATION1 + n - 1, so player 4 has 1143. Player
// 0 stands outside the run with 1138, and 1139 isn't used by this dialog.
inline constexpr UINT IDC_RELATION1 = 1140;

// Player Properties: one row per player 0 to 8, by control kind, and the Alliances button.
inline constexpr UINT IDD_PLAYERPROPS = 200;
inline constexpr UINT IDC_ALLIANCES = 1137;
// The four arrays are parallel: index n in each belongs to player n, and n must stay within 0 to
// 8. They need equal lengths, as the template builder reads all four in the same loop.
inline constexpr UINT kPlayerActiveIDs[] = {1222, 1223, 1224, 1225, 1226, 1227, 1228, 1229, 1230};
// To get from a control back to its player, search the array. Subtracting the first ID goes wrong:
// 1110 - 1106 gives 4, but 1110 belongs to player 2.
inline constexpr UINT kPlayerClanIDs[] = {1106, 1108, 1110, 1111, 1112, 1113, 1114, 1115, 1116};
// These lists are owner-drawn, so the dialog has to paint their rows, but CBS_HASSTRINGS makes the
// list itself keep the text.
inline constexpr UINT kPlayerColorIDs[] = {1107, 1127, 1128, 1129, 1130, 1131, 1132, 1133, 1134};
inline constexpr UINT kPlayerControlIDs[] = {1109, 1118, 1119, 1120, 1121, 1122, 1123, 1124, 1125};

// Environment Settings.
inline constexpr UINT IDD_ENVIRONMENT = 392;
inline constexpr UINT IDC_DISABLECLOUDS = 1260;
inline constexpr UINT IDC_MINHUMIDITY = 1278;
inline constexpr UINT IDC_MAXHUMIDITY = 1282;
inline constexpr UINT IDC_INITIALHUMIDITY = 1276;
inline constexpr UINT IDC_PRECIPITATIONTYPE = 1430;
inline constexpr UINT IDC_MINWINDSPEED = 1274;
inline constexpr UINT IDC_MAXWINDSPEED = 1272;
inline constexpr UINT IDC_INITIALWINDSPEED = 1275;
inline constexpr UINT IDC_WINDDIRECTION = 1013;
inline constexpr UINT IDC_WINDVARIANCE = 1014;
inline constexpr UINT IDC_WINDTYPE = 1432;
inline constexpr UINT IDC_USESKYBOX = 1781;
inline constexpr UINT IDC_USESKYDOME = 1803;
inline constexpr UINT IDC_SKYCOLOR = 1804;
inline constexpr UINT IDC_SKYLIST = 1620;
inline constexpr UINT IDC_SKYWRAPU = 1694;
inline constexpr UINT IDC_SKYWRAPV = 1712;
inline constexpr UINT IDC_SKYOFFSETU = 1713;
inline constexpr UINT IDC_SKYOFFSETV = 1714;
inline constexpr UINT IDC_SKYSCALEX = 1754;
inline constexpr UINT IDC_SKYSCALEY = 1755;
inline constexpr UINT IDC_SKYSCALEZ = 1756;
// X lies far from Y and Z (1752 against 1861 and 1862), so the three can't be reached by counting
// up from X, whereas the scale fields at 1754 to 1756 can.
inline constexpr UINT IDC_SKYOFFSETPCTX = 1752;
inline constexpr UINT IDC_SKYOFFSETPCTY = 1861;
inline constexpr UINT IDC_SKYOFFSETPCTZ = 1862;
inline constexpr UINT IDC_SKYROTATION = 1016;
inline constexpr UINT IDC_DEFAULTFOGOFWAR = 1012;
inline constexpr UINT IDC_FOGOFWARALPHA = 1015;
inline constexpr UINT IDC_FOGOFWARCOLOR = 1403;
inline constexpr UINT IDC_GRASSTINT = 1733;
inline constexpr UINT IDC_GRASSUVANIMATION = 1621;
inline constexpr UINT IDC_GRASSDENSITY = 1719;
// Slider and edit IDs have no fixed distance between them, so each grass pair has to be matched by
// name.
inline constexpr UINT IDC_GRASSDENSITYEDIT = 1682;
inline constexpr UINT IDC_GRASSSPRINGINESS = 1717;
inline constexpr UINT IDC_GRASSSPRINGINESSEDIT = 1687;
inline constexpr UINT IDC_GRASSMOTIONRESISTANCE = 1716;
inline constexpr UINT IDC_GRASSMOTIONRESISTANCEEDIT = 1688;
inline constexpr UINT IDC_GRASSWINDRESPONSE = 1718;
inline constexpr UINT IDC_GRASSWINDRESPONSEEDIT = 1689;
inline constexpr UINT IDC_GRASSOBJECTRESPONSE = 1720;
inline constexpr UINT IDC_GRASSOBJECTRESPONSEEDIT = 1690;
inline constexpr UINT IDC_USEGRASS = 1732;
inline constexpr UINT IDC_GRASSHEIGHT = 1727;
inline constexpr UINT IDC_GRASSHEIGHTEDIT = 1691;
inline constexpr UINT IDC_ENVIRONMENTMAP = 1433;
inline constexpr UINT IDC_AUDIOPRESET = 1434;

// Registers the templates and strings above with the window framework.
void RegisterLevelDialogResources();
