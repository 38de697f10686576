#include "DecalDeviceFixture.h"
#include "ScriptedMessageBoxes.h"

#include "V_Effects/V_TextureAnimation.h"
#include "v_decal/V_DecalManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using DecalTest::DecalDeviceFixture;

namespace
{
// The decals whose triangles were drawn, in drawing order (their pre-render callbacks).
std::vector<V_Decal*>& Drawn()
{
    static std::vector<V_Decal*> s_Drawn;
    return s_Drawn;
}

void RecordDrawn(V_Decal* pDecal, uintptr_t)
{
    Drawn().push_back(pDecal);
}

class V_DecalManagerTest : public DecalDeviceFixture
{
protected:
    void SetUp() override
    {
        DecalDeviceFixture::SetUp();
        m_pTerrain = FlatTerrain();
        ASSERT_TRUE(m_pTerrain);
        m_pTerrain->UpdateVisibility();
        Drawn().clear();
    }

    void TearDown() override
    {
        m_Manager.Shutdown();
        DecalDeviceFixture::TearDown();
    }

    V_DecalManager& Start(uint32_t maxDecals, uint32_t vertices = DecalTest::DECAL_VERTICES)
    {
        m_Manager.Init(maxDecals, DecalTest::DECAL_FORMAT, vertices, DecalTest::NoWater, DecalTest::NoWaterDepth, false,
                       true);
        return m_Manager;
    }

    // A decal of size × size at (x, y) on the terrain, marked to be drawn, its drawing recorded.
    V_Decal* Place(float x, float y, float size, uint32_t material = DecalTest::ARROW_MATERIAL)
    {
        V_Decal* pDecal = m_Manager.GetDecal(m_Manager.CreateDecal(0));
        if (!pDecal)
            return nullptr;
        pDecal->m_pTerrain = m_pTerrain;
        pDecal->SetMaterial(material);
        pDecal->SetStageTexture(DecalTest::ARROW_TEXTURE, 0);
        pDecal->m_pTexCoordGenerators[0] = V_Decal::ProjectTextureCoordinates;
        pDecal->m_pPreRenderCallback = RecordDrawn;
        pDecal->SetAlpha(1.0f, 0.0f);
        for (auto setter :
             {&V_Decal::SetStartWidth, &V_Decal::SetStartHeight, &V_Decal::SetEndWidth, &V_Decal::SetEndHeight})
            (pDecal->*setter)(size, 0.0f);
        pDecal->SetPosition(V_Vector(x, y, 0.0f));
        pDecal->Update(0);
        pDecal->m_IsDrawnThisFrame = true;
        return pDecal;
    }

    void DrawFrame()
    {
        EXPECT_TRUE(V_Rasterizer::BeginScene());
        m_Manager.DrawDecals();
        V_Rasterizer::EndScene();
    }

    V_Terrain* m_pTerrain = nullptr;
    V_DecalManager m_Manager;
};
} // namespace

TEST_F(V_DecalManagerTest, ThePoolHoldsItsDecalsAndRecyclesThem)
{
    Start(3000);
    ASSERT_TRUE(m_Manager.IsInitialised());
    EXPECT_EQ(m_Manager.GetDrawer()->GetDrawingListSize(), 64u);
    EXPECT_EQ(m_Manager.GetDrawer()->GetVertexBufferSize(), 40512u);
    EXPECT_EQ(m_Manager.GetDrawer()->GetIndexBufferSize(), 240000u);
    std::vector<HVDECAL> decals;
    for (uint32_t i = 0; i < 3000; ++i)
        decals.push_back(m_Manager.CreateDecal(i));
    EXPECT_EQ(std::count(decals.begin(), decals.end(), nullptr), 0);
    EXPECT_EQ(m_Manager.CreateDecal(0), nullptr);
    EXPECT_EQ(m_Manager.DuplicateDecal(decals[5]), nullptr);

    V_Decal* pRemoved = m_Manager.GetDecal(decals[7]);
    m_Manager.RemoveDecal(decals[7]);
    const HVDECAL hNew = m_Manager.CreateDecal(1234);
    ASSERT_NE(hNew, nullptr);
    EXPECT_EQ(m_Manager.GetDecal(hNew), pRemoved);
    EXPECT_EQ(pRemoved->m_StartTime, 1234u);
    m_Manager.RemoveAllDecals();
    EXPECT_EQ(m_Manager.GetNumFreeDecals(), 3000u);
    EXPECT_EQ(m_Manager.GetDecal(hNew), nullptr);
}

