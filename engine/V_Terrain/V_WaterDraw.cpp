// Drawing of a water surface: its visible leaf nodes through the dynamic buffers and draw calls.
#include "V_Terrain/V_Water.h"

// The lit leaf-node drawing fills this in; until then a water draws nothing.
void V_Water::Draw()
{
}
