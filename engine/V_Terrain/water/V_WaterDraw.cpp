// Drawing of a water surface: the visible leaf nodes' vertices copied into the dynamic vertex buffer with their
// texture coordinates, a strip of indices built alongside, leaves of equal textures grouped into draw calls, and
// the calls issued with the water material once a buffer fill is complete, each reading only its own vertices.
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
constexpr DWORD DISCARD = 0x2000;
constexpr uint32_t DRAW_STENCIL_STRIDE = 16;
constexpr uint32_t STENCIL_DIFFUSE = 0xFFFFFFFFu;
constexpr uint32_t REFLECTION_CHANNEL = 1;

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

// A call of fewer than three indices draws nothing (its count would wrap below zero).
uint32_t StripPrimitives(uint32_t numIndices)
{
    return numIndices > 2 ? numIndices - 2 : 0;
}

// One discard-locked fill of the vertex and index buffers: the leaves written so far and the strip being built.
class V_WaterBufferFill
{
public:
    V_WaterBufferFill(V_Water& water, WaterDraw draw) : m_Water(water), m_Draw(draw) {}

    // Both buffers locked whole with discard; false (after the assertions) when either cannot be.
    bool Lock()
    {
        const HVVERTEXBUFFER hVertexBuffer =
            m_Draw == WaterDraw::Stencil ? m_Water.m_hVertexBufferStencil : m_Water.m_hVertexBuffer;
        m_pVertexBuffer = V_VertexBufferManager::GetVertexBuffer(hVertexBuffer);
        m_pIndexBuffer = V_IndexBufferManager::GetIndexBuffer(m_Water.m_hIndexBuffer);
        V_ASSERT_MSG(m_pVertexBuffer, u"pVertexBuffer");
        V_ASSERT_MSG(m_pIndexBuffer, u"pIndexBuffer");
        if (!m_pVertexBuffer || !m_pIndexBuffer)
            return false;
        m_pVertexData = static_cast<uint8_t*>(m_pVertexBuffer->LockAll(DISCARD));
        m_pIndexData = static_cast<uint16_t*>(m_pIndexBuffer->LockAll(DISCARD));
        V_ASSERT_MSG(m_pVertexData, u"pVertexBufferData");
        V_ASSERT_MSG(m_pIndexData, u"pIndexBufferData");
        m_IndexCapacity = m_pIndexBuffer->GetNumIndices();
        m_NumVertices = m_NumIndices = 0;
        if (!m_pVertexData || !m_pIndexData)
        {
            Unlock();
            return false;
        }
        return true;
    }

    void Unlock()
    {
        if (m_pVertexData)
            m_pVertexBuffer->Unlock();
        if (m_pIndexData)
            m_pIndexBuffer->Unlock();
        m_pVertexData = nullptr;
        m_pIndexData = nullptr;
    }

    bool Fits() const { return m_NumVertices + m_Water.m_NumVertsPerLeafNode <= m_Water.m_VertexCapacity; }
    uint32_t GetNumIndices() const { return m_NumIndices; }
    uint32_t GetNumVertices() const { return m_NumVertices; }
    void StartCall() { m_IsFirstLeafOfCall = true; }

    // The leaf's base offsets, vertices and strip indices after what this fill holds.
    void WriteLeaf(const V_WaterSubQuadTreeLeafNode& leaf)
    {
        const uint32_t x = leaf.GetTileX();
        const uint32_t y = leaf.GetTileY();
        SetBaseOffsets(x, y);
        WriteVertices(x, y);
        WriteIndices(x, y);
        m_NumVertices += m_Water.m_NumVertsPerLeafNode;
    }

private:
    void SetBaseOffsets(uint32_t x, uint32_t y)
    {
        for (uint32_t i = 0; i < m_Water.m_NumTextureChannels; ++i)
        {
            const V_WaterTextureChannel& channel = m_Water.m_pTextureChannels[i];
            if (!channel.IsEnabled() || channel.GetNumTilesAcrossPerTexture() == 0 ||
                channel.GetNumTilesDeepPerTexture() == 0)
                continue;
            m_Water.m_pBaseTextureChannelVertexX[i] = x % channel.GetNumTilesAcrossPerTexture();
            m_Water.m_pBaseTextureChannelVertexY[i] = y % channel.GetNumTilesDeepPerTexture();
        }
    }

