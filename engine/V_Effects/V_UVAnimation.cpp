/*
 * Produces the four texture coordinates of a sprite, either by stepping through the frames of a
 * definition or by scrolling a window across its texture. SetData or SetDataPointer resets the
 * object and Restart picks the first frame, turn and speeds; after Start, Update advances the
 * timing or the scroll offset and ComputeUVs rebuilds m_UVs. Random choices come from one
 * generator shared by all instances, so each draw affects what the others get next. Reset keeps
 * the alternating flip, which lets one object switch sides from run to run.
 */
#include "V_Effects/V_UVAnimation.h"

#include "V_Effects/V_EffectRandom.h"
#include "V_Standard/math/V_Random.h"
#include "V_Standard/system/V_Assert.h"

#include <algorithm>
#include <cmath>

namespace
{
// Wraps one axis of a scroll offset: below zero (with the whole window off the texture) it comes back into
// [0, period); above the period it comes back into (0, period]. An offset equal to the period stays.
float WrapScrollOffset(float offset, float period, float limit)
{
    // The window must have left the texture completely. With period 1 and limit 0.25, -0.1 stays
    // as it is, while -1.5 becomes -0.5 and then 0.5.
    if (offset < 0.0f && offset + limit < 0.0f)
    {
        offset = std::fmod(offset, period);
        if (offset < 0.0f)
            offset += period;
    }
    if (offset > period)
    {
        const float rest = std::fmod(offset, period);
        // An exact multiple lands on the period, not on 0: with period 1, 2.0 gives 1.0 and 2.25
        // gives 0.25.
        offset = rest == 0.0f ? period : rest;
    }
    return offset;
}
} // namespace

V_Random& V_UVAnimation::GetGenerator()
{
    // Built on first use, so it is ready even if an animation is set up during static
    // initialization.
    static V_Random s_Generator;
    return s_Generator;
}

V_UVAnimation::V_UVAnimation()
{
    Reset();
    // Set here because Reset leaves it alone; clearing it there would make every run start on the
    // same side.
    m_AlternateFlip = 0;
}

V_UVAnimation::~V_UVAnimation()
{
    Reset();
}

void V_UVAnimation::Reset()
{
    m_hData = nullptr;
    m_pData = nullptr;
    m_IsStarted = false;
    m_LastUpdateTime = 0xFFFFFFFFu;
    m_Timing = V_FrameTiming{};
    m_FrameTime = 0;
    m_StartFrame = 0;
    m_ScrollSpeedU = m_ScrollSpeedV = 0.0f;
    m_ScrollOffsetU = m_ScrollOffsetV = 0.0f;
    m_Rotation = 0;
    m_Flip = 0;
    for (V_UV& uv : m_UVs)
        uv.Clear();
}

bool V_UVAnimation::SetData(V_UVAnimationDataHandle hData)
{
    Reset();
    if (!hData)
        return false;
    m_hData = hData;
    Restart(GetData());
    return true;
}

bool V_UVAnimation::SetDataPointer(V_UVAnimationData* pData)
{
    // Clears any handle as well, so only one source of the definition is set at a time.
    Reset();
    if (!pData)
        return false;
    // Kept as a plain pointer and read on later calls, so the definition must outlive its use here
    // or be dropped through Reset.
    m_pData = pData;
    Restart(pData);
    return true;
}

V_UVAnimationData* V_UVAnimation::GetData() const
{
    return m_pData ? m_pData : V_UVAnimationDataManager::GetElement(m_hData);
}

void V_UVAnimation::Start(uint32_t time)
{
    if (m_IsStarted)
        return;
    m_LastUpdateTime = time;
    m_IsStarted = true;
}

// Moves only the timing; m_UVs keep showing the old frame until RefreshUVs or another
// recomputation.
void V_UVAnimation::ApplyFirstFrame()
{
    if (const V_UVAnimationData* pData = GetData())
        ApplyFirstFrame(*pData);
}

