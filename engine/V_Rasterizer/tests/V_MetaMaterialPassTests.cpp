/*
 * Checks the pass, method and level-of-detail containers of a meta material. A level owns methods,
 * a method owns passes, and a pass owns growable arrays of stages, samplers and coordinate
 * records. The tests grow each array to its limit, shrink it again, and change an original after
 * copying it to prove that the copy has its own elements. Only the anisotropy test needs a device,
 * because its upper limit comes from there.
 */
#include "V_RasterizerTestDevice.h"

#include "V_Rasterizer/materials/V_MetaMaterialLOD.h"
#include "V_Rasterizer/materials/V_MetaMaterialPass.h"

#include <gtest/gtest.h>

using V_RasterizerTest::RasterizerFixture;

TEST(V_MetaMaterialPass, NewPassHasTwoStagesTwoSamplersAndOneRecord)
{
    const V_MetaMaterialPass pass;
    ASSERT_EQ(pass.GetNumStages(), 2u);
    ASSERT_EQ(pass.GetNumSamplers(), 2u);
    ASSERT_EQ(pass.GetNumTexCoords(), 1u);
    EXPECT_EQ(pass.GetColorOp(0), static_cast<DWORD>(D3DTOP_MODULATE));
    EXPECT_EQ(pass.GetAlphaOp(0), static_cast<DWORD>(D3DTOP_MODULATE));
    EXPECT_EQ(pass.GetColorOp(1), static_cast<DWORD>(D3DTOP_DISABLE));
    // Argument 0 is D3DTA_DIFFUSE in Direct3D 9, so a new pass works without a texture.
    EXPECT_EQ(pass.GetColorArg1(0), 0u);
    EXPECT_EQ(pass.GetResultArg(1), D3DTA_CURRENT);
    EXPECT_EQ(pass.GetConstantColorIndex(0), -1);
    EXPECT_EQ(pass.GetTextureIndex(1), -1);
    EXPECT_EQ(pass.GetMinFilter(0), static_cast<DWORD>(D3DTEXF_LINEAR));
    EXPECT_EQ(pass.GetBorderColor(0), V_COLOR_BLACK.GetPacked());
    EXPECT_EQ(pass.GetMaxAnisotropy(0), 1u);
    EXPECT_EQ(pass.GetWrap(0), 0u);

    // Out of range: the getters' defaults.
    EXPECT_EQ(pass.GetColorOp(2), 1u);
    // A getter asked for a missing element returns a fixed value instead of failing. Here it is
    // all ones, which cannot be mistaken for a real coordinate index.
    EXPECT_EQ(pass.GetTexCoordIndex(2), 0xFFFFFFFFu);
    EXPECT_EQ(pass.GetTransformFlags(9), 0u);
    EXPECT_EQ(pass.GetConstantColorIndex(2), -1);
    EXPECT_EQ(pass.GetAddressU(2), 1u);
    EXPECT_EQ(pass.GetMagFilter(2), 0u);
    EXPECT_EQ(pass.GetBorderColor(2), V_COLOR_BLACK.GetPacked());
    EXPECT_EQ(pass.GetTextureIndex(2), -1);
    EXPECT_EQ(pass.GetWrap(1), 0u);
}

TEST(V_MetaMaterialPass, ElementsStopAtTheirLimitsAndSettersCheckTheirValues)
{
    V_MetaMaterialPass pass;
    // A new pass already has one record, so the add calls return the new indices 1 to 7 and the
    // next one returns -1. Stages and samplers start with two elements and run from 2 to 15.
    for (int i = 1; i < 8; ++i)
        EXPECT_EQ(pass.AddTexCoord(), i);
    EXPECT_EQ(pass.AddTexCoord(), -1);
    for (int i = 2; i < 16; ++i)
        EXPECT_EQ(pass.AddStage(), i);
    EXPECT_EQ(pass.AddStage(), -1);
    EXPECT_EQ(pass.GetColorOp(15), static_cast<DWORD>(D3DTOP_DISABLE));
    for (int i = 2; i < 16; ++i)
        EXPECT_EQ(pass.AddSampler(), i);
    EXPECT_EQ(pass.AddSampler(), -1);

    EXPECT_FALSE(pass.SetColorOp(16, D3DTOP_ADD));
    // Operations 18 to 23 in the Direct3D 9 numbering work on colour only, so these samples are
    // refused for alpha; 24, just past them, is accepted.
    for (DWORD op : {18u, 21u, 23u})
        EXPECT_FALSE(pass.SetAlphaOp(0, op)) << op;
    EXPECT_TRUE(pass.SetAlphaOp(0, 24));
    EXPECT_FALSE(pass.SetResultArg(0, D3DTA_TEXTURE));
    EXPECT_TRUE(pass.SetResultArg(0, D3DTA_TEMP));
    EXPECT_EQ(pass.GetResultArg(0), D3DTA_TEMP);

    // Stages that pointed past the records point at the last one left; the only record stays.
    pass.SetTexCoordIndex(3, 7);
    pass.SetTexCoordIndex(4, 2);
    // Six removals take eight records down to two. The index 7 is pulled down to the last record,
    // 1, and so is the index 2, which stays valid until the final removal.
    for (int i = 0; i < 6; ++i)
        pass.RemoveLastTexCoord();
    EXPECT_EQ(pass.GetNumTexCoords(), 2u);
    EXPECT_EQ(pass.GetTexCoordIndex(3), 1u);
    EXPECT_EQ(pass.GetTexCoordIndex(4), 1u);
    pass.RemoveLastTexCoord();
    pass.RemoveLastTexCoord();
    EXPECT_EQ(pass.GetNumTexCoords(), 1u);

    // Unlike coordinate records, samplers may go down to none. The array pointer is then null, a
    // further removal does nothing, and the highest used sampler is reported as 0.
    while (pass.GetNumSamplers() > 0)
        pass.RemoveLastSampler();
    EXPECT_EQ(pass.GetSamplers(), nullptr);
    pass.RemoveLastSampler();
    EXPECT_EQ(pass.GetHighestUsedSampler(), 0u);
}

