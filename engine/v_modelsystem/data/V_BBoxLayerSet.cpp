/*
 * Keeps a two-level array: a table of layers, each with its own separately allocated run of boxes,
 * and a parallel table of box counts. Both tables have m_LayerCount entries, and a layer without
 * boxes has count 0 and a null pointer. Changing the number of layers or boxes allocates
 * exact-size replacements, copies what is kept, then frees the old arrays. In the file all counts
 * come before the first box, which lets the reader check the total size before it allocates box
 * arrays.
 */
#include "v_modelsystem/data/V_BBoxLayerSet.h"

#include "v_modelsystem/data/V_ModelFileFields.h"

#include "V_Standard/files/V_FileFields.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_MemoryManager.h"

#include <algorithm>
#include <utility>

namespace
{
constexpr uint32_t kSetVersion = 100;
constexpr uint32_t kBoxVersion = 101;
// Version, link type, link index, rotation byte and box: 61 bytes, so 10 boxes take 610.
constexpr uint32_t kBoxRecordSize = 4 + 4 + 4 + 1 + 48;
// The link types a box may name; -1 (none) passes the signed compare.
constexpr int32_t kLinkTypeTotal = 4;

// The caller owns the result. An empty layer gives null, the same form RemoveBox leaves behind.
V_LayerBox* CopyBoxes(const V_LayerBox* pBoxes, uint32_t count)
{
    if (count == 0)
        return nullptr;
    V_LayerBox* pCopy = V_NewArray<V_LayerBox>(count, V_THIS_FILE, __LINE__);
    std::copy_n(pBoxes, count, pCopy);
    return pCopy;
}
} // namespace

void V_LayerBox::SetParentLink(int32_t parentType, int32_t parentIndex)
{
    V_ASSERT(parentType < kLinkTypeTotal);
    m_ParentLinkType = parentType;
    m_ParentLinkIndex = parentIndex;
}

bool V_LayerBox::WriteToFile(V_File& file) const
{
    return V_WriteU32(file, kBoxVersion) && V_WriteI32(file, m_ParentLinkType) &&
           V_WriteI32(file, m_ParentLinkIndex) && V_WriteU8(file, m_FollowJointRotation) && m_Box.WriteToFile(file);
}

// Starts from a default box, so the fields a short record never reaches hold defaults and not the
// previous contents.
bool V_LayerBox::ReadFromFile(V_File& file)
{
    *this = V_LayerBox();
    return V_ReadExpectedU32(file, kBoxVersion) && V_ReadI32(file, m_ParentLinkType) &&
           V_ReadI32(file, m_ParentLinkIndex) && V_ReadU8(file, m_FollowJointRotation) && m_Box.ReadFromFile(file);
}

V_BBoxLayerSet& V_BBoxLayerSet::operator=(const V_BBoxLayerSet& other)
{
    if (&other == this)
        return *this;
    Init(other.m_LayerCount);
    for (uint32_t layer = 0; layer < m_LayerCount; ++layer)
    {
        m_pBoxCounts[layer] = other.m_pBoxCounts[layer];
        m_ppBoxes[layer] = CopyBoxes(other.m_ppBoxes[layer], other.m_pBoxCounts[layer]);
    }
    return *this;
}

// The box arrays go first, because the pointer table is the only way to reach them. m_LayerCount
// must still be the old count here: with 5 layers shrinking to 3, setting the new count first
// would leak layers 3 and 4.
void V_BBoxLayerSet::Free()
{
    if (m_ppBoxes)
        for (uint32_t layer = 0; layer < m_LayerCount; ++layer)
            V_FreeArray(m_ppBoxes[layer]);
    V_FreeArray(m_ppBoxes);
    V_FreeArray(m_pBoxCounts);
}

void V_BBoxLayerSet::Reset()
{
    Free();
    m_LayerCount = 0;
}

