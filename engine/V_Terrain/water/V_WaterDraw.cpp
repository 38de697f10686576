// Drawing of a water surface: the visible leaf nodes' vertices copied into the dynamic vertex buffer with their
// texture coordinates, their triangles' indices written alongside as a list, leaves of equal textures
// grouped into draw calls, and the calls issued with the water material once a buffer fill is complete, each reading
// only its own vertices.
#include "V_Terrain/water/V_Water.h"

#include "V_Rasterizer/V_Rasterizer.h"
#include "V_Rasterizer/buffers/V_IndexBuffer.h"
#include "V_Rasterizer/buffers/V_VertexBuffer.h"
#include "V_Rasterizer/materials/V_MaterialManager.h"
#include "V_Rasterizer/scene/V_ViewingParameters.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_Fatal.h"

#include <algorithm>
#include <cstring>

namespace
{
// The value of Direct3D's D3DLOCK_DISCARD. The old contents are given up, so the driver can hand
// out fresh memory instead of waiting for the graphics card to finish with the previous fill.
constexpr DWORD DISCARD = 0x2000;
// Position in 12 bytes and colour in 4. It must equal the stride with which CreateBuffers made the
// stencil buffer.
constexpr uint32_t DRAW_STENCIL_STRIDE = 16;
// Opaque white, with all four colour bytes at 255.
constexpr uint32_t STENCIL_DIFFUSE = 0xFFFFFFFFu;
// Serves both as the texture channel and as the material stage that the reflection takes over.
constexpr uint32_t REFLECTION_CHANNEL = 1;

// Travels through V_Water's methods as a uint32_t, because the enum is local to this file. It
// selects the vertex buffer and layout, the reflection stage and the name given in the fatal
// message. The two leaf node kinds fill and draw as Normal does.
enum class WaterDraw
{
    Normal,
    LeafNodeList,
    LeafNode,
    Reflection,
    Stencil,
};

const char16_t* OperationName(WaterDraw draw)
{
    switch (draw)
    {
    case WaterDraw::LeafNodeList:
        return u"V_Water::DrawLeafNodeList";
    case WaterDraw::LeafNode:
        return u"V_Water::DrawLeafNode";
    case WaterDraw::Reflection:
        return u"V_Water::DrawReflection";
    case WaterDraw::Stencil:
        return u"V_Water::DrawStencil";
    default:
        return u"V_Water::Draw";
    }
}

uint32_t ListPrimitives(uint32_t numIndices)
{
    return numIndices / 3;
}

// One discard-locked fill of the vertex and index buffers: the leaves written so far and the strip being built.
class V_WaterBufferFill
{
public:
    // Per fill the order is Lock, WriteLeaf for each leaf, Unlock. One object can go through
    // several fills, since Lock starts the counts again.
    V_WaterBufferFill(V_Water& water, WaterDraw draw) : m_Water(water), m_Draw(draw) {}

    // The first numVertices vertices and the whole index buffer locked with discard (only what is locked is sent);
    // false (after the assertions) when either cannot be.
    bool Lock(uint32_t numVertices)
    {
        // Only the vertex buffer differs for the stencil draw. The indices go to the same buffer
        // in either case.
        const HVVERTEXBUFFER hVertexBuffer =
            m_Draw == WaterDraw::Stencil ? m_Water.m_hVertexBufferStencil : m_Water.m_hVertexBuffer;
        m_pVertexBuffer = V_VertexBufferManager::GetVertexBuffer(hVertexBuffer);
        m_pIndexBuffer = V_IndexBufferManager::GetIndexBuffer(m_Water.m_hIndexBuffer);
        V_ASSERT_MSG(m_pVertexBuffer, u"pVertexBuffer");
        V_ASSERT_MSG(m_pIndexBuffer, u"pIndexBuffer");
        if (!m_pVertexBuffer || !m_pIndexBuffer)
            return false;
        m_pVertexData = static_cast<uint8_t*>(m_pVertexBuffer->Lock(0, numVertices, DISCARD));
        m_pIndexData = static_cast<uint16_t*>(m_pIndexBuffer->LockAll(DISCARD));
        V_ASSERT_MSG(m_pVertexData, u"pVertexBufferData");
        V_ASSERT_MSG(m_pIndexData, u"pIndexBufferData");
        // Kept for PutIndex, which refuses to write past it.
        m_IndexCapacity = m_pIndexBuffer->GetNumIndices();
        FindLayout();
        m_NumVertices = m_NumIndices = 0;
        // One buffer may have locked while the other failed. Unlock tests each pointer and so
        // releases just the one that is held.
        if (!m_pVertexData || !m_pIndexData)
        {
            Unlock();
            return false;
        }
        return true;
    }

