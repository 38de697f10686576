#pragma once
// One step of the vertex colour brush: each vertex under the brush blends toward the paint colour (opaque, alpha
// included) by its brush weight times the brush's rate; with Ctrl the colour is white, with Alt the alpha of each
// painted vertex becomes 0.

#include "editor/terrain/TerrainColorCmd.h"

class PaintVertColorCmd : public TerrainColorTool<PaintVertColorCmd>
{
public:
    static constexpr uint32_t kWhite = 0xFFFFFFFF;

    PaintVertColorCmd();
    void Init(CMedDoc* pDoc, bool paintWhite, bool clearAlpha);
    uint32_t GetMemorySize() const override;

    // In the document's byte order (red lowest), or white.
    uint32_t m_Color = 0;
    bool m_ClearAlpha = false;

protected:
    friend class TerrainColorTool<PaintVertColorCmd>;
    V_Color EditColor(const V_Terrain& terrain, const BrushFootprintEntry& entry, V_Color color);
    // The stroke's colour is the paint colour again, white included.
    void GiveBackSettings() override;
};
