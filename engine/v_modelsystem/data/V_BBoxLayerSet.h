#pragma once
// The numbered layers of oriented boxes of a model definition (visibility box, footprint and the like, as the
// data says); a box may follow a joint of the skeleton.

#include "V_Standard/geometry/V_BBox.h"

#include <cstdint>

class V_File;

class V_LayerBox
{
public:
    V_LayerBox() { m_Box.Reset(); }

    void SetParentLink(int32_t parentType, int32_t parentIndex);
    void SetFollowJointRotation(bool follow) { m_FollowJointRotation = follow ? 1 : 0; }

    // The box record, version 101.
    bool WriteToFile(V_File& file) const;
    bool ReadFromFile(V_File& file);

    V_BBox m_Box;
    int32_t m_ParentLinkType = -1;
    int32_t m_ParentLinkIndex = -1;
    uint8_t m_FollowJointRotation = 0;
};

class V_BBoxLayerSet
{
public:
    V_BBoxLayerSet() = default;
    V_BBoxLayerSet(const V_BBoxLayerSet& other) { *this = other; }
    V_BBoxLayerSet& operator=(const V_BBoxLayerSet& other);
    ~V_BBoxLayerSet() { Free(); }

    // Free releases the arrays and leaves the fields; Reset also empties the set.
    void Free();
    void Reset();
    void Init(uint32_t layerCount);
    void SetLayerCount(uint32_t layerCount);

    uint32_t GetLayerCount() const { return m_LayerCount; }
    uint32_t GetBoxCount(uint32_t layerIndex) const;
    V_LayerBox& GetBox(uint32_t layerIndex, uint32_t boxIndex);
    const V_LayerBox& GetBox(uint32_t layerIndex, uint32_t boxIndex) const;
    void CopyBox(uint32_t layerIndex, uint32_t boxIndex, V_LayerBox& box) const;
    void SetBox(uint32_t layerIndex, uint32_t boxIndex, const V_LayerBox& box);
    void SwapBoxes(uint32_t layerIndex, uint32_t boxIndex1, uint32_t boxIndex2);
    void AddBox(uint32_t layerIndex, const V_LayerBox& box);
    void RemoveBox(uint32_t layerIndex, uint32_t boxIndex);

    // The set record, version 100. A box count the file cannot hold is refused before anything is allocated.
    bool WriteToFile(V_File& file) const;
    bool ReadFromFile(V_File& file);

private:
    uint32_t m_LayerCount = 0;
    uint32_t* m_pBoxCounts = nullptr;
    V_LayerBox** m_ppBoxes = nullptr;
};
