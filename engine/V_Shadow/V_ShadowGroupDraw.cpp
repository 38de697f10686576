// The group's stencil pass: every visible volume batched through the shared buffers, one world matrix a batch.
#include "V_Shadow/V_ShadowGroup.h"

#include "V_Shadow/V_ShadowSystem.h"
#include "V_Rasterizer/buffers/V_IndexBuffer.h"
#include "V_Rasterizer/V_Rasterizer.h"
#include "V_Rasterizer/buffers/V_VertexBuffer.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Standard/math/V_Matrix.h"

#include <algorithm>

namespace
{
// One volume in the shared buffers: where its triangles start, how many there are, and the
// placement to draw them with.
struct ShadowBatch
{
    V_Vector m_Position;
    V_Quat m_Orientation;
    V_Vector m_Scale;
    uint16_t m_FirstIndex;
    uint32_t m_TriangleCount;
};

// Fills the shared buffers with the group's volumes and draws them, flushing whenever a volume does not fit
// behind the ones already there or the batch table is full.
class ShadowBatcher
{
public:
    ShadowBatcher(V_PointerList<V_Shadow>& shadows, HVVERTEXBUFFER hVertexBuffer, HVINDEXBUFFER hIndexBuffer)
        : m_Shadows(shadows), m_hVertexBuffer(hVertexBuffer), m_hIndexBuffer(hIndexBuffer),
          m_pVertexBuffer(V_VertexBufferManager::GetVertexBuffer(hVertexBuffer)),
          m_pIndexBuffer(V_IndexBufferManager::GetIndexBuffer(hIndexBuffer))
    {
    }

    // Answers whether the buffers had to be flushed before the last batches.
    bool FillAndDraw()
    {
        // Becomes true once earlier volumes have been drawn and overwritten, which tells the
        // caller that DrawBatches can no longer repeat the whole group.
        bool flushed = false;
        Lock();
        for (auto* node = m_Shadows.GetHeadNode(); node; node = node->next)
        {
            const V_Shadow& shadow = *node->element;
            const uint32_t vertices = shadow.GetVolumeVertexCount();
            const uint32_t indices = shadow.GetVolumeIndexCount();
            // A volume larger than the shared buffers is left out of the pass.
            if (!shadow.m_IsEnabled || !shadow.m_IsVisible || indices == 0 ||
                vertices > V_SHADOW_VERTEX_BUFFER_SIZE || indices > V_SHADOW_INDEX_BUFFER_SIZE)
                continue;
            // Tested before anything is written, so neither the buffers nor m_Batches can overrun.
            // Larger volumes were skipped above, so this one fits after the flush. For instance,
            // with room for 1000 vertices and 900 in use, a volume of 150 flushes and then starts
            // at vertex 0.
            if (m_VertexCount + vertices > V_SHADOW_VERTEX_BUFFER_SIZE ||
                m_IndexCount + indices > V_SHADOW_INDEX_BUFFER_SIZE || m_BatchCount == V_SHADOW_BATCH_TOTAL)
            {
                // Direct3D needs the buffers unlocked before it draws from them.
                Unlock();
                DrawBatches();
                flushed = true;
                Lock();
            }
            // Without both locks nothing is copied and no batch is added, so the draw that follows
            // has nothing to do.
            if (!m_pVertices || !m_pIndices)
                continue;
            std::copy_n(shadow.GetVolumeVertices(), size_t{vertices} * 3, m_pVertices + size_t{m_VertexCount} * 3);
            const uint16_t* pSource = shadow.GetVolumeIndices();
            // A volume numbers its vertices from 0, so its indices are shifted behind the vertices
            // already there: with 24 in the buffer, index 5 becomes 29.
            for (uint32_t i = 0; i < indices; ++i)
                m_pIndices[m_IndexCount + i] = static_cast<uint16_t>(pSource[i] + m_VertexCount);
            ShadowBatch& batch = m_Batches[m_BatchCount++];
            batch.m_Position = shadow.GetPosition();
            batch.m_Orientation = shadow.GetOrientation();
            batch.m_Scale = shadow.GetScale();
            batch.m_FirstIndex = static_cast<uint16_t>(m_IndexCount);
            batch.m_TriangleCount = indices / 3;
            m_VertexCount += vertices;
            m_IndexCount += indices;
        }
        Unlock();
        DrawBatches();
        return flushed;
    }