TEST_F(V_DecalManagerTest, ADecalWhoseFadeOutEndedGoesBackToThePool)
{
    Start(2);
    V_Decal* pShort = m_Manager.GetDecal(m_Manager.CreateDecal(100));
    V_Decal* pLong = m_Manager.GetDecal(m_Manager.CreateDecal(100));
    pShort->SetFadeOutStart(50, 0);
    pShort->SetFadeOutDuration(50, 0);
    m_Manager.UpdateDecals(199);
    EXPECT_EQ(m_Manager.GetNumUsedDecals(), 2u);
    m_Manager.UpdateDecals(200);
    EXPECT_EQ(m_Manager.GetNumUsedDecals(), 1u);
    EXPECT_EQ(m_Manager.GetUsedDecals().GetFirst(), pLong);
    EXPECT_EQ(m_Manager.GetDecal(m_Manager.CreateDecal(300)), pShort);
    EXPECT_FALSE(pShort->m_IsExpired);
    EXPECT_EQ(pShort->m_FadeOutStart, V_DECAL_NEVER);
}

TEST_F(V_DecalManagerTest, InitialisingAndLendingDecals)
{
    Start(0);
    EXPECT_FALSE(m_Manager.IsInitialised());
    EXPECT_EQ(m_Manager.GetDrawer(), nullptr);
    EXPECT_EQ(m_Manager.CreateDecal(0), nullptr);

    Start(4);
    V_Decal own;
    EXPECT_FALSE(m_Manager.AddFreeDecal(&own));
    EXPECT_EQ(m_Manager.GetNumFreeDecals(), 4u);

    // A manager without a pool of its own hands out the caller's decals, and resets them when it shuts down.
    m_Manager.Init(4, DecalTest::DECAL_FORMAT, 1024, DecalTest::NoWater, DecalTest::NoWaterDepth, true, false);
    EXPECT_EQ(m_Manager.GetDrawer()->GetVertexBuffer(), V_INVALID_HANDLE);
    m_Manager.CreateBuffers();
    EXPECT_NE(m_Manager.GetDrawer()->GetVertexBuffer(), V_INVALID_HANDLE);
    EXPECT_EQ(m_Manager.CreateDecal(0), nullptr);
    EXPECT_TRUE(m_Manager.AddFreeDecal(&own));
    ASSERT_EQ(m_Manager.GetDecal(m_Manager.CreateDecal(77)), &own);
    own.SetStageTexture(DecalTest::ARROW_TEXTURE, 0);
    EXPECT_EQ(TextureReferences(DecalTest::ARROW_TEXTURE), 1u);
    m_Manager.Shutdown();
    EXPECT_EQ(TextureReferences(DecalTest::ARROW_TEXTURE), 0u);
    EXPECT_EQ(own.m_StartTime, 0u);
}

