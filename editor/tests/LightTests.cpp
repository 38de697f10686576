#include "MarkupFixture.h"

#include "editor/lights/Editor_ActualLightManager.h"
#include "editor/lights/Editor_Light.h"

#include "V_Rasterizer/V_Rasterizer.h"

using namespace MedTest;

namespace
{
class LightManager : public MarkupFixture
{
};
} // namespace

TEST(Editor_Light, KeyFrameValuesBlendAcrossTheDay)
{
    Editor_Light light;
    ASSERT_EQ(light.GetKeyFrameList().GetSize(), 1u);
    EXPECT_EQ(light.GetVisibleRadius(0.7f), 8.0f);
    EXPECT_EQ(light.GetLinearAttenuation(0.2f), 1.0f);
    // The end of the day is its start: only the colours change.
    light.AddKeyFrame(0.9995f, V_COLOR_BLACK, V_Color(0xFF00FF00u));
    ASSERT_EQ(light.GetKeyFrameList().GetSize(), 1u);
    EXPECT_EQ(light.GetColor(0.3f), V_Color(0xFF00FF00u));

    Editor_LightKeyFrame* pFirst = &light.GetKeyFrameList().GetHeadNode()->element;
    pFirst->m_Radius = 4.0f;
    pFirst->m_KeyFrameFlag = 13;
    Editor_LightKeyFrame* pHalf = light.AddKeyFrame(0.5f, V_COLOR_BLACK, V_COLOR_WHITE);
    pHalf->m_Radius = 8.0f;
    pHalf->m_KeyFrameFlag = 10;
    pHalf->m_IsEnabled = 1;
    const struct
    {
        float time;
        float radius;
        uint8_t priority;
        uint8_t flag;
    } cases[] = {
        {0.0f, 4.0f, 13, 0},
        {0.25f, 6.0f, 11, 0},
        {0.5f, 8.0f, 10, 1},
        // Past the last frame the day wraps to the first at 1.
        {0.75f, 6.0f, 11, 1},
    };
    for (const auto& c : cases)
    {
        EXPECT_FLOAT_EQ(light.GetVisibleRadius(c.time), c.radius) << c.time;
        EXPECT_EQ(light.GetPriority(c.time), c.priority) << c.time;
        EXPECT_EQ(light.GetFlag(c.time), c.flag) << c.time;
    }
    // The nearer frame, the later one on a tie, times clamped to the day.
    EXPECT_EQ(light.GetNearestKeyFrame(0.2f), pFirst);
    EXPECT_EQ(light.GetNearestKeyFrame(0.25f), pHalf);
    EXPECT_EQ(light.GetNearestKeyFrame(-3.0f), pFirst);
    EXPECT_EQ(light.GetNearestKeyFrame(7.0f), pHalf);

    Editor_Light copy;
    light.SetGUID(8);
    light.SetReactionary(true);
    copy.CopyFrom(light);
    EXPECT_EQ(copy.GetGUID(), 8u);
    EXPECT_TRUE(copy.IsReactionary());
    EXPECT_EQ(copy.GetKeyFrameList().GetSize(), 2u);
    EXPECT_FLOAT_EQ(copy.GetVisibleRadius(0.25f), 6.0f);
}

