// The device's vertex data and drawing: buffers, declarations, streams and indices, and the draw calls that feed
// them to GL's fixed-function arrays, sending GL only the array pointers and switches that changed.

#include "d3d9/D3D9Buffer.h"
#include "d3d9/D3D9Device.h"
#include "d3d9/D3D9Testing.h"
#include "d3d9/D3D9Texture.h"
#include "d3d9/D3D9VertexDeclaration.h"
#include "d3d9/GLStateMap.h"

// Setters on the device store which buffers, layout and indices are current, and nothing reaches
// GL until a draw call. Draw then checks that state against the buffer sizes, has BindVertexArrays
// turn the vertex elements into GL client arrays, sends the texture stages and issues the GL call.
// BindVertexArrays compares the arrays it wants with m_ClientArrays, its memory of what GL holds,
// so other code that changes GL's client arrays must be followed by ForgetVertexArrays.
// Pretransformed vertices borrow GL's matrices, viewport, lighting and clip planes for one draw,
// and RestoreAfterPretransformed follows it. When a recorder is set, RecordDraw copies the draw
// from the buffers' own data just before GL draws.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cstring>

namespace
{
// Bits of m_EnabledArrays, which BindVertexArrays rebuilds for each draw and Draw reads
// afterwards. Texture unit n uses kFirstTexCoordArray << n, so unit 2 is bit 10. A new fixed bit
// must stay below bit 8, or it would collide with a texture unit.
enum ArrayBit : uint32_t
{
    kVertexArray = 1u << 0,
    kNormalArray = 1u << 1,
    kColourArray = 1u << 2,
    kSecondaryColourArray = 1u << 3,
    kPretransformed = 1u << 4,
    // One bit per texture unit from here.
    kFirstTexCoordArray = 1u << 8,
};

// GL's primitive and the vertices (or indices) a Direct3D primitive count takes.
bool PrimitiveShape(D3DPRIMITIVETYPE type, UINT primitives, GLenum& mode, UINT& vertices)
{
    // Lists use fresh corners for each primitive, while strips and fans share them: four triangles
    // take 12 corners as a list but 6 as a strip or fan.
    switch (type)
    {
    case D3DPT_POINTLIST:
        mode = GL_POINTS;
        vertices = primitives;
        return true;
    case D3DPT_LINELIST:
        mode = GL_LINES;
        vertices = primitives * 2;
        return true;
    case D3DPT_LINESTRIP:
        mode = GL_LINE_STRIP;
        vertices = primitives + 1;
        return true;
    case D3DPT_TRIANGLELIST:
        mode = GL_TRIANGLES;
        vertices = primitives * 3;
        return true;
    case D3DPT_TRIANGLESTRIP:
        mode = GL_TRIANGLE_STRIP;
        vertices = primitives + 2;
        return true;
    case D3DPT_TRIANGLEFAN:
        mode = GL_TRIANGLE_FAN;
        vertices = primitives + 2;
        return true;
    }
    // For an unknown type the outputs keep the caller's values, so callers must test the result
    // before using them.
    return false;
}

// The float declaration types are numbered from FLOAT1 = 0 to FLOAT4 = 3, so FLOAT3 (2) gives 3.
// Any other type gives 0, which callers use to mean "not plain floats".
GLint FloatCount(uint8_t type)
{
    return type <= D3DDECLTYPE_FLOAT4 ? static_cast<GLint>(type) + 1 : 0;
}

// With a buffer bound, GL reads its pointer arguments as byte offsets into that buffer. The result
// is never dereferenced here.
const void* ByteOffset(size_t bytes)
{
    return reinterpret_cast<const void*>(bytes);
}
} // namespace

// The buffer is handed out only once its storage exists. A result forced by Enter returns before
// the output pointer is touched; later failures leave it null.
HRESULT D3D9Device::CreateVertexBuffer(UINT Length, DWORD Usage, DWORD FVF, D3DPOOL Pool,
                                       IDirect3DVertexBuffer9** ppVertexBuffer, HANDLE* pSharedHandle)
{
    if (HRESULT forced = Enter(D3D9CALL_CreateVertexBuffer); forced != D3D_OK)
        return forced;
    if (ppVertexBuffer == nullptr)
        return D3DERR_INVALIDCALL;
    *ppVertexBuffer = nullptr;
    // Any usage bit outside this set fails the call, so an unsupported request is refused instead
    // of being ignored.
    const DWORD known = D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY | D3DUSAGE_SOFTWAREPROCESSING;
    const bool dynamic = (Usage & D3DUSAGE_DYNAMIC) != 0;
    std::vector<D3DVERTEXELEMENT9> elements;
    // The pool comparison relies on the enum order and lets through default, managed and system
    // memory but not scratch. The element list is built only to find out whether the FVF can be
    // decoded, and is then dropped.
    if (Length == 0 || (Usage & ~known) != 0 || Pool > D3DPOOL_SYSTEMMEM || (dynamic && Pool == D3DPOOL_MANAGED) ||
        pSharedHandle != nullptr || !D3D9VertexDeclaration::ElementsFromFVF(FVF, elements))
        return D3DERR_INVALIDCALL;
    const D3DVERTEXBUFFER_DESC desc = {D3DFMT_VERTEXDATA, D3DRTYPE_VERTEXBUFFER, Usage, Pool, Length, FVF};
    auto* buffer = new D3D9VertexBuffer(*this, desc, D3D9CALL_VertexBufferLock, D3D9CALL_VertexBufferUnlock);
    if (!buffer->Storage().Create())
    {
        // The new object starts with one reference, so this Release destroys it and also gives
        // back the reference it took on the device.
        buffer->Release();
        return D3DERR_OUTOFVIDEOMEMORY;
    }
    *ppVertexBuffer = buffer;
    return D3D_OK;
}

