#pragma once
// The terrain tools' button pictures, each 36 x 36: ground raised, lowered, smoothed or flattened (shared by the
// terrain panel and the camera panel), vertices selected, ground roughened or pushed and pulled, textures and vertex
// colours painted, colours smoothed and picked up.

#include "win32/Win32Types.h"

inline constexpr UINT IDB_RAISEHEIGHTU = 240;
inline constexpr UINT IDB_LOWERHEIGHTU = 241;
inline constexpr UINT IDB_SMOOTHHEIGHTU = 242;
inline constexpr UINT IDB_FLATTENHEIGHTU = 243;
inline constexpr UINT IDB_VERTEXSELECTIONU = 244;
inline constexpr UINT IDB_ROUGHENHEIGHTU = 245;
inline constexpr UINT IDB_PUSHPULLHEIGHTU = 246;
inline constexpr UINT IDB_PAINTTEXTURESU = 247;
inline constexpr UINT IDB_PAINTCOLORU = 248;
inline constexpr UINT IDB_SMOOTHCOLORU = 249;
inline constexpr UINT IDB_DROPPERTOOLU = 250;
inline constexpr int HEIGHTTOOLPICTURES_SIZE = 36;

void RegisterHeightToolPictures();
