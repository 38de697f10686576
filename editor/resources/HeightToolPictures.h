#pragma once
// The height tools' button pictures, shared by the terrain panel and the camera panel: ground raised, lowered,
// smoothed or flattened, each 36 x 36.

#include "win32/Win32Types.h"

inline constexpr UINT IDB_RAISEHEIGHTU = 240;
inline constexpr UINT IDB_LOWERHEIGHTU = 241;
inline constexpr UINT IDB_SMOOTHHEIGHTU = 242;
inline constexpr UINT IDB_FLATTENHEIGHTU = 243;
inline constexpr int HEIGHTTOOLPICTURES_SIZE = 36;

void RegisterHeightToolPictures();
