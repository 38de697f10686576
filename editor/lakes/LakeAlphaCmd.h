#pragma once
// What the three water translucency brushes share. The translucency of the water over a terrain vertex is the byte
// in bits 8 to 15 of the vertex's application flags; a step changes the bytes under its footprint, keeps each
// vertex's whole flag word for undo, and refreshes the surface alpha of every lake it touched. Heights are never
// changed, so no terrain refresh is needed.

#include "editor/terrain/TerrainBrushCmd.h"

#include "V_Standard/containers/V_CopyList.h"

#include <cstdint>

class V_Terrain;

class LakeAlphaCmd : public TerrainBrushCmd
{
public:
    bool Execute() override;
    bool UnExecute() override;

    // The byte of a flag word as 0..1, and x written back (truncated), the rest of the word kept.
    static float GetTranslucency(uint32_t flags);
    static uint32_t SetTranslucency(uint32_t flags, float x);

    V_CopyList<uint32_t> m_OldFlags;
    V_CopyList<uint32_t> m_VertexIndices;
    V_CopyList<uint32_t> m_TouchedLakeIDs;

protected:
    LakeAlphaCmd(const char16_t* name);

    // Before the first vertex; false refuses the step, which then changes nothing.
    virtual bool BeginValues() { return true; }
    // The new translucency of an entry's vertex whose current one is a; earlier entries are already written.
    virtual float NewValue(const V_Terrain& terrain, const BrushFootprintEntry& entry, float a) = 0;
    // Undo gives the document back what the step took from it.
    virtual void PutBrushBack() const {}
    // The entries of the three lists.
    uint32_t GetListEntries() const;

    // Roughen and smooth put their footprint back before a step, so that a redo shows what it paints.
    bool m_ShowsFootprint = false;
    // Paint and smooth refuse a step with an empty footprint; roughen changes nothing and goes on.
    bool m_NeedsFootprint = true;

private:
    // UpdateSurfaceAlpha of each touched lake; a lake no longer in use is passed over after the assertion.
    void RefreshTouchedLakes() const;
};
