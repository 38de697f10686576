// Edits of the hyper-terrain: circle edits of one patch, and the layer's edits at a grid point, in a circle and over
// a region, which find the patches they reach through the patch grid or the sort.

#include "V_HyperTerrain/V_HyperTerrain2Layer.h"

#include "V_Standard/system/V_Assert.h"

#include <algorithm>

namespace
{
// A point's grid coordinate; positions are kept small enough that the truncation is defined.
float SnapToGrid(float value)
{
    // The clamp has to come before the cast, because converting a float beyond the int32_t range
    // is undefined. The cast drops the fraction, so a point between two grid positions goes to the
    // one nearer zero.
    const float cells = std::clamp(value / V_HYPER_TERRAIN_GRID_STEP, -1.0e7f, 1.0e7f);
    return static_cast<float>(static_cast<int32_t>(cells)) * V_HYPER_TERRAIN_GRID_STEP;
}

uint32_t CellOf(float value)
{
    // A cell is 8 units wide, hence the factor 0.125: 20.0 gives 2.5 and so cell 2. Large values
    // are capped before the conversion, but negative ones and NaN are not; EditGridPoint and
    // EditGridReach turn those away before they call this.
    return static_cast<uint32_t>(std::min(value * 0.125f, 1.0e7f));
}

bool IsCellEdge(float gridValue)
{
    return static_cast<int32_t>(gridValue) % 8 == 0;
}
} // namespace

// ---- Circle edits of one patch -----------------------------------------------------------------------------------

void V_HyperTerrain2::EditCircle(float x, float y, float radius, float amount, CircleTest test, VertexEdit edit)
{
    // Cuts the circle's bounding square to the patch, taken one grid step wider past x1 and y0,
    // then walks it in grid steps and calls edit on each point the test accepts. In m_Rect y0 is
    // the upper bound and y1 the lower, so the clamps on y run from y1 to top.
    const float right = m_Rect.x1 + V_HYPER_TERRAIN_GRID_STEP;
    const float top = m_Rect.y0 + V_HYPER_TERRAIN_GRID_STEP;
    const float xLo = std::clamp(x - radius, m_Rect.x0, right);
    const float xHi = std::clamp(x + radius, m_Rect.x0, right);
    const float yLo = std::clamp(y - radius, m_Rect.y1, top);
    const float yHi = std::clamp(y + radius, m_Rect.y1, top);
    // A circle wholly to one side of the patch has both limits clamped to the same value and ends
    // here, without marking the layer dirty. A zero radius ends here too, before the division by
    // radiusSq.
    if (!(xLo != xHi) || !(yLo != yHi))
        return;
    const float radiusSq = radius * radius;
    // Both loops include their last index, so an extent of n steps visits n + 1 points. The walk
    // starts at the cut limit itself, which is not snapped: where nothing was cut, the points lie
    // on the grid only if x - radius and y - radius do.
    const uint32_t rows = static_cast<uint32_t>(V_HYPER_TERRAIN_CELLS_PER_UNIT * (yHi - yLo));
    const uint32_t columns = static_cast<uint32_t>(V_HYPER_TERRAIN_CELLS_PER_UNIT * (xHi - xLo));
    for (uint32_t j = 0; j <= rows; ++j)
        for (uint32_t i = 0; i <= columns; ++i)
        {
            const float sx = xLo + static_cast<float>(i) * V_HYPER_TERRAIN_GRID_STEP;
            const float sy = yLo + static_cast<float>(j) * V_HYPER_TERRAIN_GRID_STEP;
            const float distanceSq = (sx - x) * (sx - x) + (sy - y) * (sy - y);
            // The weighted edit gives the full amount at the centre and falls to zero on the rim:
            // with radius 2 and amount 1, a point at distance 1 gets (4 - 1) / 4 = 0.75. The flat
            // edit gives the same amount everywhere but leaves the rim itself out, where it would
            // end in a step.
            if (test == CircleTest::WeightedInside && distanceSq <= radiusSq)
                (this->*edit)(sx, sy, amount * (radiusSq - distanceSq) / radiusSq);
            else if (test == CircleTest::FlatInside && distanceSq < radiusSq)
                (this->*edit)(sx, sy, amount);
        }
    MarkLayerDirtyWhenInView();
}

void V_HyperTerrain2::AdjustTargetHeightInCircle(float x, float y, float radius, float amount)
{
    EditCircle(x, y, radius, amount, CircleTest::WeightedInside, &V_HyperTerrain2::AdjustTargetHeight);
}

void V_HyperTerrain2::AdjustAnimatedHeightInCircle(float x, float y, float radius, float amount)
{
    EditCircle(x, y, radius, amount, CircleTest::WeightedInside, &V_HyperTerrain2::AdjustAnimatedHeight);
}

