/*
 * Computes a smoothed translucency for one vertex at a time from the grid around it, with the
 * centre weight that Init stored. Init also keeps a copy of the document's brush, which
 * PutBrushBack writes into the document again and GetMemorySize counts by its area.
 */
#include "editor/lakes/SmoothLakeAlphaCmd.h"

#include "V_Standard/system/V_Assert.h"
#include "V_Terrain/V_Terrain.h"

#include <algorithm>
#include <cstdlib>

namespace
{
// Sizes of the 32-bit layout that the history's memory rule counts.
constexpr uint32_t kSmoothLakeAlphaFixedSize = 162076;
// The ring next to the centre weighs 2, the outer ring 1: 8 × 2 + 16 × 1 beside the centre's own weight.
constexpr int32_t kKernelRadius = 2;
// Has to equal the sum of the ring weights that NewValue hands out. If the kernel changes and this
// does not, an even surface would drift up or down with every step.
constexpr float kRingWeights = 32.0f;
} // namespace

SmoothLakeAlphaCmd::SmoothLakeAlphaCmd() : LakeAlphaCmd(u"Smooth Water Translucency")
{
    m_ShowsFootprint = true;
}

void SmoothLakeAlphaCmd::Init(CMedDoc* pDoc, int32_t centreWeight)
{
    if (!InitFrame(pDoc, false))
        return;
    m_CentreWeight = centreWeight;
    m_Brush = pDoc->m_CurrentBrush;
}

float SmoothLakeAlphaCmd::NewValue(const V_Terrain& terrain, const BrushFootprintEntry& entry, float a)
{
    // Signed 64-bit values let the grid test see positions before the first column or row: column
    // 0 with dx = -2 gives -2, where unsigned arithmetic would wrap to a huge number.
    const int64_t across = terrain.GetNumVertsAcross();
    const int64_t deep = terrain.GetNumVertsDeep();
    const float centreWeight = static_cast<float>(m_CentreWeight);
    float sum = 0.0f;
    for (int32_t dy = -kKernelRadius; dy <= kKernelRadius; ++dy)
        for (int32_t dx = -kKernelRadius; dx <= kKernelRadius; ++dx)
        {
            const float weight = dx == 0 && dy == 0                       ? centreWeight
                                 : std::abs(dx) <= 1 && std::abs(dy) <= 1 ? 2.0f
                                                                          : 1.0f;
            const int64_t column = static_cast<int64_t>(entry.m_Column) + dx;
            const int64_t row = static_cast<int64_t>(entry.m_Row) + dy;
            // Off the grid the centre's own value stands in.
            float value = a;
            if (column >= 0 && row >= 0 && column < across && row < deep)
            {
                const V_TerrainVertex* pOther = terrain.GetVertex(static_cast<uint32_t>(row * across + column));
                if (pOther == nullptr)
                    V_Assert::RaiseAndBreak(u"pOtherVertex", V_THIS_FILE, __LINE__, u"");
                else
                    value = GetTranslucency(pOther->m_ApplicationFlags);
            }
            sum += weight * value;
        }
    // A rate of 0.5 arrives as a centre weight of 50, so the divisor is 82. A centre at 0 among
    // neighbours at 1 then becomes 32 / 82, about 0.39; a larger weight holds the vertex closer to
    // its old value.
    const float divisor = centreWeight + kRingWeights;
    // The divisor is zero only for a centre weight of -32, and the result is then 0.
    const float x = divisor != 0.0f ? sum / divisor : 0.0f;
    return std::clamp(x, 0.0f, 1.0f);
}

void SmoothLakeAlphaCmd::PutBrushBack() const
{
    m_pDoc->m_CurrentBrush = m_Brush;
}

uint32_t SmoothLakeAlphaCmd::GetMemorySize() const
{
    // A brush of 10 × 10 adds 400 bytes to the fixed part.
    return kSmoothLakeAlphaFixedSize +
           4 * (m_Brush.m_Width * m_Brush.m_Height + GetListEntries() + m_ChildCmds.GetSize());
}
