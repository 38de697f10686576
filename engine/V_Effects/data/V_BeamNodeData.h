#pragma once
// The definition of a beam node: one point of a beam, with its width and colour by key frame. Nodes do not take
// over a launcher's velocity.

#include "V_Effects/data/V_EffectKeyFrameRecords.h"
#include "V_Effects/data/V_EffectObjectData.h"

#include <cstdint>

class V_BeamNodeData : public V_EffectObjectKeyFrameData<V_BeamNodeDataKeyFrame>
{
public:
    V_BeamNodeData() { Reset(); }
    ~V_BeamNodeData() { Reset(); }

    void Reset();
    void CopyFrom(const V_BeamNodeData& other);
    bool operator==(const V_BeamNodeData& other) const;
    uint32_t GetMemorySize() const;
    // The kind's record of the effect data file, with its key frames.
    bool Read(V_File& file);
    bool Write(V_File& file) const;
};