// Drops the old contents, unlike SetLayerCount. Layers with no boxes yet rely on V_NewArray
// handing out zero counts and null pointers.
void V_BBoxLayerSet::Init(uint32_t layerCount)
{
    Reset();
    m_LayerCount = layerCount;
    if (layerCount == 0)
        return;
    m_pBoxCounts = V_NewArray<uint32_t>(layerCount, V_THIS_FILE, __LINE__);
    m_ppBoxes = V_NewArray<V_LayerBox*>(layerCount, V_THIS_FILE, __LINE__);
}

void V_BBoxLayerSet::SetLayerCount(uint32_t layerCount)
{
    if (layerCount == m_LayerCount)
        return;
    if (layerCount == 0)
    {
        Reset();
        return;
    }
    uint32_t* pBoxCounts = V_NewArray<uint32_t>(layerCount, V_THIS_FILE, __LINE__);
    V_LayerBox** ppBoxes = V_NewArray<V_LayerBox*>(layerCount, V_THIS_FILE, __LINE__);
    // Growing from 2 to 5 keeps both layers and leaves 2 to 4 as V_NewArray made them; shrinking
    // from 5 to 2 drops the last three.
    const uint32_t kept = std::min(layerCount, m_LayerCount);
    for (uint32_t layer = 0; layer < kept; ++layer)
    {
        pBoxCounts[layer] = m_pBoxCounts[layer];
        ppBoxes[layer] = CopyBoxes(m_ppBoxes[layer], m_pBoxCounts[layer]);
    }
    Free();
    m_LayerCount = layerCount;
    m_pBoxCounts = pBoxCounts;
    m_ppBoxes = ppBoxes;
}

// The index is only asserted, with no fallback value, so the caller must keep it below the layer
// count. The same holds for both indices of GetBox.
uint32_t V_BBoxLayerSet::GetBoxCount(uint32_t layerIndex) const
{
    V_ASSERT(layerIndex < m_LayerCount);
    return m_pBoxCounts[layerIndex];
}

// The reference lasts until AddBox or RemoveBox on this layer, or a change of the layer count,
// replaces the array behind it.
V_LayerBox& V_BBoxLayerSet::GetBox(uint32_t layerIndex, uint32_t boxIndex)
{
    V_ASSERT(layerIndex < m_LayerCount);
    V_ASSERT(boxIndex < m_pBoxCounts[layerIndex]);
    return m_ppBoxes[layerIndex][boxIndex];
}

const V_LayerBox& V_BBoxLayerSet::GetBox(uint32_t layerIndex, uint32_t boxIndex) const
{
    V_ASSERT(layerIndex < m_LayerCount);
    V_ASSERT(boxIndex < m_pBoxCounts[layerIndex]);
    return m_ppBoxes[layerIndex][boxIndex];
}

void V_BBoxLayerSet::CopyBox(uint32_t layerIndex, uint32_t boxIndex, V_LayerBox& box) const
{
    box = GetBox(layerIndex, boxIndex);
}

void V_BBoxLayerSet::SetBox(uint32_t layerIndex, uint32_t boxIndex, const V_LayerBox& box)
{
    GetBox(layerIndex, boxIndex) = box;
}

void V_BBoxLayerSet::SwapBoxes(uint32_t layerIndex, uint32_t boxIndex1, uint32_t boxIndex2)
{
    V_ASSERT(layerIndex < m_LayerCount);
    V_ASSERT(boxIndex1 < m_pBoxCounts[layerIndex]);
    V_ASSERT(boxIndex2 < m_pBoxCounts[layerIndex]);
    std::swap(m_ppBoxes[layerIndex][boxIndex1], m_ppBoxes[layerIndex][boxIndex2]);
}