    // Leaves the vertex and index counts as they are, since DrawLeafNode reads them after
    // unlocking to size its draw.
    void Unlock()
    {
        if (m_pVertexData)
            m_pVertexBuffer->Unlock();
        if (m_pIndexData)
            m_pIndexBuffer->Unlock();
        m_pVertexData = nullptr;
        m_pIndexData = nullptr;
    }

    uint32_t GetNumIndices() const { return m_NumIndices; }
    uint32_t GetNumVertices() const { return m_NumVertices; }

    // The leaf's base offsets, vertices and strip indices after what this fill holds.
    void WriteLeaf(const V_WaterSubQuadTreeLeafNode& leaf)
    {
        const uint32_t x = leaf.GetTileX();
        const uint32_t y = leaf.GetTileY();
        // Comes first, because the texture coordinates written with the vertices start from these
        // offsets.
        SetBaseOffsets(x, y);
        WriteVertices(x, y);
        WriteIndices(x, y);
        // Advanced last: until here m_NumVertices is the number of this leaf's first vertex, which
        // both the vertex and the index writer add to.
        m_NumVertices += m_Water.m_NumVertsPerLeafNode;
    }

private:
    // Finds where the leaf lies inside each channel's texture cell: a leaf at tile 20 with 8-tile
    // cells starts at column 20 % 8 = 4. The results go into the water's own arrays, where
    // WriteTextureCoordinates reads them.
    void SetBaseOffsets(uint32_t x, uint32_t y)
    {
        for (uint32_t i = 0; i < m_Water.m_NumTextureChannels; ++i)
        {
            const V_WaterTextureChannel& channel = m_Water.m_pTextureChannels[i];
            // A zero cell size would make the modulo divide by zero. A disabled channel keeps its
            // old offsets, which are not read, as it gets no set in the layout.
            if (!channel.IsEnabled() || channel.GetNumTilesAcrossPerTexture() == 0 ||
                channel.GetNumTilesDeepPerTexture() == 0)
                continue;
            m_Water.m_pBaseTextureChannelVertexX[i] = x % channel.GetNumTilesAcrossPerTexture();
            m_Water.m_pBaseTextureChannelVertexY[i] = y % channel.GetNumTilesDeepPerTexture();
        }
    }

    // A leaf that reaches past the grid's edge repeats the last row and column there; its tiles out there are not
    // drawn. Written a row at a time: the grid row and each channel's row of coordinate records are found once.
    void WriteVertices(uint32_t x, uint32_t y)
    {
        const uint32_t side = m_Water.m_NumVertsAcrossPerLeafNode;
        const uint32_t across = m_Water.m_NumVertsAcross;
        const uint32_t lastColumn = across - 1;
        const float resolution = m_Water.m_GridResolution;
        for (uint32_t r = 0; r < side; ++r)
        {
            // With 11 vertex rows, a leaf of 4 tiles at y = 8 wants rows 8 to 12 and reads 8, 9,
            // 10, 10, 10. Only the grid lookup is clamped, so the positions go on beyond the edge
            // and every leaf keeps its full vertex count.
            const uint32_t row = std::min(y + r, m_Water.m_NumVertsDeep - 1);
            V_ASSERT(row * across + lastColumn < (m_Water.m_NumVertsAcross * m_Water.m_NumVertsDeep));
            const V_WaterVertex* pGridRow = m_Water.m_pWaterVertices + static_cast<size_t>(row) * across;
            // Positions are relative to the water's origin, which enters through the world matrix.
            const float py = static_cast<float>(y + r) * resolution;
            // With 25 vertices already held and a side of 5, row 2 starts at 25 + 2 * 5 = 35.
            const uint32_t first = m_NumVertices + r * side;
            for (uint32_t c = 0; c < side; ++c)
            {
                const V_WaterVertex& vertex = pGridRow[std::min(x + c, lastColumn)];
                const float px = static_cast<float>(x + c) * resolution;
                if (m_Draw == WaterDraw::Stencil)
                    WriteStencilVertex(first + c, px, py, vertex.m_Height);
                else
                    WriteVertex(m_pVertexData + static_cast<size_t>(first + c) * m_Layout.stride, px, py, vertex);
            }
            if (m_Draw != WaterDraw::Stencil)
                WriteTextureCoordinates(m_pVertexData + static_cast<size_t>(first) * m_Layout.stride, r, side);
        }
    }

