#pragma once
// The clock of every animated track of a model: turns milliseconds into an alpha within one pass (0 to 1), plays
// forward or backward at a speed, loops or stops at an end or a stop point, and finds the two key frames round the
// alpha in a key-frame table it borrows. A plain value; callers read its fields directly.

#include <cstdint>

class V_ModelKeyFrameTimer
{
public:
    V_ModelKeyFrameTimer() { Clear(); }
    V_ModelKeyFrameTimer(const V_ModelKeyFrameTimer& other) { Clear(); *this = other; }
    // Copies every field but the wrapped flag, which keeps its value.
    V_ModelKeyFrameTimer& operator=(const V_ModelKeyFrameTimer& other);

    void Clear();
    // Keeps the speed; starts at alpha 1 when the speed is negative.
    void Init(uint32_t frameCount, float length, const float* pFrameAlphas);
    void SetFrameData(uint32_t frameCount, float length, const float* pFrameAlphas);
    void SetSpeed(float speed) { m_Speed = speed; }
    void SetLooping(bool looping) { m_IsLooping = looping; }

    void Start(bool looping, uint32_t time);
    void PlayToAlpha(uint32_t time, float alpha);
    void PlayToFrame(uint32_t time, uint32_t frame);
    void Stop();
    void Pause();
    void Resume(uint32_t time);
    void Update(uint32_t time, bool updateKeyFrames);
    float GetAlphaAt(uint32_t time, uint32_t* pWrapCount) const;
    bool IsFinished() const;

    void SetAlpha(float alpha);
    void SetFrame(uint32_t frame);
    void SetAlphaAndTime(uint32_t time, float alpha, bool updateKeyFrames);
    void SetTime(float seconds);
    void UpdateKeyFrames();
    void ResetKeyFrames();

    uint32_t m_FrameCount;
    float m_Length;
    float m_InvLength;
    const float* m_pFrameAlphas;
    float m_Alpha;
    float m_Speed;
    bool m_IsPlaying;
    bool m_IsPaused;
    bool m_IsLooping;
    bool m_HasStopAlpha;
    float m_StopAlpha;
    uint32_t m_PrecedingKeyFrame;
    uint32_t m_FollowingKeyFrame;
    float m_KeyFrameAlpha;
    uint32_t m_WrapCount;
    float m_DeltaAlpha;
    float m_DeltaTime;
    uint32_t m_StartTime;
    bool m_HasWrapped;

private:
    float GetDelta(uint32_t time) const;
    // Whether a step of delta moves the alpha at all.
    bool Advances(float delta) const;
};
