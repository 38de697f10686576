#pragma once
// The template of the unit movement paths mode's panel.

#include "win32/Win32Types.h"

inline constexpr UINT IDD_UNITMOVEMENTPATHVIEW = 426;
inline constexpr UINT IDC_UNITPATH_TREE = 1322;
inline constexpr UINT IDC_UNITPATH_NEW = 1870;

void RegisterUnitPathPanelResources();
