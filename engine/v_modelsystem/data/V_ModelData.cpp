/*
 * Loads, checks, saves and converts a complete model definition. Read empties the object, tests
 * the header and takes counts, tables and render settings in that order, the later parts being
 * sized by the counts. AreIndicesInRange then compares the indices with the tables they point
 * into, and a refusal resets the object. Write produces the same sequence in the newest version,
 * and ConvertToIDs replaces file names by identifiers. The object owns its arrays through raw
 * pointers, so Destroy has to run before SetDefaults overwrites them.
 */
#include "v_modelsystem/data/V_ModelData.h"

#include "v_modelsystem/data/V_ModelFileFields.h"

#include "V_Rasterizer/buffers/V_VertexHelper.h"
#include "V_Standard/files/V_File.h"
#include "V_Standard/files/V_FileFields.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_MemoryManager.h"

#include <algorithm>

namespace
{
// Write stores this version. Read takes files from the oldest to this one and passes over the
// fields that a version did not have yet.
constexpr float kModelDataVersion = 6.0f;
constexpr float kOldestVersion = 1.0f;

// The smallest record of each table, so that a count is checked against the bytes left before it is allocated.
constexpr uint32_t kSmallestJointGroup = 8;
constexpr uint32_t kSmallestJointProperties = 20;
// The base record of a resource takes 21 bytes without levels and assets (4 + 1 + 4 + 4 + 8), and
// a derived table adds at least its 4-byte version, which makes 25. The older texture record can
// be exactly that small, so the limit must not be raised to the size of the newer one.
constexpr uint32_t kSmallestResource = 25;
constexpr uint32_t kSmallestAnimationState = 20;
constexpr uint32_t kSmallestAttachment = 38;
constexpr uint32_t kSmallestRigidBody = 53;
constexpr uint32_t kSmallestRigidBodyGroup = 12;
constexpr uint32_t kSmallestEventMarker = 12;
constexpr uint32_t kSmallestToolScript = 22;
constexpr uint32_t kSmallestString = 5;

// An index of a table of count entries, or none.
bool IsIndexOrNone(uint32_t index, uint32_t count)
{
    // With 3 entries the values 0 to 2 and V_MAX_ULONG pass, and 3 is refused.
    return index == V_MAX_ULONG || index < count;
}

// Allocates a table and fills it, with readOne reading a single record. On failure the array stays
// in the caller's member with some records unread; V_ModelData::Read then frees it through Reset.
template <typename T, typename ReadOne>
bool ReadArray(V_File& file, T*& pArray, uint32_t count, uint32_t smallestRecord, ReadOne readOne)
{
    // An empty table takes no bytes and leaves the pointer as it was, null after Reset.
    if (count == 0)
        return true;
    // The count comes straight from the file. A claim of 1000 resources at 25 bytes or more needs
    // 25000 bytes left, or nothing is allocated.
    if (!V_ModelFile::HasBytes(file, count, smallestRecord))
        return false;
    pArray = V_NewArray<T>(count, V_THIS_FILE, __LINE__);
    for (uint32_t i = 0; i < count; ++i)
        if (!readOne(pArray[i]))
            return false;
    return true;
}

template <typename T, typename WriteOne> bool WriteArray(const T* pArray, uint32_t count, WriteOne writeOne)
{
    V_ASSERT(pArray || count == 0);
    // The count is already in the file by now. Going on without the records would make a reader
    // take the bytes that follow for them, so the write fails instead.
    if (!pArray && count > 0)
        return false;
    for (uint32_t i = 0; i < count; ++i)
        if (!writeOne(pArray[i]))
            return false;
    return true;
}

// A u32 list of which the first `kept` entries are stored and the rest read and dropped.
bool ReadStageList(V_File& file, uint32_t* pEntries, uint32_t kept)
{
    uint32_t count = 0;
    if (!V_ReadCount(file, 4, count))
        return false;
    // With kept 16, a list of 20 stores 16 entries and drops 4. A list of 10 changes the first 10
    // and leaves the others at the values from SetDefaults.
    const uint32_t stored = std::min(count, kept);
    // Dropped entries still have to be passed, or the next field would be read from the middle of
    // the list. Their number is widened to 64 bits before it is multiplied by the entry size, so 4
    // entries skip 16 bytes and a large count does not overflow.
    return V_ModelFile::ReadU32s(file, pEntries, stored) &&
           (count == stored || file.Skip(int64_t{count - stored} * 4));
}

} // namespace

