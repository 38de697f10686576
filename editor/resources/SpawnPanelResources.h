/*
 * Ids of the spawn panel, its controls and its message string, with the call that registers them.
 * The numbers follow neither the layout nor one another, so a new id has to be checked against the
 * whole list.
 */
#pragma once
// The template of the monster spawns mode's panel, and the text of a refused name.

#include "win32/Win32Types.h"

inline constexpr UINT IDD_MONSTERSPAWNVIEW = 429;
// A string id, looked up apart from dialog and control ids.
inline constexpr UINT IDS_NAME_IN_USE = 61237;

inline constexpr UINT IDC_SPAWN_CREATE = 1874;
inline constexpr UINT IDC_SPAWN_TREE = 1875;
inline constexpr UINT IDC_SPAWN_NAME = 1694;
// 1260 and 1261 also number check boxes on the sound and terrain panels, which is harmless while
// each lookup goes through its own panel.
inline constexpr UINT IDC_SPAWN_SHOWN = 1260;
inline constexpr UINT IDC_SPAWN_NEWGROUP = 1012;
inline constexpr UINT IDC_SPAWN_PLACETRIGGER = 1876;
inline constexpr UINT IDC_SPAWN_CHARGES = 1897;
inline constexpr UINT IDC_SPAWN_GROUPNAME = 1695;
inline constexpr UINT IDC_SPAWN_GROUPSHOWN = 1261;
inline constexpr UINT IDC_SPAWN_PRIORITY = 1892;
inline constexpr UINT IDC_SPAWN_DELAY = 1229;
inline constexpr UINT IDC_SPAWN_PLACESPAWNPOINT = 1877;
inline constexpr UINT IDC_SPAWN_PLACEGUARDPOINT = 1878;
inline constexpr UINT IDC_SPAWN_TETHER = 1792;
inline constexpr UINT IDC_SPAWN_ENTITYNAME = 1696;
// This label has an id of its own, unlike the IDC_STATIC ones, so it can be shown or hidden
// together with its slider and edit.
inline constexpr UINT IDC_SPAWN_RADIUSLABEL = 1879;
inline constexpr UINT IDC_SPAWN_RADIUS = 1013;
inline constexpr UINT IDC_SPAWN_RADIUSTEXT = 1712;
inline constexpr UINT IDC_SPAWN_UNITTYPELABEL = 1880;
inline constexpr UINT IDC_SPAWN_UNITTYPE = 1620;
inline constexpr UINT IDC_SPAWN_OBJECTTYPELABEL = 1890;
inline constexpr UINT IDC_SPAWN_OBJECTTYPE = 1891;
inline constexpr UINT IDC_SPAWN_STAGGERLABEL = 1881;
inline constexpr UINT IDC_SPAWN_STAGGER = 1682;
inline constexpr UINT IDC_SPAWN_STAGGERUNIT = 1882;
inline constexpr UINT IDC_SPAWN_SCALELABEL = 1883;
inline constexpr UINT IDC_SPAWN_SCALE = 1754;
inline constexpr UINT IDC_SPAWN_SCALEUNIT = 1884;
inline constexpr UINT IDC_SPAWN_PLAYERLABEL = 1885;
inline constexpr UINT IDC_SPAWN_PLAYER = 1727;
inline constexpr UINT IDC_SPAWN_DROPLABEL = 1887;
inline constexpr UINT IDC_SPAWN_DROP = 1886;
inline constexpr UINT IDC_SPAWN_EXPERIENCELABEL = 1599;
inline constexpr UINT IDC_SPAWN_EXPERIENCE = 1888;
inline constexpr UINT IDC_SPAWN_EXPERIENCEUNIT = 1889;
inline constexpr UINT IDC_SPAWN_OVERRIDELABEL = 1894;
inline constexpr UINT IDC_SPAWN_OVERRIDE = 1893;

// Has to run before the panel or the string is looked up by id.
void RegisterSpawnPanelResources();
