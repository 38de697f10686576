#pragma once
// The hyper-terrain colour brushes: each tick of a stroke paints the patch vertices under the brush toward a colour,
// or smooths each toward its neighbours' average. Every colour a tick changed is kept, and its undo puts it back.

#include "editor/document/MedBrush.h"
#include "editor/terrain/TerrainBrushCmd.h"

#include <cstdint>
#include <vector>

class V_HyperTerrain2Layer;

class HyperTerrainColorCmd : public TerrainBrushCmd
{
public:
    // False, changing nothing, without the document, its view, the layer's editor terrain or a footprint.
    bool Execute() override;
    bool UnExecute() override;
    uint32_t GetMemorySize() const override;

protected:
    HyperTerrainColorCmd(const char16_t* name);
    bool InitColor(CMedDoc* pDoc);
    // The new colour of the vertex at the point, whose colour is given.
    virtual uint32_t EditColor(V_HyperTerrain2Layer& layer, float x, float y, const BrushFootprintEntry& entry,
                               uint32_t color) = 0;
    // The colour of the vertex at the point; 0 where no patch holds it.
    static uint32_t ColorAt(V_HyperTerrain2Layer& layer, float x, float y);

    MedBrush m_Brush;

private:
    struct OldColor
    {
        float x = 0.0f;
        float y = 0.0f;
        uint32_t color = 0;
    };
    V_HyperTerrain2Layer* FindLayer() const;
    std::vector<OldColor> m_OldColors;
};

// Toward the paint colour, or toward white with the paint-white switch (the Ctrl key): by the entry's weight, then
// by the brush's rate.
class PaintHyperTerrainVertexColorCommand : public HyperTerrainColorCmd
{
public:
    PaintHyperTerrainVertexColorCommand();
    void Init(CMedDoc* pDoc, bool paintWhite);

protected:
    uint32_t EditColor(V_HyperTerrain2Layer& layer, float x, float y, const BrushFootprintEntry& entry,
                       uint32_t color) override;

private:
    // Opaque ARGB.
    uint32_t m_PaintColor = 0xFFFFFFFFu;
};

// Toward the average of the vertex (with the centre weight) and the eight points one world unit round it.
class SmoothHyperTerrainVertexColorCommand : public HyperTerrainColorCmd
{
public:
    SmoothHyperTerrainVertexColorCommand();
    void Init(CMedDoc* pDoc, int32_t centreWeight);

protected:
    uint32_t EditColor(V_HyperTerrain2Layer& layer, float x, float y, const BrushFootprintEntry& entry,
                       uint32_t color) override;

private:
    int32_t m_CentreWeight = 0;
};
