#pragma once
// Placing one unit, building, object, effect or decal: the command keeps everything the item is made from, so that
// a redo makes the same item under the same GUID whatever the document's state then. Undo deletes it again.

#include "editor/document/UndoableCmd.h"

#include "V_Standard/math/V_Vector.h"
#include "V_Standard/system/V_Limits.h"

#include <cstdint>

class PlaceObjectCmd : public UndoableCmd
{
public:
    PlaceObjectCmd();

    // The item of the kind's type row at the position on the document's current layer, turned by the angles
    // (degrees) and scaled; units, buildings and objects also take the model resource and variant and the player.
    void InitWithType(CMedDoc* pDoc, const V_Vector& position, const float angles[3], const V_Vector& scale,
                      uint32_t modelVariant, uint32_t modelResourceID, int32_t player, uint32_t placeableType,
                      uint32_t typeIndex);
    // Makes the item (a new GUID the first time, the same one on redo) and selects it; false when it cannot be
    // made.
    bool Execute() override;
    bool UnExecute() override;
    uint32_t GetMemorySize() const override;

    uint32_t GetGUID() const { return m_GUID; }

private:
    V_Vector m_Position;
    float m_Angles[3] = {};
    V_Vector m_Scale;
    uint32_t m_ModelVariant = V_MAX_ULONG;
    uint32_t m_ModelResourceID = V_MAX_ULONG;
    int32_t m_Player = 0;
    uint32_t m_PlaceableType = V_MAX_ULONG;
    uint32_t m_TypeIndex = V_MAX_ULONG;
    uint32_t m_TerrainLayer = 0;
    uint32_t m_GUID = V_MAX_ULONG;
};
