#pragma once
// The templates of the Passability mode's panel and of its roadblock group dialog, with the pictures of the three
// paint buttons.

#include "win32/Win32Types.h"

inline constexpr UINT IDD_PATHDATAVIEW = 219;
inline constexpr UINT IDC_DISPLAYUSERPASSABILITY = 1323;
inline constexpr UINT IDC_PATHINGCATEGORY = 1321;
inline constexpr UINT IDC_PAINTIMPASSABILITY = 1795;
inline constexpr UINT IDC_PAINTPASSABILITY = 1794;
inline constexpr UINT IDC_PAINTROADBLOCKS = 1796;
inline constexpr UINT IDC_DISPLAYROADBLOCKS = 1797;
inline constexpr UINT IDC_CLEARUSERIMPASSABILITY = 1012;
inline constexpr UINT IDC_CLEARUSERPASSABILITY = 1737;
inline constexpr UINT IDC_WALKABLESLOPE = 1410;
inline constexpr UINT IDC_BUILDABLESLOPE = 1411;
inline constexpr UINT IDC_ROADBLOCKSGROUP = 1806;
inline constexpr UINT IDC_REGIONTREE = 1427;
inline constexpr UINT IDC_GENERATEREGIONS = 1015;
inline constexpr UINT IDC_CLEARALLROADBLOCKS = 1013;

inline constexpr UINT IDD_ROADBLOCKREGIONPROPS = 310;
inline constexpr UINT IDC_ROADBLOCKGROUPID = 1429;

// The paint buttons' pictures, 36 by 36.
inline constexpr UINT IDB_PAINTIMPASSABILITYU = 226;
inline constexpr UINT IDB_PAINTPASSABILITYU = 227;
inline constexpr UINT IDB_PAINTROADBLOCKSU = 228;

inline constexpr UINT IDS_CLEAR_ALL_ROADBLOCKS = 61281;

void RegisterPassabilityPanelResources();
