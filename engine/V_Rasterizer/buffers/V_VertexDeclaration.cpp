/*
 * Turns a list of FVF words, one per stream, into a Direct3D vertex declaration. For each stream,
 * AddPosition and then the other components are appended to one ElementList in the order FVF
 * vertices have in memory, while a running offset gives each its byte position. Texture coordinate
 * sets are numbered on across the streams, and one combined FVF word describes the result. Create
 * replaces an earlier declaration, and Kill releases it.
 */
#include "V_Rasterizer/buffers/V_VertexDeclaration.h"

#include "V_Rasterizer/V_Rasterizer.h"
#include "V_Rasterizer/buffers/V_VertexBuffer.h"
#include "V_Rasterizer/buffers/V_VertexHelper.h"
#include "V_Standard/system/V_Assert.h"

namespace
{
// The elements of a declaration as they are appended, with the count check every append makes.
class ElementList
{
public:
    // The offset moves on only when the element was stored. A full list gives false, which makes
    // Create fail.
    bool Add(uint32_t stream, uint32_t& offset, uint8_t type, uint8_t usage, uint8_t usageIndex, uint32_t size)
    {
        V_ASSERT(totalElements < V_MAX_DATA_ELEMENTS);
        if (totalElements >= V_MAX_DATA_ELEMENTS)
            return false;
        m_Elements[totalElements++] = {static_cast<WORD>(stream), static_cast<WORD>(offset), type,
                                       D3DDECLMETHOD_DEFAULT, usage,   usageIndex};
        offset += size;
        return true;
    }

    const D3DVERTEXELEMENT9* Finish()
    {
        m_Elements[totalElements] = D3DDECL_END;
        return m_Elements;
    }

private:
    // One place more than Add may fill, so the end marker still fits behind a full list.
    D3DVERTEXELEMENT9 m_Elements[V_MAX_DATA_ELEMENTS + 1] = {};
    uint32_t totalElements = 0;
};

// The position block of one stream: the position and the blend weights and indices that follow it.
bool AddPosition(ElementList& list, uint32_t stream, uint32_t& offset, DWORD currentFlags)
{
    const DWORD position = currentFlags & D3DFVF_POSITION_MASK;
    const bool lastBeta = (currentFlags & D3DFVF_LASTBETA_UBYTE4) != 0;
    if (position == D3DFVF_XYZ)
        return list.Add(stream, offset, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION, 0, 12);
    if (position == D3DFVF_XYZRHW)
        return list.Add(stream, offset, D3DDECLTYPE_FLOAT4, D3DDECLUSAGE_POSITIONT, 0, 16);
    // A stream without position bits adds nothing and still succeeds, so a stream may carry only
    // normals, colours or texture coordinates.
    if (position < D3DFVF_XYZB1 || position > D3DFVF_XYZB5)
        return true;
    // The blend formats are 2 apart: D3DFVF_XYZB1 gives (6 - 4) / 2 = 1 and D3DFVF_XYZB5 gives (14
    // - 4) / 2 = 5.
    const uint32_t betas = (position - D3DFVF_XYZRHW) / 2;
    // No declaration type holds five floats, so five betas work only when the last one is packed
    // indices.
    if (betas == 5)
    {
        V_ASSERT(currentFlags & V_FVF_LASTBETA_UBYTE4);
        if (!lastBeta)
            return false;
    }
    if (!list.Add(stream, offset, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION, 0, 12))
        return false;
    // For D3DFVF_XYZB4 with packed indices, 3 weights remain: a FLOAT3 at offset 12, then the
    // UBYTE4 at offset 24.
    const uint32_t weights = lastBeta ? betas - 1 : betas;
    if (weights > 0 && !list.Add(stream, offset, static_cast<uint8_t>(D3DDECLTYPE_FLOAT1 + weights - 1),
                                 D3DDECLUSAGE_BLENDWEIGHT, 0, 4 * weights))
        return false;
    return !lastBeta || list.Add(stream, offset, D3DDECLTYPE_UBYTE4, D3DDECLUSAGE_BLENDINDICES, 0, 4);
}
} // namespace

