#pragma once
// A lake edited in place by the lake property sheet, made one history step afterwards: the lake and the colours of
// its bed are kept before the sheet opens, put back when it closes, and what the sheet left is applied again as
// Change Lake Properties (with Color Lake Bottom as its child when the bed's colours or ranges changed), so undo
// and Cancel both find the lake exactly as it was.

#include "editor/lakes/Editor_Water.h"

#include "V_Standard/system/V_Limits.h"

#include <cstdint>
#include <vector>

class CMedDoc;

class LakePropertiesEdit
{
public:
    // The lake and its bed's colours kept; false, after the assertion of what is missing, without the lake or its
    // terrain.
    bool Begin(CMedDoc& doc, uint32_t lakeID);
    // The lake as the sheet left it taken into m_NewLake, the kept lake and bed colours put back.
    void Restore(CMedDoc& doc);
    // After OK the sheet's result recorded as a history step; either way the lakes are built again.
    void Commit(CMedDoc& doc, bool accepted);

    // The settings change of a lake as one history step, or as a child of the current one: Change Lake Properties,
    // and Color Lake Bottom as its child when the bed's colours or ranges differ. False when no command was kept.
    static bool Record(CMedDoc& doc, uint32_t lakeID, const Editor_Water& before, const Editor_Water& after,
                       bool asChild);

    uint32_t m_LakeID = V_MAX_ULONG;
    Editor_Water m_OldLake;
    Editor_Water m_NewLake;
    // The bed vertices' diffuse colours and their indices in the layer's vertex array.
    std::vector<uint32_t> m_OldColors;
    std::vector<uint32_t> m_VertexIndices;
};