void V_UVAnimation::ApplyFirstFrame(const V_UVAnimationData& data)
{
    const uint32_t total = data.GetTotalFrames();
    switch (data.GetFirstFrameType())
    {
    case V_UVA_FIRST_FRAME_FIRST:
        m_Timing.m_CurrentFrame = 0;
        m_Timing.m_Position = 0;
        return;
    case V_UVA_FIRST_FRAME_RANDOM:
        m_Timing.m_CurrentFrame = GetGenerator().GetInteger(total);
        break;
    // Reset clears m_StartFrame, so right after SetData this gives frame 0; a frame stored by
    // SetFrame counts when ApplyFirstFrame runs again.
    case V_UVA_FIRST_FRAME_START:
        // The definition may have lost frames since the start frame was chosen.
        m_Timing.m_CurrentFrame = m_StartFrame < total ? m_StartFrame : total - 1;
        break;
    case V_UVA_FIRST_FRAME_LAST:
        m_Timing.m_CurrentFrame = total - 1;
        break;
    default:
        return;
    }
    // A frame's start, within the run's bounded length: frame counts and times of a file may be any 32-bit values.
    const uint64_t start = static_cast<uint64_t>(m_Timing.m_CurrentFrame) * m_FrameTime;
    // Frame 3 at a frame time of 40 starts at position 120. The product is formed in 64 bits,
    // since 100000 frames in at 100000 each would overflow 32.
    m_Timing.m_Position = static_cast<int64_t>(
        std::min(start, static_cast<uint64_t>(V_FrameTiming::GetTotal(m_FrameTime, total))));
}

void V_UVAnimation::ChooseTurn(const V_UVAnimationData& data)
{
    V_Random& random = GetGenerator();
    switch (data.GetRandomTurn())
    {
    case V_UVA_RANDOM_TURN_NONE:
        m_Rotation = data.GetRotation();
        m_Flip = data.GetFlip();
        break;
    case V_UVA_RANDOM_TURN_ROTATION:
        m_Rotation = static_cast<int32_t>(random.GetInteger(4));
        m_Flip = data.GetFlip();
        break;
    case V_UVA_RANDOM_TURN_FLIP:
        m_Rotation = data.GetRotation();
        m_Flip = static_cast<int32_t>(random.GetInteger(4));
        break;
    case V_UVA_RANDOM_TURN_BOTH:
        m_Rotation = static_cast<int32_t>(random.GetInteger(4));
        m_Flip = static_cast<int32_t>(random.GetInteger(4));
        break;
    case V_UVA_RANDOM_TURN_FLIP_LEFT_RIGHT:
        m_Rotation = data.GetRotation();
        m_Flip = random.GetInteger(2) ? V_UVA_FLIP_LEFT_RIGHT : V_UVA_FLIP_NONE;
        break;
    case V_UVA_RANDOM_TURN_FLIP_TOP_BOTTOM:
        m_Rotation = data.GetRotation();
        m_Flip = random.GetInteger(2) ? V_UVA_FLIP_TOP_BOTTOM : V_UVA_FLIP_NONE;
        break;
    case V_UVA_RANDOM_TURN_ALTERNATE_LEFT_RIGHT:
    case V_UVA_RANDOM_TURN_ALTERNATE_TOP_BOTTOM:
        m_Rotation = data.GetRotation();
        // Toggles before use: after construction the first run is flipped, the second is not, the
        // third is flipped again.
        m_AlternateFlip = m_AlternateFlip ? 0 : 1;
        m_Flip = !m_AlternateFlip                                                 ? V_UVA_FLIP_NONE
                 : data.GetRandomTurn() == V_UVA_RANDOM_TURN_ALTERNATE_LEFT_RIGHT ? V_UVA_FLIP_LEFT_RIGHT
                                                                                  : V_UVA_FLIP_TOP_BOTTOM;
        break;
    default:
        break;
    }
}

