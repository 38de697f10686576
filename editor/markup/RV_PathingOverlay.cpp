// The 3D view's passability overlays: one tinted quad a little above each tile of the visible leaves that the
// painted and built maps of the current pathing category mark, filled leaf by leaf into the editor terrain's
// overlay buffers, and the highlighted regions outlined in yellow.

#include "editor/shell/RasterView.h"

#include "editor/document/CMedDoc.h"
#include "editor/terrain/Editor_Terrain.h"
#include "editor/terrain/Editor_TerrainManager.h"
#include "game/Level.h"
#include "game/pathing/PathingData.h"
#include "game/pathing/Regions.h"

#include "V_Rasterizer/buffers/V_IndexBuffer.h"
#include "V_Rasterizer/buffers/V_IndexBufferManager.h"
#include "V_Rasterizer/buffers/V_VertexBuffer.h"
#include "V_Rasterizer/buffers/V_VertexBufferManager.h"
#include "V_Rasterizer/rut/V_RUTLine.h"
#include "V_Standard/containers/V_BitArray.h"
#include "V_Standard/math/V_Matrix.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Terrain/V_Terrain.h"
#include "V_Terrain/V_TerrainSubQuadTreeLeafNode.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace
{
// The layout of the overlay buffers: position and diffuse colour.
struct PathingOverlayVertex
{
    float x, y, z;
    // Set per vertex from V_Color::GetPacked(); the four corners of a quad get the same value, so
    // a tile is flat in colour.
    uint32_t color;
};
// Three floats and one 32-bit colour make 12 + 4 = 16 bytes. The locked vertex memory is written
// through this struct, so padding or an added field would shift every vertex after the first.
static_assert(sizeof(PathingOverlayVertex) == 16);

// Above the ground so the quads do not fight with it for depth; the outlines stand higher still.
constexpr float kPathingQuadLift = 0.05f;
constexpr float kPathingOutlineLift = 0.2f;
// Indices are 16 bits wide and count from the start of a batch, so 4 * leaves * tiles per leaf has
// to stay within 65536. Ten leaves of 32 x 32 tiles come to 40960 vertices.
constexpr uint32_t kPathingMaxLeavesPerBatch = 10;
// The overlay colours all have an alpha of 102 out of 255, or 40%, so the ground still shows
// through once blending is on.
constexpr V_Color kPathingUserPassableColor = V_Color::MakeColor(0, 0, 255, 102);
constexpr V_Color kPathingImpassableColor = V_Color::MakeColor(255, 0, 0, 102);
constexpr V_Color kPathingUserImpassableColor = V_Color::MakeColor(255, 127, 0, 102);
constexpr V_Color kPathingOpenRoadColor = V_Color::MakeColor(255, 255, 255, 102);

// The maps hold one bit a tile, row after row, so the highest index read is across * deep - 1. A
// longer map passes; only a shorter one is refused.
bool PathingMapHolds(const V_BitArray& map, const V_Terrain& terrain)
{
    return map.GetNumBits() >= terrain.GetNumTilesAcross() * terrain.GetNumTilesDeep();
}

// Whether the tile gets a quad, and of which colour.
using PathingTileColor = bool (*)(const void* pContext, uint32_t tile, V_Color& color);

// One quad a tile that the callback colours, on every visible leaf of the layer: the leaves go into the editor
// terrain's overlay buffers as many whole leaves at a time as the buffers hold (never more than ten), one draw a
// leaf.
void DrawPathingTileQuads(Editor_Terrain& editorTerrain, PathingTileColor tileColor, const void* pContext)
{
    V_Terrain* pTerrain = editorTerrain.GetTerrain();
    V_VertexBuffer* pVertexBuffer = V_VertexBufferManager::GetVertexBuffer(editorTerrain.GetPassabilityVertexBuffer());
    V_IndexBuffer* pIndexBuffer = V_IndexBufferManager::GetIndexBuffer(editorTerrain.GetPassabilityIndexBuffer());
    // Either buffer can be missing, and then nothing is drawn at all.
    if (pTerrain == nullptr || pVertexBuffer == nullptr || pIndexBuffer == nullptr)
        return;
    const uint32_t leafAcross = pTerrain->GetNumTilesAcrossPerLeafNode();
    const uint32_t leafDeep = pTerrain->GetNumTilesDeepPerLeafNode();
    const uint32_t tilesPerLeaf = leafAcross * leafDeep;
    if (tilesPerLeaf == 0)
        return;
    // A tile needs 4 vertices and 6 indices, and a leaf is budgeted as if all its tiles had a
    // quad. With 256 tiles a leaf, 8192 vertices and 9216 indices, that gives min(10, min(8, 6)) =
    // 6 leaves.
    const uint32_t leavesPerBatch =
        std::min(kPathingMaxLeavesPerBatch, std::min(editorTerrain.GetNumPassabilityVerts() / (4 * tilesPerLeaf),
                                                     editorTerrain.GetNumPassabilityIndices() / (6 * tilesPerLeaf)));
    // Buffers too small for one full leaf draw nothing; a step of zero would also keep the batch
    // loop below from ever advancing.
    if (leavesPerBatch == 0)
        return;
    const uint32_t tilesAcross = pTerrain->GetNumTilesAcross();
    const uint32_t tilesDeep = pTerrain->GetNumTilesDeep();

    // Copied out of the linked list so that batches can be cut by index; empty list entries are
    // dropped here.
    std::vector<V_TerrainSubQuadTreeLeafNode*> leaves;
    for (auto* hNode = pTerrain->GetVisibleLeafNodes().GetHeadNode(); hNode != nullptr; hNode = hNode->next)
        if (hNode->element != nullptr)
            leaves.push_back(hNode->element);

    // Per leaf of the batch: its first index and its quads.
    std::vector<std::pair<uint32_t, uint32_t>> draws;
    // 23 leaves at 10 a batch make three rounds of 10, 10 and 3, each refilling the same two
    // buffers from the start.
    for (size_t first = 0; first < leaves.size(); first += leavesPerBatch)
    {
        const size_t last = std::min(leaves.size(), first + leavesPerBatch);
        const uint32_t maxQuads = static_cast<uint32_t>(last - first) * tilesPerLeaf;
        // The lock covers the worst case, as the number of quads is known only after the tiles
        // have been asked. Discarding lets the driver hand out fresh memory while the previous
        // batch's draws may still be reading the old contents.
        auto* pVertices = static_cast<PathingOverlayVertex*>(pVertexBuffer->Lock(0, maxQuads * 4, D3DLOCK_DISCARD));
        if (pVertices == nullptr)
            return;
        auto* pIndices = static_cast<uint16_t*>(pIndexBuffer->Lock(0, maxQuads * 6, D3DLOCK_DISCARD));
        if (pIndices == nullptr)
        {
            // The vertex buffer is already locked at this point and must not stay so when the
            // index lock fails.
            pVertexBuffer->Unlock();
            return;
        }
        // Counts over the whole batch, not per leaf: it gives the next free place in both buffers.
        uint32_t numQuads = 0;
        draws.clear();
        for (size_t i = first; i < last; ++i)
        {
            const uint32_t leafQuads = numQuads;
            const uint32_t tileX = leaves[i]->GetTileX();
            const uint32_t tileY = leaves[i]->GetTileY();
            // A leaf at the far edge may reach past the layer, so its rows and columns are cut to
            // the tile counts. A 16-tile leaf starting at tile 48 of a layer 60 wide covers
            // columns 48 to 59.
            for (uint32_t row = tileY; row < std::min(tileY + leafDeep, tilesDeep); ++row)
                for (uint32_t column = tileX; column < std::min(tileX + leafAcross, tilesAcross); ++column)
                {
                    V_Color color;
                    // A tile without a colour takes no buffer space, so the quads stay packed
                    // without gaps.
                    if (!tileColor(pContext, row * tilesAcross + column, color))
                        continue;
                    // Corners run along the row first, then along the next row: 0 and 1 on this
                    // row's edge, 2 and 3 on the next. Vertices form a grid one larger than the
                    // tiles each way, so column + 1 and row + 1 are still valid on the last tile.
                    V_Vector corners[4];
                    pTerrain->GetVertexPosition(column, row, corners[0]);
                    pTerrain->GetVertexPosition(column + 1, row, corners[1]);
                    pTerrain->GetVertexPosition(column, row + 1, corners[2]);
                    pTerrain->GetVertexPosition(column + 1, row + 1, corners[3]);
                    // Neighbouring tiles do not share vertices, because each tile may have its own
                    // colour.
                    const uint32_t base = numQuads * 4;
                    for (uint32_t c = 0; c < 4; ++c)
                        pVertices[base + c] = {corners[c].x, corners[c].y, corners[c].z + kPathingQuadLift,
                                               color.GetPacked()};
                    // Two triangles that share the diagonal from corner 1 to corner 2 and wind the
                    // same way round.
                    const uint16_t quad[6] = {0, 1, 2, 2, 1, 3};
                    // For the third quad of a batch, numQuads is 2 and base is 8, so indices 12 to
                    // 17 become 8, 9, 10, 10, 9, 11.
                    for (uint32_t k = 0; k < 6; ++k)
                        pIndices[numQuads * 6 + k] = static_cast<uint16_t>(base + quad[k]);
                    ++numQuads;
                }
            // A leaf with no coloured tile gets no draw. One that took the count from 5 to 12 is
            // stored as first index 30 with 7 quads.
            if (numQuads > leafQuads)
                draws.emplace_back(leafQuads * 6, numQuads - leafQuads);
        }
        // Both buffers are released before the first draw, since Direct3D cannot draw from a
        // buffer that is still locked.
        pVertexBuffer->Unlock();
        pIndexBuffer->Unlock();
        // The indices are relative to the batch and not to the leaf, so every draw passes the
        // vertex range of the whole batch, from 0 to numQuads * 4.
        for (const auto& [firstIndex, quads] : draws)
            V_Rasterizer::DrawTriangleList(editorTerrain.GetPassabilityVertexBuffer(),
                                           editorTerrain.GetPassabilityIndexBuffer(), firstIndex, quads * 2, 0,
                                           numQuads * 4);
    }
}

// The overlay's render states around the quads: unlit, blended, both faces.
class PathingOverlayStates
{
public:
    // The two setters hand back the previous setting, which is kept for the destructor. Members
    // are initialised in declaration order, so lighting is switched before culling.
    PathingOverlayStates()
        : m_Lighting(V_Rasterizer::EnableLighting(false)), m_Cull(V_Rasterizer::SetCullMode(D3DCULL_NONE))
    {
        V_Rasterizer::EnableAlphaBlend(true);
        V_Rasterizer::SetDefaultMaterial();
        V_Rasterizer::SetWorldMatrix(V_Matrix());
    }
    // Only culling and lighting are put back, in reverse order; blending, material and world
    // matrix stay as the constructor set them.
    ~PathingOverlayStates()
    {
        V_Rasterizer::SetCullMode(m_Cull);
        V_Rasterizer::EnableLighting(m_Lighting);
    }
    // A copy would restore the saved states a second time, at the end of its own scope.
    PathingOverlayStates(const PathingOverlayStates&) = delete;
    PathingOverlayStates& operator=(const PathingOverlayStates&) = delete;

private:
    bool m_Lighting;
    DWORD m_Cull;
};

// Bundles the three maps behind the callback's single context pointer. It holds references only,
// so the maps must outlive the draw call.
struct PathingPassMaps
{
    const V_BitArray& strict;
    // A clear bit means painted impassable, the opposite sense to userPassability, where a set bit
    // means painted passable.
    const V_BitArray& userImpassability;
    const V_BitArray& userPassability;
};
} // namespace

