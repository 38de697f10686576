/*
 * Applies materials to a real device and checks both the states it then holds and how many calls
 * were needed to get there. V_Material remembers the stage, sampler and wrap states it has sent
 * and skips those that are unchanged, so the counts depend on what was applied before. The fixture
 * resets that memory and the call counters before each test, which makes the first apply send its
 * states in full.
 */
#include "V_MaterialApplyFixture.h"
#include "V_TextureTestData.h"

#include <gtest/gtest.h>

using V_TextureTest::MaterialApplyFixture;

TEST_F(MaterialApplyFixture, DefaultMaterialDisablesStageZeroAndSetsTheWraps)
{
    // The disabled colour op ends the texture chain at stage 0, so later stages need no states at
    // all.
    V_Rasterizer::SetDefaultMaterial();
    EXPECT_EQ(StageState(0, D3DTSS_COLOROP), DWORD(D3DTOP_DISABLE));
    EXPECT_EQ(StageState(0, D3DTSS_ALPHAOP), DWORD(D3DTOP_SELECTARG1));
    EXPECT_EQ(StageState(0, D3DTSS_TEXCOORDINDEX), 0u);
    // Colour op, alpha op, coordinate index and transform flags of stage 0; nothing of stage 1 and on.
    EXPECT_EQ(Calls(D3D9CALL_SetTextureStageState), 4u);
    EXPECT_EQ(Calls(D3D9CALL_SetSamplerState), 0u);
    EXPECT_EQ(Calls(D3D9CALL_SetTexture), 1u);
    // D3DRS_WRAP0 to D3DRS_WRAP7 have consecutive values, so adding n is valid for these eight;
    // D3DRS_WRAP8 does not follow on from them.
    for (DWORD n = 0; n < 8; ++n)
    {
        EXPECT_EQ(DeviceState(static_cast<D3DRENDERSTATETYPE>(D3DRS_WRAP0 + n)), 0u);
        EXPECT_EQ(Sent(static_cast<D3DRENDERSTATETYPE>(D3DRS_WRAP0 + n)), 1u);
    }
}

TEST_F(MaterialApplyFixture, ReapplyingTheCurrentMaterialSendsNoStageSamplerOrWrapState)
{
    HVTEXTURE hTexture = V_TextureManager::LoadTexture(kTgaID);
    V_Material material;
    material.Initialize();
    material.SetDetailTextures(hTexture, hTexture);
    material.SetWrap(2, 1);
    material.SetAsCurrentMaterial();
    EXPECT_GT(Calls(D3D9CALL_SetTextureStageState), 0u);
    EXPECT_GT(Calls(D3D9CALL_SetSamplerState), 0u);
    EXPECT_EQ(StageState(1, D3DTSS_COLOROP), DWORD(D3DTOP_MODULATE2X));
    EXPECT_EQ(SamplerState(1, D3DSAMP_BORDERCOLOR), V_COLOR_BLACK.GetPacked());
    EXPECT_EQ(DeviceState(D3DRS_WRAP2), 1u);

    // Clears the counters but not the remembered states, so what is counted next is what a
    // repeated apply still sends.
    m_pCalls->Reset();
    material.SetAsCurrentMaterial();
    EXPECT_EQ(Calls(D3D9CALL_SetMaterial), 1u);
    // Textures are sent again each time: the two detail stages and the first disabled stage after
    // them make three.
    EXPECT_EQ(Calls(D3D9CALL_SetTexture), 3u);
    EXPECT_EQ(Calls(D3D9CALL_SetTextureStageState), 0u);
    EXPECT_EQ(Calls(D3D9CALL_SetSamplerState), 0u);
    EXPECT_EQ(Calls(D3D9CALL_SetRenderState), 0u);

    // A reset of the cache sends the whole material again.
    V_Material::ResetStateCache();
    m_pCalls->Reset();
    material.SetAsCurrentMaterial();
    EXPECT_GT(Calls(D3D9CALL_SetTextureStageState), 0u);
    // The default material takes the texture's place before its handle is released. The same
    // handle served both stages but was loaded once, so it is released once.
    V_Rasterizer::SetDefaultMaterial();
    V_TextureManager::ReleaseTexture(hTexture);
}