// Puts the members back to their empty values. The owning pointers are overwritten without being
// freed, so on a filled object Destroy must run first, as Reset does. A new count or pointer
// belongs both here and in Destroy if it owns memory.
void V_ModelData::SetDefaults()
{
    m_IsUsingIDs = false;
    m_HeaderFlag = false;
    m_ResourceID = V_MAX_ULONG;
    m_ModelClassIndex = V_MAX_ULONG;
    m_AnimationStatesCount = 0;
    m_SkeletonCount = 0;
    m_JointGroupCount = 0;
    m_JointPropertiesCount = 0;
    m_MeshResourceCount = 0;
    m_MaterialResourceCount = 0;
    m_TextureResourceCount = 0;
    m_DecalResourceCount = 0;
    m_ModelAttachmentCount = 0;
    m_EffectAttachmentCount = 0;
    m_ClothAttachmentCount = 0;
    m_RigidBodyCount = 0;
    m_RigidBodyGroupCount = 0;
    m_ToolScriptCompiledBufferSize = 0;
    m_EventMarkerCount = 0;
    m_ToolScriptCount = 0;
    m_MeshVisibility.Release();
    m_MaterialIndex = V_MAX_ULONG;
    std::fill_n(m_SamplerTextureIndices, V_SAMPLER_STAGE_TOTAL, V_MAX_ULONG);
    m_ReservedIndex = V_MAX_ULONG;
    // These start at 0 and not at V_MAX_ULONG, because AreIndicesInRange asks for a real
    // coordinate set in each stage and has no value for none.
    std::fill_n(m_TextureCoordinateSets, V_TEXTURE_STAGE_TOTAL, 0u);
    // Files before version 4.0 do not store the three load settings and keep these values. In the
    // same way a file before version 6.0 keeps a shader named by identifier, with no identifier
    // set.
    m_IsTextureLODOnDemand = true;
    m_IsMaterialLODOnDemand = true;
    m_IsMeshLODOnDemand = true;
    m_IsShaderUsingID = true;
    m_pAnimationStates = nullptr;
    m_pSkeletonNames = nullptr;
    m_pJointGroups = nullptr;
    m_pJointProperties = nullptr;
    m_pMeshResources = nullptr;
    m_pMaterialResources = nullptr;
    m_pTextureResources = nullptr;
    m_pDecalResources = nullptr;
    m_pModelAttachments = nullptr;
    m_pEffectAttachments = nullptr;
    m_pClothAttachments = nullptr;
    m_pRigidBodies = nullptr;
    m_pRigidBodyGroups = nullptr;
    m_pEventMarkers = nullptr;
    m_pToolScripts = nullptr;
    m_pToolScriptCompiledBuffer = nullptr;
    m_BoxLayerSet.Reset();
    m_pSkeletonIDs = nullptr;
    m_AnimationLookupTableSize = 0;
    m_pAnimationLookupTable = nullptr;
    m_ShaderID = V_MAX_ULONG;
    m_pShaderFileName = nullptr;
    m_AreEffectDataHandlesHeld = false;
    m_pEffectDataHandles = nullptr;
}

// Frees what the object owns but leaves the counts standing, so the object must not be used until
// SetDefaults has cleared them. Reset joins the two steps.
void V_ModelData::Destroy()
{
    V_FreeArray(m_pAnimationStates);
    V_FreeArray(m_pSkeletonNames);
    V_FreeArray(m_pJointGroups);
    V_FreeArray(m_pJointProperties);
    V_FreeArray(m_pMeshResources);
    V_FreeArray(m_pMaterialResources);
    V_FreeArray(m_pTextureResources);
    V_FreeArray(m_pDecalResources);
    V_FreeArray(m_pModelAttachments);
    V_FreeArray(m_pEffectAttachments);
    V_FreeArray(m_pClothAttachments);
    V_FreeArray(m_pRigidBodies);
    V_FreeArray(m_pRigidBodyGroups);
    V_FreeArray(m_pToolScriptCompiledBuffer);
    V_FreeArray(m_pEventMarkers);
    V_FreeArray(m_pToolScripts);
    V_FreeArray(m_pSkeletonIDs);
    V_FreeArray(m_pAnimationLookupTable);
    m_BoxLayerSet.Reset();
    ReleaseEffectDataHandles();
    // The name exists after SetShaderFileName or after reading a file that names its shader;
    // otherwise the pointer is null.
    if (m_pShaderFileName)
        V_DeleteObject(m_pShaderFileName);
    m_pShaderFileName = nullptr;
}

void V_ModelData::Reset()
{
    Destroy();
    SetDefaults();
}

void V_ModelData::Init(uint32_t layerCount, bool isUsingIDs)
{
    // Reset comes first, since it would clear the box layers and the kind again.
    Reset();
    m_BoxLayerSet.Init(layerCount);
    m_IsUsingIDs = isUsingIDs;
}

bool V_ModelData::LoadFromFile(const char16_t* path)
{
    // Emptied before the file is opened, so a path that does not open leaves an empty definition
    // and not the one loaded before.
    Reset();
    V_File file;
    if (!file.OpenForRead(path))
        return false;
    const bool read = Read(file);
    if (!read)
        Reset();
    file.Close();
    return read;
}

bool V_ModelData::LoadFromArchive(uint32_t resourceID, V_ListNode<V_ArkNode*>* hArchive)
{
    Reset();
    V_File file;
    if (!hArchive || !file.OpenInArchive(resourceID, hArchive))
        return false;
    const bool read = Read(file);
    // The identifier is stored after Read, which resets the object and would put m_ResourceID back
    // to V_MAX_ULONG.
    if (read)
        m_ResourceID = resourceID;
    else
        Reset();
    file.Close();
    return read;
}

// A failed write is abandoned before the file is closed. After a complete write the result of
// Close still decides whether the save succeeded, so it must not be dropped.
bool V_ModelData::SaveToFile(const char16_t* path) const
{
    V_File file;
    if (!file.OpenForWrite(path, false, false))
        return false;
    if (!Write(file))
    {
        file.AbandonWriting();
        file.Close();
        return false;
    }
    return file.Close();
}

bool V_ModelData::Read(V_File& file)
{
    Reset();
    V_FileHeader header;
    if (!header.ReadFromFile(file) || !header.IsType(V_MODEL_DATA_FILE_TAG))
        return false;
    const float version = header.GetVersion();
    // Written as a negated range so that a version that is not a number is refused: both
    // comparisons are false for it. Testing for below the oldest or above the newest would let it
    // pass.
    if (!(version >= kOldestVersion && version <= kModelDataVersion))
        return false;
    // The order follows the file. The index check comes last because it looks at the tables as
    // well as the render settings, and a failure at any step frees what was read so far.
    if (!ReadCounts(file, version) || !ReadTables(file, version) || !ReadRenderSettings(file, version) ||
        !AreIndicesInRange())
    {
        Reset();
        return false;
    }
    // Only a definition that is kept takes effect data (a refused file loads none).
    CreateEffectDataHandles();
    return true;
}

