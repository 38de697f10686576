// The brush footprint: the grid points under the current brush round the cursor's ground position, weighted by the
// brush, laid out once per cursor move for every brush tool to copy; and the terrain vertex selection made from it.

#include "editor/shell/RasterView.h"

#include "editor/document/CMedDoc.h"
#include "editor/lakes/Editor_Water.h"
#include "editor/lakes/Editor_WaterManager.h"
#include "editor/terrain/Editor_Terrain.h"
#include "editor/terrain/Editor_TerrainManager.h"
#include "game/Level.h"

#include "V_Rasterizer/V_Rasterizer.h"
#include "V_Rasterizer/rut/V_RUTSphere.h"
#include "V_Standard/math/V_Color.h"
#include "V_Standard/math/V_Matrix.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Terrain/V_Terrain.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

namespace
{
// Lays the current brush over a grid and keeps the result in the document, to be drawn or turned
// into a vertex selection. UpdateBrushFootprint picks the grid by the footprint mode: 0 the
// terrain's vertices, 1 a fixed grid of 0.125, 2 the camera mesh at half the vertex resolution.
// BuildBrushFootprint then writes an entry per weighted cell. SelectFootprintVertices and
// DrawBrushFootprint work from those entries, so a build has to come first; at a count of 0 they
// do nothing. The selection is held twice, as a list and as one bit per vertex, and the two must
// change together.
constexpr uint32_t kFootprintTerrainTool = 128;
constexpr uint32_t kFootprintDropperTool = 1024;
constexpr uint32_t kFootprintVertexColorTool = 256;
constexpr float kHyperTerrainSpacing = 0.125f;
constexpr uint32_t kFootprintCameraSlopeTool = 4;
// How near a grid point lies to the slope's line to show it.
constexpr float kSlopeLineReach = 0.5f;

// Whether the ground point lies within reach of the half-line that leaves the start along the direction.
bool NearSlopeLine(float x, float y, const V_Vector& start, float directionX, float directionY)
{
    const float dx = x - start.x;
    const float dy = y - start.y;
    // The projection on the direction, which must have length 1, is cut off at 0, so a point
    // behind the start is measured to the start itself. From (0, 0) along (1, 0), the point (3,
    // 0.4) is 0.4 off and within reach; (-0.6, 0) gets along 0, is 0.6 off and is outside.
    const float along = std::max(0.0f, dx * directionX + dy * directionY);
    const float offX = dx - along * directionX;
    const float offY = dy - along * directionY;
    // Comparing squares spares the root. The reach is in world units, so it does not grow with the
    // grid's spacing.
    return offX * offX + offY * offY <= kSlopeLineReach * kSlopeLineReach;
}

// The caller passes its own __LINE__, because taken in here it would give this helper's line for
// every failure. Callers treat the call as one that returns: they still leave or skip the bad case
// themselves.
void FootprintAssert(const char16_t* expression, int32_t line)
{
    V_Assert::RaiseAndBreak(expression, V_THIS_FILE, line, u"");
}

// The engine terrain of a layer's editor terrain; null, after the assertions named, when either is missing.
V_Terrain* FootprintTerrain(CMedDoc& doc, uint32_t layer, const char16_t* editorName, const char16_t* terrainName)
{
    Editor_Terrain* pEditorTerrain = doc.m_TerrainManager.GetEditorTerrain(layer);
    if (pEditorTerrain == nullptr)
    {
        FootprintAssert(editorName, __LINE__);
        return nullptr;
    }
    V_Terrain* pTerrain = pEditorTerrain->GetTerrain();
    if (pTerrain == nullptr)
        FootprintAssert(terrainName, __LINE__);
    return pTerrain;
}

// One axis of the brush's placement: the first grid line it covers, how many brush cells it keeps and how many it
// skips at the map's low edge.
struct FootprintSpan
{
    int32_t m_Start = 0;
    int32_t m_Count = 0;
    int32_t m_Skip = 0;
};

FootprintSpan FootprintClip(float centre, int32_t size, int32_t limit)
{
    FootprintSpan span;
    float start = centre - static_cast<float>(size / 2);
    int32_t count = size;
    if (start < 0.0f)
    {
        span.m_Skip = static_cast<int32_t>(-start);
        // The high edge needs no test in this branch: the caller holds size to at most limit, so a
        // span that begins below 0 ends before it.
        count = static_cast<int32_t>(start + static_cast<float>(count));
        start = 0.0f;
    }
    else if (start + static_cast<float>(count) > static_cast<float>(limit))
        count = static_cast<int32_t>(static_cast<float>(limit) - start);
    span.m_Start = static_cast<int32_t>(start);
    span.m_Count = count > 0 ? count : 0;
    return span;
}

// The centre on one axis: the nearest grid line, or with the texture tool the nearest corner of a texture cell of n
// tiles (half-way snaps up).
float FootprintCentre(float c, bool snapToTexture, float n)
{
    // An n of 0 means that no texture size is known; it must not reach fmod, which would give NaN.
    if (!snapToTexture || !(n > 0.0f))
        return static_cast<float>(static_cast<int32_t>(c + 0.5f));
    // With n = 4, c = 5.3 leaves 1.3, less than half, and goes back to 4; c = 6 leaves 2 and goes
    // up to 8.
    const float m = std::fmod(c, n);
    return m < n * 0.5f ? c - m : c + n - m;
}
} // namespace

