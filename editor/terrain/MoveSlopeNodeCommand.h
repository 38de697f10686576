#pragma once
// A slope node moved from one position to another (a drag in the view or an edit in the Properties bar); the node is
// found by GUID. The move neither regenerates terrain nor changes the chain.

#include "editor/terrain/SlopeNodeCmd.h"

#include "V_Standard/math/V_Vector.h"

#include <cstdint>

class MoveSlopeNodeCommand : public SlopeNodeCmd
{
public:
    MoveSlopeNodeCommand();

    void Init(CMedDoc* pDoc, uint32_t guid, uint32_t terrainLayer, const V_Vector& oldPosition,
              const V_Vector& newPosition);
    bool Execute() override;
    bool UnExecute() override;
    uint32_t GetMemorySize() const override;

private:
    bool MoveTo(const V_Vector& position);

    uint32_t m_GUID = 0xFFFFFFFFu;
    uint32_t m_TerrainLayer = 0xFFFFFFFFu;
    V_Vector m_OldPosition;
    V_Vector m_NewPosition;
};
