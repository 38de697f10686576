#pragma once
// Placing one slope node into a set. The GUID is taken at Init and the set's node counter is put back on undo, so a
// redo makes the node again under the same GUID and the same name.

#include "editor/terrain/SlopeNodeCmd.h"

#include "V_Standard/math/V_Vector.h"
#include "V_Standard/text/V_StringFixed.h"

#include <cstdint>

class PlaceSlopeNodeCmd : public SlopeNodeCmd
{
public:
    PlaceSlopeNodeCmd();

    void Init(CMedDoc* pDoc, uint32_t terrainLayer, const V_Vector& position, uint32_t nextNodeNumber,
              const V_String& setName, uint32_t insertMode);
    // False, placing nothing, when the marker model does not load or the chain holds a node at that place.
    bool Execute() override;
    bool UnExecute() override;
    uint32_t GetMemorySize() const override;

    uint32_t GetGUID() const { return m_GUID; }

private:
    uint32_t m_TerrainLayer = 0xFFFFFFFFu;
    V_Vector m_Position;
    uint32_t m_GUID = 0xFFFFFFFFu;
    V_String64 m_SetName;
    uint32_t m_NextNodeNumber = 0;
    uint32_t m_InsertMode = 0;
};
