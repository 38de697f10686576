/*
 * Holds the parameters of a point, spot or directional light, saves and loads them, and converts
 * them for Direct3D. The type governs the rest: setters ignore values their type does not use, and
 * SetType resets the whole light, so it has to come before the other setters. FillDirect3DLight
 * produces the device structure, applying intensity, colour scale and, when enabled, reflection.
 * The view and projection methods treat a spot or directional light as a camera; a point light
 * gets zero vectors and identity matrices.
 */
#include "V_Rasterizer/scene/V_Light.h"

#include "V_Rasterizer/V_Rasterizer.h"
#include "V_Rasterizer/scene/V_LightManager.h"
#include "V_Standard/files/V_File.h"
#include "V_Standard/files/V_FileFields.h"
#include "V_Standard/system/V_Assert.h"

#include <algorithm>
#include <numbers>

namespace
{
constexpr float kPi = std::numbers::pi_v<float>;
// The largest range: the square root of the largest float, as the device accepts.
constexpr float kMaxRange = 1.8446743e19f;
// Below this angle to the vertical, GetViewVectors treats the light as looking straight up or
// down.
constexpr float kNearlyParallelDegrees = 0.1f;

D3DCOLORVALUE DeviceColour(const V_ColorFloat& colour, float scale)
{
    // Alpha is passed on unscaled.
    return {colour.r * scale, colour.g * scale, colour.b * scale, colour.a};
}

D3DVECTOR DeviceVector(const V_Vector& v)
{
    return {v.x, v.y, v.z};
}
} // namespace

V_Light::V_Light()
{
    m_Diffuse = V_ColorFloat();
    m_Specular = V_ColorFloat();
    m_Ambient = V_ColorFloat();
    m_Position.Clear();
    m_Direction.Clear();
    V_Light::SetDefaults();
}

V_Light::~V_Light()
{
    // The qualified call names this class's own version, as in the constructor.
    V_Light::SetDefaults();
}

void V_Light::SetDefaults()
{
    m_IsEnabled = false;
    m_IsActive = false;
    m_ExtraFlag = false;
    m_AuxFlag = false;
    m_IsPrimary = false;
    m_SortKey = 0;
    m_Intensity = 1.0f;
    m_Type = V_LIGHT_TYPE_POINT;
    m_Diffuse.Set(1.0f, 1.0f, 1.0f, 0.0f);
    m_Specular.Set(0.0f, 0.0f, 0.0f, 0.0f);
    m_Ambient.Set(0.0f, 0.0f, 0.0f, 0.0f);
    m_Position.Set(0.0f, 0.0f, 0.0f);
    m_Direction.Set(0.0f, 1.0f, 0.0f);
    m_Range = 10.0f;
    m_ExtraValue = 0;
    m_Attenuation0 = 0.0f;
    // With just the linear term set, Direct3D divides the light by the distance: a quarter is left
    // at 4 units.
    m_Attenuation1 = 1.0f;
    m_Attenuation2 = 0.0f;
    m_InnerAngle = kPi / 16.0f;
    m_OuterAngle = kPi / 8.0f;
    m_Falloff = 1.0f;
    m_CylinderParameters[0] = 0.5f;
    m_CylinderParameters[1] = 1.0f;
    m_ColorScale = 1.0f;
}

bool V_Light::SetType(V_LIGHT_TYPE type)
{
    // This also clears the enabled flag and the sort key, so a caller that wants to keep them must
    // set them again.
    SetDefaults();
    m_Type = type;
    if (type == V_LIGHT_TYPE_DIRECTIONAL)
    {
        m_Position.Set(0.0f, 0.0f, 0.0f);
        // A directional light has no place or reach, so its range is the largest one; SetPosition
        // and SetRange then leave these values alone.
        m_Range = kMaxRange;
        m_Falloff = 0.0f;
        m_InnerAngle = 0.0f;
        m_OuterAngle = 0.0f;
        m_CylinderParameters[0] = 0.0f;
        m_CylinderParameters[1] = 0.0f;
    }
    return true;
}

void V_Light::SetPosition(const V_Vector& position)
{
    if (m_Type != V_LIGHT_TYPE_DIRECTIONAL)
        m_Position = position;
}

void V_Light::SetDirection(const V_Vector& direction)
{
    if (m_Type == V_LIGHT_TYPE_POINT)
        return;
    m_Direction = direction;
    // A zero vector has no direction to normalise, so it falls back to the default +y and the
    // stored direction keeps unit length.
    if (m_Direction.IsZero())
        m_Direction.Set(0.0f, 1.0f, 0.0f);
    else
        m_Direction.Normalize();
}

