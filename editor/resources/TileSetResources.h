#pragma once
// The dialogs that change the terrain set of a layer: the tile-set chooser and the two pages of the switch wizard.

#include "win32/Win32Types.h"

inline constexpr UINT IDD_SWITCHTILESETS = 318;
inline constexpr UINT IDC_TILESETTYPE = 1432;
inline constexpr UINT IDC_DEFAULTTILETYPE = 1433;

inline constexpr UINT IDD_SWITCHTILESETPAGE1 = 370;
inline constexpr UINT IDD_SWITCHTILESETPAGE2 = 369;
inline constexpr UINT IDC_SOURCETILESET = 1694;
inline constexpr UINT IDC_TARGETTILESETNAME = 1695;
inline constexpr UINT IDC_TARGETTILESET = 1620;
inline constexpr UINT IDC_MAPPINGGROUP = 1711;

// The command of the chooser; no menu item, key or tool-bar button carries it.
inline constexpr UINT ID_SWITCH_TILESETS_DIALOG = 32863;

void RegisterTileSetResources();
