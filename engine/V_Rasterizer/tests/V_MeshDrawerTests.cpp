/*
 * Exercises the mesh drawer's queue on a real device: storing equal materials once, flushing when
 * full, sorting, depth fog and the choice of vertex declaration. Most tests call Init, queue quads
 * through Add, reset the call counters, then Flush and look at the counted device calls or at the
 * state left behind. Resetting just before the step under test matters, since set-up and queueing
 * may reach the device too. The fixture keeps a scene open for the whole test and owns the buffers
 * that the queued records refer to.
 */
#include "V_RasterizerTestDevice.h"

#include "V_Rasterizer/scene/V_MeshDrawer.h"

#include <gtest/gtest.h>
#include <bit>
#include <cstring>

using V_RasterizerTest::RasterizerFixture;

namespace
{
constexpr DWORD kColourFVF = D3DFVF_XYZ | D3DFVF_DIFFUSE;

// A drawer of coloured vertices over one quad (four vertices, two triangles), inside a scene.
class V_MeshDrawerTest : public RasterizerFixture
{
protected:
    void SetUp() override
    {
        // The base fixture must come first, because the buffers below are created on the device it
        // sets up.
        RasterizerFixture::SetUp();
        // The drawer draws one stream per attribute: positions, then colours.
        m_hVertices = V_VertexBufferManager::CreateVertexBuffer(D3DFVF_XYZ, 12, 4, true);
        m_hColours = V_VertexBufferManager::CreateVertexBuffer(D3DFVF_DIFFUSE, 4, 4, true);
        m_hIndices = V_IndexBufferManager::CreateIndexBuffer(6, true);
        ASSERT_NE(m_hVertices, V_INVALID_HANDLE);
        ASSERT_NE(m_hColours, V_INVALID_HANDLE);
        ASSERT_NE(m_hIndices, V_INVALID_HANDLE);
        const float vertices[4][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
        std::memcpy(V_VertexBufferManager::GetVertexBuffer(m_hVertices)->LockAll(0), vertices, sizeof(vertices));
        V_VertexBufferManager::GetVertexBuffer(m_hVertices)->Unlock();
        const uint32_t colours[4] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
        std::memcpy(V_VertexBufferManager::GetVertexBuffer(m_hColours)->LockAll(0), colours, sizeof(colours));
        V_VertexBufferManager::GetVertexBuffer(m_hColours)->Unlock();
        // The two triangles, 0-1-2 and 2-1-3, share the edge between vertices 1 and 2 and cover
        // the unit square.
        const uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
        std::memcpy(V_IndexBufferManager::GetIndexBuffer(m_hIndices)->LockAll(0), indices, sizeof(indices));
        V_IndexBufferManager::GetIndexBuffer(m_hIndices)->Unlock();
        m_Material.Initialize();
        V_Rasterizer::BeginScene();
    }

    void TearDown() override
    {
        // Taken down in the opposite order to SetUp: the scene ends, the drawer drops records that
        // may still be queued (one test leaves one), then the buffers go, and the base fixture
        // comes last.
        V_Rasterizer::EndScene();
        m_Drawer.Kill();
        V_VertexBufferManager::DestroyVertexBuffer(m_hVertices);
        V_VertexBufferManager::DestroyVertexBuffer(m_hColours);
        V_IndexBufferManager::DestroyIndexBuffer(m_hIndices);
        RasterizerFixture::TearDown();
    }

    // Queues the quad and fills the stream set the drawer hands back.
    void Add(const V_Material* pMaterial, float depth = 0.0f, uint32_t colour = 0, uint32_t type = D3DPT_TRIANGLELIST,
             const V_Matrix* pWorld = nullptr, HVSHADEREFFECT hShaderEffect = V_INVALID_HANDLE)
    {
        V_MeshDrawingData request;
        request.m_PrimitiveType = type;
        request.m_PrimitiveCount = 2;
        request.m_pMaterial = pMaterial;
        request.m_pWorldMatrix = pWorld;
        request.m_Color = V_Color(colour);
        request.m_Depth = depth;
        request.m_hIndexBuffer = m_hIndices;
        request.m_hShaderEffect = hShaderEffect;
        V_StreamSet* pStreamSet = nullptr;
        // AddMesh may flush a full queue before it takes the record, so draw calls can happen
        // here. The stream set is filled in after the call, through the pointer handed back. A
        // failed assertion leaves only this helper; the calling test carries on.
        ASSERT_NE(m_Drawer.AddMesh(request, pStreamSet), nullptr);
        ASSERT_NE(pStreamSet, nullptr);
        EXPECT_EQ(pStreamSet->m_hVertexDeclaration, m_Drawer.GetVertexDeclaration());
        pStreamSet->m_hVertexBufferStreams[0] = m_hVertices;
        pStreamSet->m_hVertexBufferStreams[1] = m_hColours;
    }

    UINT Calls(D3D9CALL call) { return m_pCalls->Calls(call); }

    DWORD DeviceState(D3DRENDERSTATETYPE state)
    {
        // Starts at 0, so a query that fails reads as 0 and not as stack contents.
        DWORD value = 0;
        m_pDevice->GetRenderState(state, &value);
        return value;
    }

    HVVERTEXBUFFER m_hVertices = V_INVALID_HANDLE;
    HVVERTEXBUFFER m_hColours = V_INVALID_HANDLE;
    HVINDEXBUFFER m_hIndices = V_INVALID_HANDLE;
    V_Material m_Material;
    V_MeshDrawer m_Drawer;
};

HVSHADEREFFECT FakeEffect(uintptr_t value)
{
    // Turns a plain number into a handle, to give the sort distinct values in a known order. No
    // effect exists behind it.
    return reinterpret_cast<HVSHADEREFFECT>(value);
}
} // namespace

TEST_F(V_MeshDrawerTest, EqualMaterialsAreStoredOnceAndAppliedOnceAndEveryRecordDrawsOnce)
{
    m_Drawer.Init(kColourFVF, 8, false);
    // A separate object with the same contents: sharing has to compare values, as the two pointers
    // differ. The record without a material adds nothing to the stored ones, so four records leave
    // two materials.
    V_Material copy = m_Material;
    V_Material other = m_Material;
    other.m_Power = 12.0f;
    Add(&m_Material);
    Add(&copy);
    Add(&other);
    Add(nullptr);
    EXPECT_EQ(m_Drawer.GetNumDrawings(), 4u);
    EXPECT_EQ(m_Drawer.GetNumMaterials(), 2u) << "equal materials share one copy";
    m_pCalls->Reset();
    m_Drawer.Flush();
    EXPECT_EQ(Calls(D3D9CALL_DrawIndexedPrimitive), 4u);
    EXPECT_EQ(Calls(D3D9CALL_SetMaterial), 3u) << "the shared material once, the other, then the default";
    // Flush empties both lists; otherwise the second Flush would draw the same records again.
    EXPECT_EQ(m_Drawer.GetNumDrawings(), 0u);
    EXPECT_EQ(m_Drawer.GetNumMaterials(), 0u);
    m_pCalls->Reset();
    m_Drawer.Flush();
    EXPECT_EQ(Calls(D3D9CALL_DrawIndexedPrimitive), 0u) << "an empty queue draws nothing";
}

TEST_F(V_MeshDrawerTest, DepthFogStepsFiveThousandUnitsPerDepth)
{
    m_Drawer.Init(kColourFVF, 8, false);
    Add(&m_Material, 1.0f);
    m_Drawer.Flush();
    // Fog runs from (depth - 1) * 5000 to depth * 5000, so depth 1 gives 0 to 5000 and depth 2
    // gives 5000 to 10000. Render states are DWORDs, so the floats are compared by their bits.
    EXPECT_EQ(DeviceState(D3DRS_FOGSTART), V_RasterizerTest::Bits(0.0f));
    EXPECT_EQ(DeviceState(D3DRS_FOGEND), V_RasterizerTest::Bits(5000.0f));
    Add(&m_Material, 2.0f);
    m_Drawer.Flush();
    EXPECT_EQ(DeviceState(D3DRS_FOGSTART), V_RasterizerTest::Bits(5000.0f));
    EXPECT_EQ(DeviceState(D3DRS_FOGEND), V_RasterizerTest::Bits(10000.0f));

    // The call returns the previous setting. The switch is static and shared by all drawers, so
    // the last line turns it on again for later tests. With it off, depth 3 must not move the
    // start to 10000.
    EXPECT_TRUE(V_MeshDrawer::SetDepthFog(false));
    Add(&m_Material, 3.0f);
    m_Drawer.Flush();
    EXPECT_EQ(DeviceState(D3DRS_FOGSTART), V_RasterizerTest::Bits(5000.0f)) << "depth fog off leaves the fog alone";
    EXPECT_FALSE(V_MeshDrawer::SetDepthFog(true));
}

TEST_F(V_MeshDrawerTest, OneRecordMoreThanTheCapacityFlushesTheFullBatchFirst)
{
    m_Drawer.Init(kColourFVF, 2, false);
    Add(&m_Material);
    Add(nullptr);
    // Reset after two records have filled the queue, so the two draws counted below can only come
    // from the third Add.
    m_pCalls->Reset();
    Add(&m_Material);
    EXPECT_EQ(Calls(D3D9CALL_DrawIndexedPrimitive), 2u);
    EXPECT_EQ(m_Drawer.GetNumDrawings(), 1u) << "the extra record starts a new batch";
    // The flush also emptied the material list, so the third record has to store its material
    // again instead of relying on an index from the old batch.
    EXPECT_EQ(m_Drawer.GetNumMaterials(), 1u);
}

TEST_F(V_MeshDrawerTest, ARecordOfAnotherPrimitiveTypeDrawsNothingButSetsItsState)
{
    m_Drawer.Init(kColourFVF, 4, false);
    V_Matrix world;
    world.SetTranslation(3.0f, 4.0f, 5.0f);
    Add(&m_Material, 0.0f, 0xFF102030u, D3DPT_LINELIST, &world);
    m_pCalls->Reset();
    m_Drawer.Flush();
    EXPECT_EQ(Calls(D3D9CALL_DrawIndexedPrimitive), 0u);
    EXPECT_EQ(Calls(D3D9CALL_SetMaterial), 1u);
    EXPECT_EQ(DeviceState(D3DRS_TEXTUREFACTOR), 0xFF102030u);
    // Colour, material and world matrix must reach the device even though the record is not drawn,
    // so a record of this kind still affects the state that later drawing finds.
    EXPECT_EQ(V_Rasterizer::GetWorldMatrix(), world);
}

// Records sort ascending only where all four keys are smaller; the material index counts as unsigned, so a record
// without a material (-1) sorts after one with a material.
TEST_F(V_MeshDrawerTest, FlushSortsRecordsWhoseKeysAreAllSmallerFirst)
{
    m_Drawer.Init(kColourFVF, 4, false);
    V_Matrix late;
    late.SetTranslation(1.0f, 0.0f, 0.0f);
    V_Matrix early;
    early.SetTranslation(2.0f, 0.0f, 0.0f);
    // The second record is lower in material index, depth, colour and effect, so the sort must put
    // it in front. The world matrix left after the flush tells which record came last.
    Add(nullptr, 2.0f, 2u, D3DPT_TRIANGLELIST, &late, FakeEffect(32));
    Add(&m_Material, 1.0f, 1u, D3DPT_TRIANGLELIST, &early, FakeEffect(16));
    m_Drawer.Flush();
    EXPECT_EQ(V_Rasterizer::GetWorldMatrix(), late) << "the record added first is drawn last";

    // Equal keys but one keep the order they were added in.
    Add(&m_Material, 1.0f, 1u, D3DPT_TRIANGLELIST, &early);
    Add(&m_Material, 1.0f, 2u, D3DPT_TRIANGLELIST, &late);
    Add(&m_Material, 1.0f, 3u, D3DPT_TRIANGLELIST, &early);
    // These records differ only in colour and world matrix, which is not enough to reorder them,
    // so the third one is still the last.
    m_Drawer.Flush();
    EXPECT_EQ(V_Rasterizer::GetWorldMatrix(), early);
}

TEST_F(V_MeshDrawerTest, OnlyALayoutWithBlendWeightsGetsADeformationDeclaration)
{
    m_Drawer.Init(kColourFVF, 4, false);
    EXPECT_NE(m_Drawer.GetVertexDeclaration(), V_INVALID_HANDLE);
    EXPECT_EQ(m_Drawer.GetDeformationVertexDeclaration(), V_INVALID_HANDLE);

    V_MeshDrawer skinned;
    skinned.Init(D3DFVF_XYZB2 | D3DFVF_NORMAL, 4, true);
    // The last argument of Init puts off creating the declarations until CreateBuffers, so both
    // handles are invalid until then.
    EXPECT_EQ(skinned.GetVertexDeclaration(), V_INVALID_HANDLE) << "creation deferred";
    skinned.CreateBuffers();
    // Deforming needs vertex shader 2.0, so the expected result follows the device the test runs
    // on instead of assuming support.
    const bool shaders = V_Rasterizer::IsVertexShaderVersionSupported(2.0f);
    EXPECT_EQ(skinned.GetDeformationVertexDeclaration() != V_INVALID_HANDLE, shaders);
    const V_VertexDeclaration* plain = V_VertexDeclarationManager::GetVertexDeclaration(skinned.GetVertexDeclaration());
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->GetFVFFlags(), static_cast<DWORD>(D3DFVF_XYZ | D3DFVF_NORMAL)) << "the weights are dropped";
    if (shaders)
    {
        V_MeshDrawingData request;
        // A non-zero deformation makes AddMesh hand out the declaration with blend weights; the
        // default request in Add gets the plain one.
        request.m_Deformation = 1;
        V_StreamSet* pStreamSet = nullptr;
        skinned.AddMesh(request, pStreamSet);
        ASSERT_NE(pStreamSet, nullptr);
        EXPECT_EQ(pStreamSet->m_hVertexDeclaration, skinned.GetDeformationVertexDeclaration());
    }
    skinned.Reset();
    EXPECT_EQ(skinned.GetVertexDeclaration(), V_INVALID_HANDLE);
}
