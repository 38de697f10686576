#pragma once
// The path a key-framed emitter follows over its effect's life: positions and rotations at fractions of the life.
// Unlike the other key-frame owners, the caller supplies each key frame whole.

#include "V_Effects/data/V_EffectKeyFrameRecords.h"
#include "V_Effects/data/V_EffectKeyFrames.h"

#include <cstdint>

class V_File;

class V_EffectKeyFramedMovement
{
public:
    V_EffectKeyFramedMovement() = default;
    ~V_EffectKeyFramedMovement() { Clear(); }
    V_EffectKeyFramedMovement(const V_EffectKeyFramedMovement&) = delete;
    V_EffectKeyFramedMovement& operator=(const V_EffectKeyFramedMovement&) = delete;

    void Clear() { m_KeyFrames.Clear(); }
    void CopyFrom(const V_EffectKeyFramedMovement& other) { m_KeyFrames.CopyFrom(other.m_KeyFrames); }
    // A copy of the record at the time; false, with nothing changed, when a key frame has that time.
    bool AddKeyFrame(const V_EffectKeyFramedMovementKeyFrame& keyFrame, float time)
    {
        return m_KeyFrames.Add(time, &keyFrame) != nullptr;
    }
    void RemoveKeyFrame(float time) { m_KeyFrames.Remove(time); }
    // The movement record of the effect data file.
    bool Read(V_File& file);
    bool Write(V_File& file) const;

    V_EffectKeyFrames<V_EffectKeyFramedMovementKeyFrame>& GetKeyFrames() { return m_KeyFrames; }
    const V_EffectKeyFrames<V_EffectKeyFramedMovementKeyFrame>& GetKeyFrames() const { return m_KeyFrames; }
    uint32_t GetCount() const { return m_KeyFrames.GetCount(); }
    // The position and rotation at a fraction of the effect's life, blended toward the next key frame when the one
    // in effect interpolates; false, leaving both alone, without a key frame.
    bool GetPlacement(float time, V_Vector& position, V_Quat& rotation)
    {
        V_EffectKeyFramedMovementKeyFrame* pCurrent = nullptr;
        V_EffectKeyFramedMovementKeyFrame* pNext = nullptr;
        const float alpha = m_KeyFrames.GetKeyFramesAndAlpha(time, &pCurrent, &pNext);
        if (!pCurrent)
            return false;
        if (pCurrent->m_Interpolate && pNext)
        {
            V_Vector::Lerp(pCurrent->m_Position, pNext->m_Position, alpha, position);
            V_Quat::Slerp(pCurrent->m_Rotation, pNext->m_Rotation, alpha, rotation);
        }
        else
        {
            position = pCurrent->m_Position;
            rotation = pCurrent->m_Rotation;
        }
        return true;
    }
    bool operator==(const V_EffectKeyFramedMovement& other) const { return m_KeyFrames == other.m_KeyFrames; }

private:
    V_EffectKeyFrames<V_EffectKeyFramedMovementKeyFrame> m_KeyFrames;
};