// A second Init of the same sizes keeps the pool and the drawer's buffers but leaves nothing of what they held: the
// decals let go of their textures, the batch and its materials are gone, the settings are back to their defaults
// and the decals are lent out in the order of a fresh pool.
TEST_F(V_DecalManagerTest, InitialisingAgainEmptiesTheKeptPool)
{
    Start(4);
    std::vector<V_Decal*> slots;
    for (uint32_t i = 0; i < 4; ++i)
        slots.push_back(Place(10.0f + 4.0f * static_cast<float>(i), 10.0f, 2.0f,
                              i == 1 ? DecalTest::BRIGHT_MATERIAL : DecalTest::ARROW_MATERIAL));
    ASSERT_EQ(std::count(slots.begin(), slots.end(), nullptr), 0);
    m_Manager.RemoveDecal(m_Manager.GetUsedDecals().GetHeadNode());
    V_DecalDrawer* pDrawer = m_Manager.GetDrawer();
    const HVVERTEXBUFFER hVertexBuffer = pDrawer->GetVertexBuffer();
    // A batch left unflushed, with its buffers locked.
    for (uint32_t i = 1; i < 4; ++i)
        slots[i]->Draw(pDrawer);
    ASSERT_EQ(pDrawer->GetNumMaterials(), 2u);
    ASSERT_NE(pDrawer->GetCurrentVertexOffset(), 0u);
    DrawFrame();
    ASSERT_NE(pDrawer->GetNumMaterialChanges(), 0u);
    ASSERT_GT(TextureReferences(DecalTest::ARROW_TEXTURE), 0u);
    m_Manager.SetMinimumPriority(5);
    m_Manager.SetMatureAllowed(false);
    m_Manager.SetClearDrawFlags(true);
    for (uint32_t i = 1; i < 4; ++i)
        slots[i]->Draw(pDrawer);
    Drawn().clear();

    Start(4);
    ASSERT_TRUE(m_Manager.IsInitialised());
    EXPECT_EQ(m_Manager.GetDrawer(), pDrawer);
    EXPECT_EQ(pDrawer->GetVertexBuffer(), hVertexBuffer);
    EXPECT_EQ(TextureReferences(DecalTest::ARROW_TEXTURE), 0u);
    EXPECT_EQ(m_Manager.GetNumUsedDecals(), 0u);
    EXPECT_EQ(m_Manager.GetNumFreeDecals(), 4u);
    EXPECT_EQ(pDrawer->GetNumItems(), 0u);
    EXPECT_EQ(pDrawer->GetNumMaterials(), 0u);
    EXPECT_EQ(pDrawer->GetNumMaterialChanges(), 0u);
    EXPECT_EQ(pDrawer->GetCurrentVertexOffset(), 0u);
    EXPECT_EQ(pDrawer->GetCurrentIndexOffset(), 0u);
    EXPECT_EQ(m_Manager.GetMinimumPriority(), 0);
    EXPECT_TRUE(m_Manager.IsMatureAllowed());
    EXPECT_FALSE(m_Manager.GetClearDrawFlags());
    for (uint32_t i = 0; i < 4; ++i)
    {
        V_Decal* pDecal = m_Manager.GetDecal(m_Manager.CreateDecal(i));
        EXPECT_EQ(pDecal, slots[i]);
        ASSERT_TRUE(pDecal);
        EXPECT_EQ(pDecal->m_StartTime, i);
        EXPECT_EQ(pDecal->m_hLoadedMaterial, nullptr);
    }
    m_Manager.RemoveAllDecals();
    V_Decal* pDrawn = Place(10.0f, 10.0f, 2.0f);
    DrawFrame();
    EXPECT_EQ(Drawn(), std::vector<V_Decal*>{pDrawn});
    EXPECT_EQ(pDrawer->GetNumMaterialChanges(), 1u);

    // Other sizes make the pool and the drawer again.
    Start(8, DecalTest::DECAL_VERTICES / 2);
    EXPECT_EQ(m_Manager.GetNumFreeDecals(), 8u);
    EXPECT_EQ(m_Manager.GetDrawer()->GetVertexBufferSize(), DecalTest::DECAL_VERTICES / 2);
    EXPECT_EQ(TextureReferences(DecalTest::ARROW_TEXTURE), 0u);
}