// Fills the counts that size the later parts, without testing them; that happens where each table
// is read. A version 1.4 file has the word that is dropped, then the joint group count and both
// rigid body counts, while m_JointPropertiesCount keeps its 0 from Reset.
bool V_ModelData::ReadCounts(V_File& file, float version)
{
    // Files before version 1.7 have one more word in this place. It is read to keep the position
    // and then dropped.
    uint32_t unused = 0;
    // The thresholds must stay float literals. 1.3f is slightly below the double 1.3, so a version
    // stored as 1.3f would fail a comparison with 1.3 and its joint group count would be left
    // unread.
    if (!V_ReadU32(file, m_ModelClassIndex) || !V_ModelFile::ReadFlag(file, m_IsUsingIDs) || !V_ModelFile::ReadFlag(file, m_HeaderFlag) ||
        !V_ReadU32(file, m_AnimationStatesCount) || !V_ReadU32(file, m_SkeletonCount) ||
        !V_ReadU32(file, m_MeshResourceCount) || !V_ReadU32(file, m_MaterialResourceCount) ||
        !V_ReadU32(file, m_TextureResourceCount) || !V_ReadU32(file, m_DecalResourceCount) ||
        !V_ReadU32(file, m_ModelAttachmentCount) || !V_ReadU32(file, m_EffectAttachmentCount) ||
        !V_ReadU32(file, m_ClothAttachmentCount) || !V_ReadU32(file, m_ToolScriptCompiledBufferSize) ||
        !V_ReadU32(file, m_EventMarkerCount) || !V_ReadU32(file, m_ToolScriptCount) ||
        (version < 1.7f && !V_ReadU32(file, unused)) ||
        (version >= 1.3f && !V_ReadU32(file, m_JointGroupCount)) ||
        (version >= 1.4f && (!V_ReadU32(file, m_RigidBodyCount) || !V_ReadU32(file, m_RigidBodyGroupCount))) ||
        (version >= 1.5f && !V_ReadU32(file, m_JointPropertiesCount)))
        return false;
    // Files older than the material table carry no materials: a count there would describe an array never read.
    if (version < 1.1f)
        m_MaterialResourceCount = 0;
    return true;
}

// Reads the tables in the order WriteTables stores them. A table that an older version did not
// know has a count of 0 by now and takes nothing from the file. Indices are not looked at here,
// since some tables refer to others that come later.
bool V_ModelData::ReadTables(V_File& file, float version)
{
    // The kind of the definition decides how the skeletons are stored. The resource records below
    // carry a kind byte of their own and may differ from it.
    bool read = m_IsUsingIDs
                    ? ReadArray(file, m_pSkeletonIDs, m_SkeletonCount, 4,
                                [&](uint32_t& id) { return V_ReadU32(file, id); })
                    : ReadArray(file, m_pSkeletonNames, m_SkeletonCount, kSmallestString,
                                [&](V_PathName& name) { return V_ModelFile::ReadAssetName(file, name); });
    // Chained so that the first failure ends the reading; a later table would start at a wrong
    // position.
    read = read &&
           ReadArray(file, m_pJointGroups, m_JointGroupCount, kSmallestJointGroup,
                     [&](V_JointGroup& group) { return group.Read(file); }) &&
           ReadArray(file, m_pJointProperties, m_JointPropertiesCount, kSmallestJointProperties,
                     [&](V_JointProperties& properties) { return properties.Read(file); }) &&
           ReadArray(file, m_pMeshResources, m_MeshResourceCount, kSmallestResource,
                     [&](V_MeshResource& resource) { return resource.Read(file); }) &&
           ReadArray(file, m_pMaterialResources, m_MaterialResourceCount, kSmallestResource,
                     [&](V_MaterialResource& resource) { return resource.Read(file); }) &&
           ReadArray(file, m_pTextureResources, m_TextureResourceCount, kSmallestResource,
                     [&](V_TextureResource& resource) { return resource.Read(file); }) &&
           ReadArray(file, m_pDecalResources, m_DecalResourceCount, kSmallestResource,
                     [&](V_DecalResource& resource) { return resource.Read(file); }) &&
           ReadArray(file, m_pAnimationStates, m_AnimationStatesCount, kSmallestAnimationState,
                     [&](V_AnimationState& state) { return state.ReadFromFile(file); });
    (void)version;
    if (!read)
        return false;
    // The lookup table is in the file only together with animation states, and WriteTables uses
    // the same condition.
    if (m_AnimationStatesCount > 0)
    {
        // A file may hold states without a lookup table (size 0); it reads on without one, and a file is no
        // reason for an assertion.
        if (!V_ReadCount(file, 4, m_AnimationLookupTableSize))
            return false;
        if (m_AnimationLookupTableSize > 0)
        {
            m_pAnimationLookupTable = V_NewArray<uint32_t>(m_AnimationLookupTableSize, V_THIS_FILE, __LINE__);
            if (!V_ModelFile::ReadU32s(file, m_pAnimationLookupTable, m_AnimationLookupTableSize))
                return false;
        }
    }
    // The box layers stand between the cloth attachments and the rigid bodies and are read
    // whatever the counts say. Moving them would shift what follows.
    if (!ReadArray(file, m_pModelAttachments, m_ModelAttachmentCount, kSmallestAttachment,
                   [&](V_ModelAttachment& attachment) { return attachment.Read(file); }) ||
        !ReadArray(file, m_pEffectAttachments, m_EffectAttachmentCount, kSmallestAttachment,
                   [&](V_EffectAttachment& attachment) { return attachment.Read(file); }) ||
        !ReadArray(file, m_pClothAttachments, m_ClothAttachmentCount, kSmallestAttachment,
                   [&](V_ClothAttachment& attachment) { return attachment.Read(file); }) ||
        !m_BoxLayerSet.ReadFromFile(file) ||
        !ReadArray(file, m_pRigidBodies, m_RigidBodyCount, kSmallestRigidBody,
                   [&](V_ModelRigidBodyData& body) { return body.Read(file); }) ||
        !ReadArray(file, m_pRigidBodyGroups, m_RigidBodyGroupCount, kSmallestRigidBodyGroup,
                   [&](V_ModelRigidBodyGroup& group) { return group.Read(file); }) ||
        !ReadArray(file, m_pEventMarkers, m_EventMarkerCount, kSmallestEventMarker,
                   [&](V_EventMarker& marker) { return marker.Read(file); }))
        return false;
    // Scripts come with one compiled buffer behind them, and scripts with a buffer size of 0 are
    // refused. The size is held against the bytes left after the script records and before it is
    // allocated. AreIndicesInRange later tests each script against the buffer size.
    if (m_ToolScriptCount > 0)
    {
        if (!ReadArray(file, m_pToolScripts, m_ToolScriptCount, kSmallestToolScript,
                       [&](V_ToolScriptEvent& script) { return script.Read(file); }) ||
            m_ToolScriptCompiledBufferSize == 0 || !V_ModelFile::HasBytes(file, m_ToolScriptCompiledBufferSize, 1))
            return false;
        m_pToolScriptCompiledBuffer = V_NewArray<uint8_t>(m_ToolScriptCompiledBufferSize, V_THIS_FILE, __LINE__);
        if (!file.Read(m_pToolScriptCompiledBuffer, 1, m_ToolScriptCompiledBufferSize))
            return false;
    }
    else
    {
        // A buffer size without scripts has no bytes in the file behind it.
        m_ToolScriptCompiledBufferSize = 0;
    }
    return true;
}