    void WriteStencilVertex(uint32_t k, float x, float y, float z)
    {
        // The four writes of position and colour fill all 16 bytes, so nothing undefined from the
        // discarded buffer remains in the vertex.
        uint8_t* pVertex = m_pVertexData + static_cast<size_t>(k) * DRAW_STENCIL_STRIDE;
        const float position[3] = {x, y, z};
        std::memcpy(pVertex, position, sizeof(position));
        std::memcpy(pVertex + sizeof(position), &STENCIL_DIFFUSE, sizeof(STENCIL_DIFFUSE));
    }

    // Copies one 4-byte value, a float or a packed colour, to a byte offset. Going through memcpy
    // avoids writing floats and integers through a cast byte pointer.
    static void Put(uint8_t* pVertex, uint32_t offset, const void* pValue) { std::memcpy(pVertex + offset, pValue, 4); }

    // The position always opens a vertex in Direct3D's flexible format, so it needs no offset. The
    // other parts go where the layout found by FindLayout places them.
    void WriteVertex(uint8_t* pVertex, float x, float y, const V_WaterVertex& vertex) const
    {
        const float position[3] = {x, y, vertex.m_Height};
        std::memcpy(pVertex, position, sizeof(position));
        Put(pVertex, m_Layout.normal[0], &vertex.m_Normal.x);
        Put(pVertex, m_Layout.normal[1], &vertex.m_Normal.y);
        Put(pVertex, m_Layout.normal[2], &vertex.m_Normal.z);
        const DWORD diffuse = vertex.m_DiffuseColor.GetPacked();
        const DWORD specular = vertex.m_SpecularColor.GetPacked();
        Put(pVertex, m_Layout.diffuse, &diffuse);
        Put(pVertex, m_Layout.specular, &specular);
    }

    // Channel i's coordinates into set i for the count vertices of buffer row r from pFirstVertex, a record the
    // channel lacks as zeros (as GetBaseUV answers).
    void WriteTextureCoordinates(uint8_t* pFirstVertex, uint32_t r, uint32_t count) const
    {
        // Four zeros cover the largest set, so any set's byte count can be copied from it.
        static constexpr float kNoRecord[4] = {};
        for (uint32_t s = 0; s < m_Layout.numSets; ++s)
        {
            const CoordinateSet& set = m_Layout.sets[s];
            const size_t bytes = sizeof(float) * set.count;
            // With 9 records to a row and base offsets of 4 across and 0 deep, buffer row 2 starts
            // at record (0 + 2) * 9 + 4 = 22. The columns of the leaf follow one after another
            // from there.
            const uint32_t firstRecord = (m_Water.m_pBaseTextureChannelVertexY[set.channel] + r) * set.vertsAcross +
                                         m_Water.m_pBaseTextureChannelVertexX[set.channel];
            uint8_t* pVertex = pFirstVertex + set.offset;
            for (uint32_t c = 0; c < count; ++c, pVertex += m_Layout.stride)
            {
                const uint32_t record = firstRecord + c;
                // A channel without a table, or a record number past the table's end, takes the
                // zeros instead of reading outside the array.
                const float* pUVs = set.ppUVs && record < set.numRecords ? set.ppUVs[record] : kNoRecord;
                std::memcpy(pVertex, pUVs, bytes);
            }
        }
    }