// Follows the same steps as CreateVertexBuffer, with the index format in place of the FVF. Only
// 16-bit and 32-bit indices are accepted, and Draw relies on that when it treats every format
// other than INDEX32 as two bytes wide.
HRESULT D3D9Device::CreateIndexBuffer(UINT Length, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                                      IDirect3DIndexBuffer9** ppIndexBuffer, HANDLE* pSharedHandle)
{
    if (HRESULT forced = Enter(D3D9CALL_CreateIndexBuffer); forced != D3D_OK)
        return forced;
    if (ppIndexBuffer == nullptr)
        return D3DERR_INVALIDCALL;
    *ppIndexBuffer = nullptr;
    const DWORD known = D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY | D3DUSAGE_SOFTWAREPROCESSING;
    const bool dynamic = (Usage & D3DUSAGE_DYNAMIC) != 0;
    if (Length == 0 || (Usage & ~known) != 0 || Pool > D3DPOOL_SYSTEMMEM || (dynamic && Pool == D3DPOOL_MANAGED) ||
        pSharedHandle != nullptr || (Format != D3DFMT_INDEX16 && Format != D3DFMT_INDEX32))
        return D3DERR_INVALIDCALL;
    const D3DINDEXBUFFER_DESC desc = {Format, D3DRTYPE_INDEXBUFFER, Usage, Pool, Length};
    auto* buffer = new D3D9IndexBuffer(*this, desc, D3D9CALL_IndexBufferLock, D3D9CALL_IndexBufferUnlock);
    if (!buffer->Storage().Create())
    {
        buffer->Release();
        return D3DERR_OUTOFVIDEOMEMORY;
    }
    *ppIndexBuffer = buffer;
    return D3D_OK;
}

HRESULT D3D9Device::CreateVertexDeclaration(const D3DVERTEXELEMENT9* pVertexElements,
                                            IDirect3DVertexDeclaration9** ppDecl)
{
    if (HRESULT forced = Enter(D3D9CALL_CreateVertexDeclaration); forced != D3D_OK)
        return forced;
    if (ppDecl == nullptr)
        return D3DERR_INVALIDCALL;
    *ppDecl = nullptr;
    std::vector<D3DVERTEXELEMENT9> elements;
    // The elements are read into a local list first, so a rejected declaration creates no object
    // and leaves the caller's pointer null.
    if (!D3D9VertexDeclaration::ReadElements(pVertexElements, elements))
        return D3DERR_INVALIDCALL;
    *ppDecl = new D3D9VertexDeclaration(*this, std::move(elements));
    return D3D_OK;
}

HRESULT D3D9Device::SetVertexDeclaration(IDirect3DVertexDeclaration9* pDecl)
{
    if (HRESULT forced = Enter(D3D9CALL_SetVertexDeclaration); forced != D3D_OK)
        return forced;
    // The cast yields null for an object of another implementation, and the ownership test refuses
    // one made by another device. A null pDecl is allowed and clears the declaration.
    auto* declaration = dynamic_cast<D3D9VertexDeclaration*>(pDecl);
    if (pDecl != nullptr && (declaration == nullptr || !declaration->IsOwnedBy(*this)))
        return D3DERR_INVALIDCALL;
    m_pDeclaration = declaration;
    // A declaration and an FVF exclude each other, so setting one clears the other. After a null
    // declaration neither is left, CurrentElements returns null and draws fail.
    m_FVF = 0;
    m_FVFElements.clear();
    return D3D_OK;
}

HRESULT D3D9Device::GetVertexDeclaration(IDirect3DVertexDeclaration9** ppDecl)
{
    if (ppDecl == nullptr)
        return D3DERR_INVALIDCALL;
    *ppDecl = m_pDeclaration;
    // The caller receives a reference of its own and must release it. With no declaration set the
    // call still succeeds and hands back null.
    if (m_pDeclaration != nullptr)
        m_pDeclaration->AddRef();
    return D3D_OK;
}

HRESULT D3D9Device::SetFVF(DWORD FVF)
{
    if (HRESULT forced = Enter(D3D9CALL_SetFVF); forced != D3D_OK)
        return forced;
    // Decoding into a local list keeps the former FVF or declaration in force when the new FVF is
    // refused.
    std::vector<D3DVERTEXELEMENT9> elements;
    if (!D3D9VertexDeclaration::ElementsFromFVF(FVF, elements))
        return D3DERR_INVALIDCALL;
    m_FVF = FVF;
    m_FVFElements = std::move(elements);
    m_pDeclaration = nullptr;
    return D3D_OK;
}

HRESULT D3D9Device::GetFVF(DWORD* pFVF)
{
    if (pFVF == nullptr)
        return D3DERR_INVALIDCALL;
    *pFVF = m_FVF;
    return D3D_OK;
}

// Offset and stride are stored as given, because whether they fit depends on the vertices drawn;
// StreamsHold measures them at draw time. A null buffer empties the stream.
HRESULT D3D9Device::SetStreamSource(UINT StreamNumber, IDirect3DVertexBuffer9* pStreamData, UINT OffsetInBytes,
                                    UINT Stride)
{
    if (HRESULT forced = Enter(D3D9CALL_SetStreamSource); forced != D3D_OK)
        return forced;
    auto* buffer = dynamic_cast<D3D9VertexBuffer*>(pStreamData);
    if (StreamNumber >= D3D9_MAX_STREAMS || (pStreamData != nullptr && (buffer == nullptr || !buffer->IsOwnedBy(*this))))
        return D3DERR_INVALIDCALL;
    m_Streams[StreamNumber] = {buffer, OffsetInBytes, Stride};
    return D3D_OK;
}