    // A leaf that reaches past the grid's edge repeats the last row and column there; its tiles out there are not
    // drawn.
    void WriteVertices(uint32_t x, uint32_t y)
    {
        const uint32_t side = m_Water.m_NumVertsAcrossPerLeafNode;
        for (uint32_t r = 0; r < side; ++r)
        {
            const uint32_t row = std::min(y + r, m_Water.m_NumVertsDeep - 1);
            for (uint32_t c = 0; c < side; ++c)
            {
                const uint32_t column = std::min(x + c, m_Water.m_NumVertsAcross - 1);
                const uint32_t vertexIndex = row * m_Water.m_NumVertsAcross + column;
                V_ASSERT(vertexIndex < (m_Water.m_NumVertsAcross * m_Water.m_NumVertsDeep));
                const V_WaterVertex* pWaterVertex = m_Water.m_pWaterVertices + vertexIndex;
                V_ASSERT(pWaterVertex);
                const uint32_t k = m_NumVertices + r * side + c;
                const float px = static_cast<float>(x + c) * m_Water.m_GridResolution;
                const float py = static_cast<float>(y + r) * m_Water.m_GridResolution;
                if (m_Draw == WaterDraw::Stencil)
                    WriteStencilVertex(k, px, py, pWaterVertex->m_Height);
                else
                    WriteVertex(k, px, py, *pWaterVertex);
                WriteTextureCoordinates(k, r, c);
            }
        }
    }

    void WriteStencilVertex(uint32_t k, float x, float y, float z)
    {
        uint8_t* pVertex = m_pVertexData + static_cast<size_t>(k) * DRAW_STENCIL_STRIDE;
        const float position[3] = {x, y, z};
        std::memcpy(pVertex, position, sizeof(position));
        std::memcpy(pVertex + sizeof(position), &STENCIL_DIFFUSE, sizeof(STENCIL_DIFFUSE));
    }

    void WriteVertex(uint32_t k, float x, float y, const V_WaterVertex& vertex)
    {
        const V_VertexHelper& helper = *m_Water.m_pVertexHelper;
        helper.SetPositionX(m_pVertexData, k, x);
        helper.SetPositionY(m_pVertexData, k, y);
        helper.SetPositionZ(m_pVertexData, k, vertex.m_Height);
        helper.SetNormalX(m_pVertexData, k, vertex.m_Normal.x);
        helper.SetNormalY(m_pVertexData, k, vertex.m_Normal.y);
        helper.SetNormalZ(m_pVertexData, k, vertex.m_Normal.z);
        helper.SetDiffuse(m_pVertexData, k, vertex.m_DiffuseColor.GetPacked());
        helper.SetSpecular(m_pVertexData, k, vertex.m_SpecularColor.GetPacked());
    }

    // Channel i's coordinates into set i. A channel of three coordinates has no set; the stencil draw writes none.
    // The lit paths fill a four-coordinate set as the plain draw does, so a lit water samples what an unlit one
    // does.
    void WriteTextureCoordinates(uint32_t k, uint32_t r, uint32_t c)
    {
        for (uint32_t i = 0; i < m_Water.m_NumTextureChannels; ++i)
        {
            const V_WaterTextureChannel& channel = m_Water.m_pTextureChannels[i];
            const uint32_t numCoordinates = channel.GetNumTextureCoordinates();
            if (numCoordinates < 1 || numCoordinates > 4)
                V_Fatal::FatalExit(u"Invalid number of texture coordinates", OperationName(m_Draw), V_THIS_FILE, __LINE__);
            if (!channel.IsEnabled() || m_Draw == WaterDraw::Stencil || numCoordinates == 3)
                continue;
            const uint32_t record = (m_Water.m_pBaseTextureChannelVertexY[i] + r) * channel.GetNumVertsAcrossPerTexture() +
                                    m_Water.m_pBaseTextureChannelVertexX[i] + c;
            const V_VertexHelper& helper = *m_Water.m_pVertexHelper;
            helper.SetTextureCoordinateX(m_pVertexData, k, i, channel.GetBaseUV(record, 0));
            if (numCoordinates == 1)
                continue;
            helper.SetTextureCoordinateY(m_pVertexData, k, i, channel.GetBaseUV(record, 1));
            if (numCoordinates == 4)
            {
                helper.SetTextureCoordinateZ(m_pVertexData, k, i, channel.GetBaseUV(record, 2));
                helper.SetTextureCoordinateW(m_pVertexData, k, i, channel.GetBaseUV(record, 3));
            }
        }
    }