    // Where a vertex's parts go, found once per fill. A channel of three coordinates has no set; the stencil draw
    // writes none. The lit paths fill a four-coordinate set as the plain draw does, so a lit water samples what an
    // unlit one does.
    void FindLayout()
    {
        // The same object is locked once per fill, so the sets of the previous fill must be
        // dropped before new ones are added.
        m_Layout.numSets = 0;
        // Checked for the stencil draw and for disabled channels too, ahead of the early return
        // below. A wrong count ends the program.
        for (uint32_t i = 0; i < m_Water.m_NumTextureChannels; ++i)
        {
            const uint32_t numCoordinates = m_Water.m_pTextureChannels[i].GetNumTextureCoordinates();
            if (numCoordinates < 1 || numCoordinates > 4)
                V_Fatal::FatalExit(u"Invalid number of texture coordinates", OperationName(m_Draw), V_THIS_FILE, __LINE__);
        }
        if (m_Draw == WaterDraw::Stencil)
            return;
        const V_VertexHelper& helper = *m_Water.m_pVertexHelper;
        m_Layout.stride = helper.m_Stride;
        for (uint32_t axis = 0; axis < 3; ++axis)
            m_Layout.normal[axis] = helper.m_NormalOffsets[axis];
        m_Layout.diffuse = helper.m_DiffuseOffset;
        m_Layout.specular = helper.m_SpecularOffset;
        // The array of sets has this many places, so the loop must not run further.
        const uint32_t numChannels = std::min(m_Water.m_NumTextureChannels, V_WATER_MAX_TEXTURE_CHANNELS);
        for (uint32_t i = 0; i < numChannels; ++i)
        {
            const V_WaterTextureChannel& channel = m_Water.m_pTextureChannels[i];
            const uint32_t numCoordinates = channel.GetNumTextureCoordinates();
            if (!channel.IsEnabled() || numCoordinates == 3)
                continue;
            const uint32_t vertsAcross = channel.GetNumVertsAcrossPerTexture();
            // The sets are packed without gaps, while a skipped channel still keeps its place in
            // the vertex format. The byte offset is therefore looked up by channel number, and
            // that number is stored because it can differ from the set's position in the array.
            m_Layout.sets[m_Layout.numSets++] = {channel.m_ppBaseUVSet, vertsAcross * channel.GetNumVertsDeepPerTexture(),
                                                 i, helper.m_TextureSetOffsets[i], numCoordinates, vertsAcross};
        }
    }

    // A tile is judged by the one vertex that shares its column and row. The grid test comes
    // first: the last vertex column and row start no tile, and anything further out would read a
    // wrong vertex or run past the array.
    bool IsTileDrawn(uint32_t column, uint32_t row) const
    {
        if (column >= m_Water.m_NumTilesAcross || row >= m_Water.m_NumTilesDeep)
            return false;
        return (m_Water.m_pWaterVertices[row * m_Water.m_NumVertsAcross + column].m_Flags & V_WATER_VERTEX_NOT_WATER) ==
               0;
    }

    // An index that doesn't fit is dropped after the assertion instead of being written beyond the
    // buffer. The cast to 16 bits loses nothing, because CreateBuffers keeps the vertex capacity
    // at 65536 or less.
    void PutIndex(uint32_t index)
    {
        V_ASSERT(m_NumIndices < m_IndexCapacity);
        if (m_NumIndices < m_IndexCapacity)
            m_pIndexData[m_NumIndices++] = static_cast<uint16_t>(index);
    }

    // Two triangles a water tile, split along its P10–P01 diagonal, the tiles column by column; a list, not a strip,
    // since a strip's joins across skipped tiles, columns and leaves cost the rasterizer triangles that fill nothing.
    void WriteIndices(uint32_t x, uint32_t y)
    {
        const uint32_t tiles = m_Water.m_NumTilesAcrossPerLeafNode;
        const uint32_t side = m_Water.m_NumVertsAcrossPerLeafNode;
        // q runs over columns and p over rows, so the tiles come out column by column.
        for (uint32_t q = 0; q < tiles; ++q)
            for (uint32_t p = 0; p < tiles; ++p)
            {
                if (!IsTileDrawn(x + q, y + p))
                    continue;
                // With 25 vertices held and a side of 5, the tile at column 2, row 1 gets v = 25 +
                // 5 + 2 = 32 and the indices 32, 33, 37 and 33, 38, 37. Both triangles wind the
                // same way, so culling treats them alike.
                const uint32_t v = m_NumVertices + p * side + q;
                for (uint32_t index : {v, v + 1, v + side, v + 1, v + side + 1, v + side})
                    PutIndex(index);
            }
    }

