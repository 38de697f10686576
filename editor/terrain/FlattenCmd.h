#pragma once
// One step of the flatten tool: every vertex under the brush, whatever its weight, takes one world height, held to
// the layer's limits.

#include "editor/terrain/TerrainHeightCmd.h"

#include <algorithm>

class FlattenCmd : public TerrainHeightTool<FlattenCmd>
{
public:
    FlattenCmd();
    void Init(CMedDoc* pDoc);
    // The world height to flatten to; the first Execute holds it to the layer's limits for good.
    void SetTargetHeight(float height) { m_TargetHeight = height; }
    uint32_t GetMemorySize() const override;

    float m_TargetHeight = 0.0f;

protected:
    bool BeginEdit(float baseHeight) override;
    friend class TerrainHeightTool<FlattenCmd>;
    float EditHeight(const V_Terrain&, const BrushFootprintEntry&, float, float baseHeight)
    {
        return m_TargetHeight - baseHeight;
    }
    // Every vertex of a row takes the one height.
    void EditHeightRun(const V_Terrain&, const BrushFootprintEntry*, uint32_t count, const float*, float* pNewHeights,
                       float baseHeight) const
    {
        std::fill_n(pNewHeights, count, LimitStoredHeight(m_TargetHeight - baseHeight));
    }
};