    bool IsTileDrawn(uint32_t column, uint32_t row) const
    {
        if (column >= m_Water.m_NumTilesAcross || row >= m_Water.m_NumTilesDeep)
            return false;
        return (m_Water.m_pWaterVertices[row * m_Water.m_NumVertsAcross + column].m_Flags & V_WATER_VERTEX_NOT_WATER) ==
               0;
    }

    void PutIndex(uint32_t index)
    {
        V_ASSERT(m_NumIndices < m_IndexCapacity);
        if (m_NumIndices < m_IndexCapacity)
            m_pIndexData[m_NumIndices++] = static_cast<uint16_t>(index);
    }

    // The strips run column by column; a skipped tile or a new column is crossed by degenerate triangles, and a
    // leaf after the first of its call joins with its first corner written twice. A leaf with no tile to draw adds
    // nothing and leaves the call as it was, so the leaves after it keep the strip's winding.
    void WriteIndices(uint32_t x, uint32_t y)
    {
        const uint32_t tiles = m_Water.m_NumTilesAcrossPerLeafNode;
        const uint32_t side = m_Water.m_NumVertsAcrossPerLeafNode;
        bool anyDrawn = false;
        uint32_t lastColumn = 0;
        uint32_t lastRow = 0;
        uint32_t lastV = 0;
        for (uint32_t q = 0; q < tiles; ++q)
        {
            for (uint32_t p = 0; p < tiles; ++p)
            {
                if (!IsTileDrawn(x + q, y + p))
                    continue;
                const uint32_t v = m_NumVertices + p * side + q;
                if (!anyDrawn)
                {
                    if (!m_IsFirstLeafOfCall)
                        PutIndex(v);
                    for (uint32_t index : {v, v + 1, v + side, v + side + 1})
                        PutIndex(index);
                }
                else if (q == lastColumn && p == lastRow + 1)
                {
                    PutIndex(v + side);
                    PutIndex(v + side + 1);
                }
                else
                {
                    for (uint32_t index : {lastV + side + 1, v, v, v + 1, v + side, v + side + 1})
                        PutIndex(index);
                }
                anyDrawn = true;
                lastColumn = q;
                lastRow = p;
                lastV = v;
            }
        }
        if (!anyDrawn)
            return;
        PutIndex(lastV + side + 1);
        m_IsFirstLeafOfCall = false;
    }

    V_Water& m_Water;
    WaterDraw m_Draw;
    V_VertexBuffer* m_pVertexBuffer = nullptr;
    V_IndexBuffer* m_pIndexBuffer = nullptr;
    uint8_t* m_pVertexData = nullptr;
    uint16_t* m_pIndexData = nullptr;
    uint32_t m_IndexCapacity = 0;
    uint32_t m_NumVertices = 0;
    uint32_t m_NumIndices = 0;
    bool m_IsFirstLeafOfCall = true;
};
} // namespace

bool V_Water::InitLitDrawer(uint32_t maxLights, V_FindLightsAffectingLeafNodeFunc pFindLightsAffectingLeafNodeFunc,
                            V_DeactivateAllLightsFunc pDeactivateAllLightsFunc, V_ActivateLightsFunc pActivateLightsFunc)
{
    ShutdownLitDrawer();
    const bool ready =
        m_LitDrawer.Init(this, maxLights, pFindLightsAffectingLeafNodeFunc, pDeactivateAllLightsFunc, pActivateLightsFunc);
    m_IsLitDrawerActive = ready ? 1 : 0;
    return ready;
}

