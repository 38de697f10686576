// The device's fixed-function lights. Direct3D keeps any number of light indices and lights those that are enabled,
// up to MaxActiveLights at a time; each enabled index is given one of GL's lights for as long as it stays enabled.

#include "d3d9/D3D9Device.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{
// The largest range Direct3D accepts: the square root of the largest float.
constexpr float kMaxRange = 1.8446743e19f;

// What LightEnable creates for an index that was never set: a white directional light along +z.
D3DLIGHT9 DefaultLight()
{
    D3DLIGHT9 light = {};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = {1.0f, 1.0f, 1.0f, 0.0f};
    light.Direction = {0.0f, 0.0f, 1.0f};
    return light;
}

bool IsZero(const D3DVECTOR& v)
{
    return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f;
}

// The checks Direct3D makes before it takes a light. Lights that would divide by zero (no attenuation term at all)
// are refused too: GL would light with infinities.
bool IsValidLight(const D3DLIGHT9& light)
{
    if (light.Type < D3DLIGHT_POINT || light.Type > D3DLIGHT_DIRECTIONAL)
        return false;
    if (light.Type == D3DLIGHT_DIRECTIONAL)
        return !IsZero(light.Direction);
    const bool attenuationValid = light.Attenuation0 >= 0.0f && light.Attenuation1 >= 0.0f &&
                                  light.Attenuation2 >= 0.0f &&
                                  light.Attenuation0 + light.Attenuation1 + light.Attenuation2 > 0.0f;
    if (!(light.Range >= 0.0f && light.Range <= kMaxRange) || !attenuationValid)
        return false;
    if (light.Type == D3DLIGHT_SPOT)
    {
        const float pi = std::numbers::pi_v<float>;
        return !IsZero(light.Direction) && light.Theta >= 0.0f && light.Phi >= light.Theta && light.Phi <= pi;
    }
    return true;
}

void LightColour(GLenum glLight, GLenum name, const D3DCOLORVALUE& c)
{
    const GLfloat rgba[4] = {c.r, c.g, c.b, c.a};
    glLightfv(glLight, name, rgba);
}

// GL's spot cone has one edge and a power of the cosine; Direct3D's falls from full light at Theta / 2 to none at
// Phi / 2 as ((cos a - cos(Phi / 2)) / (cos(Theta / 2) - cos(Phi / 2))) ^ Falloff. The cut-off is the outer edge
// and the power is chosen so that both curves agree halfway between the edges (in cosine).
float SpotExponent(const D3DLIGHT9& light)
{
    const float inner = std::cos(light.Theta * 0.5f);
    const float outer = std::cos(light.Phi * 0.5f);
    const float middle = 0.5f * (inner + outer);
    if (light.Falloff <= 0.0f || inner - outer <= 1.0e-6f || middle <= 0.0f || middle >= 1.0f)
        return 0.0f;
    const float exponent = light.Falloff * std::log(0.5f) / std::log(middle);
    return std::clamp(exponent, 0.0f, 128.0f);
}

// Gives GL one light; GL takes positions and directions through the model-view matrix, which holds the view here.
void SpecifyLight(const D3DLIGHT9& light, uint32_t glSlot)
{
    const GLenum glLight = GL_LIGHT0 + glSlot;
    LightColour(glLight, GL_DIFFUSE, light.Diffuse);
    LightColour(glLight, GL_SPECULAR, light.Specular);
    LightColour(glLight, GL_AMBIENT, light.Ambient);
    const D3DVECTOR& p = light.Position;
    const D3DVECTOR& d = light.Direction;
    if (light.Type == D3DLIGHT_DIRECTIONAL)
    {
        // GL's directional light is a position at infinity: the way towards the light.
        const GLfloat towards[4] = {-d.x, -d.y, -d.z, 0.0f};
        glLightfv(glLight, GL_POSITION, towards);
        glLightf(glLight, GL_CONSTANT_ATTENUATION, 1.0f);
        glLightf(glLight, GL_LINEAR_ATTENUATION, 0.0f);
        glLightf(glLight, GL_QUADRATIC_ATTENUATION, 0.0f);
        glLightf(glLight, GL_SPOT_CUTOFF, 180.0f);
        return;
    }
    const GLfloat position[4] = {p.x, p.y, p.z, 1.0f};
    glLightfv(glLight, GL_POSITION, position);
    glLightf(glLight, GL_CONSTANT_ATTENUATION, light.Attenuation0);
    glLightf(glLight, GL_LINEAR_ATTENUATION, light.Attenuation1);
    glLightf(glLight, GL_QUADRATIC_ATTENUATION, light.Attenuation2);
    if (light.Type == D3DLIGHT_SPOT)
    {
        const GLfloat direction[3] = {d.x, d.y, d.z};
        glLightfv(glLight, GL_SPOT_DIRECTION, direction);
        const float cutoff = std::clamp(light.Phi * 0.5f * 180.0f / std::numbers::pi_v<float>, 0.0f, 90.0f);
        glLightf(glLight, GL_SPOT_CUTOFF, cutoff);
        glLightf(glLight, GL_SPOT_EXPONENT, SpotExponent(light));
    }
    else
    {
        glLightf(glLight, GL_SPOT_CUTOFF, 180.0f);
    }
}
} // namespace