void V_UVAnimation::Restart(V_UVAnimationData* pData)
{
    V_ASSERT(pData);
    if (!pData)
        return;
    V_Random& random = GetGenerator();
    m_Timing.m_IsReverse = false;
    m_FrameTime = pData->GetFrameTime();
    // The spread only adds to the frame time, and must be in place before ApplyFirstFrame
    // multiplies by it.
    if (pData->GetFrameTimeSpread())
        m_FrameTime += random.GetInteger(pData->GetFrameTimeSpread());
    ApplyFirstFrame(*pData);
    ChooseTurn(*pData);
    const int32_t wrap = pData->GetWrap();
    if (wrap == V_UVA_WRAP_REVERSE_ONCE || wrap == V_UVA_WRAP_REVERSE_LOOP)
    {
        // A reverse run starts at the end of its start frame.
        m_Timing.m_Position += m_FrameTime;
        m_Timing.m_IsReverse = true;
    }
    if (wrap == V_UVA_WRAP_SCROLL)
    {
        pData->GetOrigin(m_ScrollOffsetU, m_ScrollOffsetV);
        float spreadU = 0.0f;
        float spreadV = 0.0f;
        pData->GetScrollSpeed(m_ScrollSpeedU, m_ScrollSpeedV);
        pData->GetScrollSpeedSpread(spreadU, spreadV);
        if (spreadU != 0.0f)
            m_ScrollSpeedU += V_EffectRandom::Draw(random, spreadU) - spreadU * 0.5f;
        if (spreadV != 0.0f)
            m_ScrollSpeedV += V_EffectRandom::Draw(random, spreadV) - spreadV * 0.5f;
        // Scrolling has no frames, so this discards what ApplyFirstFrame chose above.
        m_Timing.m_CurrentFrame = 0;
        m_Timing.m_Position = 0;
        m_FrameTime = 0;
        m_Timing.m_IsReverse = false;
    }
    ComputeUVs(*pData);
}

void V_UVAnimation::ComputeUVs(const V_UVAnimationData& data)
{
    if (data.IsScrolling())
        data.GetScrollUVs(m_UVs, m_Rotation, m_Flip, m_ScrollOffsetU, m_ScrollOffsetV);
    else
        data.GetFrameUVs(m_UVs, m_Timing.m_CurrentFrame, m_Rotation, m_Flip);
}

// Also stores the frame as the start frame. Numbers past the end are clamped, so 12 of 8 frames
// becomes 7; the timing position is not moved.
void V_UVAnimation::SetFrame(uint32_t frame)
{
    const V_UVAnimationData* pData = GetData();
    if (!pData)
        return;
    if (frame >= pData->GetTotalFrames())
        frame = pData->GetTotalFrames() - 1;
    m_StartFrame = m_Timing.m_CurrentFrame = frame;
    ComputeUVs(*pData);
}

void V_UVAnimation::RefreshUVs()
{
    if (const V_UVAnimationData* pData = GetData())
        ComputeUVs(*pData);
}

void V_UVAnimation::Update(uint32_t time)
{
    const V_UVAnimationData* pData = GetData();
    if (!m_IsStarted || !pData || time == m_LastUpdateTime)
        return;
    const uint32_t elapsed = time - m_LastUpdateTime;
    m_LastUpdateTime = time;
    if (pData->IsScrolling())
    {
        // The offset cannot change, so the coordinates already computed remain valid.
        if (m_ScrollSpeedU == 0.0f && m_ScrollSpeedV == 0.0f)
            return;
        // Speeds are per second and times in milliseconds: 0.5 over 16 ms moves the offset by
        // 0.008.
        m_ScrollOffsetU += m_ScrollSpeedU * static_cast<float>(elapsed) * 0.001f;
        m_ScrollOffsetV += m_ScrollSpeedV * static_cast<float>(elapsed) * 0.001f;
        float periodU = 1.0f;
        float periodV = 1.0f;
        float limitU = 0.0f;
        float limitV = 0.0f;
        // Without mirroring, the frame size is the limit, so an offset wraps below zero only once
        // the whole frame is past the edge.
        pData->GetFrameSize(limitU, limitV);
        switch (pData->GetMirror())
        {
        case V_UVA_MIRROR_U:
            // A mirrored axis repeats after two units, the texture and its reflection; wrapping
            // after one would jump to the reflected copy.
            periodU = limitU = 2.0f;
            periodV = limitV = 1.0f;
            break;
        case V_UVA_MIRROR_V:
            periodU = limitU = 1.0f;
            periodV = limitV = 2.0f;
            break;
        case V_UVA_MIRROR_BOTH:
            periodU = limitU = periodV = limitV = 2.0f;
            break;
        default:
            break;
        }
        m_ScrollOffsetU = WrapScrollOffset(m_ScrollOffsetU, periodU, limitU);
        m_ScrollOffsetV = WrapScrollOffset(m_ScrollOffsetV, periodV, limitV);
        ComputeUVs(*pData);
        return;
    }
    // Coordinates are rebuilt only when Step returns true, which spares the work on other updates.
    if (m_Timing.Step(elapsed, m_FrameTime, pData->GetTotalFrames(), pData->GetWrap()))
        ComputeUVs(*pData);
}

