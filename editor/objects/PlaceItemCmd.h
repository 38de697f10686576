#pragma once
// What the commands that place one unit, building, object, decal or effect share: where and on which terrain layer
// the item goes and the GUID it is made under. The GUID is drawn once, when the command is set up, so that every
// redo makes the item again under it and the later commands that name the item by GUID still find it.

#include "editor/document/UndoableCmd.h"

#include "V_Standard/math/V_Vector.h"
#include "V_Standard/system/V_Limits.h"

#include <cstdint>

class PlaceItemCmd : public UndoableCmd
{
public:
    uint32_t GetGUID() const { return m_GUID; }
    uint32_t GetTerrainLayer() const { return m_TerrainLayer; }

protected:
    PlaceItemCmd(const char16_t* name, int32_t iconIndex);

    // Keeps the document and the position, takes the document's current layer and draws the GUID; false, after
    // the assertion, without a document or 3D view.
    bool InitPlacement(CMedDoc* pDoc, const V_Vector& position);
    // The undo of every place command: the children first, then the item of the GUID that the manager of the kind
    // holds (any of the hub's managers for PLACEABLE_OBJECT_TYPE_INVALID) is deleted through the hub, its walkable
    // surface first, and the views are told with the code. False, after the assertion of the text, when no item
    // has the GUID.
    bool UndoPlacement(uint32_t placeableType, const char16_t* missingItem, uintptr_t code);

    V_Vector m_Position;
    uint32_t m_GUID = V_MAX_ULONG;
    uint32_t m_TerrainLayer = V_MAX_ULONG;
};
