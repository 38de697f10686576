#pragma once
// The template of the View menu's camera and passability boundaries dialog.

#include "win32/Win32Types.h"

inline constexpr UINT IDD_CAMERABOUNDARIES = 339;
inline constexpr UINT IDC_BOUNDARY_TERRAINLAYER = 1728;
inline constexpr UINT IDC_BOUNDARY_NAME = 1694;
inline constexpr UINT IDC_BOUNDARY_LIST = 1305;
inline constexpr UINT IDC_BOUNDARY_ADD = 1012;
inline constexpr UINT IDC_BOUNDARY_RENAME = 1013;
inline constexpr UINT IDC_BOUNDARY_DELETE = 1014;
inline constexpr UINT IDC_BOUNDARY_DEFAULT = 1260;
inline constexpr UINT IDC_BOUNDARY_EXPORTTGA = 1848;
inline constexpr UINT IDC_BOUNDARY_ACTIVE = 1727;
// Left, right, top, bottom: the edits, then their up-downs, of the camera rectangle and of the passability margins.
inline constexpr UINT kCameraEdgeEditIDs[] = {1610, 1611, 1612, 1613};
inline constexpr UINT kCameraEdgeSpinIDs[] = {1614, 1615, 1616, 1617};
inline constexpr UINT kPassabilityEdgeEditIDs[] = {1618, 1619, 1620, 1621};
inline constexpr UINT kPassabilityEdgeSpinIDs[] = {1622, 1623, 1624, 1625};

void RegisterCameraBoundaryResources();
