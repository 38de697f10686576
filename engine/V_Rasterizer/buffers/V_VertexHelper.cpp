/*
 * Turns an FVF word into byte offsets and uses them to write single values into vertex memory. The
 * constructor walks the components in the order Direct3D lays them out, moving a running offset
 * that ends as the stride. For position, normal and one two-float texture set the offsets are 0,
 * 12 and 24 and the stride is 32. The setters then reduce to one four-byte copy in Write, at
 * vertex times stride plus offset.
 */
#include "V_Rasterizer/buffers/V_VertexHelper.h"

#include "V_Rasterizer/buffers/V_VertexBuffer.h"
#include "V_Standard/system/V_Assert.h"

#include <cstring>

namespace
{
// Bounds check for the per-set arrays: asserts on a set number of 8 or more and also returns
// false, so callers still stop where the assertion does not halt.
bool IsSet(uint32_t coordinateSet)
{
    V_ASSERT(coordinateSet < V_TEXTURE_COORDINATE_SET_TOTAL);
    return coordinateSet < V_TEXTURE_COORDINATE_SET_TOTAL;
}
} // namespace

// The blocks must stay in this order, since Direct3D fixes the component order of an FVF vertex
// and each block starts at the offset the one before left.
V_VertexHelper::V_VertexHelper(DWORD fvfFlags)
{
    // Marks the slots absent first, because the blocks below fill in just the components the word
    // has.
    Reset();
    // Set before the texture loop, which reads the set count and size bits back from this member.
    m_FVFFlags = fvfFlags;
    uint32_t offset = 0;

    const DWORD position = fvfFlags & D3DFVF_POSITION_MASK;
    const bool lastBeta = (fvfFlags & V_FVF_LASTBETA_UBYTE4) != 0;
    if (position == D3DFVF_XYZ || position == D3DFVF_XYZRHW ||
        (position >= D3DFVF_XYZB1 && position <= D3DFVF_XYZB5))
    {
        // The codes for one to five betas are 6, 8, 10, 12 and 14, so each beta adds four bytes: 6
        // gives 16 and 14 gives 32. The size covers the weights and packed indices too.
        m_PositionSize = position == D3DFVF_XYZ ? 12 : position == D3DFVF_XYZRHW ? 16 : 12 + 2 * (position - 4);
        m_ComponentSlots[V_VERTEX_COMPONENT_POSITION] = AddComponent(position | (lastBeta ? V_FVF_LASTBETA_UBYTE4 : 0));
        if (position >= D3DFVF_XYZB1)
        {
            // Weights are floats from offset 12; a packed-index format gives its last four bytes to the indices.
            const uint32_t betas = (position - D3DFVF_XYZRHW) / 2;
            // With four betas and packed indices, three weights stay at offsets 12, 16 and 20, and
            // the indices take offset 24 of a 28-byte position.
            const uint32_t weights = lastBeta ? betas - 1 : betas;
            for (uint32_t i = 0; i < weights; ++i)
            {
                m_BlendWeightOffsets[i] = 12 + 4 * i;
                // Weights and indices have no word of their own: they share component 0, the
                // position's, which was added first.
                m_ComponentSlots[V_VERTEX_COMPONENT_BLEND_WEIGHT_1 + i] = 0;
            }
            m_BlendWeightSize = 4 * weights;
            if (lastBeta)
            {
                // The last four bytes of the position block.
                m_BlendIndexOffset = m_PositionSize - 4;
                m_ComponentSlots[V_VERTEX_COMPONENT_BLEND_INDICES] = 0;
            }
        }
        offset = m_PositionSize;
    }
    if ((fvfFlags & V_FVF_NORMAL) != 0)
    {
        m_ComponentSlots[V_VERTEX_COMPONENT_NORMAL] = AddComponent(V_FVF_NORMAL);
        for (uint32_t i = 0; i < 3; ++i)
            m_NormalOffsets[i] = offset + 4 * i;
        offset += 12;
    }
    if ((fvfFlags & V_FVF_PSIZE) != 0)
    {
        m_ComponentSlots[V_VERTEX_COMPONENT_POINT_SIZE] = AddComponent(V_FVF_PSIZE);
        m_PointSizeOffset = offset;
        offset += 4;
    }
    if ((fvfFlags & V_FVF_DIFFUSE) != 0)
    {
        m_ComponentSlots[V_VERTEX_COMPONENT_DIFFUSE] = AddComponent(V_FVF_DIFFUSE);
        m_DiffuseOffset = offset;
        offset += 4;
    }
    if ((fvfFlags & V_FVF_SPECULAR) != 0)
    {
        m_ComponentSlots[V_VERTEX_COMPONENT_SPECULAR] = AddComponent(V_FVF_SPECULAR);
        m_SpecularOffset = offset;
        offset += 4;
    }
    // Sets follow one another without gaps, so a set's offset depends on the sizes of the sets
    // before it.
    for (uint32_t set = 0; set < V_TEXTURE_COORDINATE_SET_TOTAL; ++set)
    {
        if (!HasTextureCoordinateSet(set))
            continue;
        // Indexed by the size bits, whose order is not the float count: 0 means two floats and 3
        // means one.
        static constexpr uint32_t kCounts[4] = {2, 3, 4, 1};
        m_CoordinateCounts[set] = kCounts[SizeBits(set)];
        m_TextureSetOffsets[set] = offset;
        offset += 4 * m_CoordinateCounts[set];
        // The component word is that of a one-set vertex: D3DFVF_TEX1 with this set's size bits moved to set 0.
        m_TextureSetSlots[set] = AddComponent(D3DFVF_TEX1 | (SizeBits(set) << 16));
    }
    m_Stride = offset;
}