TEST(V_MetaMaterialPass, CopiesAreDeepAndCompareFieldByField)
{
    V_MetaMaterialPass pass;
    pass.SetTextureIndex(1, 0);
    pass.SetMipMapLodBias(0, -0.5f);
    const V_MetaMaterialPass copy = pass;
    EXPECT_TRUE(copy == pass);
    EXPECT_EQ(copy.GetHighestUsedSampler(), 1u);
    pass.SetMipMapLodBias(0, 0.25f);
    EXPECT_FALSE(copy == pass);
    EXPECT_EQ(copy.GetMipMapLodBias(0), -0.5f);
    // Puts the first difference back, so the unequal record counts are the only thing left for the
    // comparison to find.
    pass.SetMipMapLodBias(0, -0.5f);
    pass.AddTexCoord();
    EXPECT_FALSE(copy == pass) << "counts differ";
}

TEST_F(RasterizerFixture, MetaMaterialAnisotropyStaysWithinTheDevice)
{
    V_MetaMaterialPass pass;
    pass.SetMaxAnisotropy(0, 0);
    EXPECT_EQ(pass.GetMaxAnisotropy(0), 1u);
    pass.SetMaxAnisotropy(0, 1000000);
    // A device may report a limit of 0, so the expected value is held at 1 or more, as the
    // setter's lower bound requires.
    EXPECT_EQ(pass.GetMaxAnisotropy(0), std::max<DWORD>(V_Rasterizer::GetMaxAnisotropy(), 1));
}

TEST(V_MetaMaterialLOD, LevelsKeepTheirLastElementAndCopyDeeply)
{
    V_MetaMaterialLOD lod;
    ASSERT_EQ(lod.GetNumMethods(), 1u);
    EXPECT_FALSE(lod.RemoveMethod(0)) << "the only method stays";
    EXPECT_EQ(lod.AddMethod(), 1);
    V_MetaMaterialMethod* method = lod.GetMethod(1);
    ASSERT_NE(method, nullptr);
    ASSERT_EQ(method->GetNumPasses(), 1u);
    EXPECT_FALSE(method->RemovePass(0));
    EXPECT_EQ(method->AddPass(), 1);
    // Pass 1 now has three stages and pass 0 uses sampler 1, so each of the method's two maximums
    // below comes from a different pass.
    method->GetPass(1)->AddStage();
    method->GetPass(0)->SetTextureIndex(1, 3);
    EXPECT_EQ(method->GetMaxStageCount(), 3u);
    EXPECT_EQ(method->GetHighestUsedSampler(), 1u);
    EXPECT_EQ(method->GetPass(2), nullptr);
    EXPECT_FALSE(method->RemovePass(5));

    // Copied before the removals, so both passes must still be there after the original method has
    // lost its first one.
    const V_MetaMaterialLOD copy = lod;
    EXPECT_TRUE(method->RemovePass(0));
    EXPECT_EQ(method->GetNumPasses(), 1u);
    EXPECT_EQ(method->GetPass(0)->GetNumStages(), 3u) << "the later pass moved down";
    ASSERT_EQ(copy.GetMethod(1)->GetNumPasses(), 2u) << "the copy kept its own passes";
    EXPECT_EQ(copy.GetMethod(1)->GetPass(0)->GetTextureIndex(1), 3);
    EXPECT_TRUE(lod.RemoveMethod(0));
    EXPECT_EQ(lod.GetNumMethods(), 1u);
    EXPECT_EQ(lod.GetMethod(1), nullptr);
}

TEST(V_MetaMaterialLOD, FreedMethodsHaveNoPasses)
{
    V_MetaMaterialMethod method;
    V_MetaMaterialPass* pPass = method.GetPass(0);
    // A new pass has two samplers, so a third is added first; setting the texture of a sampler
    // that does not exist would fail.
    while (pPass->GetNumSamplers() < 3)
        pPass->AddSampler();
    ASSERT_TRUE(pPass->SetTextureIndex(2, 1));
    EXPECT_EQ(method.GetHighestUsedSampler(), 2u);
    // Frees even the last pass, which RemovePass refuses to do. Queries on the emptied method must
    // return null or 0, and freeing it a second time must do no harm.
    method.FreePasses();
    EXPECT_EQ(method.GetNumPasses(), 0u);
    EXPECT_EQ(method.GetPass(0), nullptr);
    EXPECT_EQ(method.GetMaxStageCount(), 0u);
    EXPECT_EQ(method.GetHighestUsedSampler(), 0u);
    method.FreePasses();
    EXPECT_EQ(method.GetNumPasses(), 0u);
}