    // A channel's base coordinates, numRecords records of count floats.
    struct CoordinateSet
    {
        // Points into the channel's own table, one pointer per record. The set neither copies nor
        // frees it.
        const float* const* ppUVs;
        uint32_t numRecords;
        // Index into the water's base offset arrays, not into the array of sets.
        uint32_t channel;
        // In bytes from the start of a vertex.
        uint32_t offset;
        uint32_t count;
        // Records in one row of the table, the step from one buffer row to the next.
        uint32_t vertsAcross;
    };
    // All offsets are in bytes from the start of a vertex. For the stencil draw only numSets is
    // written, as its layout is fixed by constants.
    struct VertexLayout
    {
        uint32_t stride = 0;
        uint32_t normal[3] = {};
        uint32_t diffuse = 0;
        uint32_t specular = 0;
        CoordinateSet sets[V_WATER_MAX_TEXTURE_CHANNELS] = {};
        uint32_t numSets = 0;
    };

    V_Water& m_Water;
    WaterDraw m_Draw;
    VertexLayout m_Layout;
    V_VertexBuffer* m_pVertexBuffer = nullptr;
    V_IndexBuffer* m_pIndexBuffer = nullptr;
    // Both data pointers are set only between Lock and Unlock, and Unlock uses them to tell which
    // buffer is held.
    uint8_t* m_pVertexData = nullptr;
    uint16_t* m_pIndexData = nullptr;
    uint32_t m_IndexCapacity = 0;
    // Vertices written in this fill, and so also the number of the next leaf's first vertex.
    uint32_t m_NumVertices = 0;
    uint32_t m_NumIndices = 0;
};
} // namespace

// Any earlier lit drawer is shut down first. The flag follows the result, so after a failure Draw
// goes on with the plain path.
bool V_Water::InitLitDrawer(uint32_t maxLights, V_FindLightsAffectingLeafNodeFunc pFindLightsAffectingLeafNodeFunc,
                            V_DeactivateAllLightsFunc pDeactivateAllLightsFunc, V_ActivateLightsFunc pActivateLightsFunc)
{
    ShutdownLitDrawer();
    const bool ready =
        m_LitDrawer.Init(this, maxLights, pFindLightsAffectingLeafNodeFunc, pDeactivateAllLightsFunc, pActivateLightsFunc);
    m_IsLitDrawerActive = ready ? 1 : 0;
    return ready;
}

// Reached from Destroy as well as InitLitDrawer, often with no lit drawer running. The flag keeps
// Shutdown to drawers that were started.
void V_Water::ShutdownLitDrawer()
{
    if (m_IsLitDrawerActive)
        m_LitDrawer.Shutdown();
    m_IsLitDrawerActive = 0;
}

// The assertions name what is missing, and the return value repeats the tests so that callers can
// skip the draw. The buffers themselves are not tested here: V_WaterBufferFill::Lock does that.
bool V_Water::CheckDrawResources() const
{
    V_ASSERT_MSG(m_hWaterMaterial != V_INVALID_HANDLE, u"m_hWaterMaterial != V_INVALID_HANDLE");
    V_ASSERT_MSG(V_MaterialManager::GetMaterial(m_hWaterMaterial), u"pMaterial");
    V_ASSERT_MSG(m_NumTextureChannels == 0 || m_pBaseTextureChannelVertexX, u"m_pBaseTextureChannelVertexX");
    V_ASSERT_MSG(m_NumTextureChannels == 0 || m_pBaseTextureChannelVertexY, u"m_pBaseTextureChannelVertexY");
    return V_MaterialManager::GetMaterial(m_hWaterMaterial) && m_pWaterVertices && m_pVertexHelper &&
           m_pDrawCalls && m_NumVertsPerLeafNode > 0 &&
           (m_NumTextureChannels == 0 || (m_pBaseTextureChannelVertexX && m_pBaseTextureChannelVertexY));
}

// The matrix holds the translation alone, so one unit of the vertex data is one unit in the world.
void V_Water::SetWorldMatrixAtOrigin() const
{
    V_Matrix world;
    world.SetTranslation(m_Origin.x, m_Origin.y, m_Origin.z);
    V_Rasterizer::SetWorldMatrix(world);
}

void V_Water::Draw()
{
    if (m_VisibleLeafNodes.IsEmpty())
        return;
    // An active lit drawer takes over the whole draw, and none of the material or matrix setup
    // below runs for it.
    if (m_IsLitDrawerActive)
    {
        m_LitDrawer.Draw();
        return;
    }
    DrawWithWorldMatrix(m_VisibleLeafNodes, static_cast<uint32_t>(WaterDraw::Normal), V_INVALID_HANDLE, nullptr);
}