TEST_F(LightManager, PointLightsTakeTheFirstFreeNameAndLeaveWithIt)
{
    Editor_LightManager& lights = Doc().m_LightManager;
    Editor_Light* pLights[3] = {};
    for (uint32_t i = 0; i < 3; ++i)
    {
        pLights[i] = lights.CreatePointLight(10 + i, V_TERRAIN_LAYER_TOP);
        ASSERT_NE(pLights[i], nullptr);
        EXPECT_EQ(NameOf(*pLights[i]), u"Point Light " + std::u16string(1, char16_t(u'0' + i)));
        EXPECT_EQ(pLights[i]->GetModelID(), LIGHT_MARKER_MODEL_ID);
    }
    lights.DeleteItem(pLights[1]);
    EXPECT_EQ(lights.GetNumItems(), 2u);
    Editor_Light* pAgain = lights.CreatePointLight(20, V_TERRAIN_LAYER_BOTTOM);
    ASSERT_NE(pAgain, nullptr);
    EXPECT_EQ(NameOf(*pAgain), u"Point Light 1");

    // Only the layer's lights follow its height.
    pLights[0]->SetPosition(V_Vector(1.0f, 1.0f, 5.0f));
    pAgain->SetPosition(V_Vector(1.0f, 1.0f, 5.0f));
    lights.OffsetLayerHeight(V_TERRAIN_LAYER_BOTTOM, -2.0f);
    EXPECT_EQ(pLights[0]->GetPosition().z, 5.0f);
    EXPECT_EQ(pAgain->GetPosition().z, 7.0f);

    VorneTest::ExpectAssertion(u"This should not be used!");
    EXPECT_EQ(lights.CreateItem(0, 30), nullptr);

    // Emptying the lights leaves every sun one white key frame at 0.
    Editor_Light* pSun = lights.GetGlobalLight(V_TERRAIN_LAYER_TOP)->GetSun();
    pSun->AddKeyFrame(0.5f, V_COLOR_BLACK, V_COLOR_BLACK);
    lights.RemoveAll();
    EXPECT_EQ(lights.GetNumItems(), 0u);
    ASSERT_EQ(pSun->GetKeyFrameList().GetSize(), 1u);
    EXPECT_EQ(pSun->GetKeyFrameList().GetHeadNode()->element.m_Color, V_COLOR_WHITE);
    EXPECT_TRUE(pSun->IsSun());
}

TEST(Editor_Light, TheDayWrapsAtMidnightWithoutAJump)
{
    Editor_Light light;
    Editor_LightKeyFrame& morning = light.GetKeyFrameList().GetHeadNode()->element;
    morning.m_Time = 0.25f;
    morning.m_Color = V_Color(0xFF000000u);
    morning.m_Intensity = 0.0f;
    Editor_LightKeyFrame* pEvening = light.AddKeyFrame(0.75f, V_COLOR_BLACK, V_Color(0xFFC8C8C8u));
    pEvening->m_Intensity = 1.0f;
    // One step of a channel's 0 to 200 between the frames.
    const auto red = [&light](float time) { return static_cast<int32_t>(light.GetColor(time).GetRed()); };
    EXPECT_LE(std::abs(red(0.999f) - red(0.0f)), 1);
    EXPECT_NEAR(light.GetIntensity(0.999f), light.GetIntensity(0.0f), 0.01f);
    // Before the first frame of the day the light is still on its way from the evening frame to the morning one.
    EXPECT_GT(red(0.1f), 0);
    EXPECT_LT(red(0.1f), 200);
    EXPECT_NEAR(light.GetIntensity(0.1f), 0.3f, 0.001f);
    EXPECT_EQ(red(0.25f), 0);
    EXPECT_EQ(red(0.75f), 200);
}

TEST(Editor_Light, ALightDeletedWithoutADeviceGivesItsEngineLightBack)
{
    ASSERT_FALSE(V_Rasterizer::IsInitialized());
    ASSERT_TRUE(Editor_ActualLightManager::Init());
    // More lights than the table holds, one after another: each deleted light's engine light is free again.
    for (uint32_t i = 0; i < 2 * Editor_ActualLightManager::GetMaxLights(); ++i)
    {
        Editor_Light light;
        light.SetActualLight(Editor_ActualLightManager::CreateLight(V_LIGHT_TYPE_DIRECTIONAL));
        ASSERT_NE(light.GetActualLight(), V_INVALID_HANDLE) << i;
    }
    EXPECT_EQ(V_LightManager::GetUsedLights().GetSize(), 0u);
    EXPECT_EQ(Editor_ActualLightManager::m_DirectionalLights.GetSize(), 0u);
    Editor_ActualLightManager::Shutdown();
}
