/*
 * Holds the asset tables of a model definition in memory and moves them to and from a file. A
 * table has an array with an asset index per level of detail and an array of assets, kept as
 * identifiers or as file names depending on m_IsUsingIDs. V_MAX_ULONG stands for no asset or no
 * identifier. The mesh table keeps a weight array parallel to its assets, so its methods repeat on
 * the weights what the base does to the assets. The methods are not virtual: a derived table must
 * be used through its own type, or its extra arrays do not follow.
 */
#include "v_modelsystem/data/V_ModelAssetResource.h"

#include "v_modelsystem/data/V_ModelFileFields.h"

#include "V_Standard/files/V_FileFields.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_Limits.h"
#include "V_Standard/system/V_MemoryManager.h"

#include <algorithm>

namespace
{
// The versions written: one for the base record and one for the part that each derived table adds
// behind it. Reading asks for the same value, except for textures, where 100 and 101 are both
// accepted.
constexpr uint32_t kResourceVersion = 102;
constexpr uint32_t kMeshVersion = 100;
constexpr uint32_t kTextureVersion = 101;
constexpr uint32_t kTextureVersionOldest = 100;
constexpr uint32_t kMaterialVersion = 100;
constexpr uint32_t kDecalVersion = 100;
// The size of the stage table in memory. The list in a file may be longer or shorter, and
// V_TextureResource::Read fits it to this size.
constexpr uint32_t kTextureStageTotal = 16;
// The smallest string record: its kind byte and its character count.
constexpr uint32_t kStringRecordMinimum = 5;

// A copy of count entries one longer or shorter than the source, or with entry `skip` left out.
template <typename T> T* CopyWithout(const T* pSource, uint32_t count, uint32_t skip)
{
    // Dropping the sole entry leaves an empty table, which is held as a null array. For larger
    // tables skip must be below count, since the tail copy starts at skip + 1.
    if (count <= 1)
        return nullptr;
    T* pCopy = V_NewArray<T>(count - 1, V_THIS_FILE, __LINE__);
    // With count 4 and skip 1, entry 0 keeps its place and entries 2 and 3 move to places 1 and 2.
    std::copy_n(pSource, skip, pCopy);
    std::copy(pSource + skip + 1, pSource + count, pCopy + skip);
    return pCopy;
}

// The source is left for the caller to free once the copy exists. A null source, as an empty table
// has, copies nothing, and the last entry goes to place count.
template <typename T> T* CopyGrown(const T* pSource, uint32_t count, const T& last)
{
    T* pCopy = V_NewArray<T>(count + 1, V_THIS_FILE, __LINE__);
    if (pSource)
        std::copy_n(pSource, count, pCopy);
    pCopy[count] = last;
    return pCopy;
}

// An empty table is duplicated as a null pointer, not as an array of length 0. The copy belongs to
// the caller.
template <typename T> T* Duplicate(const T* pSource, uint32_t count)
{
    if (!pSource || count == 0)
        return nullptr;
    T* pCopy = V_NewArray<T>(count, V_THIS_FILE, __LINE__);
    std::copy_n(pSource, count, pCopy);
    return pCopy;
}
} // namespace

// Frees what this table holds, takes over the kind of name and then duplicates the arrays. The
// copy constructor comes through here as well, with the member defaults as the state that is
// freed.
V_ModelAssetResource& V_ModelAssetResource::operator=(const V_ModelAssetResource& other)
{
    // Without this test Init would free the arrays of other before they are copied.
    if (&other == this)
        return *this;
    Init(other.m_IsUsingIDs);
    V_ASSERT(other.m_pLOD || other.m_LODCount == 0);
    m_LODCount = other.m_LODCount;
    m_pLOD = Duplicate(other.m_pLOD, other.m_LODCount);
    m_AssetCount = other.m_AssetCount;
    // One of the two name arrays is in use at a time; the other stays null from Init.
    if (m_IsUsingIDs)
        m_pResourceIDs = Duplicate(other.m_pResourceIDs, other.m_AssetCount);
    else
        m_pAssetFileNames = Duplicate(other.m_pAssetFileNames, other.m_AssetCount);
    m_Flags = other.m_Flags;
    return *this;
}