bool V_VertexDeclaration::Create(const DWORD* fvfList)
{
    IDirect3DDevice9* device = V_Rasterizer::GetDirect3DDevice();
    if (device == nullptr)
        return false;
    if (m_pDirect3DVertexDeclaration != nullptr)
        Kill();
    // Cleared before the list is checked, so a failure from here on leaves no values of the
    // earlier declaration.
    m_FVFFlags = 0;
    m_NumTextureCoordinateSets = 0;
    if (fvfList == nullptr || fvfList[0] == 0)
        return false;

    ElementList list;
    DWORD combined = 0;
    uint32_t totalSets = 0;
    // A closing 0 is needed only when the list has fewer than V_MAX_DATA_STREAMS entries. A 0 in
    // the middle ends it.
    for (uint32_t stream = 0; stream < V_MAX_DATA_STREAMS && fvfList[stream] != 0; ++stream)
    {
        const DWORD currentFlags = fvfList[stream];
        uint32_t offset = 0;
        if (!AddPosition(list, stream, offset, currentFlags))
            return false;
        combined |= currentFlags & (D3DFVF_POSITION_MASK | D3DFVF_NORMAL | D3DFVF_PSIZE | D3DFVF_DIFFUSE |
                                    D3DFVF_SPECULAR | V_FVF_LASTBETA_UBYTE4);
        // Once an append fails, added stays false and the && skips the later ones.
        bool added = true;
        if ((currentFlags & D3DFVF_NORMAL) != 0)
            added = added && list.Add(stream, offset, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_NORMAL, 0, 12);
        if ((currentFlags & D3DFVF_PSIZE) != 0)
            added = added && list.Add(stream, offset, D3DDECLTYPE_FLOAT1, D3DDECLUSAGE_PSIZE, 0, 4);
        if ((currentFlags & D3DFVF_DIFFUSE) != 0)
            added = added && list.Add(stream, offset, D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 0, 4);
        if ((currentFlags & D3DFVF_SPECULAR) != 0)
            added = added && list.Add(stream, offset, D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 1, 4);
        const uint32_t sets = V_VertexBuffer::GetTextureCoordinateSetCount(currentFlags);
        for (uint32_t set = 0; set < sets && added && totalSets < V_TEXTURE_COORDINATE_SET_TOTAL; ++set)
        {
            // Size bits 0, 1, 2, 3 stand for two, three, four and one float.
            static constexpr uint8_t kTypes[4] = {D3DDECLTYPE_FLOAT2, D3DDECLTYPE_FLOAT3, D3DDECLTYPE_FLOAT4,
                                                  D3DDECLTYPE_FLOAT1};
            static constexpr uint32_t kSizes[4] = {8, 12, 16, 4};
            // Size bits are read by the stream's own set number but stored under the running one.
            // If stream 0 has one set, the first set of stream 1 with bits 1 becomes a FLOAT3 with
            // usage index 1, and its bits move from position 16 to 18.
            const DWORD bits = (currentFlags >> (16 + set * 2)) & 3;
            added = list.Add(stream, offset, kTypes[bits], D3DDECLUSAGE_TEXCOORD, static_cast<uint8_t>(totalSets),
                             kSizes[bits]);
            combined |= bits << (16 + totalSets * 2);
            ++totalSets;
        }
        if (!added)
            return false;
    }
    combined |= totalSets << D3DFVF_TEXCOUNT_SHIFT;

    const HRESULT result = device->CreateVertexDeclaration(list.Finish(), &m_pDirect3DVertexDeclaration);
    if (FAILED(result))
    {
        m_pDirect3DVertexDeclaration = nullptr;
        V_Rasterizer::ReportError(173, result);
        return false;
    }
    // Stored only after the device has accepted the declaration, so the flags never describe one
    // that failed.
    m_FVFFlags = combined;
    m_NumTextureCoordinateSets = totalSets;
    return true;
}

void V_VertexDeclaration::Kill()
{
    if (m_pDirect3DVertexDeclaration == nullptr)
        return;
    // The rasterizer must forget the declaration while this object still holds it, before the
    // pointer is released and cleared.
    V_Rasterizer::ForgetVertexDeclaration(this);
    if (m_pDirect3DVertexDeclaration->Release() != 0)
        V_Rasterizer::ReportError(174, E_FAIL);
    m_pDirect3DVertexDeclaration = nullptr;
}