void CRasterView::UpdateBrushFootprint(CMedDoc* pDoc, const V_Vector& position)
{
    // Without a terrain the old footprint is left as it was; the functions that draw it or select
    // from it test for the terrain themselves.
    if (pDoc == nullptr || !pDoc->m_LevelSystem.DoesTerrainExist())
        return;
    // The entries past the count stay empty. A build writes every entry it counts, so only those the last one used
    // past the new count are cleared, not the whole array at every cursor move.
    const uint32_t numUsed = std::min(pDoc->m_NumBrushFootprint, CMedDoc::kMaxBrushFootprint);
    // Zeroed before the build, because a build that gives up early does not touch the count. The
    // fill at the end then clears everything used before.
    pDoc->m_NumBrushFootprint = 0;
    if (const V_Terrain* pFirst =
            FootprintTerrain(*pDoc, V_TERRAIN_LAYER_TOP, u"pFirstEditorTerrain", u"pFirstActualTerrain"))
    {
        const uint32_t across = pFirst->GetNumVertsAcross();
        const uint32_t deep = pFirst->GetNumVertsDeep();
        const float spacing = pFirst->GetGridResolution();
        switch (pDoc->m_BrushFootprintMode)
        {
        case 0:
            BuildBrushFootprint(pDoc, position, across, deep, spacing);
            break;
        case 1:
            // These points have no vertex index, so the grid is given no columns or rows and the
            // entries keep index 0.
            BuildBrushFootprint(pDoc, position, 0, 0, kHyperTerrainSpacing);
            break;
        case 2:
            // Every second vertex is taken: 129 across give 65 columns at twice the spacing.
            // DrawBrushFootprint works out its row length for the camera mesh by the same formula.
            BuildBrushFootprint(pDoc, position, across / 2 + 1, deep / 2 + 1, 2.0f * spacing);
            break;
        default:
            break;
        }
    }
    // With 40 entries used before and 25 now, entries 25 to 39 are cleared. A build of the same
    // size or larger has already overwritten them all.
    if (pDoc->m_NumBrushFootprint < numUsed)
        std::fill(pDoc->m_BrushFootprint + pDoc->m_NumBrushFootprint, pDoc->m_BrushFootprint + numUsed,
                  BrushFootprintEntry{});
}