// Leaves the counts and the kind as they were, so Init follows it with Reset before the table is
// used again.
void V_ModelAssetResource::Free()
{
    V_FreeArray(m_pLOD);
    V_FreeArray(m_pResourceIDs);
    V_FreeArray(m_pAssetFileNames);
}

void V_ModelAssetResource::Init(bool usesIDs)
{
    // Free has to come first: Reset overwrites the pointers, and the arrays would be lost.
    Free();
    Reset(usesIDs);
}

void V_ModelAssetResource::Init(bool usesIDs, uint32_t LODCount)
{
    Init(usesIDs);
    SetLODCount(LODCount);
}

void V_ModelAssetResource::Reset(bool usesIDs)
{
    m_IsUsingIDs = usesIDs;
    m_LODCount = 0;
    m_AssetCount = 0;
    m_pLOD = nullptr;
    m_pResourceIDs = nullptr;
    m_pAssetFileNames = nullptr;
    m_Flags = 0;
}

// Resizes the level array and keeps the entries both sizes share. Growing from 2 to 4 levels keeps
// entries 0 and 1 and sets 2 and 3 to V_MAX_ULONG; shrinking drops the tail, and a count of 0
// leaves a null array.
void V_ModelAssetResource::SetLODCount(uint32_t count)
{
    if (count == m_LODCount)
        return;
    uint32_t* pLOD = nullptr;
    if (count > 0)
    {
        pLOD = V_NewArray<uint32_t>(count, V_THIS_FILE, __LINE__);
        std::fill_n(pLOD, count, V_MAX_ULONG);
        if (m_pLOD)
            std::copy_n(m_pLOD, std::min(count, m_LODCount), pLOD);
    }
    V_FreeArray(m_pLOD);
    m_pLOD = pLOD;
    m_LODCount = count;
}

// The asset should already be in the table, so assets are added before levels point at them.
// GetLODResourceID and GetLODFileName compare the stored index with the asset count again.
void V_ModelAssetResource::SetLODEntry(uint32_t LODIndex, uint32_t assetIndex)
{
    V_ASSERT(LODIndex < m_LODCount);
    V_ASSERT(assetIndex < m_AssetCount);
    if (LODIndex < m_LODCount)
        m_pLOD[LODIndex] = assetIndex;
}

// V_MAX_ULONG is the answer for a level outside the table and also for a level that has no asset.
uint32_t V_ModelAssetResource::GetLODEntry(uint32_t LODIndex) const
{
    V_ASSERT(LODIndex < m_LODCount);
    return LODIndex < m_LODCount ? m_pLOD[LODIndex] : V_MAX_ULONG;
}

// Replaces an identifier in place without changing the asset count; a table of names is left
// alone. The result is true whether or not something was stored.
bool V_ModelAssetResource::SetResourceID(uint32_t assetIndex, uint32_t resourceID)
{
    V_ASSERT(m_IsUsingIDs);
    V_ASSERT(assetIndex < m_AssetCount);
    V_ASSERT(m_pResourceIDs);
    if (m_IsUsingIDs && assetIndex < m_AssetCount && m_pResourceIDs)
        m_pResourceIDs[assetIndex] = resourceID;
    return true;
}

// V_MAX_ULONG can also be a stored value: ConvertNames puts it in place of an empty name.
uint32_t V_ModelAssetResource::GetResourceID(uint32_t assetIndex) const
{
    V_ASSERT(m_IsUsingIDs);
    V_ASSERT(assetIndex < m_AssetCount);
    V_ASSERT(m_pResourceIDs);
    return m_IsUsingIDs && assetIndex < m_AssetCount && m_pResourceIDs ? m_pResourceIDs[assetIndex] : V_MAX_ULONG;
}

bool V_ModelAssetResource::SetAssetFileName(uint32_t assetIndex, const V_PathName& name)
{
    V_ASSERT(!m_IsUsingIDs);
    V_ASSERT(assetIndex < m_AssetCount);
    if (!m_IsUsingIDs && assetIndex < m_AssetCount && m_pAssetFileNames)
        m_pAssetFileNames[assetIndex] = name;
    return true;
}

