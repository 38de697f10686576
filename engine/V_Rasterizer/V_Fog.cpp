/*
 * Keeps the device's fog settings in step with a cache in m_RenderStates, so that an unchanged
 * value costs no device call. Setters return the earlier value, and those that test the device
 * call themselves return false or 0 when it fails. Density and distances also go to
 * V_ShaderEffectManager. SetDefaultFogStates seeds the cache and then runs the setters to bring
 * device and cache to a known start.
 */
#include "V_Rasterizer/V_Rasterizer.h"

#include "V_Rasterizer/materials/V_ShaderEffectManager.h"

#include <bit>

bool V_Rasterizer::EnableFog(bool enable)
{
    const bool previous = m_RenderStates.m_Fog;
    if (enable == previous)
        return previous;
    m_RenderStates.m_Fog = enable;
    return SetRenderState(D3DRS_FOGENABLE, enable ? TRUE : FALSE, 207) ? previous : false;
}

bool V_Rasterizer::EnableRangeFog(bool enable)
{
    if (!IsRangeFogSupported())
        return false;
    const bool previous = m_RenderStates.m_RangeFog;
    if (enable == previous)
        return previous;
    m_RenderStates.m_RangeFog = enable;
    return SetRenderState(D3DRS_RANGEFOGENABLE, enable ? TRUE : FALSE, 208) ? previous : false;
}

V_Color V_Rasterizer::SetFogColor(const V_Color& color)
{
    return SetCachedState(m_RenderStates.m_FogColor, color, D3DRS_FOGCOLOR, color.GetPacked(), 209);
}

DWORD V_Rasterizer::SetFogMode(DWORD mode)
{
    const DWORD previous = m_RenderStates.m_FogMode;
    if (mode == previous)
        return previous;
    m_RenderStates.m_FogMode = mode;
    if (!SetRenderState(D3DRS_FOGVERTEXMODE, mode, 210))
        return 0;
    // The engine fogs per vertex only.
    if (m_RenderStates.m_FogTableMode != D3DFOG_NONE)
    {
        if (!SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_NONE, 211))
            return 0;
        // Recorded only after the device accepted it, so that a later mode change tries again.
        m_RenderStates.m_FogTableMode = D3DFOG_NONE;
    }
    return previous;
}

float V_Rasterizer::SetFogDensity(float density)
{
    // The device takes floats as raw bits in a DWORD: 1.0f is sent as 0x3F800000, not as 1.
    const float previous =
        SetCachedState(m_RenderStates.m_FogDensity, density, D3DRS_FOGDENSITY, std::bit_cast<DWORD>(density), 212);
    // Whether the device call failed or not.
    V_ShaderEffectManager::SetFogDensity(density);
    return previous;
}

// Start and end are compared separately: with 10 and 100 cached, a call with 10 and 200 sends only
// the end. If setting the start fails, the end is not touched.
void V_Rasterizer::SetFogDistances(float start, float end)
{
    if (start != m_RenderStates.m_FogStart)
    {
        m_RenderStates.m_FogStart = start;
        if (!SetRenderState(D3DRS_FOGSTART, std::bit_cast<DWORD>(start), 213))
            return;
        V_ShaderEffectManager::SetFogStart(start);
    }
    if (end != m_RenderStates.m_FogEnd)
    {
        m_RenderStates.m_FogEnd = end;
        if (SetRenderState(D3DRS_FOGEND, std::bit_cast<DWORD>(end), 214))
            V_ShaderEffectManager::SetFogEnd(end);
    }
}

void V_Rasterizer::SetFogDistances(float start, float end, float& previousStart, float& previousEnd)
{
    previousStart = m_RenderStates.m_FogStart;
    previousEnd = m_RenderStates.m_FogEnd;
    SetFogDistances(start, end);
}

float V_Rasterizer::SetFogStart(float start)
{
    const float previous = m_RenderStates.m_FogStart;
    SetFogDistances(start, m_RenderStates.m_FogEnd);
    return previous;
}

float V_Rasterizer::SetFogEnd(float end)
{
    const float previous = m_RenderStates.m_FogEnd;
    SetFogDistances(m_RenderStates.m_FogStart, end);
    return previous;
}

void V_Rasterizer::SetDefaultFogStates()
{
    // Each cached value is made to differ from the one set below, because a setter skips the
    // device when they match. Changing a default means checking that its seed still differs.
    V_RenderStateSet& c = m_RenderStates;
    c.m_Fog = true;
    // Without range fog the setter below changes nothing, so the cache must not claim it on.
    c.m_RangeFog = IsRangeFogSupported();
    c.m_FogColor = V_COLOR_WHITE;
    c.m_FogMode = D3DFOG_NONE;
    c.m_FogTableMode = D3DFOG_LINEAR;
    c.m_FogDensity = 0.0f;
    c.m_FogStart = 0.0f;
    c.m_FogEnd = 0.0f;

    EnableFog(false);
    EnableRangeFog(false);
    SetFogColor(V_COLOR_BLUE);
    SetFogMode(D3DFOG_LINEAR);
    SetFogDensity(1.0f);
    SetFogDistances(10.0f, 100.0f);
}