// Goes through the plain path whether or not a lit drawer is active.
void V_Water::DrawReflection(HVTEXTURE hReflectionTexture, const float* pProjectionParameters)
{
    if (m_VisibleLeafNodes.IsEmpty())
        return;
    DrawWithWorldMatrix(m_VisibleLeafNodes, static_cast<uint32_t>(WaterDraw::Reflection), hReflectionTexture,
                        pProjectionParameters);
}

void V_Water::DrawStencil()
{
    if (m_VisibleLeafNodes.IsEmpty())
        return;
    // The stencil test always passes, so the value goes up by one for each water pixel that also
    // passes the depth test. A pixel hidden behind nearer geometry keeps its value.
    V_Rasterizer::EnableStencilBuffer(true);
    V_Rasterizer::SetStencilCompare(D3DCMP_ALWAYS);
    V_Rasterizer::SetOnStencilFailMode(D3DSTENCILOP_KEEP);
    V_Rasterizer::SetOnStencilZFailMode(D3DSTENCILOP_KEEP);
    V_Rasterizer::SetOnStencilPassMode(D3DSTENCILOP_INCR);
    DrawWithWorldMatrix(m_VisibleLeafNodes, static_cast<uint32_t>(WaterDraw::Stencil), V_INVALID_HANDLE, nullptr);
    // Only the enable switch is turned back. The compare function and the three operations stay as
    // set above.
    V_Rasterizer::EnableStencilBuffer(false);
}

// Shared by the draws of the visible list. The earlier normalizing setting is put back even when
// the resources are missing and nothing is drawn.
void V_Water::DrawWithWorldMatrix(V_PointerList<V_WaterSubQuadTreeLeafNode>& leafNodes, uint32_t draw,
                                  HVTEXTURE hReflectionTexture, const float* pProjectionParameters)
{
    const bool wasNormalizing = V_Rasterizer::EnableNormalizingNormals(true);
    if (CheckDrawResources())
    {
        V_Rasterizer::SetMaterial(m_hWaterMaterial);
        SetWorldMatrixAtOrigin();
        FillAndFlush(leafNodes, draw, hReflectionTexture, pProjectionParameters);
    }
    V_Rasterizer::EnableNormalizingNormals(wasNormalizing);
}

// Sets neither the world matrix nor normal normalizing, unlike DrawWithWorldMatrix, so the caller
// must have both in place.
void V_Water::DrawLeafNodeList(V_PointerList<V_WaterSubQuadTreeLeafNode>* pLeafNodeList)
{
    if (!pLeafNodeList || pLeafNodeList->IsEmpty() || !CheckDrawResources())
        return;
    V_Rasterizer::SetMaterial(m_hWaterMaterial);
    FillAndFlush(*pLeafNodeList, static_cast<uint32_t>(WaterDraw::LeafNodeList), V_INVALID_HANDLE, nullptr);
}

// Draws one leaf at once, without an entry in m_pDrawCalls. As with DrawLeafNodeList, the world
// matrix is the caller's to set.
void V_Water::DrawLeafNode(V_WaterSubQuadTreeLeafNode* pLeafNode)
{
    V_ASSERT(pLeafNode);
    if (!pLeafNode || !CheckDrawResources())
        return;
    m_NumDrawCalls = 0;
    V_WaterBufferFill fill(*this, WaterDraw::LeafNode);
    // One leaf always fits, since CreateBuffers makes room for at least one.
    if (!fill.Lock(m_NumVertsPerLeafNode))
        return;
    fill.WriteLeaf(*pLeafNode);
    fill.Unlock();
    V_Material* pMaterial = V_MaterialManager::GetMaterial(m_hWaterMaterial);
    // A disabled channel is given the invalid handle explicitly, so that no texture from an
    // earlier draw stays in its stage.
    for (uint32_t i = 0; i < m_NumTextureChannels; ++i)
        pMaterial->SetTexture(i, m_pTextureChannels[i].IsEnabled()
                                     ? m_pTextureChannels[i].GetTextureAt(pLeafNode->GetTileX(), pLeafNode->GetTileY())
                                     : V_INVALID_HANDLE);
    pMaterial->SetAsCurrentMaterial();
    V_Rasterizer::DrawTriangleList(m_hVertexBuffer, m_hIndexBuffer, 0, ListPrimitives(fill.GetNumIndices()), 0,
                                   fill.GetNumVertices());
}