// Empties the layout but leaves the old words in m_Components, which m_NumComponents of 0 puts out
// of use. Reset wipes those too.
void V_VertexHelper::Clear()
{
    m_FVFFlags = 0;
    m_Stride = 0;
    for (uint32_t& slot : m_ComponentSlots)
        slot = V_VERTEX_HELPER_ABSENT;
    for (uint32_t& slot : m_TextureSetSlots)
        slot = V_VERTEX_HELPER_ABSENT;
    m_NumComponents = 0;
    m_PositionSize = 0;
    m_BlendWeightSize = 0;
    std::memset(m_BlendWeightOffsets, 0, sizeof(m_BlendWeightOffsets));
    m_BlendIndexOffset = 0;
    std::memset(m_NormalOffsets, 0, sizeof(m_NormalOffsets));
    m_PointSizeOffset = 0;
    m_DiffuseOffset = 0;
    m_SpecularOffset = 0;
    std::memset(m_TextureSetOffsets, 0, sizeof(m_TextureSetOffsets));
    std::memset(m_CoordinateCounts, 0, sizeof(m_CoordinateCounts));
}

void V_VertexHelper::Reset()
{
    Clear();
    std::memset(m_Components, 0, sizeof(m_Components));
}

// Returns the index the word was stored at, which becomes the component's slot. A full format adds
// 13 words at most, five fixed and eight texture sets, so the 16 entries suffice.
uint32_t V_VertexHelper::AddComponent(DWORD word)
{
    m_Components[m_NumComponents] = word;
    return m_NumComponents++;
}

bool V_VertexHelper::HasTextureCoordinateSet(uint32_t coordinateSet) const
{
    return coordinateSet < V_VertexBuffer::GetTextureCoordinateSetCount(m_FVFFlags);
}

// Answers from the recorded float count, so a cleared helper has no sets. An index past the last
// set asserts, unlike in HasTextureCoordinateSet.
bool V_VertexHelper::HasTextureCoordinates(uint32_t coordinateSet) const
{
    return IsSet(coordinateSet) && m_CoordinateCounts[coordinateSet] != 0;
}

// This and the three tests below check presence first, because size bits of 0 also occur for a set
// the format lacks.
bool V_VertexHelper::HasOneCoordinate(uint32_t coordinateSet) const
{
    return HasTextureCoordinateSet(coordinateSet) && SizeBits(coordinateSet) == 3;
}

bool V_VertexHelper::HasTwoCoordinates(uint32_t coordinateSet) const
{
    return HasTextureCoordinateSet(coordinateSet) && SizeBits(coordinateSet) == 0;
}

bool V_VertexHelper::HasThreeCoordinates(uint32_t coordinateSet) const
{
    return HasTextureCoordinateSet(coordinateSet) && SizeBits(coordinateSet) == 1;
}

bool V_VertexHelper::HasFourCoordinates(uint32_t coordinateSet) const
{
    return HasTextureCoordinateSet(coordinateSet) && SizeBits(coordinateSet) == 2;
}

// Size in bytes: a two-float set gives 8, an absent one 0.
uint32_t V_VertexHelper::GetTextureCoordinateSize(uint32_t coordinateSet) const
{
    if (!IsSet(coordinateSet))
        return 0;
    const uint32_t count = m_CoordinateCounts[coordinateSet];
    V_ASSERT_MSG(count <= 4, u"Invalid coordinate count");
    return count <= 4 ? 4 * count : 0;
}