// Reads four entries, so a triangle's caller must supply four too. The next ComputeUVs overwrites
// them.
void V_UVAnimation::SetUVs(const V_UV* pUVs)
{
    if (!pUVs)
        return;
    for (uint32_t i = 0; i < 4; ++i)
        m_UVs[i] = pUVs[i];
}

void V_UVAnimation::SetVertexUV(int32_t vertex, const V_UV& uv)
{
    V_ASSERT(vertex > V_UVA_VERTEX_INVALID);
    V_ASSERT(vertex < V_UVA_VERTEX_TOTAL);
    // Repeats the asserted bounds so that a bad index is ignored rather than written outside
    // m_UVs.
    if (vertex > V_UVA_VERTEX_INVALID && vertex < V_UVA_VERTEX_TOTAL)
        m_UVs[vertex] = uv;
}

bool V_UVAnimation::IsFinished() const
{
    const V_UVAnimationData* pData = GetData();
    if (!pData)
        return false;
    if (pData->GetWrap() == V_UVA_WRAP_ONCE)
        return m_Timing.m_Position >= V_FrameTiming::GetTotal(m_FrameTime, pData->GetTotalFrames());
    // Positions are whole numbers, so this means 0 or below. Looping and scrolling runs never
    // finish.
    if (pData->GetWrap() == V_UVA_WRAP_REVERSE_ONCE)
        return m_Timing.m_Position < 1;
    return false;
}

int32_t V_UVAnimation::GetShape() const
{
    const V_UVAnimationData* pData = GetData();
    // Without a definition the shape is a quad, so the counts below give 2 triangles, 6 indices
    // and 4 vertices; any other shape gives 1, 3 and 3.
    return pData ? pData->GetShape() : V_UVA_SHAPE_QUAD;
}

HVTEXTURE V_UVAnimation::GetTexture() const
{
    const V_UVAnimationData* pData = GetData();
    return pData ? pData->GetTexture() : nullptr;
}

bool V_UVAnimation::GetDataFlag() const
{
    const V_UVAnimationData* pData = GetData();
    return pData && pData->GetDataFlag();
}

uint32_t V_UVAnimation::GetTrianglesPerSprite() const
{
    return GetShape() == V_UVA_SHAPE_QUAD ? 2 : 1;
}

uint32_t V_UVAnimation::GetIndicesPerSprite() const
{
    return GetTrianglesPerSprite() * 3;
}

uint32_t V_UVAnimation::GetVerticesPerSprite() const
{
    return GetShape() == V_UVA_SHAPE_QUAD ? 4 : 3;
}

void V_UVAnimation::GetScrollOffset(float& u, float& v) const
{
    u = m_ScrollOffsetU;
    v = m_ScrollOffsetV;
}

// Returns this run's speed with its random spread included, which can differ from the
// definition's.
void V_UVAnimation::GetScrollSpeed(float& u, float& v) const
{
    u = m_ScrollSpeedU;
    v = m_ScrollSpeedV;
}