    // The batches still in the buffers, again.
    void DrawBatches()
    {
        // Each volume has its own world matrix and so needs its own draw call. The buffers must be
        // unlocked and still hold what the batch table describes.
        for (uint32_t i = 0; i < m_BatchCount; ++i)
        {
            const ShadowBatch& batch = m_Batches[i];
            V_Matrix world;
            world.SetRotationAndTranslation(batch.m_Orientation, batch.m_Position);
            world.Scale(batch.m_Scale);
            V_Rasterizer::SetWorldMatrix(world);
            V_Rasterizer::DrawTriangleList(m_hVertexBuffer, m_hIndexBuffer, batch.m_FirstIndex, batch.m_TriangleCount);
        }
    }

private:
    void Lock()
    {
        // The counts start again with each lock because discarding gives up the old contents. The
        // batch table then describes only what was written since.
        m_VertexCount = 0;
        m_IndexCount = 0;
        m_BatchCount = 0;
        m_pVertices = m_pVertexBuffer ? static_cast<float*>(m_pVertexBuffer->LockAll(D3DLOCK_DISCARD)) : nullptr;
        m_pIndices = m_pIndexBuffer ? static_cast<uint16_t*>(m_pIndexBuffer->LockAll(D3DLOCK_DISCARD)) : nullptr;
    }

    void Unlock()
    {
        // A buffer whose lock failed is not unlocked, and clearing the pointers makes a second
        // call do nothing.
        if (m_pVertices)
            m_pVertexBuffer->Unlock();
        if (m_pIndices)
            m_pIndexBuffer->Unlock();
        m_pVertices = nullptr;
        m_pIndices = nullptr;
    }

    V_PointerList<V_Shadow>& m_Shadows;
    HVVERTEXBUFFER m_hVertexBuffer;
    HVINDEXBUFFER m_hIndexBuffer;
    V_VertexBuffer* m_pVertexBuffer;
    V_IndexBuffer* m_pIndexBuffer;
    float* m_pVertices = nullptr;
    uint16_t* m_pIndices = nullptr;
    // Counts vertices, not floats: the next free float is at m_VertexCount * 3.
    uint32_t m_VertexCount = 0;
    uint32_t m_IndexCount = 0;
    uint32_t m_BatchCount = 0;
    ShadowBatch m_Batches[V_SHADOW_BATCH_TOTAL];
};

// The render states of the stencil pass, put back as they were when it ends.
class ShadowPassStates
{
public:
    // Each setter returns the earlier value, so one initialiser both changes a state and saves it.
    // Colour and depth writes are off, so the pass changes only the stencil buffer. Culling is off
    // for the two-sided case; the one-sided case sets its own.
    ShadowPassStates()
        : m_World(V_Rasterizer::GetWorldMatrix()), m_Lighting(V_Rasterizer::EnableLighting(false)),
          m_AlphaBlend(V_Rasterizer::EnableAlphaBlend(true)), m_AlphaTest(V_Rasterizer::EnableAlphaTest(false)),
          m_ColorWrites(V_Rasterizer::EnableColorWrites(false)), m_ZWrites(V_Rasterizer::EnableZWrites(false)),
          m_Specular(V_Rasterizer::EnableSpecular(false)), m_ShadeMode(V_Rasterizer::SetShadeMode(D3DSHADE_FLAT)),
          m_ZCompare(V_Rasterizer::SetZCompare(D3DCMP_LESS)), m_Stencil(V_Rasterizer::EnableStencilBuffer(true)),
          m_StencilCompare(V_Rasterizer::SetStencilCompare(D3DCMP_ALWAYS)),
          m_ZFail(V_Rasterizer::SetOnStencilZFailMode(D3DSTENCILOP_KEEP)),
          m_CullMode(V_Rasterizer::SetCullMode(D3DCULL_NONE))
    {
        // Zero times the source plus one times the destination leaves the picture as it is. The
        // two members are set to 0 before this body runs and receive the earlier modes here.
        V_Rasterizer::SetBlendModes(D3DBLEND_ZERO, m_SourceBlend, D3DBLEND_ONE, m_DestinationBlend);
    }

    ~ShadowPassStates()
    {
        // Undoes the constructor in reverse order. The blend modes of the pass come back in the
        // two unused variables and are dropped.
        V_Rasterizer::SetCullMode(m_CullMode);
        V_Rasterizer::SetOnStencilZFailMode(m_ZFail);
        V_Rasterizer::SetStencilCompare(m_StencilCompare);
        V_Rasterizer::EnableStencilBuffer(m_Stencil);
        V_Rasterizer::SetZCompare(m_ZCompare);
        V_Rasterizer::SetShadeMode(m_ShadeMode);
        V_Rasterizer::EnableSpecular(m_Specular);
        V_Rasterizer::EnableZWrites(m_ZWrites);
        V_Rasterizer::EnableColorWrites(m_ColorWrites);
        V_Rasterizer::EnableAlphaTest(m_AlphaTest);
        DWORD unusedSource = 0;
        DWORD unusedDestination = 0;
        V_Rasterizer::SetBlendModes(m_SourceBlend, unusedSource, m_DestinationBlend, unusedDestination);
        V_Rasterizer::EnableAlphaBlend(m_AlphaBlend);
        V_Rasterizer::EnableLighting(m_Lighting);
        V_Rasterizer::SetWorldMatrix(m_World);
    }

