/*
 * Draws shadow groups on a running rasterizer and checks them through counted device calls, device
 * states and finished pixels. The fixture provides a directional light, an open quad as stencil
 * data and a closed cube as mesh data; a test makes a group, adds shadows to it, calls Update to
 * build the volumes and Draw to send them out. The cases go from pool limits, through when volumes
 * are rebuilt, to batching, oversized volumes and a complete scene compared with and without its
 * shadow.
 */
#include "ShadowTestMeshes.h"

#include "ScriptedMessageBoxes.h"
#include "TestPng.h"
#include "V_Rasterizer/rut/V_RUT2DRect.h"
#include "V_Rasterizer/rut/V_RUTBox.h"
#include "V_Rasterizer/rut/V_RUTGrid.h"
#include "V_Rasterizer/scene/V_LightManager.h"
#include "V_Rasterizer/tests/V_RUTTestBuffers.h"
#include "V_Shadow/V_ShadowSystem.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

using ShadowTest::Load;

namespace
{
// The shadow system on a running rasterizer, with a directional shadow-casting light and open and closed data.
class V_ShadowGroupTest : public V_RUTTestBuffers::ShapeFixture
{
protected:
    // The shadow system comes before the shadow data, because its start also starts the manager
    // that the data is allocated from.
    void SetUp() override
    {
        V_RUTTestBuffers::ShapeFixture::SetUp();
        ASSERT_TRUE(InitShadowSystem());
        m_hLight = V_LightManager::CreateLight(V_LIGHT_TYPE_DIRECTIONAL);
        m_pLight = V_LightManager::GetLight(m_hLight);
        ASSERT_NE(m_pLight, nullptr);
        // Without this flag the light casts no shadows and Update leaves the volumes alone.
        m_pLight->m_ExtraFlag = true;
        m_pLight->m_Direction = V_Vector(0.0f, 0.0f, -1.0f);
        ASSERT_TRUE(Load(m_Quad, ShadowTest::Quad()));
        m_hQuad = V_ShadowDataManager::AllocateStencilData();
        ASSERT_TRUE(static_cast<V_ShadowStencilData*>(V_ShadowDataManager::GetShadowData(m_hQuad))->Build(m_Quad));
        ASSERT_TRUE(Load(m_Cube, ShadowTest::SplitCube()));
        m_hCube = V_ShadowDataManager::AllocateMeshData();
        ASSERT_TRUE(static_cast<V_ShadowMeshData*>(V_ShadowDataManager::GetShadowData(m_hCube))->Build(m_Cube));
    }

    // Groups and shadow data are not released one by one; the system's shutdown takes them all.
    // The light outlives the groups that refer to it.
    void TearDown() override
    {
        ShutdownShadowSystem();
        V_LightManager::DestroyLight(m_hLight);
        V_RUTTestBuffers::ShapeFixture::TearDown();
    }

    // The handle of the latest group is kept in the fixture. An earlier group stays in the pool
    // until shutdown.
    V_ShadowGroup& NewGroup(uint32_t maximum)
    {
        m_hGroup = CreateShadowGroup(m_hLight, maximum);
        EXPECT_NE(m_hGroup, nullptr);
        return *GetShadowGroup(m_hGroup);
    }

    V_Shadow& AddVisible(V_ShadowGroup& group, HVSHADOWDATA hData, V_ShadowCasterModel* pModel = nullptr,
                         V_ShadowCasterMesh* pMesh = nullptr)
    {
        HVSHADOW hShadow = group.AddShadow(hData, pModel, pMesh);
        EXPECT_NE(hShadow, nullptr);
        V_Shadow& shadow = *V_ShadowGroup::GetShadow(hShadow);
        // A shadow needs both flags to be brought up to date and drawn, so tests that want to
        // leave one out clear a flag afterwards.
        shadow.m_IsEnabled = true;
        shadow.m_IsVisible = true;
        return shadow;
    }

    // Forces the device's answer on two-sided stencil for one pass.
    void SetTwoSidedStencil(bool supported)
    {
        // Writes to the rasterizer's own capabilities, which Draw consults, so the change lasts
        // until it is set back.
        auto& caps = const_cast<D3DCAPS9&>(V_Rasterizer::GetDeviceCaps());
        caps.StencilCaps = supported ? (caps.StencilCaps | D3DSTENCILCAPS_TWOSIDED)
                                     : (caps.StencilCaps & ~D3DSTENCILCAPS_TWOSIDED);
    }

