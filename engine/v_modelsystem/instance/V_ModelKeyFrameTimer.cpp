/*
 * Turns a millisecond clock into a position in a key-framed animation, held in m_Alpha with 0 as
 * the beginning and 1 as the end, and then into two key frames and a blend between them. Update
 * moves the alpha by the time since m_StartTime, which is reset on each update, and then wraps,
 * clamps or stops it. UpdateKeyFrames looks the result up in m_pFrameAlphas. That table is pointed
 * to, not copied, so it must outlive its use here. A length must be set through Init or
 * SetFrameData before playing, because the timer stands still at zero.
 */
#include "v_modelsystem/instance/V_ModelKeyFrameTimer.h"

#include "V_Standard/system/V_Assert.h"

#include <cmath>

namespace
{
// An alpha beyond one pass brought back into it, and the passes it went through (forward: the whole passes above 0;
// backward: those below 1). After a long pause at a high speed the count can pass any u32: it saturates, and the
// alpha, whose fraction a float that large no longer holds, starts the pass.
float KeyFrameTimerWrap(float alpha, uint32_t& passes)
{
    // Forward, 2.3 counts 2 passes and leaves 0.3. Backward, -0.25 gives a count of 1.25, so 1
    // pass, and ends at 0.75.
    const float count = alpha > 1.0f ? alpha : std::fabs(alpha - 1.0f);
    // The limit is the largest float below 2 to the 32nd, beyond which the cast would be
    // undefined. Written as a negation so that a NaN is caught here too.
    if (!(count < 4294967040.0f))
    {
        passes = 0xFFFFFFFFu;
        return alpha > 1.0f ? 0.0f : 1.0f;
    }
    passes = static_cast<uint32_t>(count);
    return alpha > 1.0f ? alpha - static_cast<float>(passes) : alpha + static_cast<float>(passes);
}
} // namespace

V_ModelKeyFrameTimer& V_ModelKeyFrameTimer::operator=(const V_ModelKeyFrameTimer& other)
{
    if (&other == this)
        return *this;
    // The target keeps its own wrap flag; the rest of the state is copied, including the pointer
    // to the same alpha table.
    const bool hasWrapped = m_HasWrapped;
    m_FrameCount = other.m_FrameCount;
    m_Length = other.m_Length;
    m_InvLength = other.m_InvLength;
    m_pFrameAlphas = other.m_pFrameAlphas;
    m_Alpha = other.m_Alpha;
    m_Speed = other.m_Speed;
    m_IsPlaying = other.m_IsPlaying;
    m_IsPaused = other.m_IsPaused;
    m_IsLooping = other.m_IsLooping;
    m_HasStopAlpha = other.m_HasStopAlpha;
    m_StopAlpha = other.m_StopAlpha;
    m_PrecedingKeyFrame = other.m_PrecedingKeyFrame;
    m_FollowingKeyFrame = other.m_FollowingKeyFrame;
    m_KeyFrameAlpha = other.m_KeyFrameAlpha;
    m_WrapCount = other.m_WrapCount;
    m_DeltaAlpha = other.m_DeltaAlpha;
    m_DeltaTime = other.m_DeltaTime;
    m_StartTime = other.m_StartTime;
    m_HasWrapped = hasWrapped;
    return *this;
}

void V_ModelKeyFrameTimer::Clear()
{
    m_FrameCount = 0;
    m_Length = 0.0f;
    m_InvLength = 0.0f;
    m_pFrameAlphas = nullptr;
    m_Alpha = 0.0f;
    m_Speed = 0.0f;
    m_IsPlaying = false;
    m_IsPaused = false;
    m_IsLooping = false;
    m_HasStopAlpha = false;
    m_StopAlpha = 0.0f;
    m_PrecedingKeyFrame = 0;
    m_FollowingKeyFrame = 0;
    m_KeyFrameAlpha = 0.0f;
    m_WrapCount = 0;
    m_DeltaAlpha = 0.0f;
    m_DeltaTime = 0.0f;
    m_StartTime = 0;
    m_HasWrapped = false;
}