// Clips the brush on each axis, then walks it row by row and adds an entry for every cell of
// positive weight while the array has room. On the way it collects the lakes touched and remembers
// where each column was last met, from which part of the outline is marked at the end. The count
// is written last, so the caller must have zeroed it for the early returns to mean an empty
// footprint.
void CRasterView::BuildBrushFootprint(CMedDoc* pDoc, const V_Vector& position, uint32_t columns, uint32_t rows,
                                      float spacing)
{
    // Written as a negation so that NaN is refused along with 0 and negative values, before the
    // division below.
    if (pDoc == nullptr || !(spacing > 0.0f))
        return;
    const uint32_t mode = pDoc->m_BrushFootprintMode;
    const float inv = 1.0f / spacing;
    // Counts grid lines, not cells: a layer 128 wide at spacing 0.5 has 256 cells and 257 lines.
    const int32_t maxX = static_cast<int32_t>(pDoc->m_LevelSystem.GetTopLayerWidth() * inv) + 1;
    const int32_t maxY = static_cast<int32_t>(pDoc->m_LevelSystem.GetTopLayerDepth() * inv) + 1;
    MedBrush& brush = pDoc->m_CurrentBrush;
    const int32_t brushWidth = static_cast<int32_t>(brush.m_Width);
    const int32_t w = std::min(brushWidth, maxX);
    const int32_t h = std::min(static_cast<int32_t>(brush.m_Height), maxY);

    const bool snap = pDoc->m_EditMode == EDITMODE_TERRAIN && pDoc->m_TerrainTool == kFootprintTerrainTool;
    float cells = 0.0f;
    // When the terrain is missing, cells stays 0 and FootprintCentre falls back to the nearest
    // grid line.
    if (snap)
        if (const V_Terrain* pFirst = pDoc->m_LevelSystem.GetTerrain(V_TERRAIN_LAYER_TOP))
            cells = static_cast<float>(pFirst->GetNumTilesAcrossPerTexture(0));
    const FootprintSpan spanX = FootprintClip(FootprintCentre(position.x * inv, snap, cells), w, maxX);
    const FootprintSpan spanY = FootprintClip(FootprintCentre(position.y * inv, snap, cells), h, maxY);

    if (!brush.HasWeights())
        brush.BuildWeights();
    if (!brush.HasWeights())
    {
        FootprintAssert(u"pMatrix", __LINE__);
        return;
    }
    // Entry positions per column of the first non-empty row, and the last seen in each column; 0 is empty.
    std::vector<uint32_t> firstRow(static_cast<size_t>(spanX.m_Count), 0);
    std::vector<uint32_t> currentRow(static_cast<size_t>(spanX.m_Count), 0);

    // Cleared ahead of the checks that follow, so a build that fails there does not leave the
    // lakes of the previous position behind.
    m_TouchedLakeIDs.Clear();
    pDoc->m_TerrainManager.ClearDirtySubQuadTrees();
    Editor_Terrain* pEditorTerrain = pDoc->m_TerrainManager.GetEditorTerrain(pDoc->m_CurrentTerrainLayer);
    if (pEditorTerrain == nullptr)
    {
        FootprintAssert(u"pEditorTerrain", __LINE__);
        return;
    }
    // Read only: a writer's access would have the buffers of every vertex under the brush filled again.
    const V_Terrain* pTerrain = pEditorTerrain->GetTerrain();
    if (pTerrain == nullptr)
    {
        FootprintAssert(u"pActualTerrain", __LINE__);
        return;
    }

    uint32_t count = 0;
    bool firstRowTaken = false;
    BrushFootprintEntry* const pFootprint = pDoc->m_BrushFootprint;
    const auto noteLake = [&](const V_TerrainVertex& vertex)
    {
        // The ID is read only from a vertex that has lake state, and it is added once however many
        // vertices share it.
        if ((vertex.m_ApplicationFlags & LAKE_STATE_MASK) == 0)
            return;
        const uint32_t lakeID = V_TERRAIN_GET_LAKE_ID(vertex.m_ApplicationFlags);
        if (m_TouchedLakeIDs.Find(lakeID) == nullptr)
            m_TouchedLakeIDs.AddTail(lakeID);
    };
    // The weights are read a brush row at a time; the clip keeps every cell taken inside the brush. The sub-quad-trees
    // under the brush are not marked here: every command that refreshes them clears the marks and makes its own.
    const float* const pWeights = brush.m_pWeights.Get();
    const bool onGrid = mode == 0 || mode == 2;
    for (int32_t j = 0; j < spanY.m_Count; ++j)
    {
        const uint32_t rowStart = count;
        const uint32_t y = static_cast<uint32_t>(spanY.m_Start + j);
        // The row step is the brush's full width, not the clipped count, because the weights are
        // stored for the whole brush. With a width of 5 and one row and one column skipped, the
        // first row read starts at weight 1 * 5 + 1 = 6.
        const float* const pRowWeights =
            pWeights + static_cast<size_t>(j + spanY.m_Skip) * brush.m_Width + static_cast<size_t>(spanX.m_Skip);
        // A row wholly on the grid is checked once; its vertex records are walked from the first.
        const bool rowOnGrid = onGrid && y < rows && spanX.m_Count > 0 &&
                               static_cast<uint32_t>(spanX.m_Start + spanX.m_Count) <= columns;
        const V_TerrainVertex* const pRowVertices =
            mode == 0 && rowOnGrid ? pTerrain->GetVertex(y * columns + static_cast<uint32_t>(spanX.m_Start)) : nullptr;
        if (pRowVertices != nullptr && count + static_cast<uint32_t>(spanX.m_Count) <= CMedDoc::kMaxBrushFootprint)
        {
            // The usual row: on the grid, with room for every cell, so nothing is checked cell by cell. The lakes
            // are looked for in the row's records only when one of them has a lake at all.
            const uint32_t x0 = static_cast<uint32_t>(spanX.m_Start), rowIndex = y * columns + x0;
            const uint32_t n = static_cast<uint32_t>(spanX.m_Count);
            uint32_t* const pCurrentRow = currentRow.data();
            for (uint32_t i = 0; i < n; ++i)
            {
                const float weight = pRowWeights[i];
                // The negated test passes over a NaN weight as well as 0 and negative ones.
                if (!(weight > 0.0f))
                    continue;
                BrushFootprintEntry& entry = pFootprint[count];
                entry.m_Weight = weight;
                entry.m_VertexIndex = rowIndex + i;
                entry.m_Column = x0 + i;
                entry.m_Row = y;
                // Has to be written, since the array is not cleared before a build and this entry
                // may still hold an earlier mark.
                entry.m_Edge = 0;
                // Cells passed over keep the position stored by an earlier row, which is how
                // currentRow ends up with the last entry of each column.
                pCurrentRow[i] = count++;
            }
            if (count != rowStart)
                pFootprint[rowStart].m_Edge = 1;
            uint32_t lakeStates = 0;
            for (uint32_t i = 0; i < n; ++i)
                lakeStates |= pRowVertices[i].m_ApplicationFlags;
            if ((lakeStates & LAKE_STATE_MASK) != 0)
                for (uint32_t i = 0; i < n; ++i)
                    if (pRowWeights[i] > 0.0f)
                        noteLake(pRowVertices[i]);
        }
        else
            for (int32_t i = 0; i < spanX.m_Count; ++i)
            {
                // The careful way, for the grids that have no vertex records, for a row partly off
                // the terrain and for an array about to run full. Cells that find no room are
                // dropped without an assertion.
                const float weight = pRowWeights[i];
                if (!(weight > 0.0f) || count >= CMedDoc::kMaxBrushFootprint)
                    continue;
                const uint32_t x = static_cast<uint32_t>(spanX.m_Start + i);
                uint32_t index = 0;
                if (onGrid)
                {
                    index = y * columns + x;
                    // The coordinates are tested and not the index: with 65 columns, x = 65 in row
                    // 0 would give index 65, which is a real vertex, the first of row 1.
                    if (!rowOnGrid && (x >= columns || y >= rows))
                    {
                        FootprintAssert(u"(_ulong)offset < ( vertexWidth * vertexDepth )", __LINE__);
                        continue;
                    }
                }
                // Comparing with rowStart marks the first entry actually written, even when cells
                // before it in the row were passed over.
                pFootprint[count] = {weight, index, x, y, count == rowStart ? 1u : 0u};
                if (mode == 0)
                {
                    const V_TerrainVertex* pVertex =
                        pRowVertices != nullptr ? pRowVertices + i : pTerrain->GetVertex(index);
                    // A missing vertex costs just the lake lookup; its entry stays in the
                    // footprint.
                    if (pVertex == nullptr)
                        FootprintAssert(u"pVertex", __LINE__);
                    else
                        noteLake(*pVertex);
                }
                currentRow[static_cast<size_t>(i)] = count;
                ++count;
            }
        if (count == rowStart)
            continue;
        // A row without entries has already been left, so count - 1 belongs to this row. In a row
        // of one entry the first and the last are the same.
        pFootprint[count - 1].m_Edge = 1;
        if (!firstRowTaken)
        {
            // Copied at the first row that gave entries, while currentRow holds nothing from any
            // other row.
            firstRow = currentRow;
            firstRowTaken = true;
        }
    }
    for (size_t i = 0; i < currentRow.size(); ++i)
    {
        // Position 0 looks like an empty column, but entry 0 needs no mark from here: as the first
        // of its row it already has one.
        if (currentRow[i] != 0)
            pDoc->m_BrushFootprint[currentRow[i]].m_Edge = 1;
        if (firstRow[i] != 0)
            pDoc->m_BrushFootprint[firstRow[i]].m_Edge = 1;
    }
    pDoc->m_NumBrushFootprint = count;
}