HRESULT D3D9Device::GetStreamSource(UINT StreamNumber, IDirect3DVertexBuffer9** ppStreamData, UINT* pOffsetInBytes,
                                    UINT* pStride)
{
    // Each of the three outputs is required, and nothing is written unless they are all present.
    if (StreamNumber >= D3D9_MAX_STREAMS || ppStreamData == nullptr || pOffsetInBytes == nullptr || pStride == nullptr)
        return D3DERR_INVALIDCALL;
    const StreamSource& stream = m_Streams[StreamNumber];
    *ppStreamData = stream.buffer;
    if (stream.buffer != nullptr)
        stream.buffer->AddRef();
    *pOffsetInBytes = stream.offset;
    *pStride = stream.stride;
    return D3D_OK;
}

HRESULT D3D9Device::SetIndices(IDirect3DIndexBuffer9* pIndexData)
{
    if (HRESULT forced = Enter(D3D9CALL_SetIndices); forced != D3D_OK)
        return forced;
    auto* buffer = dynamic_cast<D3D9IndexBuffer*>(pIndexData);
    // As with streams, null unbinds, and a buffer of another implementation or device is refused
    // with the current one left in place.
    if (pIndexData != nullptr && (buffer == nullptr || !buffer->IsOwnedBy(*this)))
        return D3DERR_INVALIDCALL;
    m_pIndices = buffer;
    return D3D_OK;
}

HRESULT D3D9Device::GetIndices(IDirect3DIndexBuffer9** ppIndexData)
{
    if (ppIndexData == nullptr)
        return D3DERR_INVALIDCALL;
    *ppIndexData = m_pIndices;
    if (m_pIndices != nullptr)
        m_pIndices->AddRef();
    return D3D_OK;
}

HRESULT D3D9Device::DrawPrimitive(D3DPRIMITIVETYPE PrimitiveType, UINT StartVertex, UINT PrimitiveCount)
{
    if (HRESULT forced = Enter(D3D9CALL_DrawPrimitive); forced != D3D_OK)
        return forced;
    // The shape is needed here only for the vertex count, which Draw uses for its range check;
    // Draw works out the GL mode again for itself.
    GLenum mode = 0;
    UINT vertices = 0;
    if (!PrimitiveShape(PrimitiveType, PrimitiveCount, mode, vertices))
        return D3DERR_INVALIDCALL;
    return Draw(PrimitiveType, PrimitiveCount, 0, StartVertex, vertices, nullptr);
}

HRESULT D3D9Device::DrawIndexedPrimitive(D3DPRIMITIVETYPE PrimitiveType, INT BaseVertexIndex, UINT MinVertexIndex,
                                         UINT NumVertices, UINT startIndex, UINT primCount)
{
    if (HRESULT forced = Enter(D3D9CALL_DrawIndexedPrimitive); forced != D3D_OK)
        return forced;
    // The address of startIndex is what marks the draw as indexed: DrawPrimitive passes null
    // there. The vertex count comes from the caller, not from the index data.
    return Draw(PrimitiveType, primCount, BaseVertexIndex, MinVertexIndex, NumVertices, &startIndex);
}

// The layout the next draw uses: the declaration if there is one, otherwise the elements decoded
// from the FVF, or null when neither is set. The pointer refers to storage held elsewhere, so it
// must not be kept across a change of declaration or FVF.
const std::vector<D3DVERTEXELEMENT9>* D3D9Device::CurrentElements() const
{
    if (m_pDeclaration != nullptr)
        return &m_pDeclaration->Elements();
    return m_FVF != 0 ? &m_FVFElements : nullptr;
}

// Every element of vertices [first, end) lies inside its stream's buffer.
bool D3D9Device::StreamsHold(const std::vector<D3DVERTEXELEMENT9>& elements, int64_t first, int64_t end) const
{
    // Refuses a negative start, which a negative base vertex can produce, and an empty range.
    if (first < 0 || end <= first)
        return false;
    for (const D3DVERTEXELEMENT9& e : elements)
    {
        const StreamSource& stream = m_Streams[e.Stream];
        if (stream.buffer == nullptr)
            return false;
        // The last vertex reaches furthest, so checking its end covers the earlier ones. With
        // stride 24, stream offset 0 and four vertices from 0, a three-float element at offset 12
        // ends at 3 * 24 + 12 + 12 = 96, so the buffer needs at least 96 bytes. The 64-bit sums
        // keep large offsets and strides from wrapping.
        const int64_t last = static_cast<int64_t>(stream.offset) + (end - 1) * static_cast<int64_t>(stream.stride) +
                             e.Offset + D3D9VertexDeclaration::TypeSize(e.Type);
        if (last > static_cast<int64_t>(stream.buffer->Storage().Size()))
            return false;
    }
    return true;
}