void V_Light::SetRange(float range)
{
    if (m_Type != V_LIGHT_TYPE_DIRECTIONAL)
        m_Range = std::clamp(range, 0.0f, kMaxRange);
}

bool V_Light::operator!=(const V_Light& other) const
{
    // Comparison looks at the sort key alone: two lights with different colours or positions are
    // equal when their keys match.
    return m_SortKey != other.m_SortKey;
}

bool V_Light::operator==(const V_Light& other) const
{
    return m_SortKey == other.m_SortKey;
}

bool V_Light::operator<(const V_Light& other) const
{
    return m_SortKey < other.m_SortKey;
}

bool V_Light::operator>(const V_Light& other) const
{
    return m_SortKey > other.m_SortKey;
}

void V_Light::SetAttenuation0(float value)
{
    // Negative factors become 0, here and in the next two setters, because they could make the
    // attenuation divisor zero or negative.
    m_Attenuation0 = std::max(value, 0.0f);
}

void V_Light::SetAttenuation1(float value)
{
    m_Attenuation1 = std::max(value, 0.0f);
}

void V_Light::SetAttenuation2(float value)
{
    m_Attenuation2 = std::max(value, 0.0f);
}

void V_Light::SetInnerAngle(float radians)
{
    if (m_Type != V_LIGHT_TYPE_SPOT)
        return;
    m_InnerAngle = std::clamp(radians, 0.0f, kPi);
    // Direct3D expects the inner cone to lie within the outer one, so the outer angle grows when
    // needed: with the outer at pi / 8, an inner of pi / 4 makes both pi / 4.
    m_OuterAngle = std::max(m_OuterAngle, m_InnerAngle);
}

void V_Light::SetOuterAngle(float radians)
{
    if (m_Type != V_LIGHT_TYPE_SPOT)
        return;
    m_OuterAngle = std::clamp(radians, 0.0f, kPi);
    // Here the inner angle gives way, so the last value set wins, within 0 to pi.
    m_InnerAngle = std::min(m_InnerAngle, m_OuterAngle);
}

void V_Light::SetFalloff(float falloff)
{
    if (m_Type == V_LIGHT_TYPE_SPOT)
        m_Falloff = falloff;
}

void V_Light::SetCylinderInner(float value)
{
    if (m_Type != V_LIGHT_TYPE_SPOT)
        return;
    m_CylinderParameters[0] = value;
    // The pair stays ordered like the cone angles, but its values are not clamped: from 0.5 and 1,
    // an inner value of 2 gives 2 and 2.
    m_CylinderParameters[1] = std::max(m_CylinderParameters[1], value);
}

void V_Light::SetCylinderOuter(float value)
{
    if (m_Type != V_LIGHT_TYPE_SPOT)
        return;
    m_CylinderParameters[1] = value;
    m_CylinderParameters[0] = std::min(m_CylinderParameters[0], value);
}

void V_Light::SetIntensity(float intensity)
{
    m_Intensity = std::clamp(intensity, 0.0f, 1.0f);
}

void V_Light::SetRgb(V_ColorFloat& color, float red, float green, float blue)
{
    // Alpha is left as it was, so setting a colour does not disturb it.
    color.r = red;
    color.g = green;
    color.b = blue;
}

void V_Light::SetRgb(V_ColorFloat& color, const V_Color& packed)
{
    // Bytes map to the range 0 to 1: 255 gives 1 and 51 gives 0.2.
    SetRgb(color, static_cast<float>(packed.GetRed()) / 255.0f, static_cast<float>(packed.GetGreen()) / 255.0f,
           static_cast<float>(packed.GetBlue()) / 255.0f);
}

void V_Light::GetRgb(const V_ColorFloat& color, float& red, float& green, float& blue)
{
    red = color.r;
    green = color.g;
    blue = color.b;
}

V_Color V_Light::GetRgb(const V_ColorFloat& color)
{
    return V_Color(color.r, color.g, color.b, 0.0f);
}