void V_ModelKeyFrameTimer::Init(uint32_t frameCount, float length, const float* pFrameAlphas)
{
    // The speed survives Init, so it may be set beforehand; a negative one makes the timer begin
    // at the far end.
    const float speed = m_Speed;
    Clear();
    m_Speed = speed;
    if (m_Speed < 0.0f)
        m_Alpha = 1.0f;
    SetFrameData(frameCount, length, pFrameAlphas);
}

void V_ModelKeyFrameTimer::SetFrameData(uint32_t frameCount, float length, const float* pFrameAlphas)
{
    m_FrameCount = frameCount;
    m_Length = length;
    // A zero length stores a zero inverse, which avoids a division by zero and makes SetTime give
    // alpha 0.
    m_InvLength = length != 0.0f ? 1.0f / length : 0.0f;
    m_pFrameAlphas = pFrameAlphas;
}

// Leaves m_Alpha alone, so playing goes on from the present position; Stop is what rewinds. The
// key frames go to the starting end until they are next updated.
void V_ModelKeyFrameTimer::Start(bool looping, uint32_t time)
{
    m_IsLooping = looping;
    m_IsPlaying = true;
    m_IsPaused = false;
    m_HasStopAlpha = false;
    m_StartTime = time;
    ResetKeyFrames();
}

void V_ModelKeyFrameTimer::PlayToAlpha(uint32_t time, float alpha)
{
    V_ASSERT(alpha >= 0.0f && alpha <= 1.0f);
    m_StopAlpha = alpha;
    m_IsPlaying = true;
    m_IsPaused = false;
    m_IsLooping = false;
    m_HasStopAlpha = true;
    m_StartTime = time;
    ResetKeyFrames();
}

void V_ModelKeyFrameTimer::PlayToFrame(uint32_t time, uint32_t frame)
{
    V_ASSERT(frame < m_FrameCount);
    V_ASSERT(m_pFrameAlphas);
    if (frame < m_FrameCount && m_pFrameAlphas)
        PlayToAlpha(time, m_pFrameAlphas[frame]);
}

void V_ModelKeyFrameTimer::Stop()
{
    m_IsPlaying = false;
    m_IsPaused = false;
    // Rewinds to the end from which the speed sets out: 1 for backward play, otherwise 0.
    m_Alpha = m_Speed < 0.0f ? 1.0f : 0.0f;
    ResetKeyFrames();
}

void V_ModelKeyFrameTimer::Pause()
{
    if (m_IsPlaying)
        m_IsPaused = true;
}

void V_ModelKeyFrameTimer::Resume(uint32_t time)
{
    if (!m_IsPaused)
        return;
    m_IsPaused = false;
    // Counts from now on, so the time spent paused is not played.
    m_StartTime = time;
}

float V_ModelKeyFrameTimer::GetDelta(uint32_t time) const
{
    // Unsigned, so a millisecond counter that wrapped still gives a small positive difference.
    const uint32_t difference = time - m_StartTime;
    // Seconds scaled by speed: 500 ms at speed 2 gives 1.0, and a negative speed gives a negative
    // delta.
    return static_cast<float>(difference) * m_Speed * 0.001f;
}

bool V_ModelKeyFrameTimer::Advances(float delta) const
{
    return delta != 0.0f && m_IsPlaying && !m_IsPaused && m_Length > 0.0f;
}

