#pragma once
// One running UV animation: which frame of its definition a sprite shows now, or where the scrolled window lies,
// and the texture coordinates of the sprite's corners. Bound to a managed definition or to one embedded in a key
// frame.

#include "V_Effects/V_FrameTiming.h"
#include "V_Effects/data/V_UVAnimationData.h"
#include "V_Standard/math/V_Color.h"

#include <cstdint>

class V_Random;

class V_UVAnimation
{
public:
    V_UVAnimation();
    ~V_UVAnimation();
    V_UVAnimation(const V_UVAnimation&) = delete;
    V_UVAnimation& operator=(const V_UVAnimation&) = delete;

    void Reset();
    bool SetData(V_UVAnimationDataHandle hData);
    bool SetDataPointer(V_UVAnimationData* pData);
    V_UVAnimationData* GetData() const;

    void Start(uint32_t time);
    void ShiftTime(uint32_t delta) { m_LastUpdateTime += delta; }
    // A new run: frame time with its spread, first frame, turn and flip, direction, scroll speeds.
    void Restart(V_UVAnimationData* pData);
    void ApplyFirstFrame();
    void SetFrame(uint32_t frame);
    void RefreshUVs();
    void Update(uint32_t time);

    void SetUVs(const V_UV* pUVs);
    void SetVertexUV(int32_t vertex, const V_UV& uv);
    const V_UV* GetUVs() const { return m_UVs; }
    bool IsFinished() const;

    int32_t GetShape() const;
    HVTEXTURE GetTexture() const;
    bool GetDataFlag() const;
    uint32_t GetTrianglesPerSprite() const;
    uint32_t GetIndicesPerSprite() const;
    uint32_t GetVerticesPerSprite() const;

    bool IsStarted() const { return m_IsStarted; }
    bool IsReverse() const { return m_Timing.m_IsReverse; }
    int64_t GetPosition() const { return m_Timing.m_Position; }
    uint32_t GetCurrentFrame() const { return m_Timing.m_CurrentFrame; }
    uint32_t GetFrameTime() const { return m_FrameTime; }
    int32_t GetRotation() const { return m_Rotation; }
    int32_t GetFlip() const { return m_Flip; }
    void GetScrollOffset(float& u, float& v) const;
    void GetScrollSpeed(float& u, float& v) const;

    // The generator of every UV animation's random starts, apart from the effects' own.
    static V_Random& GetGenerator();

private:
    void ApplyFirstFrame(const V_UVAnimationData& data);
    void ChooseTurn(const V_UVAnimationData& data);
    void ComputeUVs(const V_UVAnimationData& data);

    V_UVAnimationDataHandle m_hData = nullptr;
    V_UVAnimationData* m_pData = nullptr;
    bool m_IsStarted = false;
    uint32_t m_LastUpdateTime = 0xFFFFFFFFu;
    V_FrameTiming m_Timing;
    uint32_t m_FrameTime = 0;
    uint32_t m_StartFrame = 0;
    float m_ScrollSpeedU = 0.0f;
    float m_ScrollSpeedV = 0.0f;
    float m_ScrollOffsetU = 0.0f;
    float m_ScrollOffsetV = 0.0f;
    int32_t m_Rotation = 0;
    int32_t m_Flip = 0;
    // Flips alternate between successive restarts; the first restart flips.
    int32_t m_AlternateFlip = 0;
    V_UV m_UVs[4];
};