// Items sort by draw order, then material, both unsigned: a negative order comes last; equal materials share one
// entry and are applied once.
TEST_F(V_DecalManagerTest, TheBatchDrawsInOrderAndSharesMaterials)
{
    Start(16);
    std::vector<V_Decal*> decals;
    const int32_t orders[] = {5, -1, 0, 3, 0};
    for (int32_t order : orders)
    {
        V_Decal* pDecal = Place(8.0f + 8.0f * static_cast<float>(decals.size()), 10.0f, 3.0f,
                                order == 3 ? DecalTest::BRIGHT_MATERIAL : DecalTest::ARROW_MATERIAL);
        pDecal->m_DrawOrder = order;
        decals.push_back(pDecal);
    }
    V_DecalDrawer& drawer = *m_Manager.GetDrawer();
    for (V_Decal* pDecal : decals)
        pDecal->Draw(&drawer);
    EXPECT_EQ(drawer.GetNumItems(), 5u);
    EXPECT_EQ(drawer.GetNumMaterials(), 2u);
    const uint32_t changes = drawer.GetNumMaterialChanges();
    EXPECT_TRUE(V_Rasterizer::BeginScene());
    drawer.Flush();
    V_Rasterizer::EndScene();
    EXPECT_EQ(Drawn(), (std::vector<V_Decal*>{decals[2], decals[4], decals[3], decals[0], decals[1]}));
    // Arrow (orders 0, 0), bright (3), arrow (5 and -1 together).
    EXPECT_EQ(drawer.GetNumMaterialChanges() - changes, 3u);
    EXPECT_EQ(drawer.GetNumItems(), 0u);
    EXPECT_EQ(drawer.GetCurrentVertexOffset(), 0u);
}

// Marked, visible, at or above the minimum priority, mature only while allowed, in the frustum unless always drawn.
TEST_F(V_DecalManagerTest, OnlyDecalsThatPassEveryTestAreDrawn)
{
    Start(16);
    V_Decal* pPlain = Place(10, 10, 2);
    V_Decal* pUnmarked = Place(14, 10, 2);
    pUnmarked->m_IsDrawnThisFrame = false;
    V_Decal* pHidden = Place(18, 10, 2);
    pHidden->m_IsVisible = false;
    V_Decal* pLow = Place(22, 10, 2);
    pLow->m_Priority = -3;
    V_Decal* pMature = Place(26, 10, 2);
    pMature->m_IsMature = true;
    V_Decal* pCulled = Place(30, 10, 2);
    pCulled->m_IsAlwaysDrawn = false;
    pCulled->SetPosition(V_Vector(30, 1000, 0));
    pCulled->Update(10);
    V_Decal* pInView = Place(34, 10, 2);
    pInView->m_IsAlwaysDrawn = false;
    pInView->SetPosition(V_Vector(34, 12, 0));
    pInView->Update(10);

    m_Manager.SetMinimumPriority(-2);
    m_Manager.SetMatureAllowed(false);
    DrawFrame();
    EXPECT_EQ(Drawn(), (std::vector<V_Decal*>{pPlain, pInView}));
    Drawn().clear();
    m_Manager.SetMinimumPriority(-3);
    m_Manager.SetMatureAllowed(true);
    DrawFrame();
    EXPECT_EQ(Drawn(), (std::vector<V_Decal*>{pPlain, pLow, pMature, pInView}));
}

// With the clear-draw-flags setting, a decal whose owner stops marking it is drawn once more at most.
TEST_F(V_DecalManagerTest, ClearedDrawFlagsNeedMarkingEveryFrame)
{
    Start(4);
    V_Decal* pDecal = Place(10, 10, 2);
    DrawFrame();
    DrawFrame();
    EXPECT_EQ(Drawn().size(), 2u);
    m_Manager.SetClearDrawFlags(true);
    DrawFrame();
    DrawFrame();
    EXPECT_EQ(Drawn().size(), 3u);
    EXPECT_FALSE(pDecal->m_IsDrawnThisFrame);
}

// A full vertex buffer draws the batch and starts another; a decal larger than the buffers is refused for the
// frame (reported once) instead of flushing for ever, and the others are still drawn.
TEST_F(V_DecalManagerTest, FullBuffersFlushAndAnOversizedDecalIsRefused)
{
    Start(8, 100);
    ASSERT_EQ(m_Manager.GetDrawer()->GetIndexBufferSize(), 486u);
    for (uint32_t i = 0; i < 5; ++i)
        ASSERT_TRUE(Place(8.0f + 8.0f * static_cast<float>(i), 10.0f, 4.0f));
    DrawFrame();
    EXPECT_EQ(Drawn().size(), 5u);

    Drawn().clear();
    V_Decal* pHuge = Place(40, 40, 20);
    VorneTest::ExpectAssertion(u"vertexCount <= m_VertexBufferSize");
    VorneTest::ExpectAssertion(u"indexCount <= m_IndexBufferSize");
    DrawFrame();
    EXPECT_EQ(Drawn().size(), 5u);
    EXPECT_EQ(std::count(Drawn().begin(), Drawn().end(), pHuge), 0);
}