// Gathers the maps for the document's current layer and pathing category. A layer without terrain
// is skipped quietly, while a missing map raises an assert.
void CRasterView::DrawPassabilityOverlay(CMedDoc& doc)
{
    const uint32_t layer = doc.m_CurrentTerrainLayer;
    const uint32_t category = doc.m_CurrentPathingCategory;
    Editor_Terrain* pEditorTerrain = doc.m_TerrainManager.GetEditorTerrain(layer);
    if (pEditorTerrain == nullptr || pEditorTerrain->GetTerrain() == nullptr)
        return;
    const V_BitArray* pStrictPassMap = pEditorTerrain->GetStrictPassabilityMap(category);
    const V_BitArray* pUserImpassabilityMap = doc.m_LevelSystem.GetUserImpassabilityMap(layer, category);
    const V_BitArray* pUserPassabilityMap = doc.m_LevelSystem.GetUserPassabilityMap(layer, category);
    // Picks the first null map by name for the assert; when several are missing, only that one is
    // reported.
    const char16_t* missing = pStrictPassMap == nullptr          ? u"pStrictPassMap"
                              : pUserImpassabilityMap == nullptr ? u"pUserImpassabilityMap"
                              : pUserPassabilityMap == nullptr   ? u"pUserPassabilityMap"
                                                                 : nullptr;
    if (missing != nullptr)
    {
        V_Assert::RaiseAndBreak(missing, V_THIS_FILE, __LINE__, u"");
        return;
    }
    DrawPassabilityTiles(*pEditorTerrain, *pStrictPassMap, *pUserImpassabilityMap, *pUserPassabilityMap);
}

