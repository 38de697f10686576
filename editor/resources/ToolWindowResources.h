#pragma once
// The dialog numbers and control numbers of the 3D view's tool windows and of the program options page.

#include "mfc/Mfc.h"

inline constexpr UINT IDD_HISTORY = 287;
inline constexpr UINT IDC_HISTORYLIST = 1368;
inline constexpr UINT IDC_CLEARHISTORY = 1012;
inline constexpr UINT IDC_MAXHISTORY = 1694;
inline constexpr UINT IDC_APPLYHISTORY = 1841;

inline constexpr UINT IDD_BRUSHES = 394;
inline constexpr UINT IDC_BRUSHPALETTE = 1042;
inline constexpr UINT IDC_BRUSHRATE = 1016;
inline constexpr UINT IDC_BRUSHSOFTNESS = 1015;

inline constexpr UINT IDD_VIEWOPTIONS = 106;
inline constexpr UINT IDC_FARCLIPPLANE = 1013;
inline constexpr UINT IDC_SCROLLSPEED = 1014;
inline constexpr UINT IDC_ZOOMSPEED = 1015;
inline constexpr UINT IDC_ROTATESPEED = 1016;
inline constexpr UINT IDC_BACKUPMAP = 1260;