bool V_Light::Write(V_File& file) const
{
    // ReadFields takes the fields in this order. The active, auxiliary and primary flags and the
    // colour scale are not saved, so a loaded light has their defaults.
    return V_WriteU32(file, V_LIGHT_RECORD_VERSION) && V_WriteU8(file, m_IsEnabled ? 1 : 0) &&
           V_WriteU32(file, m_SortKey) && V_WriteF32(file, m_Intensity) && V_WriteU32(file, m_Type) &&
           m_Diffuse.WriteToFile(file) && m_Specular.WriteToFile(file) && m_Ambient.WriteToFile(file) &&
           V_WriteVector(file, m_Position) && V_WriteVector(file, m_Direction) && V_WriteF32(file, m_Range) &&
           V_WriteF32(file, m_Attenuation0) && V_WriteF32(file, m_Attenuation1) && V_WriteF32(file, m_Attenuation2) &&
           V_WriteF32(file, m_InnerAngle) && V_WriteF32(file, m_OuterAngle) && V_WriteF32(file, m_Falloff) &&
           V_WriteU8(file, m_ExtraFlag ? 1 : 0) && V_WriteU32(file, m_ExtraValue) &&
           V_WriteF32s(file, m_CylinderParameters, 2);
}

// A record that cannot be read whole leaves the light as it was: a half-read light would reach the device with
// another light's values mixed into the defaults.
bool V_Light::Read(V_File& file)
{
    // The copy must be taken before SetDefaults wipes the fields. Starting from defaults gives
    // sensible values to whatever an older record does not contain.
    const V_Light before = *this;
    SetDefaults();
    if (ReadFields(file))
        return true;
    V_Light::operator=(before);
    return false;
}

bool V_Light::ReadFields(V_File& file)
{
    // Fields are read straight into the light, so a failure can leave some of them changed; Read
    // undoes that by restoring its copy.
    uint32_t version = 0;
    if (!V_ReadU32(file, version) || version < 1 || version > V_LIGHT_RECORD_VERSION)
        return false;
    uint8_t enabled = 0;
    if (!V_ReadU8(file, enabled) || !V_ReadU32(file, m_SortKey) || !V_ReadF32(file, m_Intensity) ||
        !V_ReadU32(file, m_Type))
        return false;
    m_IsEnabled = enabled != 0;
    // The type picks the device light and the projection; an unknown one would be refused by the device.
    if (m_Type < V_LIGHT_TYPE_POINT || m_Type > V_LIGHT_TYPE_DIRECTIONAL)
        return false;
    if (!m_Diffuse.ReadFromFile(file) || !m_Specular.ReadFromFile(file) || !m_Ambient.ReadFromFile(file) ||
        !V_ReadVector(file, m_Position) || !V_ReadVector(file, m_Direction) || !V_ReadF32(file, m_Range) ||
        !V_ReadF32(file, m_Attenuation0) || !V_ReadF32(file, m_Attenuation1) || !V_ReadF32(file, m_Attenuation2) ||
        !V_ReadF32(file, m_InnerAngle) || !V_ReadF32(file, m_OuterAngle) || !V_ReadF32(file, m_Falloff))
        return false;
    // Version 1 ends here, version 2 adds the extra flag and value, and version 3 adds the two
    // cylinder parameters. A version 1 light keeps the cylinder defaults 0.5 and 1.
    if (version < 2)
        return true;
    uint8_t extraFlag = 0;
    if (!V_ReadU8(file, extraFlag) || !V_ReadU32(file, m_ExtraValue))
        return false;
    m_ExtraFlag = extraFlag != 0;
    if (version < 3)
        return true;
    return V_ReadF32s(file, m_CylinderParameters, 2);
}

