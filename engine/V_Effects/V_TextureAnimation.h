/*
 * Joins a definition handle to a clock and a frame position: SetData selects, Start sets the
 * clock, Update advances, and the getters read the result.
 */
#pragma once
// One running texture animation: which texture of its definition shows now.

#include "V_Effects/V_FrameTiming.h"
#include "V_Effects/data/V_TextureAnimationData.h"

#include <cstdint>

class V_TextureAnimation
{
public:
    V_TextureAnimation() = default;
    ~V_TextureAnimation() { Kill(); }
    V_TextureAnimation(const V_TextureAnimation&) = delete;
    V_TextureAnimation& operator=(const V_TextureAnimation&) = delete;

    void Kill();
    bool SetData(V_TextureAnimationDataHandle hData);
    V_TextureAnimationData* GetData() const;
    void Start(uint32_t time);
    void Rewind();
    void RandomizeFrame();
    void Update(uint32_t time);
    bool IsFinished() const;
    HVTEXTURE GetCurrentTexture() const;

    bool IsStarted() const { return m_IsStarted; }
    bool IsReverse() const { return m_Timing.m_IsReverse; }
    int64_t GetPosition() const { return m_Timing.m_Position; }
    uint32_t GetCurrentFrame() const { return m_Timing.m_CurrentFrame; }

private:
    V_TextureAnimationDataHandle m_hData = nullptr;
    bool m_IsStarted = false;
    // Has meaning only while m_IsStarted is set; Start replaces the idle value before Update
    // subtracts it.
    uint32_t m_LastUpdateTime = 0xFFFFFFFFu;
    V_FrameTiming m_Timing;
    // Copied by SetData, so a later change to the definition's frame time does not reach this run.
    uint32_t m_FrameTime = 0;
};
