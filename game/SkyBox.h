#pragma once
// The sky of a terrain layer that uses a box: six textured faces of a box of side 10 around the eye (or shifted by
// per-axis percentages), turned and scaled by the layer's settings.

#include "V_Rasterizer/buffers/V_IndexBufferManager.h"
#include "V_Rasterizer/buffers/V_VertexBufferManager.h"
#include "V_Rasterizer/materials/V_Material.h"
#include "V_Standard/math/V_Color.h"
#include "V_Standard/math/V_Quat.h"
#include "V_Standard/math/V_Vector.h"

#include <cstdint>

enum SKYBOX_SIDE : uint32_t
{
    SKYBOX_SIDE_FRONT = 0,
    SKYBOX_SIDE_RIGHT,
    SKYBOX_SIDE_BACK,
    SKYBOX_SIDE_LEFT,
    SKYBOX_SIDE_TOP,
    SKYBOX_SIDE_BOTTOM,
    SKYBOX_SIDE_TOTAL
};

class SkyBox
{
public:
    static constexpr int32_t kDefaultFaceTextureID = 877;
    // Position, diffuse colour and one pair of texture coordinates.
    static constexpr DWORD kVertexFormat = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;
    static constexpr uint32_t kVertexSize = 24;
    static constexpr uint32_t kNumVertices = 36;
    static constexpr uint32_t kNumIndices = 36;

    SkyBox();
    ~SkyBox();
    SkyBox(const SkyBox&) = delete;
    SkyBox& operator=(const SkyBox&) = delete;

    void Destroy();
    void Create();
    void SetEnabled(bool enabled);
    void SetFaceTextures(int32_t front, int32_t right, int32_t back, int32_t left, int32_t top, int32_t bottom);
    void SetAllFaceTextures(int32_t textureID);
    void ReleaseFaceTextures();
    void SetSkyColor(V_Color color);
    // Each component is kept within [0, 1].
    void SetOffsetPercent(const V_Vector& percent);
    void SetTextureWrap(float u, float v);
    void SetTextureOffset(float u, float v);
    void BuildGeometry();
    // Rebuilds the buffers a device reset emptied.
    void RestoreDeviceObjects();
    void Draw();

    bool IsCreated() const { return m_IsCreated; }
    bool IsEnabled() const { return m_IsEnabled; }
    const V_Vector& GetOffsetPercent() const { return m_OffsetPercent; }
    HVVERTEXBUFFER GetVertexBuffer() const { return m_hVertexBuffer; }
    HVINDEXBUFFER GetIndexBuffer() const { return m_hIndexBuffer; }
    HVTEXTURE GetFaceTexture(uint32_t side) const { return side < SKYBOX_SIDE_TOTAL ? m_hFaceTexture[side] : nullptr; }

    // Everything a drawing of the box depends on besides the eye and the view: a picture made while this compares
    // equal still shows the box.
    struct Look
    {
        bool created, enabled;
        V_Quat rotation;
        V_Vector scale, offsetPercent;
        float wrapU, wrapV, offsetU, offsetV;
        V_Color color;
        HVMATERIAL material;
        // A texture's handle may come back for another texture: the archive's numbers tell them apart.
        int32_t faceIDs[SKYBOX_SIDE_TOTAL];
        HVTEXTURE faces[SKYBOX_SIDE_TOTAL];
        HVVERTEXBUFFER vertices;
        HVINDEXBUFFER indices;
        bool operator==(const Look&) const = default;
    };
    Look GetLook() const;

    V_Quat m_Rotation;
    V_Vector m_Scale = V_Vector(1.0f, 1.0f, 1.0f);

private:
    void SetDefaults();
    bool RebuildIfCreated();

    bool m_IsCreated = false;
    bool m_IsEnabled = false;
    float m_WrapU = 1.0f;
    float m_WrapV = 1.0f;
    float m_TextureOffsetU = 1.0f;
    float m_TextureOffsetV = 1.0f;
    V_Vector m_OffsetPercent = V_Vector(0.5f, 0.5f, 0.5f);
    V_Color m_Color = V_COLOR_WHITE;
    HVMATERIAL m_hMaterial = nullptr;
    HVTEXTURE m_hFaceTexture[SKYBOX_SIDE_TOTAL] = {};
    int32_t m_FaceTextureID[SKYBOX_SIDE_TOTAL] = {-1, -1, -1, -1, -1, -1};
    HVVERTEXBUFFER m_hVertexBuffer = nullptr;
    HVINDEXBUFFER m_hIndexBuffer = nullptr;
};