void V_Light::FillDirect3DLight(D3DLIGHT9& light) const
{
    // Zeroing first matters for the paths below that leave some or all attenuation fields unset.
    light = {};
    // The cast does no translation, so the V_LIGHT_TYPE values must keep the numbering of
    // D3DLIGHTTYPE.
    light.Type = static_cast<D3DLIGHTTYPE>(m_Type);
    const float scale = m_ColorScale * m_Intensity;
    light.Diffuse = DeviceColour(m_Diffuse, scale);
    light.Specular = DeviceColour(m_Specular, scale);
    light.Ambient = DeviceColour(m_Ambient, scale);
    // Copies are mirrored, not the members, so the light does not flip back and forth from one
    // call to the next.
    V_Vector position = m_Position;
    V_Vector direction = m_Direction;
    if (V_LightManager::IsLightReflectionEnabled())
    {
        // A direction is mirrored as the difference of two mirrored points.
        V_Vector origin;
        V_Rasterizer::ReflectPoint(position);
        V_Rasterizer::ReflectPoint(origin);
        V_Rasterizer::ReflectPoint(direction);
        // Subtracting the mirrored origin removes the plane's offset. For a mirror at z = 5, the
        // origin goes to z = 10 and the direction (0, 0, -1) to z = 11, which leaves (0, 0, 1).
        direction -= origin;
    }
    light.Position = DeviceVector(position);
    light.Direction = DeviceVector(direction);
    // Intensity shrinks the reach as well as the colours: range 10 at intensity 0.5 becomes 5. The
    // colour scale does not affect it.
    light.Range = m_Range * m_Intensity;
    light.Falloff = m_Falloff * m_Intensity;
    light.Theta = m_InnerAngle;
    light.Phi = m_OuterAngle;
    // Direct3D does not attenuate directional lights, so the factors stay 0.
    if (m_Type == V_LIGHT_TYPE_DIRECTIONAL)
        return;
    if (m_Attenuation0 != 0.0f || m_Attenuation1 != 0.0f || m_Attenuation2 != 0.0f)
    {
        light.Attenuation0 = m_Attenuation0;
        light.Attenuation1 = m_Attenuation1;
        light.Attenuation2 = m_Attenuation2;
    }
    else
    {
        // Direct3D divides by the sum of the attenuation terms, so all three at 0 would mean
        // dividing by zero. A small constant term gives a finite factor of 1 / 0.01 = 100.
        light.Attenuation0 = 0.01f;
    }
}

void V_Light::GetViewVectors(V_Vector& eye, V_Vector& direction, V_Vector& up) const
{
    if (m_Type == V_LIGHT_TYPE_POINT)
    {
        eye.Clear();
        direction.Clear();
        up.Clear();
        return;
    }
    eye = m_Position;
    direction = m_Direction;
    direction.Normalize();
    up.Set(0.0f, 0.0f, 1.0f);
    // Looking straight up or down, the world's up cannot be the camera's.
    if (up.GetAngleBetween(direction) * V_RADIANS_TO_DEGREES < kNearlyParallelDegrees)
        up.Set(0.0f, -1.0f, 0.0f);
    // Tested against a fixed downward vector, because up may have been replaced just above. An up
    // vector parallel to the direction would leave the view matrix without a sideways axis.
    if (V_Vector(0.0f, 0.0f, -1.0f).GetAngleBetween(direction) * V_RADIANS_TO_DEGREES < kNearlyParallelDegrees)
        up.Set(0.0f, 1.0f, 0.0f);
}

void V_Light::GetViewMatrix(V_Matrix& view) const
{
    if (m_Type == V_LIGHT_TYPE_POINT)
    {
        view.SetIdentity();
        return;
    }
    V_Vector eye;
    V_Vector direction;
    V_Vector up;
    GetViewVectors(eye, direction, up);
    V_Rasterizer::BuildViewMatrix(direction, view, eye, up);
}

void V_Light::GetProjectionParameters(V_ProjectionParameters& parameters, bool& isOrthographic) const
{
    isOrthographic = false;
    // The caller's parameters are left untouched for a point light.
    if (m_Type == V_LIGHT_TYPE_POINT)
        return;
    parameters.m_Near = 0.1f;
    parameters.m_Far = m_Range;
    if (m_Type == V_LIGHT_TYPE_SPOT)
    {
        // In Direct3D the outer angle spans the full cone, so a square view with this field of
        // view just encloses it.
        parameters.m_FieldOfView = m_OuterAngle;
        parameters.m_AspectRatio = 1.0f;
        return;
    }
    V_ASSERT(m_Type == V_LIGHT_TYPE_DIRECTIONAL);
    isOrthographic = true;
    // The parallel view is 2 units wide and high, reaching 1 unit to each side of its axis.
    parameters.m_Width = 2.0f;
    parameters.m_Height = 2.0f;
}

void V_Light::GetProjectionMatrix(V_Matrix& projection) const
{
    if (m_Type == V_LIGHT_TYPE_POINT)
    {
        projection.SetIdentity();
        return;
    }
    V_ProjectionParameters parameters;
    bool isOrthographic = false;
    GetProjectionParameters(parameters, isOrthographic);
    // The flag from GetProjectionParameters picks the builder: directional lights project in
    // parallel, spot lights in perspective.
    if (isOrthographic)
        V_Rasterizer::BuildOrthographicProjectionMatrix(parameters, projection);
    else
        V_Rasterizer::BuildProjectionMatrix(parameters, projection);
}