    // A copy would put the states back a second time when it is destroyed.
    ShadowPassStates(const ShadowPassStates&) = delete;
    ShadowPassStates& operator=(const ShadowPassStates&) = delete;

private:
    V_Matrix m_World;
    bool m_Lighting;
    bool m_AlphaBlend;
    bool m_AlphaTest;
    bool m_ColorWrites;
    bool m_ZWrites;
    bool m_Specular;
    DWORD m_ShadeMode;
    DWORD m_ZCompare;
    bool m_Stencil;
    DWORD m_StencilCompare;
    DWORD m_ZFail;
    DWORD m_CullMode;
    DWORD m_SourceBlend = 0;
    DWORD m_DestinationBlend = 0;
};
} // namespace

void V_ShadowGroup::Draw()
{
    if (m_hLight == V_INVALID_HANDLE)
        return;
    V_Light* pLight = GetLightObject();
    if (!pLight || !CastsShadows(*pLight))
        return;
    const HVVERTEXBUFFER m_hVertexBuffer = GetShadowVertexBuffer();
    const HVINDEXBUFFER m_hIndexBuffer = GetShadowIndexBuffer();
    V_ASSERT(m_hVertexBuffer != V_INVALID_HANDLE);
    V_ASSERT(m_hIndexBuffer != V_INVALID_HANDLE);
    // Returning here for an empty group also spares the state changes below.
    if (m_hVertexBuffer == V_INVALID_HANDLE || m_hIndexBuffer == V_INVALID_HANDLE || m_Shadows.IsEmpty())
        return;
    {
        // The states live as long as this block, so they are restored before the visibility loop
        // below.
        ShadowPassStates states;
        ShadowBatcher batcher(m_Shadows, m_hVertexBuffer, m_hIndexBuffer);
        if (V_Rasterizer::IsTwoSidedStencilSupported())
        {
            // These three settings are not among those ShadowPassStates keeps, so they are saved
            // and put back here.
            const bool wasTwoSided = V_Rasterizer::EnableTwoSidedStencilMode(true);
            const DWORD backCompare = V_Rasterizer::SetBackFaceStencilCompare(D3DCMP_ALWAYS);
            const DWORD backZFail = V_Rasterizer::SetOnBackFaceStencilZFailMode(D3DSTENCILOP_DECR);
            // The two facings count in opposite directions where the depth test fails. A surface
            // point outside a volume has as many front as back faces hidden behind it and ends
            // where it began; a point inside keeps a difference. Both operations wrap, so the
            // order does not matter: in an 8-bit stencil, 0 goes down to 255 and back up to 0.
            V_Rasterizer::SetOnStencilZFailMode(D3DSTENCILOP_INCR);
            batcher.FillAndDraw();
            V_Rasterizer::SetOnBackFaceStencilZFailMode(backZFail);
            V_Rasterizer::SetBackFaceStencilCompare(backCompare);
            V_Rasterizer::EnableTwoSidedStencilMode(wasTwoSided);
        }
        else
        {
            V_Rasterizer::SetOnStencilZFailMode(D3DSTENCILOP_INCR);
            // Without two-sided stencil each facing needs its own pass: one counts up with
            // clockwise faces culled, the next counts down with the others culled.
            V_Rasterizer::SetCullMode(D3DCULL_CW);
            const bool flushed = batcher.FillAndDraw();
            V_Rasterizer::SetOnStencilZFailMode(D3DSTENCILOP_DECR);
            V_Rasterizer::SetCullMode(D3DCULL_CCW);
            // Both passes must cover the same volumes. If five were flushed and two remain in the
            // buffers, DrawBatches would count down for those two only and leave the other five
            // counted up, so the buffers are filled again.
            if (flushed)
                batcher.FillAndDraw();
            else
                batcher.DrawBatches();
        }
    }
    // Has to wait until the passes are over, because a second FillAndDraw reads the visible flags
    // again.
    if (m_ClearVisibilityAfterDrawing)
        for (auto* node = m_Shadows.GetHeadNode(); node; node = node->next)
            node->element->m_IsVisible = false;
}