    V_LightHandle m_hLight = V_INVALID_HANDLE;
    V_Light* m_pLight = nullptr;
    V_MeshData m_Quad;
    V_MeshData m_Cube;
    HVSHADOWDATA m_hQuad = nullptr;
    HVSHADOWDATA m_hCube = nullptr;
    HVSHADOWGROUP m_hGroup = nullptr;
};
} // namespace

// The first group holds two shadows at most, so the third is refused although the shadow pool has
// plenty left. The group pool is then drained to find its limit.
TEST_F(V_ShadowGroupTest, PoolsAndMaximumsHold)
{
    V_ShadowGroup& group = NewGroup(2);
    EXPECT_EQ(group.AddShadow(nullptr, nullptr, nullptr), nullptr);
    AddVisible(group, m_hQuad);
    AddVisible(group, m_hQuad);
    EXPECT_EQ(group.AddShadow(m_hQuad, nullptr, nullptr), nullptr);
    EXPECT_EQ(CreateShadowGroup(m_hLight, 0), nullptr);

    std::vector<HVSHADOWGROUP> groups;
    while (HVSHADOWGROUP hGroup = CreateShadowGroup())
        groups.push_back(hGroup);
    // One of the 128 groups is already taken by the test itself, which leaves 127.
    EXPECT_EQ(groups.size(), V_SHADOW_GROUP_POOL_SIZE - 1);
    FreeShadowGroup(groups.back());
    EXPECT_NE(CreateShadowGroup(), nullptr);

    VorneTest::ExpectAssertion(u"pShadow");
    group.RemoveShadow(nullptr);
}

TEST_F(V_ShadowGroupTest, LightsThatCastNoShadowLeaveTheVolumesAlone)
{
    V_ShadowGroup& group = NewGroup(4);
    V_Shadow& shadow = AddVisible(group, m_hQuad);
    // The flag stays on here, so it is the light's type alone that keeps the volume from being
    // built.
    for (const V_LIGHT_TYPE type : {0u, 4u})
    {
        m_pLight->m_Type = type;
        group.Update();
        EXPECT_FALSE(shadow.IsVolumeCurrent()) << type;
    }
    m_pLight->m_Type = V_LIGHT_TYPE_DIRECTIONAL;
    // Now the type is one that casts and the flag is off, which must be enough to stop the update.
    m_pLight->m_ExtraFlag = false;
    group.Update();
    EXPECT_FALSE(shadow.IsVolumeCurrent());
    m_pLight->m_ExtraFlag = true;
    group.Update();
    EXPECT_TRUE(shadow.IsVolumeCurrent());
    // Disabled or hidden shadows are not brought up to date.
    shadow.Invalidate();
    // The volume was made stale first; otherwise it would still count as current from the update
    // before, and the check would say nothing about hidden shadows.
    shadow.m_IsVisible = false;
    group.Update();
    EXPECT_FALSE(shadow.IsVolumeCurrent());
}

TEST_F(V_ShadowGroupTest, OnlyAMovedLightRebuildsTheVolumes)
{
    V_ShadowGroup& group = NewGroup(4);
    ShadowTest::FakeModel model;
    ShadowTest::FakeMesh mesh(m_Cube);
    // The cube's data is given a model and a mesh to read its positions from, while the quad's
    // stencil data carries vertices of its own.
    V_Shadow& shadow = AddVisible(group, m_hCube, &model, &mesh);
    group.Update();
    ASSERT_TRUE(shadow.IsVolumeCurrent());
    // Writing the same direction again must not count as a move.
    m_pLight->m_Direction = V_Vector(0.0f, 0.0f, -1.0f);
    group.UpdateLight();
    EXPECT_TRUE(shadow.IsVolumeCurrent());
    // Even a change of a millionth makes the volume stale. UpdateLight marks it and does not
    // rebuild it; that is left to the next Update.
    m_pLight->m_Direction = V_Vector(0.0f, 1e-6f, -1.0f);
    group.UpdateLight();
    EXPECT_FALSE(shadow.IsVolumeCurrent());

    // Point lights are followed by their position, and their direction does not matter.
    group.Update();
    m_pLight->m_Type = V_LIGHT_TYPE_POINT;
    m_pLight->m_Position = V_Vector(0.0f, 0.0f, 8.0f);
    // Brings the volume up to date for the new type and position, so that the following checks see
    // the effect of one change each.
    group.Update();
    ASSERT_TRUE(shadow.IsVolumeCurrent());
    m_pLight->m_Direction = V_Vector(1.0f, 0.0f, 0.0f);
    group.UpdateLight();
    EXPECT_TRUE(shadow.IsVolumeCurrent());
    // The same call that ignored the new direction must notice half a unit of movement.
    m_pLight->m_Position.x += 0.5f;
    group.UpdateLight();
    EXPECT_FALSE(shadow.IsVolumeCurrent());
}