// Reads the settings that later versions added one after another; a field missing from the file
// keeps its value from SetDefaults. A version 1.6 file ends after the coordinate sets, 4.0 adds
// three load settings, and 6.0 adds the shader.
bool V_ModelData::ReadRenderSettings(V_File& file, float version)
{
    // Created even when the file stores no visibility, because AreIndicesInRange expects one bit
    // for each mesh.
    m_MeshVisibility.Create(m_MeshResourceCount);
    // Strictly above 1.1: a file of version 1.1 may have materials, yet none of the fields in this
    // block.
    if (version > 1.1f)
    {
        if (!V_ModelFile::HasBytes(file, m_MeshResourceCount, 1))
            return false;
        // The file spends a byte on each mesh, of which one bit is kept; a value other than 0
        // means visible.
        for (uint32_t mesh = 0; mesh < m_MeshResourceCount; ++mesh)
        {
            uint8_t visible = 0;
            if (!V_ReadU8(file, visible))
                return false;
            m_MeshVisibility.SetBit(mesh, visible != 0);
        }
        if (!V_ReadU32(file, m_MaterialIndex) || !ReadStageList(file, m_SamplerTextureIndices, V_SAMPLER_STAGE_TOTAL) ||
            !V_ReadU32(file, m_ReservedIndex))
            return false;
    }
    if (version >= 1.6f && !ReadStageList(file, m_TextureCoordinateSets, V_TEXTURE_STAGE_TOTAL))
        return false;
    if (version >= 4.0f && (!V_ModelFile::ReadFlag(file, m_IsTextureLODOnDemand) || !V_ModelFile::ReadFlag(file, m_IsMaterialLODOnDemand) ||
                            !V_ModelFile::ReadFlag(file, m_IsMeshLODOnDemand)))
        return false;
    // Read has refused versions above the newest, so past this test the file has exactly that
    // version.
    if (version < kModelDataVersion)
        return true;
    if (!V_ModelFile::ReadFlag(file, m_IsShaderUsingID))
        return false;
    if (m_IsShaderUsingID)
        return V_ReadU32(file, m_ShaderID);
    // The object is in its member before the name is read, so Reset frees it if the name fails.
    m_pShaderFileName = V_NewObject<V_PathName>(V_THIS_FILE, __LINE__);
    return V_ModelFile::ReadAssetName(file, *m_pShaderFileName);
}

// Holds one animation against the tables of this model. Its mesh, decal and attachment counts must
// equal the model's and not just stay below them: with 3 meshes, an animation made for 2 is
// refused.
bool V_ModelData::IsVariantInRange(const V_AnimationData& variant) const
{
    if (variant.GetMeshCount() != m_MeshResourceCount || variant.GetDecalCount() != m_DecalResourceCount ||
        variant.GetModelCount() != m_ModelAttachmentCount || variant.GetEffectCount() != m_EffectAttachmentCount ||
        variant.GetClothCount() != m_ClothAttachmentCount)
        return false;
    // Scripts and event markers are lists of real entries, so V_MAX_ULONG fails here. The material
    // and texture key frames further down may hold it for none.
    for (uint32_t i = 0; i < variant.GetToolScriptCount(); ++i)
        if (variant.GetToolScriptIndex(i) >= m_ToolScriptCount)
            return false;
    for (uint32_t i = 0; i < variant.GetEventMarkerCount(); ++i)
        if (variant.GetEventMarkerIndex(i) >= m_EventMarkerCount)
            return false;
    for (uint32_t frame = 0; frame < variant.GetMaterialFrameCount(); ++frame)
        if (!IsIndexOrNone(variant.GetMaterialKeyFrameData()[frame].m_ResourceIndex, m_MaterialResourceCount))
            return false;
    for (uint32_t frame = 0; frame < variant.GetTextureFrameCount(); ++frame)
        for (uint32_t stage = 0; stage < V_SAMPLER_STAGE_TOTAL; ++stage)
            if (!IsIndexOrNone(variant.GetTextureKeyFrameData()[frame].GetResourceIndex(stage), m_TextureResourceCount))
                return false;
    return true;
}