void D3D9Device::ResetLights()
{
    m_Lights.clear();
    m_GLLightUsed.assign(m_Caps.MaxActiveLights, false);
    for (uint32_t slot = 0; slot < m_Caps.MaxActiveLights; ++slot)
        glDisable(GL_LIGHT0 + slot);
}

// Sets one enabled light, or every enabled light when none is named, under the current view.
void D3D9Device::ApplyLights(const DeviceLight* only)
{
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(&m_Transforms[D3DTS_VIEW].m[0][0]);
    if (only != nullptr)
    {
        SpecifyLight(only->light, only->glSlot);
    }
    else
    {
        for (const auto& [index, entry] : m_Lights)
        {
            if (entry.enabled)
                SpecifyLight(entry.light, entry.glSlot);
        }
    }
    ApplyTransform(D3DTS_WORLD);
}

HRESULT D3D9Device::SetLight(DWORD Index, const D3DLIGHT9* pLight)
{
    if (HRESULT forced = Enter(D3D9CALL_SetLight); forced != D3D_OK)
        return forced;
    if (pLight == nullptr || !IsValidLight(*pLight))
        return D3DERR_INVALIDCALL;
    DeviceLight& entry = m_Lights.try_emplace(Index, DeviceLight{*pLight, false, 0}).first->second;
    entry.light = *pLight;
    if (entry.enabled && MakeCurrent())
        ApplyLights(&entry);
    return D3D_OK;
}

HRESULT D3D9Device::GetLight(DWORD Index, D3DLIGHT9* pLight)
{
    if (HRESULT forced = Enter(D3D9CALL_GetLight); forced != D3D_OK)
        return forced;
    const auto entry = m_Lights.find(Index);
    if (pLight == nullptr || entry == m_Lights.end())
        return D3DERR_INVALIDCALL;
    *pLight = entry->second.light;
    return D3D_OK;
}

HRESULT D3D9Device::LightEnable(DWORD Index, BOOL Enable)
{
    if (HRESULT forced = Enter(D3D9CALL_LightEnable); forced != D3D_OK)
        return forced;
    // An index never set gets Direct3D's default light, whether it is switched on or off.
    DeviceLight& light = m_Lights.try_emplace(Index, DeviceLight{DefaultLight(), false, 0}).first->second;
    const bool enable = Enable != FALSE;
    if (light.enabled == enable)
        return D3D_OK;
    if (enable)
    {
        // More lights than the device lights at once are refused rather than silently dropped.
        const auto free = std::find(m_GLLightUsed.begin(), m_GLLightUsed.end(), false);
        if (free == m_GLLightUsed.end())
            return D3DERR_INVALIDCALL;
        *free = true;
        light.glSlot = static_cast<uint32_t>(free - m_GLLightUsed.begin());
        light.enabled = true;
        if (MakeCurrent())
        {
            ApplyLights(&light);
            glEnable(GL_LIGHT0 + light.glSlot);
        }
        return D3D_OK;
    }
    light.enabled = false;
    m_GLLightUsed[light.glSlot] = false;
    if (MakeCurrent())
        glDisable(GL_LIGHT0 + light.glSlot);
    return D3D_OK;
}

HRESULT D3D9Device::GetLightEnable(DWORD Index, BOOL* pEnable)
{
    if (HRESULT forced = Enter(D3D9CALL_GetLightEnable); forced != D3D_OK)
        return forced;
    const auto entry = m_Lights.find(Index);
    if (pEnable == nullptr || entry == m_Lights.end())
        return D3DERR_INVALIDCALL;
    *pEnable = entry->second.enabled ? TRUE : FALSE;
    return D3D_OK;
}