TEST_F(V_ShadowGroupTest, ManyShadowsAreDrawnInBatchesAndRefilledForTheSecondOneSidedPass)
{
    V_ShadowGroup& group = NewGroup(600);
    // One more than the batch limit of 512, so a pass has to fill the buffers twice. The quads
    // stand in rows of 30: number 512 is at x = 512 % 30 = 2 and y = 512 / 30 = 17.
    for (int i = 0; i < 513; ++i)
        AddVisible(group, m_hQuad).SetPosition(V_Vector(static_cast<float>(i % 30), static_cast<float>(i / 30), 0));
    group.Update();

    struct Case
    {
        bool twoSided;
        UINT fills;
        UINT draws;
    };
    // With two-sided stencil one pass does: batches of 512 and 1 make 2 fills, with one draw per
    // shadow. Without it front and back faces need a pass each, and since the second batch has
    // replaced the first in the buffer, both are filled again: 4 fills and 2 * 513 = 1026 draws.
    for (const Case c : {Case{true, 2, 513}, Case{false, 4, 1026}})
    {
        SCOPED_TRACE(c.twoSided);
        SetTwoSidedStencil(c.twoSided);
        // Counts start from zero for each case, so the calls of the setup and of the other case
        // stay out.
        m_pCalls->Reset();
        group.Draw();
        EXPECT_EQ(Calls(D3D9CALL_VertexBufferLock), c.fills);
        EXPECT_EQ(Calls(D3D9CALL_DrawIndexedPrimitive), c.draws);
    }
    SetTwoSidedStencil(true);

    // The pass leaves the states as it found them.
    EXPECT_EQ(DeviceState(D3DRS_STENCILENABLE), FALSE);
    // All four colour channels are being written again, after a pass that should touch just the
    // stencil.
    EXPECT_EQ(DeviceState(D3DRS_COLORWRITEENABLE), 0xFu);
    EXPECT_EQ(DeviceState(D3DRS_ZWRITEENABLE), TRUE);
    EXPECT_EQ(DeviceState(D3DRS_TWOSIDEDSTENCILMODE), FALSE);
}

TEST_F(V_ShadowGroupTest, VolumeLargerThanTheBuffersIsLeftOutAndOthersDrawn)
{
    V_ShadowGroup& group = NewGroup(4);
    V_MeshData scatter;
    // 1000 separate triangles have 3000 positions, and the volume holds two vertices for each. The
    // resulting 6000 are more than the 5460 the vertex buffer is created for.
    ASSERT_TRUE(Load(scatter, ShadowTest::Scatter(1000)));
    const HVSHADOWDATA hLarge = V_ShadowDataManager::AllocateStencilData();
    ASSERT_TRUE(static_cast<V_ShadowStencilData*>(V_ShadowDataManager::GetShadowData(hLarge))->Build(scatter));
    V_Shadow& large = AddVisible(group, hLarge);
    AddVisible(group, m_hQuad);
    // Makes Draw clear the visible flag of its shadows, which the second Draw below relies on.
    group.m_ClearVisibilityAfterDrawing = true;
    group.Update();
    ASSERT_EQ(large.GetVolumeVertexCount(), 6000u);
    m_pCalls->Reset();
    group.Draw();
    // The one draw is the quad's: a volume that cannot fit is passed over without ending the pass.
    EXPECT_EQ(Calls(D3D9CALL_DrawIndexedPrimitive), 1u);
    // Shadows must be marked visible again for the next frame.
    EXPECT_FALSE(large.m_IsVisible);
    m_pCalls->Reset();
    group.Draw();
    // Nothing was marked visible since the first Draw, so the second has nothing to send.
    EXPECT_EQ(Calls(D3D9CALL_DrawIndexedPrimitive), 0u);
}