void V_Water::ShutdownLitDrawer()
{
    if (m_IsLitDrawerActive)
        m_LitDrawer.Shutdown();
    m_IsLitDrawerActive = 0;
}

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
    if (m_IsLitDrawerActive)
    {
        m_LitDrawer.Draw();
        return;
    }
    DrawWithWorldMatrix(m_VisibleLeafNodes, static_cast<uint32_t>(WaterDraw::Normal), V_INVALID_HANDLE, nullptr);
}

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
    V_Rasterizer::EnableStencilBuffer(true);
    V_Rasterizer::SetStencilCompare(D3DCMP_ALWAYS);
    V_Rasterizer::SetOnStencilFailMode(D3DSTENCILOP_KEEP);
    V_Rasterizer::SetOnStencilZFailMode(D3DSTENCILOP_KEEP);
    V_Rasterizer::SetOnStencilPassMode(D3DSTENCILOP_INCR);
    DrawWithWorldMatrix(m_VisibleLeafNodes, static_cast<uint32_t>(WaterDraw::Stencil), V_INVALID_HANDLE, nullptr);
    V_Rasterizer::EnableStencilBuffer(false);
}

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

void V_Water::DrawLeafNodeList(V_PointerList<V_WaterSubQuadTreeLeafNode>* pLeafNodeList)
{
    if (!pLeafNodeList || pLeafNodeList->IsEmpty() || !CheckDrawResources())
        return;
    V_Rasterizer::SetMaterial(m_hWaterMaterial);
    FillAndFlush(*pLeafNodeList, static_cast<uint32_t>(WaterDraw::LeafNodeList), V_INVALID_HANDLE, nullptr);
}

void V_Water::DrawLeafNode(V_WaterSubQuadTreeLeafNode* pLeafNode)
{
    V_ASSERT(pLeafNode);
    if (!pLeafNode || !CheckDrawResources())
        return;
    m_NumDrawCalls = 0;
    V_WaterBufferFill fill(*this, WaterDraw::LeafNode);
    if (!fill.Lock())
        return;
    fill.StartCall();
    fill.WriteLeaf(*pLeafNode);
    fill.Unlock();
    V_Material* pMaterial = V_MaterialManager::GetMaterial(m_hWaterMaterial);
    for (uint32_t i = 0; i < m_NumTextureChannels; ++i)
        pMaterial->SetTexture(i, m_pTextureChannels[i].IsEnabled()
                                     ? m_pTextureChannels[i].GetTextureAt(pLeafNode->GetTileX(), pLeafNode->GetTileY())
                                     : V_INVALID_HANDLE);
    pMaterial->SetAsCurrentMaterial();
    V_Rasterizer::DrawTriangleStrip(m_hVertexBuffer, m_hIndexBuffer, 0, StripPrimitives(fill.GetNumIndices()), 0,
                                    fill.GetNumVertices());
}

