#pragma once
// A piece of cloth hanging from the model, colliding with the rigid bodies of one rigid-body group.

#include "v_modelsystem/data/V_ModelAssetAttachment.h"

#include <cstdint>

class V_ClothAttachment : public V_ModelAssetAttachment
{
public:
    V_ClothAttachment() = default;
    void Reset(bool usesIdentifier);
    void Clear(bool usesIdentifier);

    int32_t GetRigidBodyGroupIndex() const { return m_RigidBodyGroupIndex; }
    void SetRigidBodyGroupIndex(int32_t index) { m_RigidBodyGroupIndex = index; }

    // Version 101 after the base record; 100 names no group.
    bool Write(V_File& file) const;
    bool Read(V_File& file);

private:
    int32_t m_RigidBodyGroupIndex = -1;
};