// Leaves name as it was when the kind or the index does not fit, whereas GetLODFileName clears it
// first.
void V_ModelAssetResource::GetAssetFileName(uint32_t assetIndex, V_PathName& name) const
{
    V_ASSERT(!m_IsUsingIDs);
    V_ASSERT(assetIndex < m_AssetCount);
    V_ASSERT(m_pAssetFileNames);
    if (!m_IsUsingIDs && assetIndex < m_AssetCount && m_pAssetFileNames)
        name = m_pAssetFileNames[assetIndex];
}

// Goes from the level to an asset index and from there to the identifier. With levels {1, none}
// and identifiers {70, 80}, level 0 gives 80 and level 1 gives V_MAX_ULONG.
uint32_t V_ModelAssetResource::GetLODResourceID(uint32_t LODIndex) const
{
    V_ASSERT(m_IsUsingIDs);
    V_ASSERT(LODIndex < m_LODCount);
    V_ASSERT(m_pResourceIDs);
    // The tests are ordered so that m_pLOD is read only for a level inside the table. A level
    // without an asset holds V_MAX_ULONG, which the comparison with m_AssetCount refuses too.
    if (!m_IsUsingIDs || LODIndex >= m_LODCount || !m_pResourceIDs || m_pLOD[LODIndex] >= m_AssetCount)
        return V_MAX_ULONG;
    return m_pResourceIDs[m_pLOD[LODIndex]];
}

void V_ModelAssetResource::GetLODFileName(uint32_t LODIndex, V_PathName& name) const
{
    V_ASSERT(!m_IsUsingIDs);
    V_ASSERT(LODIndex < m_LODCount);
    V_ASSERT(m_pAssetFileNames);
    // Cleared before the tests, so a level without an asset yields an empty name.
    name.Clear();
    if (!m_IsUsingIDs && LODIndex < m_LODCount && m_pAssetFileNames && m_pLOD[LODIndex] < m_AssetCount)
        name = m_pAssetFileNames[m_pLOD[LODIndex]];
}

// Returns the asset index of the first match, so a duplicate further on is not reported. Searching
// for V_MAX_ULONG finds the first asset that has no identifier.
uint32_t V_ModelAssetResource::FindResourceID(uint32_t resourceID) const
{
    V_ASSERT(m_IsUsingIDs);
    V_ASSERT(m_pResourceIDs || m_AssetCount == 0);
    if (!m_IsUsingIDs || !m_pResourceIDs)
        return V_MAX_ULONG;
    const uint32_t* pFound = std::find(m_pResourceIDs, m_pResourceIDs + m_AssetCount, resourceID);
    return pFound == m_pResourceIDs + m_AssetCount ? V_MAX_ULONG : static_cast<uint32_t>(pFound - m_pResourceIDs);
}

uint32_t V_ModelAssetResource::FindAssetFileName(const V_PathName& name) const
{
    V_ASSERT(!m_IsUsingIDs);
    // An empty table has a null array and counts as a search without a match, not as an error.
    V_ASSERT(m_pAssetFileNames || m_AssetCount == 0);
    if (m_IsUsingIDs || !m_pAssetFileNames)
        return V_MAX_ULONG;
    for (uint32_t asset = 0; asset < m_AssetCount; ++asset)
        if (m_pAssetFileNames[asset].IsEqual(name))
            return asset;
    return V_MAX_ULONG;
}

// Appends without looking for duplicates; a caller that wants unique assets asks FindResourceID
// first. The new asset gets the old m_AssetCount as its index, and unless the kind changes the
// levels stay as they are.
bool V_ModelAssetResource::AddResourceID(uint32_t resourceID)
{
    if (!m_IsUsingIDs)
        Init(true);
    uint32_t* pIDs = CopyGrown(m_pResourceIDs, m_AssetCount, resourceID);
    V_FreeArray(m_pResourceIDs);
    m_pResourceIDs = pIDs;
    ++m_AssetCount;
    return true;
}

bool V_ModelAssetResource::AddAssetFileName(const V_PathName& name)
{
    if (m_IsUsingIDs)
        Init(false);
    // The old array is freed after the copy, so name may refer to an entry of this same table.
    V_PathName* pNames = CopyGrown(m_pAssetFileNames, m_AssetCount, name);
    V_FreeArray(m_pAssetFileNames);
    m_pAssetFileNames = pNames;
    ++m_AssetCount;
    return true;
}

