#pragma once
// Direct3D's fixed-function states, their defaults, and how each reaches GL. Several GL calls depend on more than
// one Direct3D state (blending, stencil, fog), so a change re-applies its whole group from the device's table.

#include "d3d9/D3D9Types.h"

struct GLStateTarget
{
    // Bits of the bound depth buffer: a depth bias is a fraction of the depth range, GL's offset counts steps.
    uint32_t depthBits = 24;
    bool rangeFog = false;
};

class GLStateMap
{
public:
    // The conventions that hold for the device's whole life: depth 0..1, clockwise front faces, flat shading from
    // the first vertex, tightly packed pixel rows.
    static void InitContext();

    static bool IsRenderState(DWORD state);
    // states has D3D9_RENDERSTATE_LIMIT entries. The depth test starts on only with an automatic depth buffer.
    static void DefaultRenderStates(DWORD* states, bool depthBuffer);
    static void ApplyRenderState(D3DRENDERSTATETYPE state, const DWORD* states, const GLStateTarget& target);
    static void ApplyAllRenderStates(const DWORD* states, const GLStateTarget& target);

    static bool IsTextureStageState(DWORD type);
    // states has D3D9_TEXTURESTAGESTATE_LIMIT entries.
    static void DefaultTextureStageStates(DWORD stage, DWORD* states);

    static bool IsSamplerState(DWORD type);
    // states has D3D9_SAMPLERSTATE_LIMIT entries.
    static void DefaultSamplerStates(DWORD* states);
    static void ApplySamplerStates(uint32_t samplerObject, const DWORD* states, uint32_t maxAnisotropy);

    static DWORD FloatBits(float value);
    static float BitsFloat(DWORD bits);
    // Red, green, blue and alpha of a packed ARGB colour, each 0..1.
    static void ColourFloats(D3DCOLOR colour, float* rgba);
};
