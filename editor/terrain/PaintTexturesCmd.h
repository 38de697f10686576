#pragma once
// One step of the texture brush: every vertex under the brush that lies on the texture grid has its cell take the
// document's current texture slot, fully, whatever the brush weight; then every tile with such a vertex at a corner
// is laid again from the slots of its corners.

#include "editor/lakes/ChangedVertexSets.h"
#include "editor/terrain/Editor_Terrain.h"
#include "editor/terrain/TerrainBrushCmd.h"

#include "V_Standard/containers/V_CopyList.h"

#include <cstdint>

class PaintTexturesCmd : public TerrainBrushCmd
{
public:
    static constexpr uint8_t kNoTexture = 255;

    PaintTexturesCmd();
    void Init(CMedDoc* pDoc);
    bool Execute() override;
    bool UnExecute() override;
    uint32_t GetMemorySize() const override;

    uint8_t m_Texture = kNoTexture;
    // Each painted vertex with the slot its cell held before.
    V_CopyList<TextureCellRecord> m_Records;
    ChangedVertexSet m_DirtySubQuadTrees;

private:
    // The painted cells take their old slots again and their tiles are laid from them; false when the tiles could
    // not be.
    bool RestoreCells(V_Terrain& terrain);
};