// Takes the asset out and renumbers the levels so that they go on naming the same assets. Removing
// asset 1 with levels {0, 2, 1} gives {0, 1, none}.
bool V_ModelAssetResource::RemoveAsset(uint32_t assetIndex)
{
    V_ASSERT(assetIndex < m_AssetCount);
    if (m_AssetCount == 0 || assetIndex >= m_AssetCount)
        return false;
    for (uint32_t level = 0; level < m_LODCount; ++level)
    {
        uint32_t& entry = m_pLOD[level];
        // A level that used the removed asset goes without one, and indices above it drop by one
        // as the array closes up. V_MAX_ULONG is kept out of the shift, or a level without an
        // asset would turn into a huge index.
        if (entry == assetIndex)
            entry = V_MAX_ULONG;
        else if (entry != V_MAX_ULONG && entry > assetIndex)
            --entry;
    }
    if (m_IsUsingIDs)
    {
        V_ASSERT(m_pResourceIDs);
        uint32_t* pIDs = CopyWithout(m_pResourceIDs, m_AssetCount, assetIndex);
        V_FreeArray(m_pResourceIDs);
        m_pResourceIDs = pIDs;
    }
    else
    {
        V_ASSERT(m_pAssetFileNames);
        V_PathName* pNames = CopyWithout(m_pAssetFileNames, m_AssetCount, assetIndex);
        V_FreeArray(m_pAssetFileNames);
        m_pAssetFileNames = pNames;
    }
    // Lowered last, since CopyWithout needs the count from before the removal.
    --m_AssetCount;
    return true;
}

// The new array passes to the caller. Both ConvertToIDs methods handle an empty table before
// calling, so null means a failed lookup here.
uint32_t* V_ModelAssetResource::ConvertNames(const V_PathName* pNames, uint32_t count,
                                             V_AssetNameToIDFunction pFunction, void* pContext)
{
    uint32_t* pIDs = V_NewArray<uint32_t>(count, V_THIS_FILE, __LINE__);
    for (uint32_t asset = 0; asset < count; ++asset)
    {
        // An empty name stands for no asset and becomes V_MAX_ULONG without a lookup. The same
        // value from pFunction means an unknown name and ends the conversion, so the two cases
        // must be kept apart.
        if (pNames[asset].IsEmpty())
        {
            pIDs[asset] = V_MAX_ULONG;
            continue;
        }
        pIDs[asset] = pFunction(pNames[asset], pContext);
        if (pIDs[asset] == V_MAX_ULONG)
        {
            V_FreeArray(pIDs);
            return nullptr;
        }
    }
    return pIDs;
}

bool V_ModelAssetResource::ConvertToIDs(V_AssetNameToIDFunction pFunction, void* pContext)
{
    V_ASSERT(pFunction);
    if (m_IsUsingIDs)
        return true;
    // There is nothing to look up in an empty table, so changing the kind is enough.
    if (m_AssetCount == 0)
    {
        m_IsUsingIDs = true;
        return true;
    }
    V_ASSERT(m_pAssetFileNames);
    if (!pFunction || !m_pAssetFileNames)
        return false;
    uint32_t* pIDs = ConvertNames(m_pAssetFileNames, m_AssetCount, pFunction, pContext);
    if (!pIDs)
        return false;
    // The names are given up once the whole identifier array exists, which is what keeps the table
    // intact after a failed lookup.
    V_FreeArray(m_pAssetFileNames);
    m_pResourceIDs = pIDs;
    m_IsUsingIDs = true;
    return true;
}

// Writes bare entries with no count or kind in front, so a reader must know both from the record
// before. V_MeshResource stores its weights the same way.
bool V_ModelAssetResource::WriteNames(V_File& file, bool usesIDs, const uint32_t* pIDs, const V_PathName* pNames,
                                      uint32_t count)
{
    if (count == 0)
        return true;
    if (usesIDs)
    {
        V_ASSERT(pIDs);
        return pIDs && V_ModelFile::WriteU32s(file, pIDs, count);
    }
    V_ASSERT(pNames);
    if (!pNames)
        return false;
    for (uint32_t asset = 0; asset < count; ++asset)
        if (!pNames[asset].WriteToFile(file))
            return false;
    return true;
}