void CRasterView::DrawPassabilityTiles(Editor_Terrain& editorTerrain, const V_BitArray& strictPassMap,
                                       const V_BitArray& userImpassabilityMap, const V_BitArray& userPassabilityMap)
{
    // Dereferenced without a check, so callers must pass an editor terrain that has its terrain,
    // as DrawPassabilityOverlay ensures.
    const V_Terrain& terrain = *editorTerrain.GetTerrain();
    // A map shorter than the layer (a level file's, say) is not drawn rather than read past its end.
    if (!PathingMapHolds(strictPassMap, terrain) || !PathingMapHolds(userImpassabilityMap, terrain) ||
        !PathingMapHolds(userPassabilityMap, terrain))
        return;
    // Must stay a named local: its destructor restores the states when the function ends, after
    // the quads are drawn.
    const PathingOverlayStates states;
    const PathingPassMaps maps{strictPassMap, userImpassabilityMap, userPassabilityMap};
    DrawPathingTileQuads(
        editorTerrain,
        [](const void* pContext, uint32_t tile, V_Color& color)
        {
            const auto& m = *static_cast<const PathingPassMaps*>(pContext);
            const bool strict = m.strict.IsBitSet(tile);
            const bool notPaintedImpassable = m.userImpassability.IsBitSet(tile);
            const bool paintedPassable = m.userPassability.IsBitSet(tile);
            // The ordinary case, passable ground that nobody has painted, stays untinted.
            if (strict && notPaintedImpassable && !paintedPassable)
                return false;
            // Painted passable wins over everything, then built impassable, then painted
            // impassable. A tile blocked in the strict map and also painted impassable is
            // therefore red; orange appears only where the strict map alone would let units
            // through.
            color = paintedPassable ? kPathingUserPassableColor
                    : !strict       ? kPathingImpassableColor
                                    : kPathingUserImpassableColor;
            return true;
        },
        &maps);
}

