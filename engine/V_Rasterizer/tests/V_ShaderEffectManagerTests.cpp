/*
 * Checks the static parameter table behind V_ShaderEffectManager: which codes a state change marks
 * dirty, which data type each code has, and how values set on the rasterizer arrive in the table.
 * The fixture initialises the manager for each test, and the tests read results back through
 * IsParameterDirty and GetParameterValue. Init leaves the codes dirty, so a test that wants to see
 * one change alone clears them first.
 */
#include "V_RasterizerTestDevice.h"

#include "V_Rasterizer/materials/V_ShaderEffectManager.h"

#include <gtest/gtest.h>
#include <initializer_list>
#include <vector>

namespace
{
class ShaderEffectManagerFixture : public V_RasterizerTest::RasterizerFixture
{
protected:
    void SetUp() override
    {
        RasterizerFixture::SetUp();
        // A fatal failure in SetUp makes GoogleTest skip the test body. The 10 comes back as
        // m_MaxLODLevels in the first test.
        ASSERT_TRUE(V_ShaderEffectManager::Init(4, 4, nullptr, 10));
    }

    void TearDown() override
    {
        // The switch belongs to the static manager and not to the fixture object, so it is turned
        // off here.
        V_ShaderEffectManager::EnableShaderEffects(false);
        RasterizerFixture::TearDown();
    }