// Compares vertex indices from the last entry back to the first. Calling it with no entries is
// asserted and answered with false.
bool CRasterView::FootprintContainsVertex(uint32_t count, const BrushFootprintEntry* pEntries, uint32_t vertexIndex)
{
    if (count == 0)
    {
        FootprintAssert(u"count", __LINE__);
        return false;
    }
    // The test comes before the decrement takes effect, so the unsigned index runs from count - 1
    // down to 0 and the loop ends there.
    for (uint32_t i = count; i-- > 0;)
        if (pEntries[i].m_VertexIndex == vertexIndex)
            return true;
    return false;
}

// Adds the footprint's vertices to the selection, or takes them out when add is false. The bit
// tells whether a vertex is in the list, so the list is searched only for those marked as
// selected. A vertex added again moves to the end of the list; one that is not selected is left
// alone on removal.
void CRasterView::SelectFootprintVertices(CMedDoc* pDoc, bool add)
{
    if (pDoc == nullptr || !pDoc->m_LevelSystem.DoesTerrainExist() || pDoc->m_NumBrushFootprint == 0)
        return;
    const V_Terrain* pTerrain = pDoc->m_LevelSystem.GetTerrain(pDoc->m_CurrentTerrainLayer);
    // Without a terrain the need is 0, so the bits keep their size; entries past them are skipped
    // in the loop.
    const uint32_t numVertices = pTerrain != nullptr ? pTerrain->GetNumVertsAcross() * pTerrain->GetNumVertsDeep() : 0;
    V_BitArray& bits = pDoc->m_SelectedVertexBits;
    if (bits.GetNumBits() < numVertices)
    {
        // A bit per vertex of the layer; a selection of a smaller layer starts afresh.
        bits.Create(numVertices);
        pDoc->m_SelectedVertices.Clear();
    }
    V_CopyList<BrushFootprintEntry>& selected = pDoc->m_SelectedVertices;
    for (uint32_t i = 0; i < pDoc->m_NumBrushFootprint; ++i)
    {
        BrushFootprintEntry& entry = pDoc->m_BrushFootprint[i];
        // This changes the footprint itself and not just the stored copy, so its points count as
        // full weight until the next build.
        entry.m_Weight = 1.0f;
        if (entry.m_VertexIndex >= bits.GetNumBits())
            continue;
        const bool isSelected = bits.IsBitSet(entry.m_VertexIndex);
        if (!isSelected)
        {
            if (add)
            {
                selected.AddTail(entry);
                bits.SetBit(entry.m_VertexIndex, true);
            }
            continue;
        }
        auto* hFound = selected.GetHeadNode();
        while (hFound != nullptr && hFound->element.m_VertexIndex != entry.m_VertexIndex)
            hFound = hFound->next;
        if (hFound == nullptr)
        {
            FootprintAssert(u"hFound", __LINE__);
            continue;
        }
        // Read before the node leaves the list, because the merge below needs it.
        const uint32_t storedEdge = hFound->element.m_Edge;
        selected.Remove(hFound);
        if (add)
        {
            BrushFootprintEntry replacement = entry;
            // A point stays on the outline only if both the stored and the new entry have it
            // there: stored 1 and new 0 give 0, since the point now lies inside the joined area.
            replacement.m_Edge = entry.m_Edge != 0 && storedEdge != 0 ? 1u : 0u;
            selected.AddTail(replacement);
        }
        else
            bits.ClearBit(entry.m_VertexIndex);
    }
}