// Decides whether a definition that was read is kept. The element getters check their index by
// assertion alone, so an index that points outside its table has to be found here and not when it
// is followed.
bool V_ModelData::AreIndicesInRange() const
{
    for (uint32_t state = 0; state < m_AnimationStatesCount; ++state)
        for (uint32_t variant = 0; variant < m_pAnimationStates[state].GetAnimationCount(); ++variant)
            if (!IsVariantInRange(*m_pAnimationStates[state].GetAnimation(variant)))
                return false;
    // An entry is the index of an animation state or none, and GetAnimationLookupEntry hands it
    // out unchanged.
    for (uint32_t entry = 0; entry < m_AnimationLookupTableSize; ++entry)
        if (!IsIndexOrNone(m_pAnimationLookupTable[entry], m_AnimationStatesCount))
            return false;
    for (uint32_t script = 0; script < m_ToolScriptCount; ++script)
        if (!m_pToolScripts[script].IsInBuffer(m_ToolScriptCompiledBufferSize))
            return false;
    // Members of a rigid body group must exist; V_MAX_ULONG is refused here as well.
    for (uint32_t group = 0; group < m_RigidBodyGroupCount; ++group)
        for (uint32_t i = 0; i < m_pRigidBodyGroups[group].GetIndexCount(); ++i)
            if (m_pRigidBodyGroups[group].GetIndex(i) >= m_RigidBodyCount)
                return false;
    for (uint32_t cloth = 0; cloth < m_ClothAttachmentCount; ++cloth)
    {
        const int32_t group = m_pClothAttachments[cloth].GetRigidBodyGroupIndex();
        // This index is signed, with -1 for no group. Another negative value such as -2 is refused
        // by the sign test, before the cast to unsigned is reached.
        if (group != -1 && (group < 0 || static_cast<uint32_t>(group) >= m_RigidBodyGroupCount))
            return false;
        if (!IsIndexOrNone(m_pClothAttachments[cloth].m_ParentLinkIndex, m_JointGroupCount))
            return false;
    }
    if (m_MeshVisibility.GetNumBits() != m_MeshResourceCount)
        return false;
    if (!IsIndexOrNone(m_MaterialIndex, m_MaterialResourceCount))
        return false;
    // A sampler stage may go without a texture, which is what SetDefaults gives it.
    for (uint32_t stage = 0; stage < V_SAMPLER_STAGE_TOTAL; ++stage)
        if (!IsIndexOrNone(m_SamplerTextureIndices[stage], m_TextureResourceCount))
            return false;
    for (uint32_t stage = 0; stage < V_TEXTURE_STAGE_TOTAL; ++stage)
        if (m_TextureCoordinateSets[stage] >= V_TEXTURE_COORDINATE_SET_TOTAL)
            return false;
    return true;
}

// Stores the newest version whatever version was loaded, so a definition from an older file is
// saved with the newer fields at their present values. The header goes first, and the three parts
// follow in the order Read takes them.
bool V_ModelData::Write(V_File& file) const
{
    V_FileHeader header;
    header.Set(V_MODEL_DATA_FILE_TAG, kModelDataVersion);
    return header.WriteToFile(file) && WriteCounts(file) && WriteTables(file) && WriteRenderSettings(file);
}

// The order is that of ReadCounts for the newest version: the word dropped from older files is not
// written, and the joint and rigid body counts stand at the end. A change here needs the same
// change there and a new version.
bool V_ModelData::WriteCounts(V_File& file) const
{
    return V_WriteU32(file, m_ModelClassIndex) && V_ModelFile::WriteFlag(file, m_IsUsingIDs) && V_ModelFile::WriteFlag(file, m_HeaderFlag) &&
           V_WriteU32(file, m_AnimationStatesCount) && V_WriteU32(file, m_SkeletonCount) &&
           V_WriteU32(file, m_MeshResourceCount) && V_WriteU32(file, m_MaterialResourceCount) &&
           V_WriteU32(file, m_TextureResourceCount) && V_WriteU32(file, m_DecalResourceCount) &&
           V_WriteU32(file, m_ModelAttachmentCount) && V_WriteU32(file, m_EffectAttachmentCount) &&
           V_WriteU32(file, m_ClothAttachmentCount) &&
           // Without scripts the buffer is not written, so its size is not either.
           V_WriteU32(file, m_ToolScriptCount > 0 ? m_ToolScriptCompiledBufferSize : 0) &&
           V_WriteU32(file, m_EventMarkerCount) && V_WriteU32(file, m_ToolScriptCount) &&
           V_WriteU32(file, m_JointGroupCount) && V_WriteU32(file, m_RigidBodyCount) &&
           V_WriteU32(file, m_RigidBodyGroupCount) && V_WriteU32(file, m_JointPropertiesCount);
}

