#pragma once
// The definition of a beam: a ribbon or tube through beam nodes, with its noise, its facing and its key frames of
// node emission and branching.

#include "V_Effects/data/V_EffectKeyFrameRecords.h"
#include "V_Effects/data/V_EffectObjectData.h"

#include <cstdint>

// A tube of more sides would not fit one segment into the effect drawer's buffers.
constexpr int32_t V_BEAM_MAX_SIDES = 64;

class V_BeamData : public V_EffectObjectKeyFrameData<V_BeamDataKeyFrame>
{
public:
    V_BeamData() { Reset(); }
    ~V_BeamData() { Reset(); }

    void Reset();
    void CopyFrom(const V_BeamData& other);
    // Every own field but the noise scroll period.
    bool operator==(const V_BeamData& other) const;
    uint32_t GetMemorySize() const;
    // The kind's record of the effect data file, with its key frames.
    bool Read(V_File& file);
    bool Write(V_File& file) const;

    // The first key frame of an empty definition places node definition 0.
    bool AddKeyFrame(float time);

    // Sides below 2 are refused; more than 2 make a tube, which cannot face anything.
    void SetNumSides(int32_t sides);
    int32_t GetNumSides() const { return m_NumSides; }
    // The three facing flags exclude one another; facing the viewer or the target needs a flat ribbon.
    void SetNodeOrientation(bool isOn);
    void SetFaceViewer(bool isOn);
    void SetFaceTarget(bool isOn);
    bool GetNodeOrientation() const { return m_NodeOrientation; }
    bool GetFaceViewer() const { return m_FaceViewer; }
    bool GetFaceTarget() const { return m_FaceTarget; }
    // The file readers store the flags as they stand.
    void SetFacingAsRead(int32_t sides, bool nodeOrientation, bool faceViewer, bool faceTarget);

    int32_t m_BeamMode = 0;
    // The modes in which the beam runs to the effect's target.
    static bool IsTargetMode(int32_t mode) { return mode == 2 || mode == 4 || mode == 5 || mode == 6; }
    int32_t m_NodeDirectionMode = 1;
    bool m_Continuous = false;
    bool m_TextureStretch = false;
    bool m_InterpolatedEnd = true;
    int32_t m_NoisePeriod = 200;
    int32_t m_NodesPerNoisePoint = 10;
    float m_NoiseAmplitude = 0.25f;
    int32_t m_NoiseScrollPeriod = 200;
    float m_NodeIntervalDetailFactor = 5.0f;

private:
    int32_t m_NumSides = 2;
    bool m_NodeOrientation = false;
    bool m_FaceViewer = false;
    bool m_FaceTarget = false;
};