// Draws a wire sphere at each weighted entry, with its height taken from the terrain, the terrain
// manager or the camera mesh by footprint mode. Lighting and the world matrix are put back at the
// end, so an early return added after lighting is turned off would have to restore them too.
void CRasterView::DrawBrushFootprint(CMedDoc* pDoc)
{
    if (pDoc == nullptr || !pDoc->m_LevelSystem.DoesTerrainExist() || pDoc->m_NumBrushFootprint == 0)
        return;
    bool draw = false;
    bool withWaterDepth = false;
    switch (pDoc->m_EditMode)
    {
    case EDITMODE_TERRAIN:
        draw = pDoc->m_TerrainTool != kFootprintDropperTool && pDoc->m_PlaceSelectMode != 2 &&
               !(pDoc->m_TerrainTool == kFootprintVertexColorTool && m_InputState.m_Shift);
        break;
    case EDITMODE_LAKES:
        // With lake tools 1 to 3 the water's depth is added to the ground height, in mode 0.
        withWaterDepth = pDoc->m_LakeTool >= 1 && pDoc->m_LakeTool <= 3;
        draw = true;
        break;
    case EDITMODE_PASSABILITY:
    case EDITMODE_CAMERAS:
        draw = true;
        break;
    default:
        break;
    }
    const uint32_t layer = pDoc->m_CurrentTerrainLayer;
    const V_Terrain* pTerrain = pDoc->m_LevelSystem.GetTerrain(layer);
    if (!draw || pTerrain == nullptr)
        return;
    const uint32_t mode = pDoc->m_BrushFootprintMode;
    const float vertexSpacing = pTerrain->GetGridResolution();
    // Must agree with the spacing used for the build, because an entry stores a column and row and
    // not a world position.
    const float spacing = mode == 1 ? kHyperTerrainSpacing : mode == 2 ? 2.0f * vertexSpacing : vertexSpacing;
    const V_Vector& origin = pTerrain->GetOrigin();
    const uint32_t meshAcross = pTerrain->GetNumVertsAcross() / 2 + 1;
    const CameraMeshVertex* pMesh = pDoc->m_pCameraMeshVertexData[layer];
    if (mode == 2 && pMesh == nullptr)
    {
        FootprintAssert(u"pDoc->m_pCameraMeshVertexData[ pDoc->m_CurrentTerrainLayer ]", __LINE__);
        return;
    }
    // The slope tools show the line the slope rises along from the last pick, the whole brush at one size.
    const bool slopeLine =
        m_TerrainPicked && ((pDoc->m_EditMode == EDITMODE_TERRAIN && pDoc->m_TerrainTool == TERRAINTOOL_SLOPE) ||
                            (pDoc->m_EditMode == EDITMODE_CAMERAS && pDoc->m_CameraTool == kFootprintCameraSlopeTool));
    const float slopeDirection =
        pDoc->m_EditMode == EDITMODE_CAMERAS ? pDoc->m_CameraSlopeDirection : pDoc->m_SlopeDirection;
    // Cosine and sine give the direction of length 1 that NearSlopeLine depends on.
    const float slopeX = std::cos(slopeDirection);
    const float slopeY = std::sin(slopeDirection);
    V_Rasterizer::SetDefaultMaterial();
    const bool lighting = V_Rasterizer::EnableLighting(false);
    for (uint32_t i = 0; i < pDoc->m_NumBrushFootprint; ++i)
    {
        const BrushFootprintEntry& entry = pDoc->m_BrushFootprint[i];
        if (!(entry.m_Weight > 0.0f))
            continue;
        const float x = static_cast<float>(entry.m_Column) * spacing + origin.x;
        const float y = static_cast<float>(entry.m_Row) * spacing + origin.y;
        float z = 0.0f;
        if (mode == 0)
        {
            z = pTerrain->GetHeightAt(x, y);
            if (withWaterDepth)
                z += Editor_WaterManager::GetWaterDepthAt(pDoc, x, y);
        }
        else if (mode == 1)
            z = pDoc->m_TerrainManager.GetHeight(layer, x, y);
        else
            z = pMesh[entry.m_Column + meshAcross * entry.m_Row].m_Height;
        // At spacing 2, a weight of 1 gives scale 1 and a weight of 0.5 gives 0.5; with the slope
        // tools the weight is left out.
        const float scale = spacing * 0.5f * (slopeLine ? 1.0f : entry.m_Weight);
        V_Matrix world;
        world.m[0] = world.m[5] = world.m[10] = scale;
        world.SetTranslation(x, y, z);
        V_Rasterizer::SetWorldMatrix(world);
        const bool onLine = slopeLine && NearSlopeLine(x, y, m_LastPickPoint, slopeX, slopeY);
        V_RUTSphere::DrawWire(0.75f, onLine ? V_COLOR_YELLOW : V_COLOR_RED, 6, 5, 10);
    }
    V_Rasterizer::EnableLighting(lighting);
    V_Rasterizer::SetWorldMatrix(V_Matrix());
}

