/*
 * Copies, converts and serialises the records that attach assets to a model. The base record names
 * its asset either by identifier or by an owned file name, and m_IsUsingIDs tells which. The
 * derived records write the base record first, then their own version and fields, and read them
 * back in the same order. Reading starts from cleared defaults, so fields that an older version
 * lacks keep a defined value.
 */
#include "v_modelsystem/data/V_ModelAssetAttachment.h"

#include "v_modelsystem/data/V_ModelFileFields.h"

#include "V_Standard/files/V_FileFields.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_MemoryManager.h"

#include <algorithm>

namespace
{
// Writing uses the newest number and reading accepts the range down to the oldest. The derived
// pair serves both attached models and effects.
constexpr uint32_t kAttachmentVersion = 106;
constexpr uint32_t kAttachmentVersionOldest = 105;
constexpr uint32_t kDerivedVersion = 101;
constexpr uint32_t kDerivedVersionOldest = 100;

bool ReadDerivedVersion(V_File& file, uint32_t& version)
{
    return V_ReadU32(file, version) && version >= kDerivedVersionOldest && version <= kDerivedVersion;
}
} // namespace

V_ModelAssetAttachment& V_ModelAssetAttachment::operator=(const V_ModelAssetAttachment& other)
{
    // Clear would delete the very file name that is about to be copied.
    if (&other == this)
        return *this;
    // Frees the current name and takes over the other's mode, which the test of m_IsUsingIDs below
    // depends on.
    Clear(other.m_IsUsingIDs);
    m_IsEnabledByDefault = other.m_IsEnabledByDefault;
    m_ParentLinkType = other.m_ParentLinkType;
    m_ParentLinkIndex = other.m_ParentLinkIndex;
    m_ResourceID = other.m_ResourceID;
    if (!m_IsUsingIDs)
    {
        V_ASSERT(other.m_pFileName);
        // Each attachment owns its own path object, so the name is copied and not shared; sharing
        // it would make both destructors delete it. A source without a name gives an empty one.
        m_pFileName = V_NewObject<V_PathName>(V_THIS_FILE, __LINE__);
        if (other.m_pFileName)
            *m_pFileName = *other.m_pFileName;
    }
    m_OffsetRotation = other.m_OffsetRotation;
    m_OffsetPosition = other.m_OffsetPosition;
    m_LODBits = other.m_LODBits;
    m_Flags = other.m_Flags;
    return *this;
}

V_ModelAssetAttachment::~V_ModelAssetAttachment()
{
    if (m_pFileName)
        V_DeleteObject(m_pFileName);
}

void V_ModelAssetAttachment::Reset(bool usesIdentifier)
{
    m_IsUsingIDs = usesIdentifier;
    m_IsEnabledByDefault = false;
    m_ParentLinkType = V_MAX_ULONG;
    m_ParentLinkIndex = V_MAX_ULONG;
    m_ResourceID = V_MAX_ULONG;
    m_pFileName = nullptr;
    m_OffsetRotation = V_Quat();
    m_OffsetPosition = V_Vector(0.0f, 0.0f, 0.0f, 0.0f);
    m_LODBits.Release();
    m_Flags = 0;
}

void V_ModelAssetAttachment::Clear(bool usesIdentifier)
{
    if (m_pFileName)
        V_DeleteObject(m_pFileName);
    // Reset only overwrites the pointer, so the delete has to come before it.
    Reset(usesIdentifier);
}

void V_ModelAssetAttachment::Init(uint32_t LODCount, bool usesIdentifier)
{
    Clear(usesIdentifier);
    // Clear releases the level bits, so they are created after it.
    m_LODBits.Create(LODCount);
}

// The bits move through a new array of the requested size, so the levels already set are carried
// over. Levels at or past the count are reported as absent by IsInLOD.
void V_ModelAssetAttachment::SetLODCount(uint32_t count)
{
    if (count == m_LODBits.GetNumBits())
        return;
    V_BitArray bits;
    bits.Create(count);
    bits.CopyBits(m_LODBits);
    m_LODBits = bits;
}

void V_ModelAssetAttachment::GetFileName(V_PathName& name) const
{
    V_ASSERT(!m_IsUsingIDs);
    V_ASSERT(m_pFileName);
    // Cleared first, so the caller gets an empty name, not a stale one, when the attachment uses
    // an identifier.
    name.Clear();
    if (!m_IsUsingIDs && m_pFileName)
        name = *m_pFileName;
}

