#pragma once
// Placing a marker of the marker manager's current type. The GUID is taken when the command is set up, so a redo
// makes the marker again under the same GUID and later commands still find it.

#include "editor/document/UndoableCmd.h"

#include "V_Standard/math/V_Vector.h"

#include <cstdint>

class PlaceMarkerCmd : public UndoableCmd
{
public:
    PlaceMarkerCmd();

    void Init(CMedDoc* pDoc, const V_Vector& position);
    // False, changing nothing, without a terrain or when the marker cannot be made (its model did not load).
    bool Execute() override;
    bool UnExecute() override;
    uint32_t GetMemorySize() const override;

    uint32_t GetGUID() const { return m_GUID; }

private:
    V_Vector m_Position;
    uint32_t m_GUID = 0xFFFFFFFFu;
    uint32_t m_MarkerType = 0xFFFFFFFFu;
    int32_t m_TerrainLayer = -1;
};
