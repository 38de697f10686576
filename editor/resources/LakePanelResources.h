/*
 * Gives names to the numbers that tie the Lakes templates to the code handling their controls,
 * menu commands and reset message. A control ID is looked up within one window, so numbers have to
 * be unique inside a template but may return in another: 1694 is the cube map on the panel and the
 * level field in the water-level dialog. Both sides must use these constants, because a template
 * and a handler that disagree on a number simply fail to meet. RegisterLakePanelResources is the
 * one function declared here.
 */
#pragma once
// The templates of the Lakes mode: its panel in the splitter's left pane with the lake list's context menu, the
// lake property page and the water-level dialog.

#include "win32/Win32Types.h"

// The lake panel.
inline constexpr UINT IDD_EDITLAKEVIEW = 199;
inline constexpr UINT IDC_LAKE_LIST = 1435;
inline constexpr UINT IDC_LAKE_TOOL = 1436;
inline constexpr UINT IDC_LAKE_USEFIXEDVALUE = 1401;
inline constexpr UINT IDC_LAKE_MAXDEPTHLABEL = 1437;
inline constexpr UINT IDC_LAKE_FIXEDVALUELABEL = 1438;
inline constexpr UINT IDC_LAKE_ROUGHENRANGELABEL = 1469;
inline constexpr UINT IDC_LAKE_MAXDEPTH = 1013;
inline constexpr UINT IDC_LAKE_FIXEDVALUE = 1014;
inline constexpr UINT IDC_LAKE_ROUGHENRANGE = 1468;
inline constexpr UINT IDC_LAKE_RESETTRANSLUCENCY = 1400;
inline constexpr UINT IDC_LAKE_GENERATE = 1012;
inline constexpr UINT IDC_LAKE_POINTDENSITY = 1016;
inline constexpr UINT IDC_LAKE_CLEAR = 1398;
inline constexpr UINT IDC_LAKE_CUBEMAP = 1694;
inline constexpr UINT IDC_LAKE_BROWSECUBEMAP = 1695;

// The lake list's context menu and its commands.
inline constexpr UINT IDR_LAKEPOPUP = 323;
// The commands aren't consecutive (324, 325, 32888, 331, 375, 326), so they can't be handled as
// one range from first to last.
inline constexpr UINT ID_LAKE_COPYDATA = 324;
inline constexpr UINT ID_LAKE_PASTEDATA = 325;
inline constexpr UINT ID_LAKE_PASTEDATATOALL = 32888;
inline constexpr UINT ID_LAKE_COLORLAKEBOTTOM = 331;
inline constexpr UINT ID_LAKE_SETWATERPLANEHEIGHT = 375;
inline constexpr UINT ID_LAKE_PROPERTIES = 326;

inline constexpr UINT IDS_RESET_WATER_TRANSLUCENCY = 61271;

// The lake property sheet's page.
inline constexpr UINT IDD_LAKEPROPSGENERAL = 327;
inline constexpr UINT IDC_LAKEPROPS_NAME = 1439;
inline constexpr UINT IDC_LAKEPROPS_TEXTUREANIMATION = 1440;
inline constexpr UINT IDC_LAKEPROPS_BROWSETEXTUREANIMATION = 1012;
inline constexpr UINT IDC_LAKEPROPS_SURFACECOLOR = 1441;
inline constexpr UINT IDC_LAKEPROPS_BOTTOMSTARTCOLOR = 1442;
inline constexpr UINT IDC_LAKEPROPS_BOTTOMENDCOLOR = 1443;
inline constexpr UINT IDC_LAKEPROPS_BOTTOMSTARTRANGE = 1444;
inline constexpr UINT IDC_LAKEPROPS_BOTTOMENDRANGE = 1445;
inline constexpr UINT IDC_LAKEPROPS_FOGSTARTCOLOR = 1446;
inline constexpr UINT IDC_LAKEPROPS_FOGENDCOLOR = 1447;
inline constexpr UINT IDC_LAKEPROPS_FOGSTARTRANGE = 1448;
inline constexpr UINT IDC_LAKEPROPS_FOGENDRANGE = 1449;
// The two alphas lie apart from the fog colours and ranges at 1446 to 1449, so a loop over the fog
// fields can't count up from the first one.
inline constexpr UINT IDC_LAKEPROPS_FOGSTARTALPHA = 1466;
inline constexpr UINT IDC_LAKEPROPS_FOGENDALPHA = 1467;
inline constexpr UINT IDC_LAKEPROPS_BUMPANIMATION = 1450;
// 1014 is also IDC_LAKE_FIXEDVALUE on the panel, and 1012 above is also IDC_LAKE_GENERATE: a
// handler must belong to the right window, as the number alone doesn't tell them apart.
inline constexpr UINT IDC_LAKEPROPS_BROWSEBUMPANIMATION = 1014;
inline constexpr UINT IDC_LAKEPROPS_REFLECTIVITY = 1692;
inline constexpr UINT IDC_LAKEPROPS_RIPPLES = 1693;
inline constexpr UINT IDC_LAKEPROPS_DAMPENING = 1018;
inline constexpr UINT IDC_LAKEPROPS_UPDATEINTERVAL = 1020;
inline constexpr UINT IDC_LAKEPROPS_RANDOMRIPPLES = 1260;
inline constexpr UINT IDC_LAKEPROPS_VISCOSITY = 1451;
inline constexpr UINT IDC_LAKEPROPS_SCALEFACTOR = 1682;
inline constexpr UINT IDC_LAKEPROPS_SCALEFACTORSPIN = 1753;

// The water-level dialog.
inline constexpr UINT IDD_SETWATERLEVEL = 376;
inline constexpr UINT IDC_WATERLEVEL = 1694;
inline constexpr UINT IDC_WATERLEVELSPIN = 1709;

void RegisterLakePanelResources();