// Must agree with ReadTables record for record, conditions included: the lookup table depends on
// there being states, and the compiled buffer on there being scripts.
bool V_ModelData::WriteTables(V_File& file) const
{
    const bool skeletons =
        m_IsUsingIDs ? WriteArray(m_pSkeletonIDs, m_SkeletonCount, [&](uint32_t id) { return V_WriteU32(file, id); })
                     : WriteArray(m_pSkeletonNames, m_SkeletonCount,
                                  [&](const V_PathName& name) { return name.WriteToFile(file); });
    if (!skeletons ||
        !WriteArray(m_pJointGroups, m_JointGroupCount, [&](const V_JointGroup& group) { return group.Write(file); }) ||
        !WriteArray(m_pJointProperties, m_JointPropertiesCount,
                    [&](const V_JointProperties& properties) { return properties.Write(file); }) ||
        !WriteArray(m_pMeshResources, m_MeshResourceCount,
                    [&](const V_MeshResource& resource) { return resource.Write(file); }) ||
        !WriteArray(m_pMaterialResources, m_MaterialResourceCount,
                    [&](const V_MaterialResource& resource) { return resource.Write(file); }) ||
        !WriteArray(m_pTextureResources, m_TextureResourceCount,
                    [&](const V_TextureResource& resource) { return resource.Write(file); }) ||
        !WriteArray(m_pDecalResources, m_DecalResourceCount,
                    [&](const V_DecalResource& resource) { return resource.Write(file); }))
        return false;
    // The size of the lookup table is written even when it is 0, because the reader expects it
    // whenever there are states.
    if (m_AnimationStatesCount > 0 &&
        (!WriteArray(m_pAnimationStates, m_AnimationStatesCount,
                     [&](const V_AnimationState& state) { return state.WriteToFile(file); }) ||
         !V_WriteU32(file, m_AnimationLookupTableSize) ||
         !WriteArray(m_pAnimationLookupTable, m_AnimationLookupTableSize,
                     [&](uint32_t entry) { return V_WriteU32(file, entry); })))
        return false;
    if (!WriteArray(m_pModelAttachments, m_ModelAttachmentCount,
                    [&](const V_ModelAttachment& attachment) { return attachment.Write(file); }) ||
        !WriteArray(m_pEffectAttachments, m_EffectAttachmentCount,
                    [&](const V_EffectAttachment& attachment) { return attachment.Write(file); }) ||
        !WriteArray(m_pClothAttachments, m_ClothAttachmentCount,
                    [&](const V_ClothAttachment& attachment) { return attachment.Write(file); }) ||
        !m_BoxLayerSet.WriteToFile(file) ||
        !WriteArray(m_pRigidBodies, m_RigidBodyCount,
                    [&](const V_ModelRigidBodyData& body) { return body.Write(file); }) ||
        !WriteArray(m_pRigidBodyGroups, m_RigidBodyGroupCount,
                    [&](const V_ModelRigidBodyGroup& group) { return group.Write(file); }) ||
        !WriteArray(m_pEventMarkers, m_EventMarkerCount,
                    [&](const V_EventMarker& marker) { return marker.Write(file); }))
        return false;
    if (m_ToolScriptCount == 0)
        return true;
    // The reader refuses scripts whose buffer is empty, so the write fails here before such a file
    // is completed.
    return WriteArray(m_pToolScripts, m_ToolScriptCount,
                      [&](const V_ToolScriptEvent& script) { return script.Write(file); }) &&
           m_ToolScriptCompiledBufferSize > 0 && m_pToolScriptCompiledBuffer &&
           file.Write(m_pToolScriptCompiledBuffer, 1, m_ToolScriptCompiledBufferSize);
}

bool V_ModelData::WriteRenderSettings(V_File& file) const
{
    // A mesh beyond the bit set is written as hidden. The number of bytes therefore equals the
    // mesh count, which is what the reader goes by.
    for (uint32_t mesh = 0; mesh < m_MeshResourceCount; ++mesh)
        if (!V_WriteU8(file, mesh < m_MeshVisibility.GetNumBits() && m_MeshVisibility.IsBitSet(mesh) ? 1 : 0))
            return false;
    // Both stage lists have their length in front, which lets ReadStageList take a list whose
    // number of stages differs from its own.
    if (!V_WriteU32(file, m_MaterialIndex) || !V_WriteU32(file, V_SAMPLER_STAGE_TOTAL) ||
        !V_ModelFile::WriteU32s(file, m_SamplerTextureIndices, V_SAMPLER_STAGE_TOTAL) ||
        !V_WriteU32(file, m_ReservedIndex) || !V_WriteU32(file, V_TEXTURE_STAGE_TOTAL) ||
        !V_ModelFile::WriteU32s(file, m_TextureCoordinateSets, V_TEXTURE_STAGE_TOTAL) ||
        !V_ModelFile::WriteFlag(file, m_IsTextureLODOnDemand) || !V_ModelFile::WriteFlag(file, m_IsMaterialLODOnDemand) ||
        !V_ModelFile::WriteFlag(file, m_IsMeshLODOnDemand) || !V_ModelFile::WriteFlag(file, m_IsShaderUsingID))
        return false;
    if (m_IsShaderUsingID)
        return V_WriteU32(file, m_ShaderID);
    // When the name is missing, an empty one is written in its place, since the flag just before
    // has announced a name record.
    V_ASSERT(m_pShaderFileName);
    return m_pShaderFileName ? m_pShaderFileName->WriteToFile(file) : V_PathName().WriteToFile(file);
}

