#pragma once
// The environment map of the lakes: a cube map made from one square source texture (the same image on every face)
// or drawn from the sky dome and sky box around the eye, a sphere map of the same size, and the mesh
// that maps cube-map directions onto the sphere map.

#include "game/SkyBox.h"
#include "game/SkyDome.h"
#include "V_Rasterizer/buffers/V_IndexBufferManager.h"
#include "V_Rasterizer/buffers/V_VertexBufferManager.h"
#include "V_Rasterizer/materials/V_Material.h"
#include "V_Standard/math/V_Vector.h"

#include <cstdint>
#include <optional>

class LevelEnvmap
{
public:
    // Position and one three-component texture coordinate.
    static constexpr DWORD kVertexFormat = D3DFVF_XYZ | D3DFVF_TEX1 | D3DFVF_TEXCOORDSIZE3(0);
    static constexpr uint32_t kVertexSize = 24;

    LevelEnvmap();
    ~LevelEnvmap();
    LevelEnvmap(const LevelEnvmap&) = delete;
    LevelEnvmap& operator=(const LevelEnvmap&) = delete;

    void Reset();
    void CreateBuffers();
    // The source must be square, a power of two wide and 32 bits a pixel.
    void CreateFromTexture(int32_t textureID);
    void CreateRenderTargets(uint32_t sideLength);
    void BuildSphereMapMesh();
    // Draws the sky around the current eye into the six faces of a cube map made by CreateRenderTargets.
    void RenderSkyToCubeMap();
    // The same, unless the faces already show the sky as it is: the eye, the dome and the box, and everything they
    // draw with, as at the last drawing, and no pixels lost since. True when it drew.
    bool RenderSkyToCubeMapIfChanged();
    // Draws the sky around the eye into the current render target: the dome, then the box; each draws only when
    // enabled.
    void RenderCubeFace(const V_Vector& eye);
    // Rebuilds the mesh a device reset emptied; a cube map drawn from the sky comes back with the next frame.
    void RestoreDeviceObjects();

    HVTEXTURE GetCubeMap() const { return m_hCubeMap; }
    HVTEXTURE GetSphereMap() const { return m_hSphereMap; }
    HVVERTEXBUFFER GetVertexBuffer() const { return m_hVertexBuffer; }
    HVINDEXBUFFER GetIndexBuffer() const { return m_hIndexBuffer; }
    uint32_t GetNumVertices() const { return m_NumVertices; }
    uint32_t GetNumIndices() const { return m_NumIndices; }
    uint32_t GetSideLength() const { return m_SideLength; }

    SkyBox* m_pSkyBox = nullptr;
    SkyDome* m_pSkyDome = nullptr;

private:
    // What the cube map's faces were last drawn from.
    struct SkyShown
    {
        V_Vector eye;
        const SkyDome* dome;
        const SkyBox* box;
        std::optional<SkyDome::Look> domeLook;
        std::optional<SkyBox::Look> boxLook;
        bool operator==(const SkyShown&) const = default;
    };
    SkyShown CurrentSky() const;
    void ReleaseTextures();

    std::optional<SkyShown> m_SkyShown;

    HVTEXTURE m_hCubeMap = nullptr;
    HVTEXTURE m_hSphereMap = nullptr;
    HVVERTEXBUFFER m_hVertexBuffer = nullptr;
    HVINDEXBUFFER m_hIndexBuffer = nullptr;
    HVMATERIAL m_hMaterial = nullptr;
    uint32_t m_NumColumns = 30;
    uint32_t m_NumRows = 15;
    uint32_t m_NumVertices = 450;
    uint32_t m_NumIndices = 2436;
    uint32_t m_SideLength = 0;
};