// Allocates straight into the caller's pointer and may fail with the array partly filled. Both
// Read methods that call it then free that array through Init.
bool V_ModelAssetResource::ReadNames(V_File& file, bool usesIDs, uint32_t*& pIDs, V_PathName*& pNames,
                                     uint32_t count)
{
    if (count == 0)
        return true;
    // The count is held against the bytes left before the array is allocated. 1000 identifiers
    // need 4000 bytes, and 1000 names need at least 5000.
    if (!V_ModelFile::HasBytes(file, count, usesIDs ? 4 : kStringRecordMinimum))
        return false;
    if (usesIDs)
    {
        pIDs = V_NewArray<uint32_t>(count, V_THIS_FILE, __LINE__);
        return V_ModelFile::ReadU32s(file, pIDs, count);
    }
    pNames = V_NewArray<V_PathName>(count, V_THIS_FILE, __LINE__);
    for (uint32_t asset = 0; asset < count; ++asset)
        if (!V_ModelFile::ReadAssetName(file, pNames[asset]))
            return false;
    return true;
}

// The order is version, kind byte, level count, asset count, levels, names and flags, and Read
// depends on it. A table without levels and assets takes 4 + 1 + 4 + 4 + 8 = 21 bytes.
bool V_ModelAssetResource::Write(V_File& file) const
{
    V_ASSERT(m_pLOD || m_LODCount == 0);
    if (!V_WriteU32(file, kResourceVersion) || !V_WriteU8(file, m_IsUsingIDs ? 1 : 0) ||
        !V_WriteU32(file, m_LODCount) || !V_WriteU32(file, m_AssetCount) ||
        (m_LODCount > 0 && !V_ModelFile::WriteU32s(file, m_pLOD, m_LODCount)) ||
        !WriteNames(file, m_IsUsingIDs, m_pResourceIDs, m_pAssetFileNames, m_AssetCount))
        return false;
    return V_WriteU32(file, static_cast<uint32_t>(m_Flags)) && V_WriteU32(file, static_cast<uint32_t>(m_Flags >> 32));
}

bool V_ModelAssetResource::Read(V_File& file)
{
    uint8_t usesIDs = 1;
    uint32_t LODCount = 0;
    uint32_t assetCount = 0;
    if (!V_ReadExpectedU32(file, kResourceVersion) || !V_ReadU8(file, usesIDs))
        return false;
    // The kind must be set before the names are read, as it selects the array that ReadNames
    // fills.
    Init(usesIDs != 0);
    if (!V_ReadCount(file, 4, LODCount) || !V_ReadU32(file, assetCount))
        return false;
    SetLODCount(LODCount);
    if (LODCount > 0 && !V_ModelFile::ReadU32s(file, m_pLOD, LODCount))
        return false;
    // Every level names an asset of this table or none; an entry beyond the table would be followed later.
    for (uint32_t level = 0; level < LODCount; ++level)
        if (m_pLOD[level] != V_MAX_ULONG && m_pLOD[level] >= assetCount)
            return false;
    // m_AssetCount is still 0 at this point and is raised after the names are complete, so the
    // getters cannot reach entries that were not read.
    if (!ReadNames(file, m_IsUsingIDs, m_pResourceIDs, m_pAssetFileNames, assetCount))
    {
        Init(m_IsUsingIDs);
        return false;
    }
    m_AssetCount = assetCount;
    uint32_t low = 0;
    uint32_t high = 0;
    if (!V_ReadU32(file, low) || !V_ReadU32(file, high))
        return false;
    // The high half is widened before the shift, because shifting a 32-bit value by 32 is
    // undefined. With low 5 and high 1 the flags become 0x100000005.
    m_Flags = uint64_t{high} << 32 | low;
    return true;
}

// The base assignment does not touch the weights, so they are freed here first. Once it has run,
// m_IsUsingIDs has the value of other and selects the weight array to copy.
V_MeshResource& V_MeshResource::operator=(const V_MeshResource& other)
{
    if (&other == this)
        return *this;
    FreeWeights();
    V_ModelAssetResource::operator=(other);
    if (m_IsUsingIDs)
        m_pWeightIDs = Duplicate(other.m_pWeightIDs, other.m_AssetCount);
    else
        m_pWeightFileNames = Duplicate(other.m_pWeightFileNames, other.m_AssetCount);
    return *this;
}