TEST_F(MaterialApplyFixture, CoordinateIndexFollowsTheTextureKindAndGeneration)
{
    HVTEXTURE hCube = V_TextureManager::CreateCubeMap(8, D3DFMT_A8R8G8B8, false);
    HVTEXTURE hFlat = V_TextureManager::CreateTexture(8, 8, D3DFMT_A8R8G8B8, false, 1);
    ASSERT_NE(hCube, nullptr);
    ASSERT_NE(hFlat, nullptr);

    struct Case
    {
        const char* name;
        HVTEXTURE texture;
        DWORD texCoordIndex;
        DWORD generation;
        DWORD expected;
    };
    // The low word of the state holds the coordinate index and the high word the generation mode,
    // so reflection vectors with index 2 give 0x00030002. The order of the cases matters: the last
    // one expects the index 1 that the case before it left on the stage.
    const Case cases[] = {
        {"cube map without generation", hCube, 2, 0, 0},
        {"cube map with reflection vectors", hCube, 2, D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR,
         D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR | 2},
        {"flat texture with camera-space positions", hFlat, 1, D3DTSS_TCI_CAMERASPACEPOSITION,
         D3DTSS_TCI_CAMERASPACEPOSITION | 1},
        {"flat texture ignores normals", hFlat, 1, D3DTSS_TCI_CAMERASPACENORMAL, 1},
        {"index of 8 keeps the previous one", hFlat, 8, 0, 1},
    };
    for (const Case& c : cases)
    {
        V_Material material;
        material.SetSingleTexture(c.texture);
        material.SetTexCoordIndex(0, c.texCoordIndex);
        // Generation comes from the record the index names for a cube map, from the stage's own for a flat one.
        material.SetTexCoordGeneration(c.texture == hCube ? 2 : 0, c.generation);
        material.SetAsCurrentMaterialTextureOnly(0);
        EXPECT_EQ(StageState(0, D3DTSS_TEXCOORDINDEX), c.expected) << c.name;
    }
    V_Rasterizer::SetDefaultMaterial();
    V_TextureManager::ReleaseTexture(hCube);
    V_TextureManager::ReleaseTexture(hFlat);
}

TEST_F(MaterialApplyFixture, ReflectionVectorsTakeThreeCoordinatesAndTheEnvironmentTransform)
{
    V_Material material;
    // Stage 0 is in use even with a null texture, which makes stage 1 the first disabled one.
    material.SetSingleTexture(nullptr);
    material.SetTexCoordGeneration(0, D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR);
    material.SetTextureTransformFlags(1, D3DTTFF_COUNT2);
    material.SetTexturePan(1, 0.25f, 0.5f);
    material.SetAsCurrentMaterial();
    // No flags were set for stage 0: the count of three follows from the generation mode, as a
    // reflection vector has x, y and z.
    EXPECT_EQ(StageState(0, D3DTSS_TEXTURETRANSFORMFLAGS), DWORD(D3DTTFF_COUNT3));
    EXPECT_EQ(V_Rasterizer::GetRenderStateSet().m_TextureTransformKinds[0], DWORD(V_TEXTURE_TRANSFORM_MATRIX));
    // The first disabled stage still gets its texture, index and transform.
    EXPECT_EQ(StageState(1, D3DTSS_TEXTURETRANSFORMFLAGS), DWORD(D3DTTFF_COUNT2));
    D3DMATRIX transform = {};
    ASSERT_EQ(m_pDevice->GetTransform(D3DTS_TEXTURE1, &transform), D3D_OK);
    // Direct3D extends a two-component coordinate to (u, v, 1), so the third matrix row is what
    // shifts it: u moves by 0.25 and v by 0.5.
    EXPECT_EQ(transform._31, 0.25f);
    EXPECT_EQ(transform._32, 0.5f);
}

TEST_F(MaterialApplyFixture, ResettingCoordinateIndexesGivesEachStageItsOwn)
{
    V_Material material;
    material.SetSingleTexture(nullptr);
    // Moves stage 0 away from its own index, so that the reset has something to undo.
    material.SetTexCoordIndex(0, 5);
    material.SetAsCurrentMaterial();
    EXPECT_EQ(StageState(0, D3DTSS_TEXCOORDINDEX), 5u);
    V_Material::ResetTextureCoordinateIndexes();
    for (DWORD stage = 0; stage < 8; ++stage)
    {
        EXPECT_EQ(StageState(stage, D3DTSS_TEXCOORDINDEX), stage);
        // The rasterizer keeps its own record of the indexes, which must agree with the device
        // after the reset, or a later comparison against it would go wrong.
        EXPECT_EQ(V_Rasterizer::GetTexCoordIndex(stage), stage);
    }
}
