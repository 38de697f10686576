#pragma once
// The templates of the terrain mode's panel and of its dialogs: the slope node set name, the new bottom layer and
// the layer height.

#include "editor/resources/LevelDialogResources.h"

#include "win32/Win32Types.h"

// The terrain panel's dialog template and its controls.
inline constexpr UINT IDD_TERRAINPANEL = 395;
inline constexpr UINT IDC_PAINTTEXTURES = 1759;
inline constexpr UINT IDC_FIRSTTEXTURESLOT = 1078;
inline constexpr UINT IDC_GRASS = 1765;
inline constexpr UINT IDC_MOW = 1768;
inline constexpr UINT IDC_SELECTVERTICES = 1763;
inline constexpr UINT IDC_RAISEHEIGHT = 1012;
inline constexpr UINT IDC_LOWERHEIGHT = 1766;
inline constexpr UINT IDC_SMOOTHHEIGHT = 1757;
inline constexpr UINT IDC_ROUGHENHEIGHT = 1767;
inline constexpr UINT IDC_PUSHPULLHEIGHT = 1776;
inline constexpr UINT IDC_FLATTENHEIGHT = 1758;
inline constexpr UINT IDC_CONSTRAINHEIGHTON = 1260;
inline constexpr UINT IDC_CONSTRAINHEIGHTSLIDER = 1013;
inline constexpr UINT IDC_CONSTRAINHEIGHT = 1694;
inline constexpr UINT IDC_SLOPE = 1764;
inline constexpr UINT IDC_SLOPEDIRECTION = 1752;
inline constexpr UINT IDC_SLOPEANGLESLIDER = 1014;
inline constexpr UINT IDC_SLOPEANGLE = 1695;
inline constexpr UINT IDC_ADVANCEDSLOPE = 1826;
inline constexpr UINT IDC_SLOPEWIDTH = 1712;
inline constexpr UINT IDC_NEWSLOPENODESET = 1339;
inline constexpr UINT IDC_EDITSLOPENODESET = 1338;
inline constexpr UINT IDC_DELETESLOPENODESET = 1340;
inline constexpr UINT IDC_SLOPENODESET = 1827;
inline constexpr UINT IDC_INSERTAPPEND = 1832;
inline constexpr UINT IDC_INSERTBEFORE = 1831;
inline constexpr UINT IDC_INSERTAFTER = 1833;
inline constexpr UINT IDC_GENERATESLOPE = 1829;
inline constexpr UINT IDC_HYPERTERRAINGROUP = 1810;
inline constexpr UINT IDC_TOGGLEHYPERTERRAIN = 1815;
inline constexpr UINT IDC_HYPERRAISE = 1817;
inline constexpr UINT IDC_HYPERLOWER = 1818;
inline constexpr UINT IDC_HYPERSMOOTH = 1819;
inline constexpr UINT IDC_HYPERROUGHEN = 1820;
inline constexpr UINT IDC_HYPERFLATTEN = 1821;
inline constexpr UINT IDC_COMPOSITION = 1816;
inline constexpr UINT IDC_HYPERCONSTRAIN = 1682;
inline constexpr UINT IDC_HYPERCONSTRAINHEIGHT = 1261;
inline constexpr UINT IDC_HYPERCONSTRAINELEVATION = 1844;
inline constexpr UINT IDC_CONFORMBELOWTERRAIN = 1858;
inline constexpr UINT IDC_DELETEALLHYPERTERRAIN = 1871;
inline constexpr UINT IDC_PAINTCOLOR = 1760;
inline constexpr UINT IDC_SMOOTHCOLOR = 1761;
inline constexpr UINT IDC_DROPPERTOOL = 1762;
inline constexpr UINT IDC_PAINTCOLORSWATCH = 1056;
inline constexpr UINT IDC_DELETEBELOW = 1843;
inline constexpr UINT IDC_NEWBELOW = 1337;
inline constexpr UINT IDC_ADJUSTHEIGHT = 1846;

// The name dialog of slope node sets (and of the path modes' names).
inline constexpr UINT IDD_SLOPENODESET = 421;
inline constexpr UINT IDC_SLOPENODESETNAME = 1835;
// The new bottom terrain layer.
inline constexpr UINT IDD_NEWBOTTOMTERRAINLAYER = 422;
// Its lists and height edit are the new level dialog's bottom-layer controls (IDC_BOTTOMTERRAINSET,
// IDC_BOTTOMDEFAULTTILE, IDC_BOTTOMHEIGHT).
// The layer's base height.
inline constexpr UINT IDD_ADJUSTTERRAINHEIGHT = 424;
inline constexpr UINT IDC_ADJUSTHEIGHTVALUE = 1847;

void RegisterTerrainResources();
