#pragma once
// The dialog numbers and control numbers of the 3D view's tool windows and of the program options page.

#include "win32/Win32Types.h"

inline constexpr UINT IDD_HISTORY = 287;
inline constexpr UINT IDC_HISTORYLIST = 1368;
inline constexpr UINT IDC_CLEARHISTORY = 1012;
inline constexpr UINT IDC_MAXHISTORY = 1694;
inline constexpr UINT IDC_APPLYHISTORY = 1841;

inline constexpr UINT IDD_MINIMAP = 147;

inline constexpr UINT IDD_BRUSHES = 394;
inline constexpr UINT IDC_BRUSHPALETTE = 1042;
inline constexpr UINT IDC_BRUSHRATE = 1016;
inline constexpr UINT IDC_BRUSHSOFTNESS = 1015;

// The palette's context menu and the options dialog it opens; the rate and softness sliders share the numbers of
// the brushes window's.
inline constexpr UINT IDR_BRUSHMENU = 152;
inline constexpr UINT ID_BRUSH_OPTIONS = 32789;
inline constexpr UINT IDD_BRUSHOPTIONS = 153;
inline constexpr UINT IDC_BRUSHNAME = 1269;
inline constexpr UINT IDC_CONSTRAINPROPORTIONS = 1051;
inline constexpr UINT IDC_BRUSHWIDTH = 1046;
inline constexpr UINT IDC_BRUSHWIDTHSLIDER = 1013;
inline constexpr UINT IDC_BRUSHHEIGHT = 1045;
inline constexpr UINT IDC_BRUSHHEIGHTSLIDER = 1014;
inline constexpr UINT IDC_BRUSHHEIGHTLABEL = 1047;
inline constexpr UINT IDC_BRUSHRATELABEL = 1052;
inline constexpr UINT IDC_BRUSHRATEEDIT = 1054;
inline constexpr UINT IDC_BRUSHSOFTNESSLABEL = 1049;
inline constexpr UINT IDC_BRUSHSOFTNESSEDIT = 1050;
inline constexpr UINT IDC_SMOOTHINGGROUP = 1068;
inline constexpr UINT IDC_SMOOTHINGSLIDER = 1065;
inline constexpr UINT IDC_SMOOTHINGFASTER = 1067;
inline constexpr UINT IDC_SMOOTHINGSLOWER = 1066;
inline constexpr UINT IDC_BRUSHFALLOFF = 1042;
inline constexpr UINT IDC_BRUSHPREVIEW = 1053;

inline constexpr UINT IDD_VIEWOPTIONS = 106;
inline constexpr UINT IDC_FARCLIPPLANE = 1013;
inline constexpr UINT IDC_SCROLLSPEED = 1014;
inline constexpr UINT IDC_ZOOMSPEED = 1015;
inline constexpr UINT IDC_ROTATESPEED = 1016;
inline constexpr UINT IDC_BACKUPMAP = 1260;
