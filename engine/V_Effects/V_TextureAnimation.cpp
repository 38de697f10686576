/*
 * Plays a sequence of textures: SetData takes a definition handle and sets the starting position,
 * Start sets the clock, and Update passes the elapsed time to V_FrameTiming, whose current frame
 * GetCurrentTexture turns into a texture. The definition is not cached but looked up by handle
 * whenever it is needed. SetData also stops the clock, so each new definition needs another Start
 * before Update has any effect.
 */
#include "V_Effects/V_TextureAnimation.h"

#include "V_Effects/V_EffectRandom.h"
#include "V_Standard/system/V_Assert.h"

void V_TextureAnimation::Kill()
{
    m_hData = nullptr;
    m_IsStarted = false;
    m_LastUpdateTime = 0xFFFFFFFFu;
    m_Timing = V_FrameTiming{};
    m_FrameTime = 0;
}

V_TextureAnimationData* V_TextureAnimation::GetData() const
{
    return V_TextureAnimationDataManager::GetElement(m_hData);
}

bool V_TextureAnimation::SetData(V_TextureAnimationDataHandle hData)
{
    // Comes before the null test, so a null handle also drops the old definition and stops the
    // clock.
    Kill();
    if (!hData)
        return false;
    m_hData = hData;
    const V_TextureAnimationData* pTextureAnimationData = GetData();
    V_ASSERT(pTextureAnimationData);
    if (!pTextureAnimationData)
        return true;
    m_Timing.m_IsReverse = false;
    m_Timing.m_CurrentFrame = 0;
    m_Timing.m_Position = 0;
    m_FrameTime = pTextureAnimationData->GetFrameTime();
    const uint32_t mode = pTextureAnimationData->GetPlayMode();
    if (mode == V_TEXTURE_ANIMATION_REVERSE_ONCE || mode == V_TEXTURE_ANIMATION_REVERSE_LOOP)
    {
        // Frame 0, running backwards from its end.
        m_Timing.m_IsReverse = true;
        m_Timing.m_Position = m_FrameTime;
    }
    return true;
}

void V_TextureAnimation::Start(uint32_t time)
{
    // A repeated Start is ignored; otherwise it would move the clock forward and lose the time
    // since the last Update.
    if (m_IsStarted)
        return;
    m_LastUpdateTime = time;
    m_IsStarted = true;
}

void V_TextureAnimation::Rewind()
{
    m_Timing.m_Position = 0;
    m_Timing.m_CurrentFrame = 0;
}

void V_TextureAnimation::RandomizeFrame()
{
    const V_TextureAnimationData* pData = GetData();
    if (!pData)
        return;
    const uint32_t count = pData->GetFrameCount();
    m_Timing.m_CurrentFrame = count >= 2 ? V_EffectRandom::GetRandomInt(count - 1) : 0;
    m_Timing.m_Position = 0;
}

void V_TextureAnimation::Update(uint32_t time)
{
    const V_TextureAnimationData* pData = GetData();
    if (!m_IsStarted || !pData)
        return;
    // Unsigned subtraction survives a wrap of the clock: from 0xFFFFFFFB to 5 gives 10.
    const uint32_t elapsed = time - m_LastUpdateTime;
    if (elapsed == 0)
        return;
    m_LastUpdateTime = time;
    m_Timing.Step(elapsed, m_FrameTime, pData->GetFrameCount(), static_cast<int32_t>(pData->GetPlayMode()));
}

bool V_TextureAnimation::IsFinished() const
{
    const V_TextureAnimationData* pData = GetData();
    if (!pData)
        return false;
    // A forward run ends at the total length of its frames, a reverse run at 0; the other modes
    // never finish.
    if (pData->GetPlayMode() == V_TEXTURE_ANIMATION_ONCE)
        return m_Timing.m_Position >= V_FrameTiming::GetTotal(m_FrameTime, pData->GetFrameCount());
    if (pData->GetPlayMode() == V_TEXTURE_ANIMATION_REVERSE_ONCE)
        return m_Timing.m_Position <= 0;
    return false;
}

HVTEXTURE V_TextureAnimation::GetCurrentTexture() const
{
    const V_TextureAnimationData* pData = GetData();
    if (!pData || m_Timing.m_CurrentFrame >= pData->GetFrameCount())
        return nullptr;
    return pData->GetTexture(m_Timing.m_CurrentFrame);
}