// Converts the resources, the attachments, the shader and finally the skeletons, and stops at the
// first name that pFunction cannot map. Parts converted by then stay converted, while m_IsUsingIDs
// changes at the very end. Resource tables that already use identifiers return at once, so a
// repeated call goes on to what is left.
bool V_ModelData::ConvertToIDs(V_AssetNameToIDFunction pFunction, void* pContext)
{
    V_ASSERT(pFunction);
    if (!pFunction)
        return false;
    for (uint32_t i = 0; i < m_MeshResourceCount; ++i)
        if (!m_pMeshResources[i].ConvertToIDs(pFunction, pContext))
            return false;
    for (uint32_t i = 0; i < m_MaterialResourceCount; ++i)
        if (!m_pMaterialResources[i].ConvertToIDs(pFunction, pContext))
            return false;
    for (uint32_t i = 0; i < m_TextureResourceCount; ++i)
        if (!m_pTextureResources[i].ConvertToIDs(pFunction, pContext))
            return false;
    for (uint32_t i = 0; i < m_DecalResourceCount; ++i)
        if (!m_pDecalResources[i].ConvertToIDs(pFunction, pContext))
            return false;
    for (uint32_t i = 0; i < m_ModelAttachmentCount; ++i)
        if (!m_pModelAttachments[i].ConvertToID(pFunction, pContext))
            return false;
    for (uint32_t i = 0; i < m_EffectAttachmentCount; ++i)
        if (!m_pEffectAttachments[i].ConvertToID(pFunction, pContext))
            return false;
    for (uint32_t i = 0; i < m_ClothAttachmentCount; ++i)
        if (!m_pClothAttachments[i].ConvertToID(pFunction, pContext))
            return false;
    if (!m_IsShaderUsingID)
    {
        // A missing or empty shader name becomes V_MAX_ULONG without a lookup. The same value
        // returned by pFunction is a failure, and the name is then kept; otherwise SetShaderID
        // deletes it.
        uint32_t id = V_MAX_ULONG;
        if (m_pShaderFileName && !m_pShaderFileName->IsEmpty())
        {
            id = pFunction(*m_pShaderFileName, pContext);
            if (id == V_MAX_ULONG)
                return false;
        }
        SetShaderID(id);
    }
    // With the skeletons already converted, or none to convert, the kind is all that is left to
    // set.
    if (m_IsUsingIDs || m_SkeletonCount == 0)
    {
        m_IsUsingIDs = true;
        return true;
    }
    V_ASSERT(m_pSkeletonNames);
    if (!m_pSkeletonNames)
        return false;
    // The identifiers are gathered in a separate array, so the skeleton names survive a failed
    // lookup.
    uint32_t* pIDs = V_NewArray<uint32_t>(m_SkeletonCount, V_THIS_FILE, __LINE__);
    for (uint32_t skeleton = 0; skeleton < m_SkeletonCount; ++skeleton)
    {
        // Stays in place for a skeleton with an empty name. After a lookup the same value means an
        // unknown name and ends the conversion.
        pIDs[skeleton] = V_MAX_ULONG;
        if (m_pSkeletonNames[skeleton].IsEmpty())
            continue;
        pIDs[skeleton] = pFunction(m_pSkeletonNames[skeleton], pContext);
        if (pIDs[skeleton] == V_MAX_ULONG)
        {
            V_FreeArray(pIDs);
            return false;
        }
    }
    // Past the loop nothing can fail any more, so the names can go and the new array takes over.
    V_FreeArray(m_pSkeletonNames);
    V_ASSERT(m_pSkeletonIDs == nullptr);
    V_FreeArray(m_pSkeletonIDs);
    m_pSkeletonIDs = pIDs;
    m_IsUsingIDs = true;
    return true;
}

// Defines a getter that returns a reference into the table. There is no element to answer with for
// a wrong index, so the assertions are the sole test and the caller must stay below the matching
// count.
#define V_MODEL_DATA_ELEMENT(Type, Getter, Array, Count)                                                             \
    const Type& V_ModelData::Getter(uint32_t index) const                                                            \
    {                                                                                                                \
        V_ASSERT(index < Count);                                                                                     \
        V_ASSERT(Array);                                                                                             \
        return Array[index];                                                                                         \
    }

V_MODEL_DATA_ELEMENT(V_MeshResource, GetMeshResource, m_pMeshResources, m_MeshResourceCount)
V_MODEL_DATA_ELEMENT(V_MaterialResource, GetMaterialResource, m_pMaterialResources, m_MaterialResourceCount)
V_MODEL_DATA_ELEMENT(V_TextureResource, GetTextureResource, m_pTextureResources, m_TextureResourceCount)
V_MODEL_DATA_ELEMENT(V_DecalResource, GetDecalResource, m_pDecalResources, m_DecalResourceCount)
V_MODEL_DATA_ELEMENT(V_ModelAttachment, GetModelAttachment, m_pModelAttachments, m_ModelAttachmentCount)
V_MODEL_DATA_ELEMENT(V_EffectAttachment, GetEffectAttachment, m_pEffectAttachments, m_EffectAttachmentCount)
V_MODEL_DATA_ELEMENT(V_ClothAttachment, GetClothAttachment, m_pClothAttachments, m_ClothAttachmentCount)
V_MODEL_DATA_ELEMENT(V_ModelRigidBodyGroup, GetRigidBodyGroup, m_pRigidBodyGroups, m_RigidBodyGroupCount)
V_MODEL_DATA_ELEMENT(V_ModelRigidBodyData, GetRigidBody, m_pRigidBodies, m_RigidBodyCount)
V_MODEL_DATA_ELEMENT(V_JointGroup, GetJointGroup, m_pJointGroups, m_JointGroupCount)
V_MODEL_DATA_ELEMENT(V_JointProperties, GetJointProperties, m_pJointProperties, m_JointPropertiesCount)
V_MODEL_DATA_ELEMENT(V_EventMarker, GetEventMarker, m_pEventMarkers, m_EventMarkerCount)
V_MODEL_DATA_ELEMENT(V_ToolScriptEvent, GetToolScript, m_pToolScripts, m_ToolScriptCount)
V_MODEL_DATA_ELEMENT(V_AnimationState, GetAnimationStateAt, m_pAnimationStates, m_AnimationStatesCount)
#undef V_MODEL_DATA_ELEMENT

uint32_t V_ModelData::GetAnimationLookupEntry(uint32_t lookupIndex) const
{
    // V_MAX_ULONG covers both an index past the table and an entry without a state, so callers
    // need one test. With a size of 0 the pointer, which may be null, is not touched.
    return lookupIndex < m_AnimationLookupTableSize ? m_pAnimationLookupTable[lookupIndex] : V_MAX_ULONG;
}

// Goes through GetModelAttachment, so the index must be in range; an index outside does not simply
// answer false. The effect and cloth versions below have the same requirement.
bool V_ModelData::IsModelAttachmentInLOD(uint32_t index, uint32_t lod) const
{
    return GetModelAttachment(index).IsInLOD(lod);
}

