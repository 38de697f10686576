/*
 * Moves a position by the elapsed time, brings it back into the run as the play mode asks and
 * divides it by the frame time to get the frame. Position and direction carry over from step to
 * step.
 */
#include "V_Effects/V_FrameTiming.h"

#include <algorithm>

namespace
{
constexpr int64_t kLongestRun = int64_t{1} << 60;
} // namespace

int64_t V_FrameTiming::GetTotal(uint32_t frameTime, uint32_t frameCount)
{
    // Two 32-bit factors fit in 64 unsigned bits but may exceed the signed range, hence the cap
    // before the cast.
    const uint64_t total = static_cast<uint64_t>(frameTime) * frameCount;
    return static_cast<int64_t>(std::min<uint64_t>(total, kLongestRun));
}

// Wrapping is arithmetic rather than repeated addition, so one long step costs no more than a short one.
bool V_FrameTiming::Step(uint32_t elapsed, uint32_t frameTime, uint32_t frameCount, int32_t playMode)
{
    if (frameCount < 2 || frameTime == 0)
        return false;
    m_Position += m_IsReverse ? -static_cast<int64_t>(elapsed) : static_cast<int64_t>(elapsed);
    const int64_t total = GetTotal(frameTime, frameCount);
    switch (playMode)
    {
    case 1:
        if (m_Position >= total)
            m_Position %= total;
        break;
    case 4:
        if (m_Position <= 0)
        {
            // The remainder keeps its sign: for a total of 400, -450 becomes -50 and then 350.
            m_Position %= total;
            if (m_Position <= 0)
                m_Position += total;
        }
        break;
    case 2:
        if (m_Position >= total)
        {
            m_IsReverse = true;
            // With 4 frames of 100 ms, 450 turns back to 250, frame 2, so the last frame is not
            // played twice.
            m_Position = total - m_Position % total - frameTime;
        }
        else if (m_Position <= 0)
        {
            m_IsReverse = false;
            m_Position = static_cast<int64_t>(frameTime) - m_Position;
        }
        break;
    case 3:
        if (m_CurrentFrame == 0)
            return false;
        break;
    default:
        if (m_CurrentFrame >= frameCount - 1)
            return false;
        break;
    }
    m_Position = std::clamp<int64_t>(m_Position, 0, total);
    // A position equal to the total would give frameCount, one past the last frame.
    const uint32_t frame =
        static_cast<uint32_t>(std::min<int64_t>(m_Position / frameTime, static_cast<int64_t>(frameCount) - 1));
    if (frame == m_CurrentFrame)
        return false;
    m_CurrentFrame = frame;
    return true;
}