void V_ModelKeyFrameTimer::Update(uint32_t time, bool updateKeyFrames)
{
    // Cleared before anything can return, so a held timer reports no movement and no wrap from an
    // earlier update.
    m_DeltaAlpha = 0.0f;
    m_WrapCount = 0;
    m_HasWrapped = false;
    const float delta = GetDelta(time);
    m_DeltaTime = delta;
    // Always, also while paused or stopped, so that a held timer does not catch up later.
    m_StartTime = time;
    if (!Advances(delta))
        return;

    // Half a second on a length of 2 moves the alpha by 0.25.
    m_DeltaAlpha = delta * m_InvLength;
    m_Alpha += m_DeltaAlpha;
    // Tested in the direction of play and before the range checks, so an overshoot past 1 still
    // lands on the stop alpha instead of being treated as the end.
    if (m_HasStopAlpha && (m_Speed >= 0.0f ? m_Alpha >= m_StopAlpha : m_Alpha <= m_StopAlpha))
    {
        m_Alpha = m_StopAlpha;
        m_IsPlaying = false;
    }
    // Strictly greater: an alpha of exactly 1 neither wraps nor stops until a later update carries
    // it past.
    if (m_Alpha > 1.0f)
    {
        if (m_IsLooping)
        {
            m_Alpha = KeyFrameTimerWrap(m_Alpha, m_WrapCount);
            m_HasWrapped = true;
        }
        else
        {
            m_Alpha = 1.0f;
            m_IsPlaying = false;
        }
    }
    else if (m_Alpha < 0.0f)
    {
        if (m_IsLooping)
        {
            m_Alpha = KeyFrameTimerWrap(m_Alpha, m_WrapCount);
            m_HasWrapped = true;
        }
        else
        {
            m_Alpha = 0.0f;
            m_IsPlaying = false;
        }
    }
    if (updateKeyFrames)
        UpdateKeyFrames();
}

// Works out where Update would put the alpha at the given time without changing the timer. The
// optional count is zero unless a looping timer wraps.
float V_ModelKeyFrameTimer::GetAlphaAt(uint32_t time, uint32_t* pWrapCount) const
{
    if (pWrapCount)
        *pWrapCount = 0;
    const float delta = GetDelta(time);
    if (!Advances(delta))
        return m_Alpha;
    float alpha = m_Alpha + delta * m_InvLength;
    if (m_HasStopAlpha && (m_Speed >= 0.0f ? alpha > m_StopAlpha : alpha < m_StopAlpha))
        alpha = m_StopAlpha;
    if (alpha > 1.0f)
    {
        if (!m_IsLooping)
            return 1.0f;
        uint32_t passes = 0;
        alpha = KeyFrameTimerWrap(alpha, passes);
        if (pWrapCount)
            *pWrapCount = passes;
        return alpha;
    }
    if (alpha < 0.0f)
    {
        if (!m_IsLooping)
            return 0.0f;
        uint32_t passes = 0;
        alpha = KeyFrameTimerWrap(alpha, passes);
        if (pWrapCount)
            *pWrapCount = passes;
        return alpha;
    }
    return alpha;
}

// Judges by the alpha, not by m_IsPlaying, so a timer that halted at a stop alpha of 0.5 does not
// count as finished.
bool V_ModelKeyFrameTimer::IsFinished() const
{
    if (m_Length == 0.0f)
        return true;
    if (m_IsLooping)
        return false;
    return m_Speed >= 0.0f ? m_Alpha >= 1.0f : m_Alpha <= 0.0f;
}

void V_ModelKeyFrameTimer::SetAlpha(float alpha)
{
    V_ASSERT(alpha >= 0.0f && alpha <= 1.0f);
    m_Alpha = alpha;
    UpdateKeyFrames();
}

void V_ModelKeyFrameTimer::SetFrame(uint32_t frame)
{
    V_ASSERT(frame < m_FrameCount);
    V_ASSERT(m_pFrameAlphas);
    if (frame >= m_FrameCount || !m_pFrameAlphas)
        return;
    m_Alpha = m_pFrameAlphas[frame];
    UpdateKeyFrames();
}

// Also moves the clock base, so the next Update measures from this time and does not add what
// passed before it.
void V_ModelKeyFrameTimer::SetAlphaAndTime(uint32_t time, float alpha, bool updateKeyFrames)
{
    m_StartTime = time;
    m_Alpha = alpha;
    if (updateKeyFrames)
        UpdateKeyFrames();
}

void V_ModelKeyFrameTimer::SetTime(float seconds)
{
    // With a length of 4, 3 seconds give 0.75. The result is not clamped; UpdateKeyFrames copes
    // with values beyond the table.
    m_Alpha = seconds * m_InvLength;
    UpdateKeyFrames();
}

