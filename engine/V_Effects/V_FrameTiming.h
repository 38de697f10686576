#pragma once
// The frame clock that UV animations and texture animations share: a position in milliseconds within a run of
// equal frames, moved forwards or backwards and wrapped by a play mode (0 once, 1 loop, 2 ping-pong, 3 reverse
// once, 4 reverse loop; other values play once).

#include <cstdint>

struct V_FrameTiming
{
    // Time within the run; -1 until an animation is bound.
    int64_t m_Position = -1;
    uint32_t m_CurrentFrame = 0;
    bool m_IsReverse = false;

    // Advances by elapsed milliseconds. With fewer than two frames or frames of no time nothing moves. Answers
    // whether the current frame changed.
    bool Step(uint32_t elapsed, uint32_t frameTime, uint32_t frameCount, int32_t playMode);

    // The run's length, bounded so that positions stay far inside 64 bits.
    static int64_t GetTotal(uint32_t frameTime, uint32_t frameCount);
};