uint32_t V_ModelAssetAttachment::GetResourceID() const
{
    V_ASSERT(m_IsUsingIDs);
    return m_IsUsingIDs ? m_ResourceID : V_MAX_ULONG;
}

void V_ModelAssetAttachment::SetResourceID(uint32_t resourceID)
{
    if (m_pFileName)
        V_DeleteObject(m_pFileName);
    // The destructor and SetFileName test this pointer, so it must not keep pointing at the
    // deleted name.
    m_pFileName = nullptr;
    m_IsUsingIDs = true;
    m_ResourceID = resourceID;
}

// Switches to name mode, reusing the path object if there is one, and drops the identifier so that
// only one of the two is in force.
void V_ModelAssetAttachment::SetFileName(const V_PathName& name)
{
    if (!m_pFileName)
        m_pFileName = V_NewObject<V_PathName>(V_THIS_FILE, __LINE__);
    *m_pFileName = name;
    m_IsUsingIDs = false;
    m_ResourceID = V_MAX_ULONG;
}

// Returns true if the attachment uses an identifier afterwards. An empty or missing name converts
// to V_MAX_ULONG and counts as success. A name the function cannot resolve returns false and
// leaves the attachment in name mode, so the conversion can be tried again.
bool V_ModelAssetAttachment::ConvertToID(V_AssetNameToIDFunction pFunction, void* pContext)
{
    V_ASSERT(pFunction);
    if (m_IsUsingIDs)
        return true;
    uint32_t resourceID = V_MAX_ULONG;
    if (m_pFileName && !m_pFileName->IsEmpty())
    {
        if (!pFunction)
            return false;
        resourceID = pFunction(*m_pFileName, pContext);
        if (resourceID == V_MAX_ULONG)
            return false;
    }
    SetResourceID(resourceID);
    return true;
}

bool V_ModelAssetAttachment::Write(V_File& file) const
{
    if (!V_WriteU32(file, kAttachmentVersion) || !V_ModelFile::WriteFlag(file, m_IsUsingIDs))
        return false;
    if (m_IsUsingIDs)
    {
        if (!V_WriteU32(file, m_ResourceID))
            return false;
    }
    else
    {
        V_ASSERT(m_pFileName);
        // A missing name is written as an empty path, because the reader expects a name here
        // whenever the flag says so.
        if (!(m_pFileName ? m_pFileName->WriteToFile(file) : V_PathName().WriteToFile(file)))
            return false;
    }
    // The order must match Read, and the chain stops at the first failed write. The 64-bit flags
    // go out as two halves, low first: 0x100000002 is written as 2, then 1.
    return V_WriteU32(file, m_ParentLinkType) && V_WriteU32(file, m_ParentLinkIndex) &&
           V_ModelFile::WriteFlag(file, m_IsEnabledByDefault) && m_LODBits.WriteToFile(file) &&
           V_WriteU32(file, static_cast<uint32_t>(m_Flags)) && V_WriteU32(file, static_cast<uint32_t>(m_Flags >> 32)) &&
           V_WriteQuat(file, m_OffsetRotation) && V_WriteVector(file, m_OffsetPosition);
}

// A bad version or a failed flag read returns before anything is changed. A later failure leaves
// the record partly read.
bool V_ModelAssetAttachment::Read(V_File& file)
{
    uint32_t version = 0;
    bool usesIDs = true;
    if (!V_ReadU32(file, version) || version < kAttachmentVersionOldest || version > kAttachmentVersion ||
        !V_ModelFile::ReadFlag(file, usesIDs))
        return false;
    // Sets the mode just read and frees any earlier name, so the new path object below replaces
    // nothing that is still owned.
    Clear(usesIDs);
    if (usesIDs)
    {
        if (!V_ReadU32(file, m_ResourceID))
            return false;
    }
    else
    {
        m_pFileName = V_NewObject<V_PathName>(V_THIS_FILE, __LINE__);
        if (!V_ModelFile::ReadAssetName(file, *m_pFileName))
            return false;
    }
    uint32_t low = 0;
    uint32_t high = 0;
    if (!V_ReadU32(file, m_ParentLinkType) || !V_ReadU32(file, m_ParentLinkIndex) ||
        !V_ModelFile::ReadFlag(file, m_IsEnabledByDefault) || !m_LODBits.ReadFromFile(file) || !V_ReadU32(file, low) ||
        !V_ReadU32(file, high))
        return false;
    // The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined.
    // High 1 and low 2 give 0x100000002.
    m_Flags = uint64_t{high} << 32 | low;
    // For version 105 the offsets keep the defaults that Clear set.
    return version < kAttachmentVersion || (V_ReadQuat(file, m_OffsetRotation) && V_ReadVector(file, m_OffsetPosition));
}