// Common path of both draw calls. The arguments and bound state are checked before the lost-device
// test, so an invalid draw fails even while the device is lost. No GL call is made until
// MakeCurrent has succeeded.
HRESULT D3D9Device::Draw(D3DPRIMITIVETYPE type, UINT primitives, INT baseVertex, UINT firstVertex, UINT vertexCount,
                         const UINT* pStartIndex)
{
    GLenum mode = 0;
    UINT indices = 0;
    if (!m_InScene || primitives == 0 || !PrimitiveShape(type, primitives, mode, indices))
        return D3DERR_INVALIDCALL;
    const std::vector<D3DVERTEXELEMENT9>* elements = CurrentElements();
    // The sum is signed and 64 bits wide because the base may be negative: base -10 with first
    // vertex 4 gives -6, which StreamsHold refuses, where unsigned arithmetic would wrap to a huge
    // index.
    const int64_t first = static_cast<int64_t>(baseVertex) + firstVertex;
    if (elements == nullptr || elements->empty() || !StreamsHold(*elements, first, first + vertexCount))
        return D3DERR_INVALIDCALL;
    UINT indexSize = 0;
    if (pStartIndex != nullptr)
    {
        if (m_pIndices == nullptr)
            return D3DERR_INVALIDCALL;
        indexSize = m_pIndices->Description().Format == D3DFMT_INDEX32 ? 4 : 2;
        // End of the index range in bytes: start 6 with 12 two-byte indices gives (6 + 12) * 2 =
        // 36. Only the extent is checked; the index values are not read.
        const uint64_t end = (static_cast<uint64_t>(*pStartIndex) + indices) * indexSize;
        if (end > m_pIndices->Storage().Size())
            return D3DERR_INVALIDCALL;
    }
    // While lost, drawing succeeds without effect.
    if (m_Cooperation != Cooperation::Operational)
        return D3D_OK;
    if (!MakeCurrent())
        return D3DERR_DRIVERINTERNALERROR;

    // Only draws that passed the checks on a working device are counted.
    m_Calls.CountDraw(type, primitives, vertexCount);
    ApplyClipPlanes();
    // The order matters. For pretransformed vertices BindVertexArrays has the last word on
    // matrices and clip plane switches, so it follows ApplyClipPlanes. It also fills
    // m_DrawCoordinateCounts, which ApplyTextureStages takes next. The casts cannot meet a
    // negative value, since StreamsHold has refused those.
    BindVertexArrays(*elements, static_cast<UINT>(first), static_cast<UINT>(first + vertexCount));
    ApplyTextureStages(m_DrawCoordinateCounts.data());
    // Heard once GL holds everything the draw sets, so that the record can read GL's own state.
    if (m_DrawRecorder)
        RecordDraw(*elements, type, primitives, indices, baseVertex, firstVertex, vertexCount, pStartIndex);
    if (pStartIndex != nullptr)
    {
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_pIndices->Storage().GLName());
        // GL's range is that of the raw indices, before the base is added, while BindVertexArrays
        // was given the range with the base included. With base 100, first vertex 0 and four
        // vertices, the indices run from 0 to 3 and read vertices 100 to 103.
        glDrawRangeElementsBaseVertex(mode, firstVertex, firstVertex + vertexCount - 1, static_cast<GLsizei>(indices),
                                      indexSize == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
                                      ByteOffset(static_cast<size_t>(*pStartIndex) * indexSize), baseVertex);
    }
    else
    {
        // The base is 0 on this path, so firstVertex alone gives the position.
        glDrawArrays(mode, static_cast<GLint>(firstVertex), static_cast<GLsizei>(indices));
    }
    // Must come after the draw: it undoes the screen-space setup that the draw itself still
    // needed.
    if ((m_EnabledArrays & kPretransformed) != 0)
        RestoreAfterPretransformed();
    return D3D_OK;
}

namespace
{
// Positions in m_ClientArrays and in the wanted list, unlike ArrayBit, which holds flags. Texture
// units follow the fixed arrays, so unit n is slot kFirstTexCoordSlot + n and that entry must stay
// last.
enum ClientArraySlot : size_t
{
    kVertexSlot,
    kNormalSlot,
    kColourSlot,
    kSecondaryColourSlot,
    kFirstTexCoordSlot,
};

// Texture slots share one GL name, so the caller must first select the unit with
// glClientActiveTexture.
GLenum ClientState(size_t slot)
{
    switch (slot)
    {
    case kVertexSlot:
        return GL_VERTEX_ARRAY;
    case kNormalSlot:
        return GL_NORMAL_ARRAY;
    case kColourSlot:
        return GL_COLOR_ARRAY;
    case kSecondaryColourSlot:
        return GL_SECONDARY_COLOR_ARRAY;
    default:
        return GL_TEXTURE_COORD_ARRAY;
    }
}
} // namespace

// Empties the memory of GL's client arrays. The next BindVertexArrays can then take nothing for
// granted, and sends every switch and the pointer of each array it uses.
void D3D9Device::ForgetVertexArrays()
{
    m_ClientArrays = {};
}

