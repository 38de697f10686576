#pragma once
// The objects panel's template, dialog 320: the two trees with their labels (ids beside the frame's, which the 3D
// view and the tests reach too), the placement options, the dungeon group and the join button.

#include "win32/Win32Types.h"

inline constexpr UINT IDC_PLACEMENTGROUP = 1483;
inline constexpr UINT IDC_RANDOMROTATION = 1477;
inline constexpr UINT IDC_RANDOMSCALE = 1478;
inline constexpr UINT IDC_RANDOMVARIANT = 1260;
inline constexpr UINT IDC_MODELVARIANTLABEL = 1515;
inline constexpr UINT IDC_MODELVARIANT = 1479;
inline constexpr UINT IDC_MODELVARIANTSPIN = 1480;
inline constexpr UINT IDC_PLAYERID = 1836;
inline constexpr UINT IDC_IGNOREBOUNDINGBOXES = 1739;
inline constexpr UINT IDC_LOCKSELECTION = 1800;
inline constexpr UINT IDC_IDENTIFYLOCKED = 1792;
inline constexpr UINT IDC_TRANSLATION = 1485;
inline constexpr UINT IDC_ROTATION = 1494;
inline constexpr UINT IDC_SCALING = 1500;
inline constexpr UINT IDC_DISABLEROOMSELECTION = 1740;
inline constexpr UINT IDC_DRAWROOMWALLS = 1845;
inline constexpr UINT IDC_DRAWROOMROOFS = 1733;
inline constexpr UINT IDC_NEWDUNGEON = 1837;
inline constexpr UINT IDC_EDITDUNGEON = 1838;
inline constexpr UINT IDC_DELETEDUNGEON = 1839;
inline constexpr UINT IDC_DUNGEONS = 1840;
inline constexpr UINT IDC_SHOWCOLLIDINGOBJECTS = 1261;
inline constexpr UINT IDC_SHOWCOLLIDINGLIGHTS = 1793;
inline constexpr UINT IDC_JOINOBJECT = 1729;

void RegisterObjectPanelResources();
