// The lighting panel's conversions: the sun's pitch and heading, the point-light trackbars' scales, AutoSize's
// radius, and how its edits read and show numbers.

#include "ScriptedMessageBoxes.h"

#include "editor/lights/LightPanelRules.h"
#include "editor/resources/LightDialogResources.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{
V_Vector SunlightOf(const V_Vector& sunVector)
{
    V_Vector direction(-sunVector.x, -sunVector.y, -sunVector.z);
    direction.Normalize();
    return direction;
}

std::u16string Shown(float value)
{
    return LightPanelRules::FormatNumber(value).GetBuffer();
}
} // namespace

// Dragging the pitch keeps the heading; the pitch shown afterwards is the one dragged to (up to truncation), held
// within 4..90. Turning the heading keeps the pitch.
TEST(LightPanelRules, PitchAndHeadingEachKeepTheOtherAngle)
{
    const V_Vector sunlight = SunlightOf(V_Vector(30.0f, -40.0f, 50.0f));
    int32_t heading = 0, pitch = 0;
    LightPanelRules::GetHeadingAndPitch(sunlight, heading, pitch);
    const struct
    {
        int32_t dragged, shown;
    } pitches[] = {{4, 4}, {30, 30}, {60, 60}, {90, 90}, {1, 4}, {120, 90}};
    for (const auto& c : pitches)
    {
        SCOPED_TRACE(c.dragged);
        int32_t newHeading = 0, newPitch = 0;
        LightPanelRules::GetHeadingAndPitch(SunlightOf(LightPanelRules::SetPitch(sunlight, c.dragged)), newHeading,
                                            newPitch);
        EXPECT_NEAR(newHeading, heading, 1);
        EXPECT_NEAR(newPitch, c.shown, 1);
        EXPECT_LE(newPitch, c.shown);
    }
    for (float degrees : {0.0f, 90.0f, 200.0f, 359.0f})
    {
        SCOPED_TRACE(degrees);
        int32_t newHeading = 0, newPitch = 0;
        LightPanelRules::GetHeadingAndPitch(SunlightOf(LightPanelRules::SetHeading(sunlight, degrees)), newHeading,
                                            newPitch);
        EXPECT_NEAR(newPitch, pitch, 1);
        // The dial's degrees and the heading shown are measured alike; 0 and 360 are one direction.
        const int32_t difference = std::abs(newHeading - static_cast<int32_t>(degrees)) % 359;
        EXPECT_LE(difference, 1);
    }
}

// Each trackbar's position scales to its key-frame field and back, truncating toward zero.
TEST(LightPanelRules, TrackbarsScaleToTheirKeyFrameFields)
{
    const struct
    {
        UINT id;
        int32_t position;
        float field;
    } cases[] = {
        {IDC_LIGHT_INTENSITY, -100, -10.0f}, {IDC_LIGHT_RADIUS, 640, 64.0f},  {IDC_LIGHT_CONSTANT, 7, 0.7f},
        {IDC_LIGHT_LINEAR, 250, 2.5f},       {IDC_LIGHT_QUADRATIC, 3, 0.03f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.id);
        const LightPanelRules::Trackbar* pTrackbar = LightPanelRules::FindTrackbar(c.id);
        ASSERT_NE(pTrackbar, nullptr);
        EXPECT_FLOAT_EQ(LightPanelRules::ToField(*pTrackbar, c.position), c.field);
        EXPECT_EQ(LightPanelRules::ToPosition(*pTrackbar, LightPanelRules::ToField(*pTrackbar, c.position)),
                  c.position);
    }
    const LightPanelRules::Trackbar& linear = *LightPanelRules::FindTrackbar(IDC_LIGHT_LINEAR);
    EXPECT_EQ(LightPanelRules::ToPosition(linear, 0.015f), 1);
    EXPECT_EQ(LightPanelRules::ToPosition(*LightPanelRules::FindTrackbar(IDC_LIGHT_INTENSITY), -0.35f), -3);
    EXPECT_EQ(LightPanelRules::FindTrackbar(IDC_LIGHT_AUTOSIZE), nullptr);
}

// AutoSize finds where the light falls to a tenth, within 0..64; a light without attenuation keeps its radius.
TEST(LightPanelRules, AutoSizeFindsWhereTheLightFallsToATenth)
{
    const struct
    {
        float constant, linear, quadratic, radius, expected;
    } cases[] = {
        {0.0f, 0.0f, 0.0f, 7.5f, 7.5f},          // nothing to go by
        {1.0f, 0.0f, 0.0f, 7.5f, 64.0f},         // never falls: the search's upper bound
        {0.0f, 1.0f, 0.0f, 7.5f, 10.0f},         // 1 / d = 0.1
        {0.0f, 0.0f, 1.0f, 7.5f, std::sqrt(10.0f)},
        {20.0f, 0.0f, 0.0f, 7.5f, 0.0f}, // a tenth from the start
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.constant << " " << c.linear << " " << c.quadratic);
        EXPECT_NEAR(LightPanelRules::ComputeAutoSizeRadius(c.constant, c.linear, c.quadratic, c.radius), c.expected,
                    0.01f);
    }
    // The visible-radius trackbar then moves in steps of ten.
    EXPECT_EQ(LightPanelRules::AutoSizePosition(9.99f), 90);
    EXPECT_EQ(LightPanelRules::AutoSizePosition(10.0f), 100);
}

// What the edits read, and how the intensity edits show it again.
TEST(LightPanelRules, EditsReadNumbersAndShowThemWithAtLeastOneDecimal)
{
    EXPECT_EQ(LightPanelRules::ReadUnit(u"1.7"), 1.0f);
    EXPECT_EQ(Shown(LightPanelRules::ReadUnit(u"1.7")), u"1.0");
    EXPECT_EQ(LightPanelRules::ReadNumber(u"-3"), -3.0f);
    EXPECT_EQ(Shown(-3.0f), u"-3.0");
    EXPECT_EQ(Shown(0.25f), u"0.25");
    EXPECT_EQ(LightPanelRules::ReadUnit(u""), 0.0f);
    EXPECT_EQ(LightPanelRules::ReadUnit(u"-0.5"), 0.0f);
    EXPECT_EQ(LightPanelRules::ReadUnit(u"0.4x"), 0.4f);
    // Not-a-number would pass every clamp.
    EXPECT_EQ(LightPanelRules::ReadUnit(u"nan"), 0.0f);
    EXPECT_EQ(LightPanelRules::ReadNumber(u"inf"), 0.0f);

    const struct
    {
        const char16_t* text;
        uint32_t length;
    } lengths[] = {{u"", 0}, {u"7", 7}, {u"10", 10}, {u"11", 10}, {u"-1", 10}};
    for (const auto& c : lengths)
        EXPECT_EQ(LightPanelRules::ReadShadowLength(c.text), c.length) << VorneTest::ToUtf8(c.text);
}