void V_BBoxLayerSet::AddBox(uint32_t layerIndex, const V_LayerBox& box)
{
    V_ASSERT(layerIndex < m_LayerCount);
    const uint32_t count = m_pBoxCounts[layerIndex];
    V_LayerBox* pBoxes = V_NewArray<V_LayerBox>(count + 1, V_THIS_FILE, __LINE__);
    if (count > 0)
        std::copy_n(m_ppBoxes[layerIndex], count, pBoxes);
    // Stored before the old array is freed, so box may refer to a box of this same layer.
    pBoxes[count] = box;
    V_FreeArray(m_ppBoxes[layerIndex]);
    m_ppBoxes[layerIndex] = pBoxes;
    m_pBoxCounts[layerIndex] = count + 1;
}

void V_BBoxLayerSet::RemoveBox(uint32_t layerIndex, uint32_t boxIndex)
{
    V_ASSERT(layerIndex < m_LayerCount);
    V_ASSERT(boxIndex < m_pBoxCounts[layerIndex]);
    const uint32_t count = m_pBoxCounts[layerIndex];
    V_LayerBox* pOld = m_ppBoxes[layerIndex];
    V_LayerBox* pBoxes = nullptr;
    if (count > 1)
    {
        pBoxes = V_NewArray<V_LayerBox>(count - 1, V_THIS_FILE, __LINE__);
        // With 5 boxes and index 2, the first copy takes old 0 and 1, the second moves old 3 and 4
        // to 2 and 3. The order of the rest is kept.
        std::copy_n(pOld, boxIndex, pBoxes);
        std::copy(pOld + boxIndex + 1, pOld + count, pBoxes + boxIndex);
    }
    V_FreeArray(m_ppBoxes[layerIndex]);
    m_ppBoxes[layerIndex] = pBoxes;
    m_pBoxCounts[layerIndex] = count - 1;
}

bool V_BBoxLayerSet::WriteToFile(V_File& file) const
{
    if (!V_WriteU32(file, kSetVersion) || !V_WriteU32(file, m_LayerCount) ||
        !V_ModelFile::WriteU32s(file, m_pBoxCounts, m_LayerCount))
        return false;
    for (uint32_t layer = 0; layer < m_LayerCount; ++layer)
        for (uint32_t box = 0; box < m_pBoxCounts[layer]; ++box)
            if (!m_ppBoxes[layer][box].WriteToFile(file))
                return false;
    return true;
}

bool V_BBoxLayerSet::ReadFromFile(V_File& file)
{
    Reset();
    uint32_t layerCount = 0;
    // The 4 is the least a layer takes in the file, its u32 box count, so a layer count too large
    // for the file is refused before the tables are allocated.
    if (!V_ReadExpectedU32(file, kSetVersion) || !V_ReadCount(file, 4, layerCount))
        return false;
    if (layerCount == 0)
        return true;
    Init(layerCount);
    if (!V_ModelFile::ReadU32s(file, m_pBoxCounts, layerCount))
    {
        // Counts never read must not describe arrays that were never made.
        std::fill_n(m_pBoxCounts, layerCount, 0u);
        return false;
    }
    // Summed in 64 bits: two layers of 0x80000000 boxes would add up to 0 in 32 bits and pass the
    // size test.
    uint64_t boxTotal = 0;
    for (uint32_t layer = 0; layer < layerCount; ++layer)
        boxTotal += m_pBoxCounts[layer];
    if (!V_ModelFile::HasBytes(file, boxTotal, kBoxRecordSize))
    {
        // These counts were read, but no box arrays follow them; left in place, a later copy or
        // write would walk null pointers.
        std::fill_n(m_pBoxCounts, layerCount, 0u);
        return false;
    }
    // Every layer gets its array before any box is read, so that a record cut short leaves counts that match.
    for (uint32_t layer = 0; layer < layerCount; ++layer)
        if (m_pBoxCounts[layer] > 0)
            m_ppBoxes[layer] = V_NewArray<V_LayerBox>(m_pBoxCounts[layer], V_THIS_FILE, __LINE__);
    for (uint32_t layer = 0; layer < layerCount; ++layer)
        for (uint32_t box = 0; box < m_pBoxCounts[layer]; ++box)
            if (!m_ppBoxes[layer][box].ReadFromFile(file))
                return false;
    return true;
}