namespace
{
DWORD Pixel(const std::vector<DWORD>& frame, UINT width, const V_Vector& world)
{
    // Projects the point with the view set at the time of the call, so it has to run while the
    // scene's camera is still in place. The point must be on screen, as the result is used as an
    // index into rows of the given width.
    int32_t x = 0;
    int32_t y = 0;
    V_Rasterizer::GetScreenPosition(world, x, y);
    return frame[static_cast<size_t>(y) * width + static_cast<size_t>(x)];
}

uint32_t Green(DWORD color)
{
    // Green sits in bits 8 to 15 of the pixel: 0xFF203040 gives 0x30, or 48.
    return (color >> 8) & 0xFF;
}
} // namespace

// A box floating over lit ground under a sun from the upper left and front: the stencil pass and the darkening
// after it change only the ground in the box's shadow.
TEST_F(V_ShadowGroupTest, ShadowedBoxDarkensOnlyThePixelsInItsShadow)
{
    V_Vector sunDirection(1.0f, -1.0f, -1.0f);
    sunDirection.Normalize();
    m_pLight->m_Direction = sunDirection;
    m_pLight->SetDiffuse(1.0f, 1.0f, 1.0f);
    // The light has to be active as well, so that it lights the ground the shadow is compared on.
    ASSERT_TRUE(V_LightManager::ActivateLight(m_hLight));
    V_ShadowGroup& group = NewGroup(4);
    ShadowTest::FakeModel model;
    ShadowTest::FakeMesh mesh(m_Cube);
    V_Shadow& shadow = AddVisible(group, m_hCube, &model, &mesh);
    const V_Vector boxCentre(0.0f, 0.0f, 2.0f);
    // The cube's positions lie around the origin; this moves the volume to where the box is drawn.
    shadow.SetPosition(boxCentre);

    // Draws the same scene with or without the shadow steps and returns its pixels, so that any
    // difference between two frames comes from those steps.
    auto drawScene = [&](bool withShadows)
    {
        V_Rasterizer::SetClearColor(V_Color(0xFF203040u));
        // The stencil is cleared too, since the volumes are counted up from zero and the darkening
        // tests for a count other than zero.
        V_Rasterizer::ClearBuffers(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL);
        V_Rasterizer::EnableZBuffer(true);
        V_Rasterizer::EnableZWrites(true);
        V_Rasterizer::EnableLighting(true);
        V_Rasterizer::SetAmbientLightColor(V_Color(0xFF303030u));
        V_Rasterizer::SetAmbientLightIntensity(1.0f);
        V_Rasterizer::SetViewMatrix(V_Vector(0.0f, -12.0f, 10.0f), V_Vector(0.0f, -1.0f, 0.0f), V_Vector(0, 0, 1));
        V_Rasterizer::SetWorldMatrix(V_Matrix());
        V_RUTGrid::DrawSolid(16, 16, 1.0f, V_Color(0xFFC0C0C0u), V_INVALID_HANDLE);
        V_BBox box;
        box.Set(boxCentre, V_Vector(1.0f, 1.0f, 1.0f));
        V_RUTBox::DrawSolid(box, V_Color(0xFFE04040u), V_INVALID_HANDLE);
        if (withShadows)
        {
            // The volumes come after the ground and the box, because counting them needs the depth
            // of what is already drawn.
            group.Update();
            group.Draw();
            // The darkening the global light draws where the volumes counted.
            V_Rasterizer::EnableStencilBuffer(true);
            V_Rasterizer::SetStencilRef(0);
            // With a reference of 0 the quad passes where the count is not zero, which is inside
            // the shadow.
            V_Rasterizer::SetStencilCompare(D3DCMP_NOTEQUAL);
            V_Rasterizer::SetBackFaceStencilCompare(D3DCMP_NOTEQUAL);
            // Depth testing is off so that the stencil alone decides where the screen-wide quad
            // lands.
            V_Rasterizer::EnableZBuffer(false);
            V_Rasterizer::EnableLighting(false);
            V_Rasterizer::EnableAlphaBlend(true);
            V_Rasterizer::ApplyBlendModes(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
            uint32_t width = 0;
            uint32_t height = 0;
            V_Rasterizer::GetFrameBufferSize(width, height);
            // Black with alpha 0x80, or 128 of 255, keeps about half of what is there: a green of
            // 200 becomes about 100.
            V_RUT2DRect::Draw(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height),
                              V_Color(0x80000000u), V_INVALID_HANDLE, 0.0f, 1.0f, 0.0f, 1.0f);
            // The states are put back so that whatever is drawn next is not blended or tested
            // against the stencil.
            V_Rasterizer::EnableAlphaBlend(false);
            V_Rasterizer::SetStencilCompare(D3DCMP_ALWAYS);
            V_Rasterizer::SetBackFaceStencilCompare(D3DCMP_ALWAYS);
            V_Rasterizer::EnableStencilBuffer(false);
            V_Rasterizer::EnableZBuffer(true);
        }
        // The scene is ended before the frame is read and begun again afterwards, so the caller
        // gets back a rasterizer that is inside a scene.
        V_Rasterizer::EndScene();
        UINT width = 0;
        UINT height = 0;
        std::vector<DWORD> frame = V_RasterizerTest::FrameBufferPixels(m_pDevice, width, height);
        V_Rasterizer::BeginScene();
        return frame;
    };

    const std::vector<DWORD> plain = drawScene(false);
    const std::vector<DWORD> shadowed = drawScene(true);
    UINT width = 0;
    UINT height = 0;
    // Read once more just for the size; the pixels are dropped. The lambda's own width and height
    // are not visible here.
    V_RasterizerTest::FrameBufferPixels(m_pDevice, width, height);
    VorneTest::SaveFramePng("shadowed-box", width, height, reinterpret_cast<const uint8_t*>(shadowed.data()),
                            static_cast<size_t>(width) * 4);

    // The shadow falls along the sun: the box's centre, two units down, lands at (2, -2) on the ground.
    const V_Vector inShadow(2.0f, -2.0f, 0.0f);
    // Compares in whole numbers that less than 70 percent of the green is left. The blend leaves
    // about half: a plain value of 150 gives about 75, and 75 * 10 = 750 is below 150 * 7 = 1050.
    EXPECT_LT(Green(Pixel(shadowed, width, inShadow)) * 10, Green(Pixel(plain, width, inShadow)) * 7);
    // Three points on the ground outside the shadow and the middle of the box's top, at height 2 +
    // 1 = 3, which faces the sun. They must match exactly, not just roughly.
    for (const V_Vector& lit : {V_Vector(-3.0f, -3.0f, 0.0f), V_Vector(5.0f, 2.0f, 0.0f), V_Vector(0.0f, 0.0f, 3.0f),
                                V_Vector(-3.0f, 1.0f, 0.0f)})
        EXPECT_EQ(Pixel(shadowed, width, lit), Pixel(plain, width, lit)) << lit.x << " " << lit.y << " " << lit.z;
    // Nothing gets brighter, and what darkens is the patch of ground and the box's own faces turned from the sun,
    // not the frame.
    size_t darkened = 0;
    size_t brightened = 0;
    for (size_t i = 0; i < plain.size(); ++i)
    {
        brightened += Green(shadowed[i]) > Green(plain[i]) ? 1 : 0;
        // Counts any changed pixel, while the line above looks for more green. Together with no
        // brightened pixel, the changed ones can be taken as darkened.
        darkened += shadowed[i] != plain[i] ? 1 : 0;
    }
    EXPECT_EQ(brightened, 0u);
    // The changed part must lie between 1 and 20 percent of the frame, which rules out both a
    // missing shadow and a darkened screen.
    EXPECT_GT(darkened, plain.size() / 100);
    EXPECT_LT(darkened, plain.size() / 5);
    // Switched off before the fixture destroys it.
    V_LightManager::DeactivateLight(m_hLight);
}