void CRasterView::DrawRoadblockOverlay(CMedDoc& doc)
{
    const uint32_t layer = doc.m_CurrentTerrainLayer;
    const uint32_t category = doc.m_CurrentPathingCategory;
    if (layer != V_TERRAIN_LAYER_TOP && layer != V_TERRAIN_LAYER_BOTTOM)
        return;
    Editor_Terrain* pEditorTerrain = doc.m_TerrainManager.GetEditorTerrain(layer);
    const V_BitArray* pRoadblockMap = doc.m_LevelSystem.GetRoadBlockMap(layer, category);
    const PathingData* pPathingData = doc.m_LevelSystem.GetPathingData(layer, category);
    // The tests run left to right, so the terrain is known to exist before PathingMapHolds reads
    // its size. Unlike the passability overlay, a missing map here is no error and simply draws
    // nothing.
    if (pEditorTerrain == nullptr || pEditorTerrain->GetTerrain() == nullptr || pRoadblockMap == nullptr ||
        pPathingData == nullptr || !pPathingData->m_HasRegions ||
        !PathingMapHolds(*pRoadblockMap, *pEditorTerrain->GetTerrain()))
        return;
    const PathingOverlayStates states;
    DrawPathingTileQuads(
        *pEditorTerrain,
        [](const void* pContext, uint32_t tile, V_Color& color)
        {
            // A clear bit is a roadblock.
            if (static_cast<const V_BitArray*>(pContext)->IsBitSet(tile))
                return false;
            color = kPathingOpenRoadColor;
            return true;
        },
        pRoadblockMap);
}