bool V_ModelData::IsEffectAttachmentInLOD(uint32_t index, uint32_t lod) const
{
    return GetEffectAttachment(index).IsInLOD(lod);
}

bool V_ModelData::IsClothAttachmentInLOD(uint32_t index, uint32_t lod) const
{
    return GetClothAttachment(index).IsInLOD(lod);
}

// Tests against the size of the bit set and not the mesh count, as the two are set separately. A
// mesh without a bit counts as hidden, just as WriteRenderSettings stores it.
bool V_ModelData::GetMeshVisibility(uint32_t meshIndex) const
{
    V_ASSERT(meshIndex < m_MeshResourceCount);
    return meshIndex < m_MeshVisibility.GetNumBits() && m_MeshVisibility.IsBitSet(meshIndex);
}

// The bit set does not grow here, so a mesh beyond its size is ignored.
void V_ModelData::SetMeshVisibility(uint32_t meshIndex, bool visible)
{
    V_ASSERT(meshIndex < m_MeshResourceCount);
    if (meshIndex < m_MeshVisibility.GetNumBits())
        m_MeshVisibility.SetBit(meshIndex, visible);
}

// V_MAX_ULONG means a stage without a texture as well as a stage outside the table.
uint32_t V_ModelData::GetSamplerTextureIndex(uint32_t stage) const
{
    V_ASSERT(stage < V_SAMPLER_STAGE_TOTAL);
    return stage < V_SAMPLER_STAGE_TOTAL ? m_SamplerTextureIndices[stage] : V_MAX_ULONG;
}

// The texture index is not compared with the texture count. The caller keeps to an existing
// texture or V_MAX_ULONG, the values that Read accepts from a file.
void V_ModelData::SetSamplerTextureIndex(uint32_t stage, uint32_t index)
{
    V_ASSERT(stage < V_SAMPLER_STAGE_TOTAL);
    if (stage < V_SAMPLER_STAGE_TOTAL)
        m_SamplerTextureIndices[stage] = index;
}

uint32_t V_ModelData::GetTextureCoordinateSet(uint32_t stage) const
{
    V_ASSERT(stage < V_TEXTURE_STAGE_TOTAL);
    return stage < V_TEXTURE_STAGE_TOTAL ? m_TextureCoordinateSets[stage] : 0;
}

// The arguments are signed, so both ends are tested before the set is stored as unsigned. A value
// outside either range changes nothing, which keeps the stored sets within the range that
// AreIndicesInRange demands.
void V_ModelData::SetTextureCoordinateSet(int32_t stage, int32_t set)
{
    V_ASSERT(stage < static_cast<int32_t>(V_TEXTURE_STAGE_TOTAL));
    V_ASSERT(set < static_cast<int32_t>(V_TEXTURE_COORDINATE_SET_TOTAL));
    if (stage >= 0 && stage < static_cast<int32_t>(V_TEXTURE_STAGE_TOTAL) && set >= 0 &&
        set < static_cast<int32_t>(V_TEXTURE_COORDINATE_SET_TOTAL))
        m_TextureCoordinateSets[stage] = static_cast<uint32_t>(set);
}

void V_ModelData::GetSkeletonName(uint32_t skeletonIndex, V_PathName& name) const
{
    V_ASSERT(!m_IsUsingIDs);
    V_ASSERT(skeletonIndex < m_SkeletonCount);
    // Cleared before the tests, so a wrong index or a definition using identifiers yields an empty
    // name.
    name.Clear();
    if (!m_IsUsingIDs && skeletonIndex < m_SkeletonCount && m_pSkeletonNames)
        name = m_pSkeletonNames[skeletonIndex];
}

// V_MAX_ULONG can also be the stored value of a skeleton whose name was empty when ConvertToIDs
// ran.
uint32_t V_ModelData::GetSkeletonID(uint32_t skeletonIndex) const
{
    V_ASSERT(m_IsUsingIDs);
    V_ASSERT(skeletonIndex < m_SkeletonCount);
    if (!m_IsUsingIDs || skeletonIndex >= m_SkeletonCount || !m_pSkeletonIDs)
        return V_MAX_ULONG;
    return m_pSkeletonIDs[skeletonIndex];
}

void V_ModelData::GetBoundingBox(uint32_t layerIndex, uint32_t boxIndex, V_LayerBox& box) const
{
    m_BoxLayerSet.CopyBox(layerIndex, boxIndex, box);
}

// Name, kind and identifier change together, so that one way of naming the shader is in force. An
// existing name object is reused; the new one belongs to this object until SetShaderID or Destroy
// deletes it.
void V_ModelData::SetShaderFileName(const V_PathName& name)
{
    if (!m_pShaderFileName)
        m_pShaderFileName = V_NewObject<V_PathName>(V_THIS_FILE, __LINE__);
    *m_pShaderFileName = name;
    m_IsShaderUsingID = false;
    m_ShaderID = V_MAX_ULONG;
}

// The counterpart of SetShaderFileName: the name goes away and the identifier takes its place.
// V_MAX_ULONG is a permitted value, which ConvertToIDs passes for a shader without a name.
void V_ModelData::SetShaderID(uint32_t id)
{
    if (m_pShaderFileName)
        V_DeleteObject(m_pShaderFileName);
    // Must be null after the deletion, because SetShaderFileName and Destroy use the pointer to
    // tell whether a name exists.
    m_pShaderFileName = nullptr;
    m_IsShaderUsingID = true;
    m_ShaderID = id;
}

// Yields an empty name when the shader is given by identifier, so IsEmpty on the result does not
// by itself mean that no shader is set.
void V_ModelData::GetShaderFileName(V_PathName& name) const
{
    name.Clear();
    if (!m_IsShaderUsingID && m_pShaderFileName)
        name = *m_pShaderFileName;
}
