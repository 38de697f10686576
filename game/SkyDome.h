#pragma once
// The sky of a terrain layer that uses a dome: a unit hemisphere of rings and segments drawn around the eye, with a
// base sky texture and a cloudy sky texture that scroll with the wind and are blended by the humidity.

#include "V_Rasterizer/buffers/V_IndexBufferManager.h"
#include "V_Rasterizer/buffers/V_VertexBufferManager.h"
#include "V_Rasterizer/materials/V_Material.h"
#include "V_Standard/math/V_Color.h"
#include "V_Standard/math/V_Vector.h"

#include <cstdint>

class SkyDome
{
public:
    // The sky texture a new dome starts with, and the archive material that combines its two textures.
    static constexpr int32_t kDefaultSkyTextureID = 877;
    static constexpr uint32_t kSkyDomeMaterialID = 18;
    // Position, diffuse colour and two pairs of texture coordinates.
    static constexpr DWORD kVertexFormat = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX2;
    static constexpr uint32_t kVertexSize = 32;

    SkyDome();
    ~SkyDome();
    SkyDome(const SkyDome&) = delete;
    SkyDome& operator=(const SkyDome&) = delete;

    void Reset();
    bool Create();
    bool CreateMaterial();
    bool BuildGeometry();
    // Rebuilds what a device reset emptied: the dynamic buffers come back without their vertices and indices.
    bool RestoreDeviceObjects();
    void SetBaseSkyTexture(int32_t textureID);
    void SetCloudySkyTexture(int32_t textureID);
    void SetSkyColor(V_Color color);
    void SetTextureWrap(float u, float v);
    void SetPosition(const V_Vector& position) { m_Position = position; }
    void Update(uint32_t time);
    void Draw();

    bool IsInitialized() const { return m_IsInitialized; }
    uint32_t GetNumVertices() const { return m_NumVertices; }
    uint32_t GetNumIndices() const { return m_NumIndices; }
    HVVERTEXBUFFER GetVertexBuffer() const { return m_hVertexBuffer; }
    HVINDEXBUFFER GetIndexBuffer() const { return m_hIndexBuffer; }
    HVMATERIAL GetMaterial() const { return m_hSkyDomeMaterial; }
    HVTEXTURE GetBaseSkyTexture() const { return m_hBaseSkyTexture; }
    HVTEXTURE GetCloudySkyTexture() const { return m_hCloudySkyTexture; }
    float GetTextureOffsetU() const { return m_TextureOffsetU; }
    float GetTextureOffsetV() const { return m_TextureOffsetV; }
    // The texture factor's alpha that blends the cloudy sky over the base: the humidity in [0, 1].
    float GetBlend() const;

    // Everything a drawing of the dome depends on besides the eye and the view: a picture made while this compares
    // equal still shows the dome.
    struct Look
    {
        bool initialized, enabled;
        float domeAngle;
        uint32_t numRings;
        float wrapU, wrapV, offsetU, offsetV, blend;
        V_Color color;
        HVMATERIAL material;
        // A texture's handle may come back for another texture: the archive's numbers tell them apart.
        int32_t baseSkyID, cloudySkyID;
        HVTEXTURE baseSky, cloudySky;
        HVVERTEXBUFFER vertices;
        HVINDEXBUFFER indices;
        uint32_t numIndices;
        bool operator==(const Look&) const = default;
    };
    Look GetLook() const;

    bool m_IsEnabled = true;
    float m_DomeAngle = 90.0f;
    uint32_t m_NumRings = 10;
    float m_CloudSpeed = 0.05f;
    float m_Humidity = 0.0f;
    float m_WindSpeed = 0.0f;
    V_Vector m_WindDirection;

private:
    void DestroyBuffers();
    static void ReleaseTexture(HVTEXTURE& hTexture, int32_t& textureID);

    bool m_IsInitialized = false;
    float m_WrapU = 16.0f;
    float m_WrapV = 16.0f;
    uint32_t m_LastTime = 0;
    V_Vector m_Position;
    HVVERTEXBUFFER m_hVertexBuffer = nullptr;
    HVINDEXBUFFER m_hIndexBuffer = nullptr;
    uint32_t m_NumVertices = 0;
    uint32_t m_NumIndices = 0;
    V_Color m_Color = V_COLOR_WHITE;
    HVMATERIAL m_hSkyDomeMaterial = nullptr;
    int32_t m_BaseSkyTextureID = -1;
    int32_t m_CloudySkyTextureID = -1;
    HVTEXTURE m_hBaseSkyTexture = nullptr;
    HVTEXTURE m_hCloudySkyTexture = nullptr;
    float m_TextureOffsetU = 0.0f;
    float m_TextureOffsetV = 0.0f;
};