// Fills the buffers call by call (leaves equal by texture share a call while they fit) and flushes each fill; a
// new fill starts when the calls or the vertices run out. A fill's leaves are counted first, so that only their
// vertices are locked.
void V_Water::FillAndFlush(V_PointerList<V_WaterSubQuadTreeLeafNode>& leafNodes, uint32_t draw,
                           HVTEXTURE hReflectionTexture, const float* pProjectionParameters)
{
    using LeafList = V_PointerList<V_WaterSubQuadTreeLeafNode>;
    // Neighbouring leaves that share their textures and become one draw call. The list position of
    // the first is kept so that the writing pass can walk the run again after the count.
    struct Run
    {
        LeafList::Node* hFirst;
        V_WaterSubQuadTreeLeafNode* pFirst;
        uint32_t numLeaves;
    };
    Run runs[V_WATER_MAX_DRAW_CALLS];
    // Bounded by both the local array and the water's own draw call array, which are each indexed
    // by run number.
    const uint32_t maxRuns = std::min(m_MaxDrawCalls, V_WATER_MAX_DRAW_CALLS);
    // Whole leaves only: a capacity of 1200 and 25 vertices a leaf give 48. A leaf size of zero
    // gives no leaves, and then nothing is drawn.
    const uint32_t leavesPerFill = m_NumVertsPerLeafNode > 0 ? m_VertexCapacity / m_NumVertsPerLeafNode : 0;
    V_WaterBufferFill fill(*this, static_cast<WaterDraw>(draw));
    LeafList::Node* hLeaf = nullptr;
    V_WaterSubQuadTreeLeafNode* pLeaf = leafNodes.GetHead(hLeaf);
    while (pLeaf)
    {
        uint32_t numRuns = 0;
        uint32_t numLeaves = 0;
        // The counting pass. It moves pLeaf on past the leaves of this fill, so the outer loop
        // resumes with the first leaf that didn't fit.
        while (pLeaf && numRuns < maxRuns && numLeaves < leavesPerFill)
        {
            Run& run = runs[numRuns++];
            run = {hLeaf, pLeaf, 0};
            // Each leaf is compared with the run's first, and only neighbours in the list join, so
            // equal leaves with a different one between them take separate calls. A run is also
            // cut when the fill is full: 100 equal leaves at 48 a fill are drawn as 48, 48 and 4.
            while (pLeaf && *pLeaf == *run.pFirst && numLeaves < leavesPerFill)
            {
                ++run.numLeaves;
                ++numLeaves;
                pLeaf = leafNodes.GetNextNode(hLeaf, hLeaf);
            }
        }
        // A buffer without room for one leaf draws nothing.
        if (numLeaves == 0 || !fill.Lock(numLeaves * m_NumVertsPerLeafNode))
            return;
        m_NumDrawCalls = 0;
        for (uint32_t r = 0; r < numRuns; ++r)
        {
            const Run& run = runs[r];
            // Both marks are taken before the run is written. The call's counts are then the
            // growth of the fill's totals since these marks.
            const uint32_t startIndex = fill.GetNumIndices();
            const uint32_t firstVertex = fill.GetNumVertices();
            LeafList::Node* hRunLeaf = run.hFirst;
            V_WaterSubQuadTreeLeafNode* pRunLeaf = run.pFirst;
            // Goes by the number counted, not by comparing again, so exactly the vertices that
            // were locked are written.
            for (uint32_t i = 0; i < run.numLeaves; ++i)
            {
                fill.WriteLeaf(*pRunLeaf);
                pRunLeaf = leafNodes.GetNextNode(hRunLeaf, hRunLeaf);
            }
            V_WaterDrawCall& call = m_pDrawCalls[m_NumDrawCalls++];
            call.m_StartIndex = startIndex;
            call.m_NumPrimitives = ListPrimitives(fill.GetNumIndices() - startIndex);
            call.m_FirstVertex = firstVertex;
            call.m_NumVertices = fill.GetNumVertices() - firstVertex;
            // The first leaf speaks for the run, since the others compared equal to it.
            for (uint32_t i = 0; i < m_NumTextureChannels; ++i)
                call.m_phTextures[i] = m_pTextureChannels[i].IsEnabled()
                                           ? m_pTextureChannels[i].GetTextureAt(run.pFirst->GetTileX(),
                                                                                run.pFirst->GetTileY())
                                           : V_INVALID_HANDLE;
        }
        // The buffers must be unlocked before Direct3D may draw from them. The calls are flushed
        // before the next round, whose discarding lock replaces this fill's contents.
        fill.Unlock();
        FlushDrawCalls(draw, hReflectionTexture, pProjectionParameters);
    }
}