void V_HyperTerrain2::RaiseTargetHeightInCircle(float x, float y, float radius, float amount)
{
    EditCircle(x, y, radius, amount, CircleTest::FlatInside, &V_HyperTerrain2::AdjustTargetHeight);
}

void V_HyperTerrain2::RaiseAnimatedHeightInCircle(float x, float y, float radius, float amount)
{
    EditCircle(x, y, radius, amount, CircleTest::FlatInside, &V_HyperTerrain2::AdjustAnimatedHeight);
}

void V_HyperTerrain2::AdjustTargetHeightInRings(float x, float y, float radius, float amount)
{
    // Two weighted circles of half the amount add up to the full amount at the centre, with a
    // slightly wider foot. With radius 1 and amount 1, a point at distance 1 gets nothing from the
    // first and 0.5 * (1.5625 - 1) / 1.5625 = 0.18 from the second.
    AdjustTargetHeightInCircle(x, y, radius, amount * 0.5f);
    AdjustTargetHeightInCircle(x, y, radius + 0.25f, amount * 0.5f);
}

void V_HyperTerrain2::AdjustAnimatedHeightInRings(float x, float y, float radius, float amount)
{
    AdjustAnimatedHeightInCircle(x, y, radius, amount * 0.5f);
    AdjustAnimatedHeightInCircle(x, y, radius + 0.25f, amount * 0.5f);
}

// ---- Edits of a layer --------------------------------------------------------------------------------------------

struct V_HyperTerrain2Layer::RegionRecord
{
    // Carries the arguments of EditRegion through the sort's untyped user pointer. It lives on
    // EditRegion's stack, so it is valid only while the query runs.
    const V_HyperTerrain2Layer* pLayer;
    float x;
    float y;
    float radius;
    float amount;
    CircleEdit edit;
};

template <typename Edit> void V_HyperTerrain2Layer::EditGridPoint(float x, float y, Edit edit)
{
    // Points off the terrain's patch grid have no cell; the grid is never read outside its cells.
    if (!(x >= 0.0f) || !(y >= 0.0f))
        return;
    // The snapped position names the vertex, the unsnapped one the cell. A point on a cell border
    // already falls in the higher cell, so only the lower neighbours are added: (16, 5) edits
    // cells (2, 0) and (1, 0), and (16, 8) edits (2, 1), (1, 1), (2, 0) and (1, 0). Editing one
    // side alone would let the patches differ along their common border.
    const float gx = SnapToGrid(x);
    const float gy = SnapToGrid(y);
    const uint32_t cx = CellOf(x);
    const uint32_t cy = CellOf(y);
    const auto apply = [&](uint32_t column, uint32_t row)
    {
        if (HVHYPERTERRAIN hPatch = GetCell(column, row))
            edit(*hPatch->element, gx, gy);
    };
    apply(cx, cy);
    const bool ex = IsCellEdge(gx);
    const bool ey = IsCellEdge(gy);
    // The tests against zero keep the unsigned cell index from wrapping at the terrain's first
    // column and row.
    if (ex && cx > 0)
        apply(cx - 1, cy);
    if (ey && cy > 0)
        apply(cx, cy - 1);
    if (ex && ey && cx > 0 && cy > 0)
        apply(cx - 1, cy - 1);
}

void V_HyperTerrain2Layer::SetVertexColorAt(float x, float y, uint32_t color)
{
    EditGridPoint(x, y, [color](V_HyperTerrain2& patch, float gx, float gy) { patch.SetVertexColor(gx, gy, color); });
}

void V_HyperTerrain2Layer::AdjustAnimatedHeightAt(float x, float y, float delta)
{
    EditGridPoint(x, y,
                  [delta](V_HyperTerrain2& patch, float gx, float gy) { patch.AdjustAnimatedHeight(gx, gy, delta); });
}

void V_HyperTerrain2Layer::SetHeightAt(float x, float y, float height)
{
    EditGridPoint(x, y, [height](V_HyperTerrain2& patch, float gx, float gy) { patch.SetHeight(gx, gy, height); });
}

void V_HyperTerrain2Layer::AdjustTargetHeightAt(float x, float y, float delta)
{
    EditGridPoint(x, y,
                  [delta](V_HyperTerrain2& patch, float gx, float gy) { patch.AdjustTargetHeight(gx, gy, delta); });
}

void V_HyperTerrain2Layer::AdjustHeightAt(float x, float y, float delta)
{
    EditGridPoint(x, y, [delta](V_HyperTerrain2& patch, float gx, float gy) { patch.AdjustHeight(gx, gy, delta); });
}