void CRasterView::DrawSelectedRegions(CMedDoc& doc)
{
    // A region and a roadblock group are not meant to be selected together. Each has its own
    // "none" value, V_MAX_ULONG for the region and -1 for the group; should both be set, the
    // region is the one outlined.
    if (doc.m_SelectedRegion != V_MAX_ULONG && doc.m_SelectedRoadblockGroup != -1)
        V_Assert::RaiseAndBreak(u"( pDoc->m_CurSelectedRegion == V_MAX_ULONG ) || "
                                u"( pDoc->m_CurSelectedRoadblockGroup == V_MAX_ULONG )",
                                V_THIS_FILE, __LINE__, u"");
    const PathingData* pPathingData =
        doc.m_LevelSystem.GetPathingData(doc.m_CurrentTerrainLayer, doc.m_CurrentPathingCategory);
    if (pPathingData == nullptr || pPathingData->m_pRegions == nullptr)
        return;
    const Regions& regions = *pPathingData->m_pRegions;
    if (doc.m_SelectedRegion != V_MAX_ULONG)
    {
        DrawRegionOutline(doc, regions, doc.m_SelectedRegion);
        return;
    }
    if (doc.m_SelectedRoadblockGroup == -1)
        return;
    // Several regions can carry the same group ID, so the whole list is searched and every match
    // gets its own outline.
    for (uint32_t i = 0; i < regions.GetNumRegions(); ++i)
        if (regions.GetRegion(i)->m_RoadblockGroupID == doc.m_SelectedRoadblockGroup)
            DrawRegionOutline(doc, regions, i);
}

void CRasterView::DrawRegionOutline(CMedDoc& doc, const Regions& regions, uint32_t regionID)
{
    const Region* pRegion = regions.GetRegion(regionID);
    const V_Terrain* pTerrain = doc.m_LevelSystem.GetTerrain(doc.m_CurrentTerrainLayer);
    if (pRegion == nullptr)
    {
        V_Assert::RaiseAndBreak(u"regionID < pRegions->GetNumRegions()", V_THIS_FILE, __LINE__, u"");
        return;
    }
    if (pTerrain == nullptr || pTerrain->GetNumTilesAcross() == 0 || pTerrain->GetNumTilesDeep() == 0)
        return;
    const float spacing = pTerrain->GetGridResolution();
    const V_Vector& origin = pTerrain->GetOrigin();
    // Turns a grid corner into a world point. With an origin x of 10 and a spacing of 2, column 3
    // lies at x = 16; the height is sampled there and raised by the outline lift.
    const auto point = [&](uint32_t column, uint32_t row)
    {
        const float x = origin.x + static_cast<float>(column) * spacing;
        const float y = origin.y + static_cast<float>(row) * spacing;
        return V_Vector(x, y, pTerrain->GetHeightAt(x, y) + kPathingOutlineLift);
    };
    const V_Color yellow(V_COLOR_YELLOW);
    const bool lighting = V_Rasterizer::EnableLighting(false);
    V_Rasterizer::SetWorldMatrix(V_Matrix());
    // The rectangle's edges run along the outer corners of its first and last tiles; a region read from a file
    // keeps to the layer.
    const uint32_t right = std::min(pRegion->m_MaxTileX, pTerrain->GetNumTilesAcross() - 1) + 1;
    // The last tile is cut to the layer before 1 is added, which gives the tile's outer edge. On a
    // layer 64 tiles deep, a maximum of 70 becomes min(70, 63) + 1 = 64. The size checks above
    // keep the - 1 from wrapping round.
    const uint32_t top = std::min(pRegion->m_MaxTileY, pTerrain->GetNumTilesDeep() - 1) + 1;
    // The near edges may not pass the far ones, so each corner handed to the height lookup lies on
    // the layer's grid.
    const uint32_t left = std::min(pRegion->m_MinTileX, right), bottom = std::min(pRegion->m_MinTileY, top);
    // One short segment a tile instead of a single long line, so the outline follows the slopes.
    for (uint32_t column = left; column < right; ++column)
    {
        V_RUTLine::Draw(point(column, bottom), point(column + 1, bottom), yellow);
        V_RUTLine::Draw(point(column, top), point(column + 1, top), yellow);
    }
    for (uint32_t row = bottom; row < top; ++row)
    {
        V_RUTLine::Draw(point(left, row), point(left, row + 1), yellow);
        V_RUTLine::Draw(point(right, row), point(right, row + 1), yellow);
    }
    V_Rasterizer::EnableLighting(lighting);
}
