#pragma once
// The one adapter of the process: what the GL driver can do, learnt once from a probe context, and the answers of
// the Direct3D object's adapter queries (display modes, format checks, capabilities, identifier).

#include "d3d9/D3D9Caps.h"
#include "d3d9/D3D9Types.h"

#include <string>
#include <vector>

constexpr HRESULT D3DOK_NOAUTOGEN = 0x0876086F;

class D3D9Adapter
{
public:
    // Probed on first use; null when no GL context can be made.
    static const D3D9Adapter* Get();

    UINT GetModeCount(D3DFORMAT format) const;
    HRESULT EnumMode(D3DFORMAT format, UINT mode, D3DDISPLAYMODE* pMode) const;
    D3DDISPLAYMODE GetDesktopMode() const;

    HRESULT CheckDeviceType(D3DDEVTYPE type, D3DFORMAT adapterFormat, D3DFORMAT backBufferFormat, BOOL windowed) const;
    HRESULT CheckDeviceFormat(D3DDEVTYPE type, D3DFORMAT adapterFormat, DWORD usage, D3DRESOURCETYPE resource,
                              D3DFORMAT format) const;
    HRESULT CheckMultiSample(D3DDEVTYPE type, D3DFORMAT format, D3DMULTISAMPLE_TYPE samples,
                             DWORD* pQualityLevels) const;
    HRESULT CheckDepthStencilMatch(D3DDEVTYPE type, D3DFORMAT adapterFormat, D3DFORMAT renderTargetFormat,
                                   D3DFORMAT depthStencilFormat) const;
    HRESULT GetCaps(D3DDEVTYPE type, D3DCAPS9& caps) const;
    void GetIdentifier(D3DADAPTER_IDENTIFIER9& identifier) const;

    // Replaces the listed display modes (tests of code that picks among them); an empty list restores the
    // adapter's own.
    static void OverrideModes(const std::vector<D3DDISPLAYMODE>& modes);

    // The devices this layer creates: hardware and reference run on the same GL driver; no software device exists.
    static HRESULT CheckDevType(D3DDEVTYPE type);
    // The current context's version and renderer, as its driver names them.
    static std::string DescribeContext();

    UINT GLMajor() const { return m_GLMajor; }
    UINT GLMinor() const { return m_GLMinor; }
    bool HasRangeFog() const { return m_HasFogDistance; }
    bool HasAnisotropy() const { return m_MaxAnisotropy > 1; }
    UINT MaxRenderSize() const { return m_MaxRenderbufferSize; }
    bool IsRenderTargetFormat(D3DFORMAT format) const;
    bool IsDepthFormat(D3DFORMAT format) const;

private:
    struct FormatSupport
    {
        D3DFORMAT format;
        bool texture;
        bool renderTarget;
        bool depth;
    };

    // False with the driver's answer when no context of 3.0 or later can be had.
    bool Probe(std::string& failure);
    void ProbeFormats();
    const FormatSupport* FindSupport(D3DFORMAT format) const;
    std::vector<D3DDISPLAYMODE> Modes(D3DFORMAT format) const;

    UINT m_GLMajor = 0;
    UINT m_GLMinor = 0;
    std::string m_Version;
    std::string m_Renderer;
    std::string m_Vendor;
    UINT m_DriverMajor = 0;
    UINT m_DriverMinor = 0;
    bool m_HasFogDistance = false;
    bool m_HasMirrorClamp = false;
    UINT m_MaxTextureSize = 0;
    UINT m_Max3DTextureSize = 0;
    UINT m_MaxRenderbufferSize = 0;
    UINT m_MaxLights = 0;
    UINT m_MaxTextureUnits = 0;
    UINT m_MaxClipPlanes = 0;
    UINT m_MaxDrawBuffers = 0;
    UINT m_MaxSamples = 0;
    UINT m_MaxAnisotropy = 1;
    UINT m_MaxVertexUniformVectors = 0;
    UINT m_MaxAttribStride = 2048;
    float m_MaxPointSize = 1.0f;
    std::vector<FormatSupport> m_Formats;
};
