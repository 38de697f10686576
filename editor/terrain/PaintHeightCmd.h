#pragma once
// One step of the raise and lower tools: each vertex under the brush moves up or down by its brush weight times the
// brush's rate.

#include "editor/terrain/TerrainHeightCmd.h"

class PaintHeightCmd : public TerrainHeightTool<PaintHeightCmd>
{
public:
    PaintHeightCmd();
    void Init(CMedDoc* pDoc, bool raise);
    uint32_t GetMemorySize() const override;

    bool m_Raise = false;

protected:
    friend class TerrainHeightTool<PaintHeightCmd>;
    float EditHeight(const V_Terrain& terrain, const BrushFootprintEntry& entry, float storedHeight,
                     float baseHeight);
};