    // Asks for the codes in ascending order, so the result compares directly with a sorted list.
    static std::vector<uint32_t> DirtyCodes()
    {
        std::vector<uint32_t> codes;
        for (uint32_t code = 0; code < V_SHADER_EFFECT_PARAMETER_TOTAL; ++code)
            if (V_ShaderEffectManager::IsParameterDirty(code))
                codes.push_back(code);
        return codes;
    }
};

TEST_F(ShaderEffectManagerFixture, InitMarksEveryCodeAndBuildsTheValueTable)
{
    EXPECT_EQ(DirtyCodes().size(), V_SHADER_EFFECT_PARAMETER_TOTAL);
    EXPECT_TRUE(V_ShaderEffectManager::AreMatricesDirty());
    EXPECT_TRUE(V_ShaderEffectManager::AreLightsDirty());
    EXPECT_EQ(V_ShaderEffectManager::m_MaxLODLevels, 10u);
    // Matrices, camera, material, lights and samplers each have their kind of value.
    const struct
    {
        // Neighbouring codes on both sides of a change of type pin the borders: 20 is the last
        // matrix and 21 a vector, 104 is a vector and 105 the first of 16 textures, which end at
        // 120.
        uint32_t code;
        int32_t type;
    } cases[] = {{0, V_ShaderParameterValue::kMatrix},      {12, V_ShaderParameterValue::kMatrix},
                 {20, V_ShaderParameterValue::kMatrix},     {21, V_ShaderParameterValue::kVector},
                 {23, V_ShaderParameterValue::kFloatColor}, {26, V_ShaderParameterValue::kFloat},
                 {29, V_ShaderParameterValue::kVector},     {30, V_ShaderParameterValue::kLong},
                 {33, V_ShaderParameterValue::kVector},     {35, V_ShaderParameterValue::kFloatColor},
                 {38, V_ShaderParameterValue::kFloat},      {104, V_ShaderParameterValue::kVector},
                 {105, V_ShaderParameterValue::kTexture},   {120, V_ShaderParameterValue::kTexture},
                 {121, V_ShaderParameterValue::kVector},    {124, V_ShaderParameterValue::kFloat}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(V_ShaderEffectManager::GetParameterValue(c.code).m_DataType, c.type) << c.code;
        EXPECT_NE(V_ShaderEffectManager::GetParameterValue(c.code).m_pData, nullptr) << c.code;
    }
}

TEST_F(ShaderEffectManagerFixture, NotificationsMarkTheirCodes)
{
    const struct
    {
        void (*notify)();
        // Texture transforms sit at 13 + stage, so stage 7 marks 20; stage 8 would run into 21,
        // the camera position, and must mark nothing. Samplers sit at 105 + stage, so 15 marks
        // 120.
        std::vector<uint32_t> codes;
    } cases[] = {
        {[] { V_ShaderEffectManager::SetSamplerTexture(15, nullptr); }, {120}},
        {[] { V_ShaderEffectManager::TextureTransformChanged(7); }, {20}},
        {[] { V_ShaderEffectManager::TextureTransformChanged(8); }, {}},
        {[] { V_ShaderEffectManager::SetTextureFactor(1, 0, 0, 1); }, {28}},
        {[] { V_ShaderEffectManager::SetFogEnd(50.0f); }, {29}},
        {[] { V_ShaderEffectManager::SetTime(1500); }, {122, 123, 124}},
        {[] { V_ShaderEffectManager::MaterialSpecularPowerChanged(); }, {26}},
    };
    for (const auto& c : cases)
    {
        V_ShaderEffectManager::ClearDirtyParameters();
        c.notify();
        EXPECT_EQ(DirtyCodes(), c.codes);
    }
}

TEST_F(ShaderEffectManagerFixture, AMatrixChangeWhileTheMatricesAreDirtyMarksNothingMore)
{
    // Matrices are dirty from Init: the notifications find the flag set and mark nothing.
    V_ShaderEffectManager::ClearDirtyParameters();
    V_Rasterizer::SetWorldMatrix(V_Matrix());
    V_Rasterizer::SetViewMatrix(V_Vector(0, 0, 10), V_Vector(0, 0, 0), V_Vector(0, 1, 0));
    // Clearing the codes leaves the matrix flag raised: the two are separate state.
    EXPECT_TRUE(DirtyCodes().empty());
    EXPECT_TRUE(V_ShaderEffectManager::AreMatricesDirty());
}

TEST_F(ShaderEffectManagerFixture, RasterizerSettersReachTheManager)
{
    V_Rasterizer::SetFogDistances(20.0f, 80.0f);
    V_Rasterizer::SetFogDensity(0.25f);
    // The table hands out untyped pointers, so the cast has to match the kind of value stored for
    // the code.
    const V_Vector& fog = *static_cast<const V_Vector*>(V_ShaderEffectManager::GetParameterValue(29).m_pData);
    EXPECT_FLOAT_EQ(fog.x, 20.0f);
    EXPECT_FLOAT_EQ(fog.y, 80.0f);
    EXPECT_FLOAT_EQ(fog.z, 0.25f);
    V_Rasterizer::SetTextureFactor(V_Color(0x80FF0000u));
    const V_ColorFloat& factor =
        *static_cast<const V_ColorFloat*>(V_ShaderEffectManager::GetParameterValue(28).m_pData);
    EXPECT_FLOAT_EQ(factor.r, 1.0f);
    EXPECT_FLOAT_EQ(factor.g, 0.0f);
    // The colour is packed as ARGB: alpha 0x80 is 128, and 128 / 255 is about 0.502.
    EXPECT_NEAR(factor.a, 0.502f, 0.001f);
}

TEST_F(ShaderEffectManagerFixture, NothingHappensBeforeInitOrAfterKill)
{
    // TearDown still runs after this and calls EnableShaderEffects(false) on the killed manager.
    V_ShaderEffectManager::Kill();
    EXPECT_FALSE(V_ShaderEffectManager::EnableShaderEffects(true));
    EXPECT_FALSE(V_ShaderEffectManager::AreShaderEffectsEnabled());
    EXPECT_EQ(V_ShaderEffectManager::LoadShaderEffect(0), nullptr);
    EXPECT_EQ(V_ShaderEffectManager::GetMemorySize(), 0u);
    // No expectation follows: the test only needs this call to return.
    V_ShaderEffectManager::UploadDataToCurrentShader();
}
} // namespace