// Works in three steps: it notes in a local list what each slot should hold, sends GL the
// differences from m_ClientArrays, then sets current values for arrays the draw lacks and
// screen-space state for pretransformed vertices. Streams are used without null checks because
// StreamsHold has already required a buffer for each element.
void D3D9Device::BindVertexArrays(const std::vector<D3DVERTEXELEMENT9>& elements, UINT firstVertex, UINT endVertex)
{
    m_EnabledArrays = 0;
    std::array<ClientArray, kClientArrays> wanted = {};
    const auto fromStream = [&](size_t slot, const D3DVERTEXELEMENT9& e, GLint size, GLenum type)
    {
        const StreamSource& stream = m_Streams[e.Stream];
        wanted[slot] = {true,          true, true, stream.buffer, stream.buffer->Storage().GLName(),
                        size,          type, static_cast<int32_t>(stream.stride),
                        static_cast<size_t>(stream.offset) + e.Offset};
    };
    const D3DVERTEXELEMENT9* texCoords[8] = {};
    for (const D3DVERTEXELEMENT9& e : elements)
    {
        const StreamSource& stream = m_Streams[e.Stream];
        const GLint floats = FloatCount(e.Type);
        // GL's position array takes two to four components, so a single float is not accepted as a
        // position.
        if (e.Usage == D3DDECLUSAGE_POSITION && e.UsageIndex == 0 && floats >= 2)
        {
            fromStream(kVertexSlot, e, floats, GL_FLOAT);
            m_EnabledArrays |= kVertexArray;
        }
        else if (e.Usage == D3DDECLUSAGE_POSITIONT && e.UsageIndex == 0 && e.Type == D3DDECLTYPE_FLOAT4)
        {
            // Screen positions with a reciprocal w: GL takes them as homogeneous points (x, y, z, 1) / rhw under a
            // projection onto the target's pixels, which keeps the perspective-correct interpolation.
            m_TransformedPositions.assign(static_cast<size_t>(endVertex) * 4, 0.0f);
            const uint8_t* data = stream.buffer->Storage().Data() + stream.offset + e.Offset;
            // The scratch array starts at vertex 0 and not at firstVertex, so the draw can keep
            // its own first vertex, indices and base. Entries before firstVertex stay zero.
            for (UINT v = firstVertex; v < endVertex; ++v)
            {
                float p[4];
                std::memcpy(p, data + static_cast<size_t>(v) * stream.stride, sizeof(p));
                // Example: x = 100 with a reciprocal w of 0.5 gives w = 2 and stores x = 200; GL's
                // division by w returns 100. A reciprocal of zero is replaced by w = 1 to avoid
                // the division.
                const float w = p[3] != 0.0f ? 1.0f / p[3] : 1.0f;
                float* out = &m_TransformedPositions[static_cast<size_t>(v) * 4];
                out[0] = p[0] * w;
                out[1] = p[1] * w;
                out[2] = p[2] * w;
                out[3] = w;
            }
            if (m_TransformedBuffer == 0)
                glGenBuffers(1, &m_TransformedBuffer);
            glBindBuffer(GL_ARRAY_BUFFER, m_TransformedBuffer);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_TransformedPositions.size() * sizeof(float)),
                         m_TransformedPositions.data(), GL_STREAM_DRAW);
            // The same buffer name and layout recur on each such draw, so the pointer can be
            // skipped later even though the contents are new. A stride of 0 means tightly packed.
            wanted[kVertexSlot] = {true, true, true, nullptr, m_TransformedBuffer, 4, GL_FLOAT, 0, 0};
            m_EnabledArrays |= kVertexArray | kPretransformed;
        }
        else if (e.Usage == D3DDECLUSAGE_NORMAL && e.UsageIndex == 0 && e.Type == D3DDECLTYPE_FLOAT3)
        {
            // glNormalPointer takes no size; the 3 serves only the comparison with the remembered
            // array.
            fromStream(kNormalSlot, e, 3, GL_FLOAT);
            m_EnabledArrays |= kNormalArray;
        }
        else if (e.Usage == D3DDECLUSAGE_COLOR && e.UsageIndex <= 1 && e.Type == D3DDECLTYPE_D3DCOLOR)
        {
            // Direct3D's colours are bytes B, G, R, A in memory.
            fromStream(e.UsageIndex == 0 ? kColourSlot : kSecondaryColourSlot, e, GL_BGRA, GL_UNSIGNED_BYTE);
            m_EnabledArrays |= e.UsageIndex == 0 ? kColourArray : kSecondaryColourArray;
        }
        else if (e.Usage == D3DDECLUSAGE_TEXCOORD && e.UsageIndex < 8 && floats > 0)
        {
            // Sets are only collected here, because which unit reads which set depends on the
            // stage states. If a set occurs twice, the later element wins.
            texCoords[e.UsageIndex] = &e;
        }
        // Blend weights and indices, point sizes and the rest have no fixed-function input in GL; effects read them.
    }

    // A stage reads the coordinate set its TEXCOORDINDEX names.
    const UINT units = std::min<UINT>(D3D9_MAX_TEXTURE_STAGES, m_Caps.MaxTextureBlendStages);
    // Runs over the stages beyond the device's limit as well, so that their counts become 0 and
    // their arrays are switched off.
    for (UINT unit = 0; unit < D3D9_MAX_TEXTURE_STAGES; ++unit)
    {
        // The low 16 bits hold the set number and the high bits the generation mode: 0x20001 gives
        // set 1. Two stages may name the same set, and both units then point at the same element.
        const DWORD set = m_StageStates[unit][D3DTSS_TEXCOORDINDEX] & 0xFFFF;
        const D3DVERTEXELEMENT9* e = unit < units && set < 8 ? texCoords[set] : nullptr;
        m_DrawCoordinateCounts[unit] = e != nullptr ? static_cast<UINT>(FloatCount(e->Type)) : 0;
        if (e == nullptr)
            continue;
        fromStream(kFirstTexCoordSlot + unit, *e, FloatCount(e->Type), GL_FLOAT);
        m_EnabledArrays |= kFirstTexCoordArray << unit;
    }

    // The buffer bound at this point is not known, since the upload above may have changed it.
    // This value stands for "none yet", so the first pointer sent always binds its buffer.
    uint32_t boundBuffer = UINT32_MAX;
    // Relies on unit 0 being the active client unit on entry, which is why the end of the loop
    // goes back to unit 0.
    size_t clientUnit = 0;
    for (size_t slot = 0; slot < kClientArrays; ++slot)
    {
        ClientArray& current = m_ClientArrays[slot];
        const ClientArray& next = wanted[slot];
        const bool texCoord = slot >= kFirstTexCoordSlot;
        const size_t unit = texCoord ? slot - kFirstTexCoordSlot : 0;
        // Switches the client unit only when a texture slot really sends something, so unchanged
        // slots cost no GL call.
        const auto selectUnit = [&]
        {
            if (texCoord && clientUnit != unit)
                glClientActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(clientUnit = unit));
        };
        if (next.enabled)
        {
            // The buffer name is part of the comparison because GL records the bound buffer along
            // with each pointer.
            const bool samePointer = current.pointerKnown && current.buffer == next.buffer &&
                                     current.size == next.size && current.type == next.type &&
                                     current.stride == next.stride && current.offset == next.offset;
            if (!samePointer)
            {
                // The bind must come before the pointer call, which captures whatever is bound to
                // GL_ARRAY_BUFFER at that moment.
                if (boundBuffer != next.buffer)
                    glBindBuffer(GL_ARRAY_BUFFER, boundBuffer = next.buffer);
                const void* pointer = ByteOffset(next.offset);
                switch (slot)
                {
                case kVertexSlot:
                    glVertexPointer(next.size, next.type, next.stride, pointer);
                    break;
                case kNormalSlot:
                    glNormalPointer(next.type, next.stride, pointer);
                    break;
                case kColourSlot:
                    glColorPointer(next.size, next.type, next.stride, pointer);
                    break;
                case kSecondaryColourSlot:
                    glSecondaryColorPointer(next.size, next.type, next.stride, pointer);
                    break;
                default:
                    selectUnit();
                    glTexCoordPointer(next.size, next.type, next.stride, pointer);
                    break;
                }
                current.pointerKnown = true;
                current.buffer = next.buffer;
                current.size = next.size;
                current.type = next.type;
                current.stride = next.stride;
                current.offset = next.offset;
            }
            current.owner = next.owner;
            // Pointer and switch are tracked apart: an array switched off keeps its remembered
            // pointer, and using it again with the same layout needs only the enable.
            if (!current.enableKnown || !current.enabled)
            {
                selectUnit();
                glEnableClientState(ClientState(slot));
            }
            current.enableKnown = current.enabled = true;
        }
        else
        {
            // A switch in an unknown state is turned off explicitly, since an array left on from
            // elsewhere would feed stray data into the draw.
            if (!current.enableKnown || current.enabled)
            {
                selectUnit();
                glDisableClientState(ClientState(slot));
            }
            current.enableKnown = true;
            current.enabled = false;
        }
    }
    if (clientUnit != 0)
        glClientActiveTexture(GL_TEXTURE0);

    // Sent on every draw without normals, because GL leaves the current normal undefined after
    // drawing with a normal array.
    if ((m_EnabledArrays & kNormalArray) == 0)
        glNormal3f(0.0f, 0.0f, 0.0f);
    // A vertex without colours is opaque white with no specular part when unlit. Lit, a colour source naming a
    // colour the vertex lacks takes the material's colour instead, so GL must not track the current colour; the
    // material colours it tracked from an earlier coloured draw are sent again.
    if ((m_EnabledArrays & kColourArray) == 0)
    {
        glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
        if (glIsEnabled(GL_COLOR_MATERIAL))
        {
            glDisable(GL_COLOR_MATERIAL);
            SendMaterialColours();
            // Remembers that tracking was turned off here and not by a render state, so that the
            // next draw with colours brings it back.
            m_ColourMaterialHeldBack = true;
        }
    }
    else if (m_ColourMaterialHeldBack)
    {
        // Applying the colour-vertex state again lets the device's render states decide on
        // tracking, instead of simply switching it on.
        GLStateMap::ApplyRenderState(D3DRS_COLORVERTEX, m_RenderStates.data(), StateTarget());
        m_ColourMaterialHeldBack = false;
    }
    if ((m_EnabledArrays & kSecondaryColourArray) == 0)
        glSecondaryColor3f(0.0f, 0.0f, 0.0f);

    if ((m_EnabledArrays & kPretransformed) != 0)
    {
        // Pretransformed vertices are in the target's pixels, neither lit nor clipped by the user planes.
        const float width = static_cast<float>(TargetWidth());
        const float height = static_cast<float>(TargetHeight());
        // Maps pixels to clip space. At width 640, x = 0 gives 1/640 - 1, the centre of GL's first
        // pixel column, and x = 639 gives 639/640, the centre of the last. The negative _22 turns
        // y over, since Direct3D counts rows downwards. The translation is multiplied by the
        // vertex's w and so survives the division.
        D3DMATRIX screen = {};
        screen._11 = 2.0f / width;
        screen._22 = -2.0f / height;
        screen._33 = 1.0f;
        screen._41 = 1.0f / width - 1.0f;
        screen._42 = 1.0f - kHalfPixelRows / height;
        screen._44 = 1.0f;
        glMatrixMode(GL_PROJECTION);
        // Needs no transpose: Direct3D's row-vector matrices, stored by rows, have the same memory
        // layout as GL's column-vector matrices stored by columns.
        glLoadMatrixf(&screen.m[0][0]);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glViewport(0, 0, static_cast<GLsizei>(TargetWidth()), static_cast<GLsizei>(TargetHeight()));
        glDepthRange(0.0, 1.0);
        glDisable(GL_LIGHTING);
        for (GLenum plane = 0; plane < D3D9_MAX_USER_CLIP_PLANES; ++plane)
            glDisable(GL_CLIP_PLANE0 + plane);
    }
}

