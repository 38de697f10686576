#pragma once
// A change of one town grid: where it stands and how it is turned (the creator has moved and turned it already,
// after storing the old place as the saved one), and, when given, its name, owner player and grid type. The new
// footprint is stamped passable; the undo clears only what that stamp set.

#include "editor/markup/NexusGridStampCommand.h"

#include "V_Standard/math/V_Vector.h"
#include "V_Standard/text/V_String.h"

#include <cfloat>
#include <cstdint>

class ModifyNexusGridCommand : public NexusGridStampCommand
{
public:
    ModifyNexusGridCommand();

    // An empty name, player -1 and grid type -1 leave those as they are.
    void Init(CMedDoc* pDoc, const Editor_NexusGrid* pGrid, int32_t newPlayer, const V_String& newName,
              int32_t newGridType);
    bool Execute() override;
    bool UnExecute() override;
    uint32_t GetMemorySize() const override;

private:
    // The grid of the command's GUID; null, after the assertion, when there is none.
    Editor_NexusGrid* FindGrid() const;

    V_String m_NewName;
    V_Vector m_NewPosition;
    float m_NewRotationAngles[3] = {FLT_MAX, FLT_MAX, FLT_MAX};
    uint32_t m_GUID = 0xFFFFFFFFu;
    int32_t m_NewPlayer = -1;
    int32_t m_TerrainLayer = -1;
    int32_t m_NewGridType = -1;
    V_String m_OldName;
    V_Vector m_OldPosition;
    float m_OldRotationAngles[3] = {FLT_MAX, FLT_MAX, FLT_MAX};
    int32_t m_OldPlayer = -1;
    int32_t m_OldGridType = -1;
};
