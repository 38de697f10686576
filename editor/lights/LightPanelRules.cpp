/*
 * Converts between what the lighting panel shows and what the lights store, without touching a
 * window or keeping state. The sun's angles are read from the direction its light travels; the
 * setters replace one spherical angle of that direction and return the opposite vector. The
 * point-light sliders share one table that ties a control to a key-frame field and both scales.
 * The text readers turn empty or non-finite input into 0 before any limit is applied.
 */
#include "editor/lights/LightPanelRules.h"

#include "editor/resources/LightDialogResources.h"

#include "V_Standard/text/V_WideChar.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{
constexpr float kPanelDegreesPerRadian = 57.29578f;
constexpr float kPanelRadiansPerDegree = 0.017453292f;
constexpr float kPanelPi = std::numbers::pi_v<float>;
// AutoSize looks for the tenth of the light's strength within this distance, to this precision.
constexpr float kAutoSizeReach = 64.0f;
constexpr float kAutoSizePrecision = 0.01f;
constexpr float kAutoSizeFactor = 0.1f;

// The sun vector of a sunlight direction with one spherical angle replaced.
V_Vector PanelSunVectorWith(const V_Vector& sunDirection, float V_SphereCoord::*angle, float radians)
{
    V_SphereCoord sphere;
    sphere.SetFromVector(sunDirection);
    sphere.*angle = radians;
    V_Vector direction;
    direction.SetFromSphereCoord(sphere);
    // The angles describe the way the light travels, while the callers store the vector toward the
    // sun, hence the sign.
    return -direction;
}
} // namespace

// The two scales of a row are reciprocals and must change together: radius positions 0 to 640
// stand for 0.0 to 64.0.
const LightPanelRules::Trackbar LightPanelRules::kTrackbars[kNumTrackbars] = {
    {IDC_LIGHT_INTENSITY, -100, 100, 0.1f, 10.0f, &Editor_LightKeyFrame::m_Intensity},
    {IDC_LIGHT_RADIUS, 0, 640, 0.1f, 10.0f, &Editor_LightKeyFrame::m_Radius},
    {IDC_LIGHT_CONSTANT, 0, 100, 0.1f, 10.0f, &Editor_LightKeyFrame::m_ConstantAttenuation},
    {IDC_LIGHT_LINEAR, 0, 500, 0.01f, 100.0f, &Editor_LightKeyFrame::m_LinearAttenuation},
    {IDC_LIGHT_QUADRATIC, 0, 100, 0.01f, 100.0f, &Editor_LightKeyFrame::m_QuadraticAttenuation},
};

void LightPanelRules::GetHeadingAndPitch(const V_Vector& sunDirection, int32_t& heading, int32_t& pitch)
{
    const float theta = std::atan2(sunDirection.y, sunDirection.x);
    // atan2 needs no unit vector. Light falling straight down has phi = pi and shows as pitch 0;
    // level light has pi / 2 and shows as 90.
    const float phi = std::atan2(std::sqrt(sunDirection.x * sunDirection.x + sunDirection.y * sunDirection.y),
                                 sunDirection.z);
    // The angle runs from -180 to 180 here, so negative ones gain a full turn: direction (0, -1,
    // 0) gives -90, then 270.
    float degrees = (theta + kPanelPi) * kPanelDegreesPerRadian - 180.0f;
    if (degrees < 0.0f)
        degrees += 360.0f;
    heading = static_cast<int32_t>(degrees);
    pitch = static_cast<int32_t>((kPanelPi - phi) * kPanelDegreesPerRadian);
}

V_Vector LightPanelRules::SetPitch(const V_Vector& sunDirection, int32_t pitch)
{
    const int32_t degrees = std::clamp(pitch, kMinPitch, kMaxPitch);
    return PanelSunVectorWith(sunDirection, &V_SphereCoord::phi, kPanelPi - static_cast<float>(degrees) * kPanelRadiansPerDegree);
}

V_Vector LightPanelRules::SetHeading(const V_Vector& sunDirection, float heading)
{
    const float degrees = std::clamp(heading, 0.0f, static_cast<float>(kMaxHeading));
    return PanelSunVectorWith(sunDirection, &V_SphereCoord::theta, degrees * kPanelRadiansPerDegree);
}

const LightPanelRules::Trackbar* LightPanelRules::FindTrackbar(UINT id)
{
    for (const Trackbar& trackbar : kTrackbars)
        if (trackbar.m_ID == id)
            return &trackbar;
    return nullptr;
}

float LightPanelRules::ToField(const Trackbar& trackbar, int32_t position)
{
    return static_cast<float>(position) * trackbar.m_ToField;
}

int32_t LightPanelRules::ToPosition(const Trackbar& trackbar, float value)
{
    return static_cast<int32_t>(value * trackbar.m_ToPosition);
}

float LightPanelRules::ComputeAutoSizeRadius(float constant, float linear, float quadratic, float radius)
{
    if (constant == 0.0f && linear == 0.0f && quadratic == 0.0f)
        return radius;
    float low = 0.0f;
    float high = kAutoSizeReach;
    // Bisection, thirteen halvings from 64 to below the precision. With constant 0, linear 1 and
    // quadratic 0 the middles 32, 16, 8, 12 and 10 close in on a radius just above 10.
    do
    {
        const float middle = (low + high) * 0.5f;
        if (1.0f / (constant + middle * (linear + quadratic * middle)) < kAutoSizeFactor)
            high = middle;
        else
            low = middle;
    } while (std::fabs(low - high) >= kAutoSizePrecision);
    return (low + high) * 0.5f;
}

int32_t LightPanelRules::AutoSizePosition(float radius)
{
    // The fraction goes before the scaling: 12.5 gives 120, where ToPosition gives 125.
    return static_cast<int32_t>(radius) * 10;
}

float LightPanelRules::ReadNumber(const char16_t* text)
{
    if (text == nullptr || *text == 0)
        return 0.0f;
    // "nan" would slip past every clamp, and "inf" would reach the lights as it is.
    const auto value = static_cast<float>(V_wcstod(text, nullptr));
    return std::isfinite(value) ? value : 0.0f;
}

float LightPanelRules::ReadUnit(const char16_t* text)
{
    return std::clamp(ReadNumber(text), 0.0f, 1.0f);
}

uint32_t LightPanelRules::ReadShadowLength(const char16_t* text)
{
    // A negative number wraps when cast: -1 becomes 4294967295, which the limit below turns into
    // 10.
    const auto length = static_cast<uint32_t>(text == nullptr ? 0 : V_wcstol(text, nullptr, 10));
    return std::min(length, static_cast<uint32_t>(kMaxShadowLength));
}

V_String LightPanelRules::FormatNumber(float value)
{
    V_String text;
    text.SetDouble(value, 5);
    return text;
}