// Sends the device's own world transform, viewport, lighting and clip plane switches again, since
// BindVertexArrays overrode GL's for the draw. Any further state that the pretransformed branch
// changes needs its counterpart here.
void D3D9Device::RestoreAfterPretransformed()
{
    ApplyTransform(D3DTS_WORLD);
    ApplyViewport();
    const GLStateTarget target = StateTarget();
    GLStateMap::ApplyRenderState(D3DRS_LIGHTING, m_RenderStates.data(), target);
    GLStateMap::ApplyRenderState(D3DRS_CLIPPLANEENABLE, m_RenderStates.data(), target);
}

// Gathers the draw as Direct3D described it, adds the vertices as GL receives them and GL's own
// state, then calls the recorder. It reads the buffers' data directly and depends on the range
// checks Draw has already made.
void D3D9Device::RecordDraw(const std::vector<D3DVERTEXELEMENT9>& elements, D3DPRIMITIVETYPE type, UINT primitives,
                            UINT corners, INT baseVertex, UINT firstVertex, UINT vertexCount,
                            const UINT* pStartIndex) const
{
    D3D9DrawRecord record;
    record.type = type;
    record.primitives = primitives;
    // Defaults for whatever the layout lacks: positions and coordinates at zero, colours opaque
    // white as in the unlit draw.
    record.positions.assign(static_cast<size_t>(vertexCount) * 3, 0.0f);
    record.colours.assign(vertexCount, 0xFFFFFFFFu);
    record.coordinates.assign(static_cast<size_t>(vertexCount) * 2, 0.0f);
    const int64_t first = static_cast<int64_t>(baseVertex) + firstVertex;
    const DWORD stage0Set = m_StageStates[0][D3DTSS_TEXCOORDINDEX] & 0xFFFF;
    for (const D3DVERTEXELEMENT9& e : elements)
    {
        // Narrower than BindVertexArrays: a two-float position stays at zero in these positions
        // and appears only in glPositions.
        const bool position = (e.Usage == D3DDECLUSAGE_POSITION || e.Usage == D3DDECLUSAGE_POSITIONT) &&
                              e.UsageIndex == 0 && FloatCount(e.Type) >= 3;
        const bool colour = e.Usage == D3DDECLUSAGE_COLOR && e.UsageIndex == 0 && e.Type == D3DDECLTYPE_D3DCOLOR;
        const bool coordinates =
            e.Usage == D3DDECLUSAGE_TEXCOORD && e.UsageIndex == stage0Set && FloatCount(e.Type) >= 2;
        if (!position && !colour && !coordinates)
            continue;
        record.pretransformed = record.pretransformed || (position && e.Usage == D3DDECLUSAGE_POSITIONT);
        const StreamSource& stream = m_Streams[e.Stream];
        const uint8_t* data = stream.buffer->Storage().Data() + stream.offset + e.Offset;
        for (UINT v = 0; v < vertexCount; ++v)
        {
            // Record entries count from the first vertex of the range, so entry 0 is buffer vertex
            // first, with the base already included.
            const uint8_t* vertex = data + static_cast<size_t>(first + v) * stream.stride;
            if (position)
                std::memcpy(&record.positions[static_cast<size_t>(v) * 3], vertex, 3 * sizeof(float));
            else if (colour)
                std::memcpy(&record.colours[v], vertex, sizeof(uint32_t));
            else
                std::memcpy(&record.coordinates[static_cast<size_t>(v) * 2], vertex, 2 * sizeof(float));
        }
    }
    // Stage 0 sees its coordinates through the texture transform: Direct3D hands a two-float set over as (u, v, 1, 0).
    const DWORD transformFlags = m_StageStates[0][D3DTSS_TEXTURETRANSFORMFLAGS] & 0xFF;
    // Skipped when the high bits ask for generated coordinates, because the vertex's own set is
    // not the transform's input then.
    if (transformFlags != D3DTTFF_DISABLE && (m_StageStates[0][D3DTSS_TEXCOORDINDEX] & 0xFFFF0000u) == 0)
    {
        const D3DMATRIX& m = m_Transforms[D3DTS_TEXTURE0];
        for (UINT v = 0; v < vertexCount; ++v)
        {
            float* uv = &record.coordinates[static_cast<size_t>(v) * 2];
            const float u = uv[0], w = uv[1];
            // The third input is 1, so row 2 of the matrix is the translation: u = 0.5 with scale
            // 2 and m[2][0] = 0.25 gives 1.25. Here w holds the v coordinate, read beforehand so
            // that writing uv[0] and uv[1] cannot disturb either sum.
            uv[0] = u * m.m[0][0] + w * m.m[1][0] + m.m[2][0];
            uv[1] = u * m.m[0][1] + w * m.m[1][1] + m.m[2][1];
        }
    }
    RecordGLVertices(elements, first, vertexCount, record);
    // One entry per corner GL draws, each a position in the recorded vertices. Without indices,
    // corner i is simply vertex i.
    record.corners.resize(corners);
    if (pStartIndex != nullptr)
    {
        const bool wide = m_pIndices->Description().Format == D3DFMT_INDEX32;
        const uint8_t* indices = m_pIndices->Storage().Data() + static_cast<size_t>(*pStartIndex) * (wide ? 4 : 2);
        // Indices become relative to firstVertex and are clamped to the range. With firstVertex 4
        // and four vertices, index 6 gives corner 2 and index 9 gives 3, so a corner always names
        // a recorded vertex.
        for (UINT i = 0; i < corners; ++i)
        {
            uint32_t index = 0;
            if (wide)
                std::memcpy(&index, indices + static_cast<size_t>(i) * 4, 4);
            else
            {
                uint16_t narrow = 0;
                std::memcpy(&narrow, indices + static_cast<size_t>(i) * 2, 2);
                index = narrow;
            }
            // Indices below the range name no vertex of it; the first stands in for them.
            record.corners[i] = index >= firstVertex ? std::min(index - firstVertex, vertexCount - 1) : 0;
        }
    }
    else
        for (UINT i = 0; i < corners; ++i)
            record.corners[i] = i;
    record.viewport = m_Viewport;
    record.targetWidth = TargetWidth();
    record.targetHeight = TargetHeight();
    record.world = m_Transforms[D3DTS_WORLD];
    record.view = m_Transforms[D3DTS_VIEW];
    record.projection = m_Transforms[D3DTS_PROJECTION];
    // A cube map or a disabled first stage leaves the record's texture fields at their defaults.
    if (m_Textures[0] != nullptr && !m_Textures[0]->IsCubeMap() && m_StageStates[0][D3DTSS_COLOROP] != D3DTOP_DISABLE)
    {
        record.glTexture = m_Textures[0]->GLName();
        record.textureLevels = m_Textures[0]->Levels();
        const auto& sampler = m_SamplerStates[0];
        record.magFilter = sampler[D3DSAMP_MAGFILTER];
        record.minFilter = sampler[D3DSAMP_MINFILTER];
        record.mipFilter = sampler[D3DSAMP_MIPFILTER];
        record.wraps = sampler[D3DSAMP_ADDRESSU] == D3DTADDRESS_WRAP && sampler[D3DSAMP_ADDRESSV] == D3DTADDRESS_WRAP;
    }
    record.zEnable = m_RenderStates[D3DRS_ZENABLE];
    record.zWriteEnable = m_RenderStates[D3DRS_ZWRITEENABLE];
    record.zFunc = m_RenderStates[D3DRS_ZFUNC];
    record.alphaBlendEnable = m_RenderStates[D3DRS_ALPHABLENDENABLE];
    record.srcBlend = m_RenderStates[D3DRS_SRCBLEND];
    record.destBlend = m_RenderStates[D3DRS_DESTBLEND];
    record.alphaTestEnable = m_RenderStates[D3DRS_ALPHATESTENABLE];
    record.alphaRef = m_RenderStates[D3DRS_ALPHAREF];
    record.alphaFunc = m_RenderStates[D3DRS_ALPHAFUNC];
    record.cullMode = m_RenderStates[D3DRS_CULLMODE];
    D3D9ReadGLState(record);
    // The record is a local that ends with this method, so a recorder must copy whatever it wants
    // to keep.
    m_DrawRecorder(record);
}