void V_ModelAttachment::Reset(bool usesIdentifier)
{
    V_ModelAssetAttachment::Reset(usesIdentifier);
    m_SelfLinkType = V_MAX_ULONG;
    m_SelfLinkIndex = V_MAX_ULONG;
    m_FallbackAnimationState = V_MAX_ULONG;
    m_IsAnimationIndependent = false;
    m_UnusedFlag = false;
    m_IsSkeletonShared = false;
}

void V_ModelAttachment::Clear(bool usesIdentifier)
{
    // The base Clear deletes the name and resets only the base fields, as these methods are not
    // virtual. Calling Reset first would lose the pointer before the delete.
    V_ModelAssetAttachment::Clear(usesIdentifier);
    Reset(usesIdentifier);
}

bool V_ModelAttachment::Write(V_File& file) const
{
    return V_ModelAssetAttachment::Write(file) && V_WriteU32(file, kDerivedVersion) &&
           V_WriteU32(file, m_SelfLinkType) && V_WriteU32(file, m_SelfLinkIndex) &&
           V_WriteU32(file, m_FallbackAnimationState) && V_ModelFile::WriteFlag(file, m_IsAnimationIndependent) &&
           V_ModelFile::WriteFlag(file, m_UnusedFlag) && V_ModelFile::WriteFlag(file, m_IsSkeletonShared);
}

bool V_ModelAttachment::Read(V_File& file)
{
    // The base Read clears only base fields, so the links and flags of this class are reset here.
    // The mode passed in is provisional; the base Read replaces it with the one from the file.
    Clear(m_IsUsingIDs);
    uint32_t version = 0;
    // The base record must read whole: what follows a broken one is not this record's version.
    if (!V_ModelAssetAttachment::Read(file) || !ReadDerivedVersion(file, version) ||
        !V_ReadU32(file, m_SelfLinkType) || !V_ReadU32(file, m_SelfLinkIndex) ||
        !V_ReadU32(file, m_FallbackAnimationState) || !V_ModelFile::ReadFlag(file, m_IsAnimationIndependent) ||
        !V_ModelFile::ReadFlag(file, m_UnusedFlag))
        return false;
    // Version 100 ends before this flag, which then stays false from Clear.
    return version < kDerivedVersion || V_ModelFile::ReadFlag(file, m_IsSkeletonShared);
}

void V_EffectAttachment::Reset(bool usesIdentifier)
{
    V_ModelAssetAttachment::Reset(usesIdentifier);
    m_HasTarget = false;
    m_TargetLinkType = V_MAX_ULONG;
    m_TargetLinkIndex = V_MAX_ULONG;
}

void V_EffectAttachment::Clear(bool usesIdentifier)
{
    V_ModelAssetAttachment::Clear(usesIdentifier);
    Reset(usesIdentifier);
}

// The target link is written even when there is no target, so the record keeps one layout.
bool V_EffectAttachment::Write(V_File& file) const
{
    return V_ModelAssetAttachment::Write(file) && V_WriteU32(file, kDerivedVersion) && V_ModelFile::WriteFlag(file, m_HasTarget) &&
           V_WriteU32(file, m_TargetLinkType) && V_WriteU32(file, m_TargetLinkIndex);
}

bool V_EffectAttachment::Read(V_File& file)
{
    Clear(m_IsUsingIDs);
    uint32_t version = 0;
    if (!V_ModelAssetAttachment::Read(file) || !ReadDerivedVersion(file, version))
        return false;
    if (version < kDerivedVersion)
    {
        // HasTarget stays false and the link index stays V_MAX_ULONG from Clear; only the type
        // differs from a cleared record.
        m_TargetLinkType = 0;
        return true;
    }
    return V_ModelFile::ReadFlag(file, m_HasTarget) && V_ReadU32(file, m_TargetLinkType) && V_ReadU32(file, m_TargetLinkIndex);
}