// A duplicate holds references of its own: removing either decal leaves the other's material, texture and
// animation in place, and removing both gives everything back.
TEST_F(V_DecalManagerTest, ADuplicateHoldsItsOwnReferences)
{
    Start(4);
    V_Decal* pSource = Place(10, 10, 2);
    pSource->SetStageTextureAnimation(DecalTest::ANIMATION, 1);
    ASSERT_EQ(pSource->m_NumStageAnimations, 1u);
    const uint32_t textureRefs = TextureReferences(DecalTest::ARROW_TEXTURE);
    ASSERT_EQ(MaterialReferences(DecalTest::ARROW_MATERIAL), 1u);
    ASSERT_EQ(AnimationReferences(DecalTest::ANIMATION), 1u);

    const HVDECAL hCopy = m_Manager.DuplicateDecal(m_Manager.GetUsedDecals().FindPtr(pSource));
    V_Decal* pCopy = m_Manager.GetDecal(hCopy);
    ASSERT_NE(pCopy, nullptr);
    EXPECT_EQ(MaterialReferences(DecalTest::ARROW_MATERIAL), 2u);
    EXPECT_EQ(AnimationReferences(DecalTest::ANIMATION), 2u);
    EXPECT_EQ(TextureReferences(DecalTest::ARROW_TEXTURE), textureRefs + 1);
    EXPECT_NE(pCopy->GetStage(1).m_pAnimation, pSource->GetStage(1).m_pAnimation);
    EXPECT_EQ(pCopy->m_NumStageAnimations, 1u);
    EXPECT_EQ(pCopy->m_Position, pSource->m_Position);
    EXPECT_EQ(pCopy->m_pPreRenderCallback, pSource->m_pPreRenderCallback);

    m_Manager.RemoveDecal(m_Manager.GetUsedDecals().FindPtr(pSource));
    EXPECT_EQ(MaterialReferences(DecalTest::ARROW_MATERIAL), 1u);
    EXPECT_EQ(pCopy->GetStageTexture(0), V_TextureManager::FindTexture(DecalTest::ARROW_TEXTURE));
    EXPECT_EQ(TextureReferences(DecalTest::ARROW_TEXTURE), textureRefs);
    ASSERT_NE(pCopy->GetMaterial(), nullptr);
    DrawFrame();
    EXPECT_EQ(Drawn(), std::vector<V_Decal*>{pCopy});

    m_Manager.RemoveDecal(hCopy);
    EXPECT_EQ(MaterialReferences(DecalTest::ARROW_MATERIAL), 0u);
    EXPECT_EQ(AnimationReferences(DecalTest::ANIMATION), 0u);
    EXPECT_EQ(TextureReferences(DecalTest::SECOND_TEXTURE), 0u);
}

