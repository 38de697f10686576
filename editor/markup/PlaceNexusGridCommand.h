#pragma once
// Placing a town grid of the marker manager's current grid type. The GUIDs of the grid and its object are taken when
// the command is set up, so a redo makes the same grid again; the grid's footprint becomes passable.

#include "editor/markup/NexusGridStampCommand.h"

#include "V_Standard/math/V_Vector.h"

#include <cfloat>
#include <cstdint>

class PlaceNexusGridCommand : public NexusGridStampCommand
{
public:
    PlaceNexusGridCommand();

    // Angles in degrees; the player owns the grid's object.
    void Init(CMedDoc* pDoc, const V_Vector& position, float angleX, float angleY, float angleZ, int32_t player);
    // False, changing nothing, when the grid cannot be made (its object's row is missing or its model did not load).
    bool Execute() override;
    bool UnExecute() override;
    uint32_t GetMemorySize() const override;

    uint32_t GetGUID() const { return m_GUID; }

private:
    V_Vector m_Position;
    float m_RotationAngles[3] = {FLT_MAX, FLT_MAX, FLT_MAX};
    uint32_t m_GUID = 0xFFFFFFFFu;
    uint32_t m_ObjectGUID = 0xFFFFFFFFu;
    int32_t m_TerrainLayer = -1;
    int32_t m_Player = -1;
    int32_t m_GridType = -1;
};