void V_MeshResource::FreeWeights()
{
    V_FreeArray(m_pWeightIDs);
    V_FreeArray(m_pWeightFileNames);
}

// Hides the base Init so that the weights go together with the meshes they stand beside.
void V_MeshResource::Init(bool usesIDs)
{
    FreeWeights();
    V_ModelAssetResource::Init(usesIDs);
}

void V_MeshResource::Init(bool usesIDs, uint32_t LODCount)
{
    FreeWeights();
    V_ModelAssetResource::Init(usesIDs, LODCount);
}

// Runs after the base has raised m_AssetCount, so the old weight count is one less. When a table
// grew from 2 to 3 meshes, two weights are copied and place 2 is added without a weight.
void V_MeshResource::GrowWeights()
{
    const uint32_t count = m_AssetCount - 1;
    if (m_IsUsingIDs)
    {
        uint32_t* pIDs = CopyGrown(m_pWeightIDs, count, V_MAX_ULONG);
        V_FreeArray(m_pWeightIDs);
        m_pWeightIDs = pIDs;
    }
    else
    {
        V_PathName* pNames = CopyGrown(m_pWeightFileNames, count, V_PathName());
        V_FreeArray(m_pWeightFileNames);
        m_pWeightFileNames = pNames;
    }
}

bool V_MeshResource::SetResourceID(uint32_t assetIndex, uint32_t meshID, uint32_t weightID)
{
    V_ModelAssetResource::SetResourceID(assetIndex, meshID);
    SetWeightID(assetIndex, weightID);
    return true;
}

bool V_MeshResource::SetAssetFileName(uint32_t assetIndex, const V_PathName& meshName, const V_PathName& weightName)
{
    V_ModelAssetResource::SetAssetFileName(assetIndex, meshName);
    SetWeightFileName(assetIndex, weightName);
    return true;
}

bool V_MeshResource::AddResourceID(uint32_t meshID, uint32_t weightID)
{
    // The change of kind is made here and not left to the base method, whose Init would keep the
    // old weights. The base call then finds the right kind and just appends.
    if (!m_IsUsingIDs)
        Init(true);
    V_ModelAssetResource::AddResourceID(meshID);
    GrowWeights();
    m_pWeightIDs[m_AssetCount - 1] = weightID;
    return true;
}

bool V_MeshResource::AddAssetFileName(const V_PathName& meshName, const V_PathName& weightName)
{
    if (m_IsUsingIDs)
        Init(false);
    V_ModelAssetResource::AddAssetFileName(meshName);
    GrowWeights();
    m_pWeightFileNames[m_AssetCount - 1] = weightName;
    return true;
}

void V_MeshResource::SetWeightID(uint32_t assetIndex, uint32_t weightID)
{
    V_ASSERT(m_IsUsingIDs);
    V_ASSERT(assetIndex < m_AssetCount);
    V_ASSERT(m_pWeightIDs);
    if (m_IsUsingIDs && assetIndex < m_AssetCount && m_pWeightIDs)
        m_pWeightIDs[assetIndex] = weightID;
}

uint32_t V_MeshResource::GetWeightID(uint32_t assetIndex) const
{
    V_ASSERT(m_IsUsingIDs);
    V_ASSERT(assetIndex < m_AssetCount);
    V_ASSERT(m_pWeightIDs);
    return m_IsUsingIDs && assetIndex < m_AssetCount && m_pWeightIDs ? m_pWeightIDs[assetIndex] : V_MAX_ULONG;
}

void V_MeshResource::SetWeightFileName(uint32_t assetIndex, const V_PathName& name)
{
    V_ASSERT(!m_IsUsingIDs);
    V_ASSERT(assetIndex < m_AssetCount);
    V_ASSERT(m_pWeightFileNames);
    if (!m_IsUsingIDs && assetIndex < m_AssetCount && m_pWeightFileNames)
        m_pWeightFileNames[assetIndex] = name;
}

