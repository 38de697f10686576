#pragma once
// The template of the Markers mode's panel: the marker types, the placed markers, the town grids, the trans-level
// cylinders and the Korrin fall resource levels.

#include "win32/Win32Types.h"

inline constexpr UINT IDD_MARKERVIEW = 332;
inline constexpr UINT IDC_USEDMARKERS = 1554;
inline constexpr UINT IDC_MARKERTYPE = 1555;
inline constexpr UINT IDC_PLACEGRID = 1260;
inline constexpr UINT IDC_PLACECYLINDER = 1261;
inline constexpr UINT IDC_GRIDTYPE = 1620;
inline constexpr UINT IDC_KORRINFALL = 1621;
inline constexpr UINT IDC_GRIDLIST = 1686;
inline constexpr UINT IDC_CYLINDERLIST = 1687;
inline constexpr UINT IDC_KORRINTHRESHOLD = 1694;
inline constexpr UINT IDC_KORRINCOUNTMAXIMUM = 1695;
inline constexpr UINT IDC_KORRINCOUNTMINIMUM = 1696;

void RegisterMarkerPanelResources();