// Fills the buffers call by call (leaves equal by texture share a call while they fit) and flushes each fill; a
// new fill starts when the calls or the vertices run out.
void V_Water::FillAndFlush(V_PointerList<V_WaterSubQuadTreeLeafNode>& leafNodes, uint32_t draw,
                           HVTEXTURE hReflectionTexture, const float* pProjectionParameters)
{
    const WaterDraw kind = static_cast<WaterDraw>(draw);
    V_WaterBufferFill fill(*this, kind);
    V_PointerList<V_WaterSubQuadTreeLeafNode>::Node* hLeaf = nullptr;
    V_WaterSubQuadTreeLeafNode* pLeaf = leafNodes.GetHead(hLeaf);
    while (pLeaf)
    {
        if (!fill.Lock())
            return;
        m_NumDrawCalls = 0;
        while (pLeaf && m_NumDrawCalls < m_MaxDrawCalls && fill.Fits())
        {
            const V_WaterSubQuadTreeLeafNode* pFirst = pLeaf;
            const uint32_t startIndex = fill.GetNumIndices();
            const uint32_t firstVertex = fill.GetNumVertices();
            fill.StartCall();
            while (pLeaf && *pLeaf == *pFirst && fill.Fits())
            {
                fill.WriteLeaf(*pLeaf);
                pLeaf = leafNodes.GetNextNode(hLeaf, hLeaf);
            }
            V_WaterDrawCall& call = m_pDrawCalls[m_NumDrawCalls++];
            call.m_StartIndex = startIndex;
            call.m_NumPrimitives = StripPrimitives(fill.GetNumIndices() - startIndex);
            call.m_FirstVertex = firstVertex;
            call.m_NumVertices = fill.GetNumVertices() - firstVertex;
            for (uint32_t i = 0; i < m_NumTextureChannels; ++i)
                call.m_phTextures[i] = m_pTextureChannels[i].IsEnabled()
                                           ? m_pTextureChannels[i].GetTextureAt(pFirst->GetTileX(), pFirst->GetTileY())
                                           : V_INVALID_HANDLE;
        }
        fill.Unlock();
        FlushDrawCalls(draw, hReflectionTexture, pProjectionParameters);
    }
}

void V_Water::FlushDrawCalls(uint32_t draw, HVTEXTURE hReflectionTexture, const float* pProjectionParameters)
{
    const WaterDraw kind = static_cast<WaterDraw>(draw);
    V_Material* pMaterial = V_MaterialManager::GetMaterial(m_hWaterMaterial);
    for (uint32_t callIndex = 0; callIndex < m_NumDrawCalls; ++callIndex)
    {
        V_WaterDrawCall& call = m_pDrawCalls[callIndex];
        if (kind == WaterDraw::Stencil)
        {
            V_Rasterizer::SetDefaultMaterial();
            V_Rasterizer::DrawTriangleStrip(m_hVertexBufferStencil, m_hIndexBuffer, call.m_StartIndex,
                                            call.m_NumPrimitives, call.m_FirstVertex, call.m_NumVertices);
        }
        else
        {
            for (uint32_t i = 0; i < m_NumTextureChannels; ++i)
                pMaterial->SetTexture(i, call.m_phTextures[i]);
            const bool reflects = kind == WaterDraw::Reflection && m_NumTextureChannels > REFLECTION_CHANNEL;
            if (reflects)
                SetReflectionStage(*pMaterial, hReflectionTexture);
            pMaterial->SetAsCurrentMaterial();
            if (reflects)
                SetReflectionTransform(hReflectionTexture, pProjectionParameters);
            V_Rasterizer::DrawTriangleStrip(m_hVertexBuffer, m_hIndexBuffer, call.m_StartIndex, call.m_NumPrimitives,
                                            call.m_FirstVertex, call.m_NumVertices);
        }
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
    material.SetTexture(REFLECTION_CHANNEL, hReflectionTexture);
    material.SetColorOp(REFLECTION_CHANNEL, D3DTOP_MODULATE);
    material.SetColorOp(REFLECTION_CHANNEL + 1, D3DTOP_DISABLE);
}

// The stage's coordinates: the camera-space position projected through the reflection camera's projection (field
// of view, aspect ratio, near and far).
void V_Water::SetReflectionTransform(HVTEXTURE hReflectionTexture, const float* pProjectionParameters)
{
    if (hReflectionTexture == V_INVALID_HANDLE || !pProjectionParameters)
        return;
    V_ProjectionParameters parameters;
    parameters.m_FieldOfView = pProjectionParameters[0];
    parameters.m_AspectRatio = pProjectionParameters[1];
    parameters.m_Near = pProjectionParameters[2];
    parameters.m_Far = pProjectionParameters[3];
    V_Matrix projection;
    V_Rasterizer::BuildProjectionMatrix(parameters, projection);
    V_Rasterizer::SetTextureReflection(REFLECTION_CHANNEL, V_Rasterizer::GetViewMatrix(), projection);
}