void V_ModelKeyFrameTimer::ResetKeyFrames()
{
    // With ten key frames, backward play begins at number 9. The zero count is tested because
    // subtracting 1 from it would wrap.
    const uint32_t frame = m_Speed >= 0.0f || m_FrameCount == 0 ? 0 : m_FrameCount - 1;
    m_PrecedingKeyFrame = frame;
    m_FollowingKeyFrame = frame;
    m_KeyFrameAlpha = 0.0f;
    m_WrapCount = 0;
    m_DeltaAlpha = 0.0f;
    m_DeltaTime = 0.0f;
}

void V_ModelKeyFrameTimer::UpdateKeyFrames()
{
    // With fewer than two key frames there is nothing to blend between.
    if (m_FrameCount < 2)
    {
        m_PrecedingKeyFrame = 0;
        m_FollowingKeyFrame = 0;
        m_KeyFrameAlpha = 0.0f;
        return;
    }
    V_ASSERT(m_pFrameAlphas);
    if (!m_pFrameAlphas)
        return;
    const float* alphas = m_pFrameAlphas;
    const uint32_t last = m_FrameCount - 1;
    // An alpha outside the table (one the table's ends do not reach, or a position set without a range check)
    // holds the end key frame rather than reading beyond the table.
    if (!(m_Alpha > alphas[0]))
    {
        m_PrecedingKeyFrame = 0;
        m_FollowingKeyFrame = 0;
        m_KeyFrameAlpha = 0.0f;
        return;
    }
    // If the table ends at 0.9, an alpha of 0.95 holds the last key frame.
    if (!(m_Alpha < alphas[last]))
    {
        m_PrecedingKeyFrame = last;
        m_FollowingKeyFrame = last;
        m_KeyFrameAlpha = 0.0f;
        return;
    }
    // Starts where evenly spaced key frames would put the alpha, so the search usually ends at once.
    uint32_t guess = static_cast<uint32_t>(static_cast<float>(last) * m_Alpha);
    // A table reaching beyond 1 admits an alpha above 1, which would put the guess past the last
    // entry.
    if (guess > last)
        guess = last;
    // A table that does not rise everywhere may bracket nothing: the guessed key frame is held then.
    m_PrecedingKeyFrame = guess;
    m_FollowingKeyFrame = guess;
    bool found = false;
    if (alphas[guess] <= m_Alpha)
    {
        // The guessed entry is not above the alpha, so the bracket can first close one entry later
        // and frame - 1 stays in range.
        for (uint32_t frame = guess; frame <= last; ++frame)
        {
            if (alphas[frame] == m_Alpha)
            {
                m_PrecedingKeyFrame = frame;
                m_FollowingKeyFrame = frame;
                m_KeyFrameAlpha = 0.0f;
                return;
            }
            if (alphas[frame] > m_Alpha)
            {
                m_PrecedingKeyFrame = frame - 1;
                m_FollowingKeyFrame = frame;
                found = true;
                break;
            }
        }
    }
    else
    {
        // The test comes before the decrement, so the loop visits guess down to 0 without the
        // unsigned index wrapping. The guessed entry is above the alpha, so frame + 1 is at most
        // the guess.
        for (uint32_t frame = guess + 1; frame-- > 0;)
        {
            if (alphas[frame] == m_Alpha)
            {
                m_PrecedingKeyFrame = frame;
                m_FollowingKeyFrame = frame;
                m_KeyFrameAlpha = 0.0f;
                return;
            }
            if (alphas[frame] < m_Alpha)
            {
                m_PrecedingKeyFrame = frame;
                m_FollowingKeyFrame = frame + 1;
                found = true;
                break;
            }
        }
    }
    // The second condition also keeps the divisor below from being zero.
    if (!found || !(alphas[m_PrecedingKeyFrame] < alphas[m_FollowingKeyFrame]))
    {
        m_FollowingKeyFrame = m_PrecedingKeyFrame;
        m_KeyFrameAlpha = 0.0f;
        return;
    }
    const float first = alphas[m_PrecedingKeyFrame];
    // With a table of 0, 0.1, 0.2, 0.5, 1 and an alpha of 0.6, the guess is 2, the search stops at
    // 4, and the blend from 3 to 4 is 0.1 / 0.5 = 0.2.
    m_KeyFrameAlpha = (m_Alpha - first) / (alphas[m_FollowingKeyFrame] - first);
}