// Positions come from the stored columns and rows, but the height is read at each drawing, so the
// marks follow ground that was edited after it was selected.
void CRasterView::DrawSelectedVertices(CMedDoc* pDoc)
{
    if (pDoc == nullptr || pDoc->m_SelectedVertices.GetSize() == 0)
        return;
    const V_Terrain* pTerrain = pDoc->m_LevelSystem.GetTerrain(pDoc->m_CurrentTerrainLayer);
    if (pTerrain == nullptr)
        return;
    const float spacing = pTerrain->GetGridResolution();
    const V_Vector& origin = pTerrain->GetOrigin();
    V_Rasterizer::SetDefaultMaterial();
    const bool lighting = V_Rasterizer::EnableLighting(false);
    for (auto* hNode = pDoc->m_SelectedVertices.GetHeadNode(); hNode != nullptr; hNode = hNode->next)
    {
        const BrushFootprintEntry& entry = hNode->element;
        V_Matrix world;
        world.m[0] = world.m[5] = world.m[10] = 0.3f;
        world.SetTranslation(static_cast<float>(entry.m_Column) * spacing + origin.x,
                             static_cast<float>(entry.m_Row) * spacing + origin.y,
                             pTerrain->GetHeightAt(static_cast<float>(entry.m_Column) * spacing + origin.x,
                                                   static_cast<float>(entry.m_Row) * spacing + origin.y));
        V_Rasterizer::SetWorldMatrix(world);
        V_Color color = V_COLOR_BLUE;
        if (entry.m_Edge != 0)
            color.Scale(0.75f);
        V_RUTSphere::DrawWire(1.0f, color, 6, 5, 10);
    }
    V_Rasterizer::EnableLighting(lighting);
    V_Rasterizer::SetWorldMatrix(V_Matrix());
}
