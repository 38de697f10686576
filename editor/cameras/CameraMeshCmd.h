#pragma once
// What the camera mesh tools' commands share: one tick of a stroke over the camera mesh of the layer that was
// current, with the footprint of that tick. Execute writes a new height for every vertex under the brush, one after
// the other, so a later entry already sees the heights written before it; it keeps the heights it overwrote, and
// UnExecute writes them back exactly; the document makes the mesh's planes and normals again round them before it
// next draws the mesh. Both give the document the tick's footprint and, for the tools that keep one,
// the brush the tick was made with.

#include "editor/cameras/CameraMesh.h"
#include "editor/document/MedBrush.h"
#include "editor/terrain/TerrainBrushCmd.h"

#include <cstdint>
#include <vector>

class CameraMeshCmd : public TerrainBrushCmd
{
public:
    // Footprint entries with no vertex of the mesh behind them are left alone.
    static constexpr uint32_t kNoVertex = 0xFFFFFFFFu;

    // False without a document, view, terrain, mesh or footprint; the mesh is then as it was.
    bool Execute() override;
    bool UnExecute() override;

    const MedBrush& GetBrush() const { return m_Brush; }

protected:
    // The reported size of the fields every camera mesh command has: the whole footprint array and its count, the
    // two array pointers and the layer.
    static constexpr uint32_t kCommonFieldsSize = kFootprintBytes + 16;
    // A brush copy in the 32-bit layout.
    static constexpr uint32_t kBrushSize = 48;

    CameraMeshCmd(const char16_t* name, int32_t iconIndex, bool keepsBrush);
    // The document, its footprint, its current layer and, when the tool keeps one, its brush.
    void InitTick(CMedDoc* pDoc);

    // Before the first vertex: false refuses the tick.
    virtual bool BeginTick() { return true; }
    // The vertex's new height from its current one; the mesh holds every height written so far.
    virtual float NewHeight(const CameraMeshVertex* pMesh, uint32_t across, uint32_t deep, uint32_t column,
                            uint32_t row, float weight, float height) const = 0;

    uint32_t GetNumKeptHeights() const { return static_cast<uint32_t>(m_OldHeights.size()); }

    MedBrush m_Brush{0};

private:
    bool m_KeepsBrush;
    std::vector<float> m_OldHeights;
    std::vector<uint32_t> m_VertexIndices;
    // The rectangle round the kept vertices.
    CameraMeshArea m_ChangedArea;
};