// Issues the calls collected for one fill and clears them, leaving m_NumDrawCalls at zero.
void V_Water::FlushDrawCalls(uint32_t draw, HVTEXTURE hReflectionTexture, const float* pProjectionParameters)
{
    const WaterDraw kind = static_cast<WaterDraw>(draw);
    V_Material* pMaterial = V_MaterialManager::GetMaterial(m_hWaterMaterial);
    for (uint32_t callIndex = 0; callIndex < m_NumDrawCalls; ++callIndex)
    {
        V_WaterDrawCall& call = m_pDrawCalls[callIndex];
        if (kind == WaterDraw::Stencil)
        {
            // Stencil vertices have no normals or texture coordinates, so the water material with
            // its textures is not used.
            V_Rasterizer::SetDefaultMaterial();
            V_Rasterizer::DrawTriangleList(m_hVertexBufferStencil, m_hIndexBuffer, call.m_StartIndex,
                                           call.m_NumPrimitives, call.m_FirstVertex, call.m_NumVertices);
        }
        else
        {
            for (uint32_t i = 0; i < m_NumTextureChannels; ++i)
                pMaterial->SetTexture(i, call.m_phTextures[i]);
            // Without a second channel there is no coordinate set for the reflection to use, and
            // the water is drawn as in the plain draw.
            const bool reflects = kind == WaterDraw::Reflection && m_NumTextureChannels > REFLECTION_CHANNEL;
            if (reflects)
                SetReflectionStage(*pMaterial, hReflectionTexture);
            // The stage settings go into the material before it is applied, and the transform goes
            // to the rasterizer afterwards. That way applying the material can't come between the
            // transform and the draw that needs it.
            pMaterial->SetAsCurrentMaterial();
            if (reflects)
                SetReflectionTransform(hReflectionTexture, pProjectionParameters);
            V_Rasterizer::DrawTriangleList(m_hVertexBuffer, m_hIndexBuffer, call.m_StartIndex, call.m_NumPrimitives,
                                           call.m_FirstVertex, call.m_NumVertices);
        }
        // Emptied once issued, so that no count or texture handle from this fill lingers in the
        // array.
        call.m_StartIndex = 0;
        call.m_NumPrimitives = 0;
        call.m_FirstVertex = 0;
        call.m_NumVertices = 0;
        for (uint32_t i = 0; i < m_NumTextureChannels; ++i)
            call.m_phTextures[i] = V_INVALID_HANDLE;
    }
    m_NumDrawCalls = 0;
}

// The reflection texture modulates in channel 1's stage and ends the stages. The material is applied once per
// call, after every channel's texture is in place.
void V_Water::SetReflectionStage(V_Material& material, HVTEXTURE hReflectionTexture)
{
    // Takes the place of channel 1's own texture, which the loop over the channels has just set
    // for this call.
    material.SetTexture(REFLECTION_CHANNEL, hReflectionTexture);
    material.SetColorOp(REFLECTION_CHANNEL, D3DTOP_MODULATE);
    // Direct3D stops at the first disabled stage, so the textures of channel 2 and above don't
    // take part.
    material.SetColorOp(REFLECTION_CHANNEL + 1, D3DTOP_DISABLE);
}

// The stage's coordinates: the camera-space position projected through the reflection camera's projection (field
// of view, aspect ratio, near and far).
void V_Water::SetReflectionTransform(HVTEXTURE hReflectionTexture, const float* pProjectionParameters)
{
    // Without a texture or projection parameters the stage's transform is left alone, and the call
    // is still drawn.
    if (hReflectionTexture == V_INVALID_HANDLE || !pProjectionParameters)
        return;
    // The caller's array must hold at least four floats, in the order read here.
    V_ProjectionParameters parameters;
    parameters.m_FieldOfView = pProjectionParameters[0];
    parameters.m_AspectRatio = pProjectionParameters[1];
    parameters.m_Near = pProjectionParameters[2];
    parameters.m_Far = pProjectionParameters[3];
    V_Matrix projection;
    V_Rasterizer::BuildProjectionMatrix(parameters, projection);
    V_Rasterizer::SetTextureReflection(REFLECTION_CHANNEL, V_Rasterizer::GetViewMatrix(), projection);
}