void V_MeshResource::GetWeightFileName(uint32_t assetIndex, V_PathName& name) const
{
    V_ASSERT(!m_IsUsingIDs);
    V_ASSERT(assetIndex < m_AssetCount);
    V_ASSERT(m_pWeightFileNames);
    name.Clear();
    if (!m_IsUsingIDs && assetIndex < m_AssetCount && m_pWeightFileNames)
        name = m_pWeightFileNames[assetIndex];
}

void V_MeshResource::ClearWeight(uint32_t assetIndex)
{
    if (m_IsUsingIDs)
        SetWeightID(assetIndex, V_MAX_ULONG);
    else
        SetWeightFileName(assetIndex, V_PathName());
}

// A mesh outside the table counts as having no weight, because the getters answer V_MAX_ULONG or a
// cleared name for it.
bool V_MeshResource::HasWeight(uint32_t assetIndex) const
{
    if (m_IsUsingIDs)
        return GetWeightID(assetIndex) != V_MAX_ULONG;
    V_PathName name;
    GetWeightFileName(assetIndex, name);
    return !name.IsEmpty();
}

bool V_MeshResource::RemoveAsset(uint32_t assetIndex)
{
    // Taken before the base call, which lowers m_AssetCount. With 3 meshes the base is left with
    // 2, while the weight array still has the 3 entries that CopyWithout must be told about.
    const uint32_t count = m_AssetCount;
    if (!V_ModelAssetResource::RemoveAsset(assetIndex))
        return false;
    if (m_IsUsingIDs)
    {
        uint32_t* pIDs = m_pWeightIDs ? CopyWithout(m_pWeightIDs, count, assetIndex) : nullptr;
        V_FreeArray(m_pWeightIDs);
        m_pWeightIDs = pIDs;
    }
    else
    {
        V_PathName* pNames = m_pWeightFileNames ? CopyWithout(m_pWeightFileNames, count, assetIndex) : nullptr;
        V_FreeArray(m_pWeightFileNames);
        m_pWeightFileNames = pNames;
    }
    return true;
}

// Does not use the base conversion, which would free the mesh names before the weight names had
// been tried. Meshes and weights change kind together or not at all.
bool V_MeshResource::ConvertToIDs(V_AssetNameToIDFunction pFunction, void* pContext)
{
    V_ASSERT(pFunction);
    if (m_IsUsingIDs)
        return true;
    if (m_AssetCount == 0)
    {
        FreeWeights();
        m_IsUsingIDs = true;
        return true;
    }
    V_ASSERT(m_pAssetFileNames);
    V_ASSERT(m_pWeightFileNames);
    if (!pFunction || !m_pAssetFileNames || !m_pWeightFileNames)
        return false;
    uint32_t* pIDs = ConvertNames(m_pAssetFileNames, m_AssetCount, pFunction, pContext);
    // Weights are looked up only when the meshes converted. ConvertNames frees its own array on
    // failure, which leaves pIDs as the one to release below.
    uint32_t* pWeightIDs = pIDs ? ConvertNames(m_pWeightFileNames, m_AssetCount, pFunction, pContext) : nullptr;
    if (!pIDs || !pWeightIDs)
    {
        V_FreeArray(pIDs);
        return false;
    }
    V_FreeArray(m_pAssetFileNames);
    V_FreeArray(m_pWeightFileNames);
    m_pResourceIDs = pIDs;
    m_pWeightIDs = pWeightIDs;
    m_IsUsingIDs = true;
    return true;
}

bool V_MeshResource::Write(V_File& file) const
{
    // The weights have no count of their own in the file; there is one for each asset of the base
    // record.
    return V_ModelAssetResource::Write(file) && V_WriteU32(file, kMeshVersion) &&
           WriteNames(file, m_IsUsingIDs, m_pWeightIDs, m_pWeightFileNames, m_AssetCount);
}

bool V_MeshResource::Read(V_File& file)
{
    // The base Read empties the base arrays alone, so the old weights are released here.
    FreeWeights();
    if (!V_ModelAssetResource::Read(file) || !V_ReadExpectedU32(file, kMeshVersion))
        return false;
    if (!ReadNames(file, m_IsUsingIDs, m_pWeightIDs, m_pWeightFileNames, m_AssetCount))
    {
        // A table whose weights did not read keeps no assets, so that no mesh is found without its weight array.
        Init(m_IsUsingIDs);
        return false;
    }
    return true;
}