DWORD V_VertexHelper::GetTextureCoordinateFVF(uint32_t coordinateSet) const
{
    if (!IsSet(coordinateSet))
        return 0;
    // Indexed by float count: the one-set flag 0x100 plus that count's size bits in set 0's place,
    // so three floats give 0x10100.
    static constexpr DWORD kWords[5] = {0, 0x30100, 0x100, 0x10100, 0x20100};
    const uint32_t count = m_CoordinateCounts[coordinateSet];
    V_ASSERT_MSG(count <= 4, u"Invalid coordinate count");
    return count <= 4 ? kWords[count] : 0;
}

void V_VertexHelper::Write(void* pData, uint32_t vertex, uint32_t offset, const void* value) const
{
    V_ASSERT(pData);
    if (pData == nullptr)
        return;
    // Each value is four bytes, float or colour alike. The index is widened before the
    // multiplication, so on a 64-bit build a large product does not wrap at 32 bits.
    std::memcpy(static_cast<uint8_t*>(pData) + static_cast<size_t>(vertex) * m_Stride + offset, value, 4);
}

// Position comes first in an FVF vertex, so its three setters use the fixed offsets 0, 4 and 8.
void V_VertexHelper::SetPositionX(void* pData, uint32_t vertex, float value) const
{
    Write(pData, vertex, 0, &value);
}

void V_VertexHelper::SetPositionY(void* pData, uint32_t vertex, float value) const
{
    Write(pData, vertex, 4, &value);
}

void V_VertexHelper::SetPositionZ(void* pData, uint32_t vertex, float value) const
{
    Write(pData, vertex, 8, &value);
}

// The format must hold a normal, as its offsets are filled in only then. The same goes for the Y
// and Z setters and, with their own flags, the colour setters.
void V_VertexHelper::SetNormalX(void* pData, uint32_t vertex, float value) const
{
    V_ASSERT(m_FVFFlags & V_FVF_NORMAL);
    Write(pData, vertex, m_NormalOffsets[0], &value);
}

void V_VertexHelper::SetNormalY(void* pData, uint32_t vertex, float value) const
{
    V_ASSERT(m_FVFFlags & V_FVF_NORMAL);
    Write(pData, vertex, m_NormalOffsets[1], &value);
}

void V_VertexHelper::SetNormalZ(void* pData, uint32_t vertex, float value) const
{
    V_ASSERT(m_FVFFlags & V_FVF_NORMAL);
    Write(pData, vertex, m_NormalOffsets[2], &value);
}

void V_VertexHelper::SetDiffuse(void* pData, uint32_t vertex, DWORD color) const
{
    V_ASSERT(m_FVFFlags & V_FVF_DIFFUSE);
    Write(pData, vertex, m_DiffuseOffset, &color);
}

void V_VertexHelper::SetSpecular(void* pData, uint32_t vertex, DWORD color) const
{
    V_ASSERT(m_FVFFlags & V_FVF_SPECULAR);
    Write(pData, vertex, m_SpecularOffset, &color);
}

// Neither the set's presence nor its coordinate count is checked: callers write what their format holds.
void V_VertexHelper::SetTextureCoordinate(void* pData, uint32_t vertex, uint32_t coordinateSet, uint32_t index,
                                          float value) const
{
    V_ASSERT(coordinateSet < V_TEXTURE_COORDINATE_SET_TOTAL);
    if (coordinateSet >= V_TEXTURE_COORDINATE_SET_TOTAL)
        return;
    Write(pData, vertex, m_TextureSetOffsets[coordinateSet] + 4 * index, &value);
}

// X, Y, Z and W are floats 0 to 3 of the set. The set must hold that many: in a two-float set,
// float 2 would already lie in what follows.
void V_VertexHelper::SetTextureCoordinateX(void* pData, uint32_t vertex, uint32_t coordinateSet, float value) const
{
    SetTextureCoordinate(pData, vertex, coordinateSet, 0, value);
}

void V_VertexHelper::SetTextureCoordinateY(void* pData, uint32_t vertex, uint32_t coordinateSet, float value) const
{
    SetTextureCoordinate(pData, vertex, coordinateSet, 1, value);
}

void V_VertexHelper::SetTextureCoordinateZ(void* pData, uint32_t vertex, uint32_t coordinateSet, float value) const
{
    SetTextureCoordinate(pData, vertex, coordinateSet, 2, value);
}

void V_VertexHelper::SetTextureCoordinateW(void* pData, uint32_t vertex, uint32_t coordinateSet, float value) const
{
    SetTextureCoordinate(pData, vertex, coordinateSet, 3, value);
}