// The vertices as GL's arrays hand them over: what BindVertexArrays pointed GL at for this draw.
void D3D9Device::RecordGLVertices(const std::vector<D3DVERTEXELEMENT9>& elements, int64_t first, UINT vertexCount,
                                  D3D9DrawRecord& record) const
{
    // Starts from what GL supplies for missing components, (0, 0, 0, 1), so that shorter elements
    // only need to overwrite their leading floats.
    record.glPositions.assign(static_cast<size_t>(vertexCount) * 4, 0.0f);
    record.normals.assign(static_cast<size_t>(vertexCount) * 3, 0.0f);
    record.secondaryColours.assign(vertexCount, 0u);
    for (UINT unit = 0; unit < D3D9_RECORDED_UNITS; ++unit)
    {
        std::vector<float>& coordinates = record.unitCoordinates[unit];
        coordinates.clear();
        // A count of 0 means BindVertexArrays gave this unit no array; its list stays empty, and
        // the loop over the elements uses that as its sign to skip the unit.
        if (m_DrawCoordinateCounts[unit] == 0)
            continue;
        coordinates.resize(static_cast<size_t>(vertexCount) * 4);
        for (UINT v = 0; v < vertexCount; ++v)
        {
            float* c = &coordinates[static_cast<size_t>(v) * 4];
            c[0] = c[1] = c[2] = 0.0f;
            c[3] = 1.0f;
        }
    }
    for (UINT v = 0; v < vertexCount; ++v)
        record.glPositions[static_cast<size_t>(v) * 4 + 3] = 1.0f;
    for (const D3DVERTEXELEMENT9& e : elements)
    {
        const StreamSource& stream = m_Streams[e.Stream];
        const uint8_t* data = stream.buffer->Storage().Data() + stream.offset + e.Offset;
        const auto vertex = [&](UINT v) { return data + static_cast<size_t>(first + v) * stream.stride; };
        const GLint floats = FloatCount(e.Type);
        if (e.UsageIndex == 0 && ((e.Usage == D3DDECLUSAGE_POSITION && floats >= 2) ||
                                  (e.Usage == D3DDECLUSAGE_POSITIONT && e.Type == D3DDECLTYPE_FLOAT4)))
            for (UINT v = 0; v < vertexCount; ++v)
            {
                float* out = &record.glPositions[static_cast<size_t>(v) * 4];
                // A two-float position fills x and y and keeps z = 0 and w = 1 from the defaults.
                std::memcpy(out, vertex(v), static_cast<size_t>(floats) * sizeof(float));
                // Screen positions reach GL divided by their reciprocal w, as BindVertexArrays sends them.
                if (e.Usage == D3DDECLUSAGE_POSITIONT)
                {
                    // Must match the arithmetic in BindVertexArrays, zero case included, or the
                    // record would differ from what GL drew.
                    const float w = out[3] != 0.0f ? 1.0f / out[3] : 1.0f;
                    out[0] *= w;
                    out[1] *= w;
                    out[2] *= w;
                    out[3] = w;
                }
            }
        else if (e.Usage == D3DDECLUSAGE_NORMAL && e.UsageIndex == 0 && e.Type == D3DDECLTYPE_FLOAT3)
            for (UINT v = 0; v < vertexCount; ++v)
                std::memcpy(&record.normals[static_cast<size_t>(v) * 3], vertex(v), 3 * sizeof(float));
        else if (e.Usage == D3DDECLUSAGE_COLOR && e.UsageIndex == 1 && e.Type == D3DDECLTYPE_D3DCOLOR)
            for (UINT v = 0; v < vertexCount; ++v)
                std::memcpy(&record.secondaryColours[v], vertex(v), sizeof(uint32_t));
        else if (e.Usage == D3DDECLUSAGE_TEXCOORD && floats > 0)
            for (UINT unit = 0; unit < D3D9_RECORDED_UNITS; ++unit)
            {
                // One coordinate set can feed several units, so each unit is tested against the
                // set its stage names.
                if (record.unitCoordinates[unit].empty() ||
                    (m_StageStates[unit][D3DTSS_TEXCOORDINDEX] & 0xFFFF) != e.UsageIndex)
                    continue;
                for (UINT v = 0; v < vertexCount; ++v)
                    std::memcpy(&record.unitCoordinates[unit][static_cast<size_t>(v) * 4], vertex(v),
                                static_cast<size_t>(floats) * sizeof(float));
            }
    }
}
