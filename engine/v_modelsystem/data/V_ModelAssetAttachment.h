#pragma once
// An asset attached to a model by a parent link (a joint or joint group of the model), by resource identifier or
// file name, with its offset and the levels of detail it exists at; attached models and effects add their links.

#include "v_modelsystem/data/V_ModelAssetResource.h"

#include "V_Standard/containers/V_BitArray.h"
#include "V_Standard/math/V_Quat.h"
#include "V_Standard/math/V_Vector.h"
#include "V_Standard/system/V_Limits.h"

#include <cstdint>

class V_File;

class V_ModelAssetAttachment
{
public:
    V_ModelAssetAttachment() { Reset(true); }
    V_ModelAssetAttachment(const V_ModelAssetAttachment& other) : V_ModelAssetAttachment() { *this = other; }
    V_ModelAssetAttachment& operator=(const V_ModelAssetAttachment& other);
    ~V_ModelAssetAttachment();

    // Reset forgets an owned file name; Clear deletes it first.
    void Reset(bool usesIdentifier);
    void Clear(bool usesIdentifier);
    void Init(uint32_t LODCount, bool usesIdentifier);
    void SetLODCount(uint32_t count);

    bool IsUsingIDs() const { return m_IsUsingIDs; }
    void GetFileName(V_PathName& name) const;
    uint32_t GetResourceID() const;
    void SetResourceID(uint32_t resourceID);
    void SetFileName(const V_PathName& name);
    bool HasFlags(uint64_t mask) const { return (m_Flags & mask) == mask; }
    void SetFlags(uint64_t mask, bool on) { m_Flags = on ? (m_Flags | mask) : (m_Flags & ~mask); }
    bool IsInLOD(uint32_t LODIndex) const { return LODIndex < m_LODBits.GetNumBits() && m_LODBits.IsBitSet(LODIndex); }

    bool ConvertToID(V_AssetNameToIDFunction pFunction, void* pContext);

    // The record, version 106; 105 has no offset rotation and position.
    bool Write(V_File& file) const;
    bool Read(V_File& file);

    bool m_IsEnabledByDefault = false;
    uint32_t m_ParentLinkType = V_MAX_ULONG;
    uint32_t m_ParentLinkIndex = V_MAX_ULONG;
    V_Quat m_OffsetRotation;
    V_Vector m_OffsetPosition;
    V_BitArray m_LODBits;

protected:
    bool m_IsUsingIDs = true;
    uint32_t m_ResourceID = V_MAX_ULONG;
    V_PathName* m_pFileName = nullptr;
    uint64_t m_Flags = 0;
};

// An attached model: which of its own joints meets the parent link, the animation state it falls back to, and
// whether it keeps its own playback or shares the parent's skeleton.
class V_ModelAttachment : public V_ModelAssetAttachment
{
public:
    V_ModelAttachment() = default;
    void Reset(bool usesIdentifier);
    void Clear(bool usesIdentifier);

    // Version 101 after the base record; 100 has no shared-skeleton byte.
    bool Write(V_File& file) const;
    bool Read(V_File& file);

    uint32_t m_SelfLinkType = V_MAX_ULONG;
    uint32_t m_SelfLinkIndex = V_MAX_ULONG;
    uint32_t m_FallbackAnimationState = V_MAX_ULONG;
    bool m_IsAnimationIndependent = false;
    // Carried with the record; nothing reads it.
    bool m_UnusedFlag = false;
    bool m_IsSkeletonShared = false;
};

// An attached effect, with an optional second point (a target link, such as the far end of a beam).
class V_EffectAttachment : public V_ModelAssetAttachment
{
public:
    V_EffectAttachment() = default;
    void Reset(bool usesIdentifier);
    void Clear(bool usesIdentifier);

    bool HasTarget() const { return m_HasTarget; }
    void SetHasTarget(bool hasTarget) { m_HasTarget = hasTarget; }
    void GetTargetLink(uint32_t& type, uint32_t& index) const
    {
        type = m_TargetLinkType;
        index = m_TargetLinkIndex;
    }
    void SetTargetLink(uint32_t type, uint32_t index)
    {
        m_TargetLinkType = type;
        m_TargetLinkIndex = index;
    }

    // Version 101 after the base record; 100 has no target and sets the target link type to 0.
    bool Write(V_File& file) const;
    bool Read(V_File& file);

private:
    bool m_HasTarget = false;
    uint32_t m_TargetLinkType = V_MAX_ULONG;
    uint32_t m_TargetLinkIndex = V_MAX_ULONG;
};