TEST_F(V_DecalManagerTest, StagesHoldTexturesAndAnimations)
{
    V_Decal decal;
    decal.SetStageTexture(DecalTest::ARROW_TEXTURE, 0);
    const HVTEXTURE hArrow = decal.GetStageTexture(0);
    ASSERT_NE(hArrow, nullptr);
    decal.SetStageTexture(DecalTest::ARROW_TEXTURE, 0);
    EXPECT_EQ(TextureReferences(DecalTest::ARROW_TEXTURE), 1u);
    // A caller's handle is not owned; the same one again changes nothing.
    decal.SetStageTextureHandle(hArrow, 2);
    decal.SetStageTextureHandle(hArrow, 2);
    EXPECT_EQ(TextureReferences(DecalTest::ARROW_TEXTURE), 1u);
    decal.ReleaseStage(2);
    EXPECT_EQ(TextureReferences(DecalTest::ARROW_TEXTURE), 1u);
    decal.SetStageTexture(99, 0);
    EXPECT_EQ(decal.GetStage(0).m_Kind, V_DECAL_STAGE_NONE);
    EXPECT_EQ(TextureReferences(DecalTest::ARROW_TEXTURE), 0u);

    // An animation starts with the decal's first update and shows its frames in turn.
    decal.SetStageTextureAnimation(DecalTest::ANIMATION, 1);
    EXPECT_EQ(decal.m_NumStageAnimations, 1u);
    decal.Update(1000);
    EXPECT_EQ(decal.GetStageTexture(1), V_TextureManager::FindTexture(DecalTest::ARROW_TEXTURE));
    decal.Update(1150);
    EXPECT_EQ(decal.GetStageTexture(1), V_TextureManager::FindTexture(DecalTest::SECOND_TEXTURE));
    decal.SetStageTextureAnimation(7, 1);
    EXPECT_EQ(decal.GetStage(1).m_Kind, V_DECAL_STAGE_NONE);
    EXPECT_EQ(decal.m_NumStageAnimations, 0u);
    EXPECT_EQ(AnimationReferences(DecalTest::ANIMATION), 0u);

    // A caller's instance is neither owned nor destroyed.
    V_TextureAnimation animation;
    decal.SetStageTextureAnimationInstance(&animation, 3);
    decal.SetStageTextureAnimationInstance(&animation, 3);
    EXPECT_EQ(decal.m_NumStageAnimations, 1u);
    decal.Reset();
    EXPECT_EQ(decal.m_NumStageAnimations, 0u);

    VorneTest::ExpectAssertion(u"stage < V_SAMPLER_STAGE_TOTAL");
    decal.SetStageTexture(DecalTest::ARROW_TEXTURE, 16);
    EXPECT_EQ(TextureReferences(DecalTest::ARROW_TEXTURE), 0u);
}

// Reading a record into a pooled decal gives back what the decal held.
TEST_F(V_DecalManagerTest, ReadingARecordReleasesMaterialAndStages)
{
    V_Decal source;
    source.m_Alpha = 0.25f;
    const std::vector<uint8_t> bytes = VorneTest::Record([&](V_File& file) { return source.Write(file); });
    V_Decal decal;
    decal.SetMaterial(DecalTest::ARROW_MATERIAL);
    decal.SetStageTexture(DecalTest::SECOND_TEXTURE, 0);
    ASSERT_EQ(TextureReferences(DecalTest::SECOND_TEXTURE), 1u);
    V_File file;
    ASSERT_TRUE(file.OpenMemoryBytes(bytes.data(), static_cast<uint32_t>(bytes.size()), u"decal"));
    ASSERT_TRUE(decal.Read(file));
    EXPECT_EQ(decal.m_Alpha, 0.25f);
    EXPECT_EQ(TextureReferences(DecalTest::SECOND_TEXTURE), 0u);
    EXPECT_EQ(MaterialReferences(DecalTest::ARROW_MATERIAL), 0u);
    EXPECT_EQ(decal.GetMaterial(), nullptr);
}

// A decal without a material draws with the default material; it does not take the one the decal before it left.
TEST_F(V_DecalManagerTest, ADecalWithoutAMaterialUsesTheDefault)
{
    Start(8);
    V_Decal* pWith = Place(10, 10, 2);
    V_Decal* pWithout = Place(20, 10, 2);
    pWithout->SetMaterialHandle(nullptr);
    V_DecalDrawer& drawer = *m_Manager.GetDrawer();
    pWith->Draw(&drawer);
    pWithout->Draw(&drawer);
    EXPECT_EQ(drawer.GetNumItems(), 2u);
    EXPECT_EQ(drawer.GetNumMaterials(), 1u);
    const uint32_t changes = drawer.GetNumMaterialChanges();
    EXPECT_TRUE(V_Rasterizer::BeginScene());
    drawer.Flush();
    V_Rasterizer::EndScene();
    EXPECT_EQ(drawer.GetNumMaterialChanges() - changes, 2u);
    EXPECT_EQ(Drawn(), (std::vector<V_Decal*>{pWith, pWithout}));
}