void V_HyperTerrain2Layer::EditGridReach(float x, float y, float radius, float amount, float cornerDistance,
                                         CircleEdit edit)
{
    if (!(x >= 0.0f) || !(y >= 0.0f))
        return;
    const float gx = SnapToGrid(x);
    const float gy = SnapToGrid(y);
    // Room for the patch of the centre's cell and one for each of the four corner probes. A patch
    // found by several probes is edited once; without the list it would take the amount again for
    // each probe that hit it.
    V_HyperTerrain2* edited[5] = {};
    uint32_t numEdited = 0;
    const auto apply = [&](V_HyperTerrain2* pPatch)
    {
        if (!pPatch || std::find(edited, edited + numEdited, pPatch) != edited + numEdited)
            return;
        edited[numEdited++] = pPatch;
        (pPatch->*edit)(gx, gy, radius, amount);
    };
    if (HVHYPERTERRAIN hPatch = GetCell(CellOf(x), CellOf(y)))
        apply(hPatch->element);
    // Only the corners of the square around the circle are probed, so cornerDistance has to match
    // the widest circle the edit draws.
    apply(GetPatchAt(gx - cornerDistance, gy + cornerDistance));
    apply(GetPatchAt(gx - cornerDistance, gy - cornerDistance));
    apply(GetPatchAt(gx + cornerDistance, gy + cornerDistance));
    apply(GetPatchAt(gx + cornerDistance, gy - cornerDistance));
}

void V_HyperTerrain2Layer::EditRegion(float x, float y, float radius, float amount, CircleEdit edit)
{
    if (!m_pTerrain)
        return;
    RegionRecord record{this, x, y, radius, amount, edit};
    const auto callback = [](uint32_t id, void* pUserData)
    {
        const RegionRecord& region = *static_cast<const RegionRecord*>(pUserData);
        // The callback captures nothing and reaches the layer through the record. An id without a
        // patch is skipped.
        if (V_HyperTerrain2* pPatch = region.pLayer->PatchOf(id))
            (pPatch->*region.edit)(region.x, region.y, region.radius, region.amount);
        return true;
    };
    // The region is the square around the circle, so a patch touched only by its corners may be
    // reported too; the distance test in EditCircle then leaves its vertices alone.
    m_ObjectSort.FindObjectsInRegion(x - radius, y + radius, x + radius, y - radius, callback, &record, false);
}

void V_HyperTerrain2Layer::AdjustTargetHeightsInRings(float x, float y, float radius, float amount)
{
    // The corner distance includes the extra 0.25 of the outer of the two ring circles, so a patch
    // that only this circle touches is probed as well.
    EditGridReach(x, y, radius, amount, radius + 0.25f, &V_HyperTerrain2::AdjustTargetHeightInRings);
}

void V_HyperTerrain2Layer::AdjustAnimatedHeightsInRings(float x, float y, float radius, float amount)
{
    EditGridReach(x, y, radius, amount, radius + 0.25f, &V_HyperTerrain2::AdjustAnimatedHeightInRings);
}

void V_HyperTerrain2Layer::AdjustTargetHeightsInCircle(float x, float y, float radius, float amount)
{
    EditGridReach(x, y, radius, amount, radius, &V_HyperTerrain2::AdjustTargetHeightInCircle);
}

void V_HyperTerrain2Layer::AdjustAnimatedHeightsInCircle(float x, float y, float radius, float amount)
{
    EditGridReach(x, y, radius, amount, radius, &V_HyperTerrain2::AdjustAnimatedHeightInCircle);
}

void V_HyperTerrain2Layer::RaiseTargetHeightsInRegion(float x, float y, float radius, float amount)
{
    EditRegion(x, y, radius, amount, &V_HyperTerrain2::RaiseTargetHeightInCircle);
}

void V_HyperTerrain2Layer::RaiseAnimatedHeightsInRegion(float x, float y, float radius, float amount)
{
    EditRegion(x, y, radius, amount, &V_HyperTerrain2::RaiseAnimatedHeightInCircle);
}

void V_HyperTerrain2Layer::RaiseTargetHeights(float x, float y, float radius, float amount)
{
    // From radius 4 the corner probes lie 8 units apart, a full cell, and with a larger radius
    // they could step over a patch between them. The region query looks at the whole square
    // instead.
    if (radius >= 4.0f)
        EditRegion(x, y, radius, amount, &V_HyperTerrain2::RaiseTargetHeightInCircle);
    else
        EditGridReach(x, y, radius, amount, radius, &V_HyperTerrain2::RaiseTargetHeightInCircle);
}

void V_HyperTerrain2Layer::RaiseAnimatedHeights(float x, float y, float radius, float amount)
{
    if (radius >= 4.0f)
        EditRegion(x, y, radius, amount, &V_HyperTerrain2::RaiseAnimatedHeightInCircle);
    else
        EditGridReach(x, y, radius, amount, radius, &V_HyperTerrain2::RaiseAnimatedHeightInCircle);
}