V_TextureResource& V_TextureResource::operator=(const V_TextureResource& other)
{
    if (&other == this)
        return *this;
    FreeStages();
    V_ModelAssetResource::operator=(other);
    m_TextureStageCount = other.m_TextureStageCount;
    m_pTextureStageUsed = Duplicate(other.m_pTextureStageUsed, other.m_TextureStageCount);
    return *this;
}

void V_TextureResource::FreeStages()
{
    V_FreeArray(m_pTextureStageUsed);
    m_TextureStageCount = 0;
}

void V_TextureResource::CreateStages()
{
    FreeStages();
    m_pTextureStageUsed = V_NewArray<uint8_t>(kTextureStageTotal, V_THIS_FILE, __LINE__);
    m_TextureStageCount = kTextureStageTotal;
}

// The stage table comes with this call. A default-constructed table has none until Init or Read
// creates it or an assignment copies one.
void V_TextureResource::Init(bool usesIDs, uint32_t LODCount)
{
    V_ModelAssetResource::Init(usesIDs, LODCount);
    CreateStages();
}

bool V_TextureResource::IsTextureStageUsed(uint32_t stage) const
{
    V_ASSERT(m_pTextureStageUsed);
    // Callers stay below 16; a stage beyond the table is not used rather than read outside it.
    return m_pTextureStageUsed && stage < m_TextureStageCount && m_pTextureStageUsed[stage] != 0;
}

void V_TextureResource::SetTextureStageUsed(uint32_t stage, bool used)
{
    V_ASSERT(m_pTextureStageUsed);
    V_ASSERT(stage < m_TextureStageCount);
    if (m_pTextureStageUsed && stage < m_TextureStageCount)
        m_pTextureStageUsed[stage] = used ? 1 : 0;
}

bool V_TextureResource::Write(V_File& file) const
{
    V_ASSERT(m_pTextureStageUsed || m_TextureStageCount == 0);
    return V_ModelAssetResource::Write(file) && V_WriteU32(file, kTextureVersion) &&
           V_WriteU32(file, m_TextureStageCount) &&
           (m_TextureStageCount == 0 || file.Write(m_pTextureStageUsed, 1, m_TextureStageCount));
}

// Takes two versions: the part added by version 100 ends after its version number, and version 101
// goes on with a stage count and a byte per stage.
bool V_TextureResource::Read(V_File& file)
{
    Init(m_IsUsingIDs, 0);
    uint32_t version = 0;
    if (!V_ModelAssetResource::Read(file) || !V_ReadU32(file, version) || version < kTextureVersionOldest ||
        version > kTextureVersion)
        return false;
    CreateStages();
    if (version < kTextureVersion)
        return true;
    uint32_t count = 0;
    if (!V_ReadCount(file, 1, count))
        return false;
    // Stages that do not fit are skipped, so that the file stands at the next record. A list of 20
    // gives 16 read and 4 skipped; a list of 8 fills the first 8 and leaves the others as
    // CreateStages made them.
    const uint32_t kept = std::min(count, kTextureStageTotal);
    return (kept == 0 || file.Read(m_pTextureStageUsed, 1, kept)) &&
           (count == kept || file.Skip(static_cast<int64_t>(count - kept)));
}

// A version number behind the base record is the one addition. It has to be read even though it
// carries no data, since the next record starts right after it.
bool V_MaterialResource::Write(V_File& file) const
{
    return V_ModelAssetResource::Write(file) && V_WriteU32(file, kMaterialVersion);
}

bool V_MaterialResource::Read(V_File& file)
{
    return V_ModelAssetResource::Read(file) && V_ReadExpectedU32(file, kMaterialVersion);
}

// Laid out like the material record, but with a version constant of its own, so the two can change
// separately.
bool V_DecalResource::Write(V_File& file) const
{
    return V_ModelAssetResource::Write(file) && V_WriteU32(file, kDecalVersion);
}

bool V_DecalResource::Read(V_File& file)
{
    return V_ModelAssetResource::Read(file) && V_ReadExpectedU32(file, kDecalVersion);
}
