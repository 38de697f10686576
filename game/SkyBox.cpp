/*
 * Draws a textured box that travels with the eye. The setters store their values and refill the
 * vertex and index buffers if these exist, because colour, offset and texture coordinates are all
 * baked into the vertices. Rotation and scale are applied at draw time instead and need no refill.
 * Create makes the material, buffers and default faces, and SetEnabled calls it on first use. All
 * six faces share one material, whose texture is swapped between the draw calls.
 */
#include "game/SkyBox.h"

#include "game/EnvironmentBuffers.h"
#include "V_Rasterizer/materials/V_MaterialManager.h"
#include "V_Rasterizer/V_Rasterizer.h"
#include "V_Rasterizer/textures/V_Texture.h"
#include "V_Rasterizer/textures/V_TextureManager.h"
#include "V_Standard/system/V_Assert.h"

#include <algorithm>
#include <iterator>
#include <cstring>

namespace
{
// Indexed by side, so the order must follow SKYBOX_SIDE.
const char16_t* const kFaceAssertions[SKYBOX_SIDE_TOTAL] = {
    u"m_hFaceTexture[ SKYBOX_SIDE_FRONT ] != V_INVALID_HANDLE",
    u"m_hFaceTexture[ SKYBOX_SIDE_RIGHT ] != V_INVALID_HANDLE",
    u"m_hFaceTexture[ SKYBOX_SIDE_BACK ] != V_INVALID_HANDLE",
    u"m_hFaceTexture[ SKYBOX_SIDE_LEFT ] != V_INVALID_HANDLE",
    u"m_hFaceTexture[ SKYBOX_SIDE_TOP ] != V_INVALID_HANDLE",
    u"m_hFaceTexture[ SKYBOX_SIDE_BOTTOM ] != V_INVALID_HANDLE"};
} // namespace

SkyBox::SkyBox()
{
    m_Rotation.SetIdentity();
    SetDefaults();
}

SkyBox::~SkyBox()
{
    Destroy();
}

// Changes the stored values without touching the buffers; a caller with live buffers must call
// BuildGeometry afterwards, as Create does.
void SkyBox::SetDefaults()
{
    m_WrapU = m_WrapV = 1.0f;
    m_TextureOffsetU = m_TextureOffsetV = 1.0f;
    m_OffsetPercent = V_Vector(0.5f, 0.5f, 0.5f);
    m_Color = V_COLOR_WHITE;
}

// Leaves m_Rotation and m_Scale as they are; Create resets those itself.
void SkyBox::Destroy()
{
    V_MaterialManager::DestroyMaterial(m_hMaterial);
    m_hMaterial = nullptr;
    V_VertexBufferManager::DestroyVertexBuffer(m_hVertexBuffer);
    V_IndexBufferManager::DestroyIndexBuffer(m_hIndexBuffer);
    // Cleared before the textures are released: ReleaseFaceTextures refills the geometry whenever
    // m_hVertexBuffer is set, and would otherwise work on destroyed buffers.
    m_hVertexBuffer = nullptr;
    m_hIndexBuffer = nullptr;
    ReleaseFaceTextures();
    SetDefaults();
    m_IsCreated = false;
    m_IsEnabled = false;
}

void SkyBox::Create()
{
    // Starting from Destroy lets Create run again on a live box without leaking its handles. It
    // also switches the box off.
    Destroy();
    m_hMaterial = V_MaterialManager::CreateMaterial();
    V_ASSERT(m_hMaterial != V_INVALID_HANDLE);
    V_Material* pMaterial = V_MaterialManager::GetMaterial(m_hMaterial);
    V_ASSERT(pMaterial);
    if (pMaterial != nullptr)
    {
        // The diffuse colour comes from the vertices, and the stage multiplies the texture by it,
        // which is how m_Color tints the sky.
        pMaterial->m_DiffuseSource = D3DMCS_COLOR1;
        pMaterial->SetColorOp(0, D3DTOP_MODULATE);
        pMaterial->SetColorArg1(0, D3DTA_TEXTURE);
        pMaterial->SetColorArg2(0, D3DTA_DIFFUSE);
        pMaterial->SetAlphaOp(0, D3DTOP_DISABLE);
        // Wrapping is needed because the coordinates leave [0, 1]: with the default offset and
        // wrap of 1 they run from about 1 to 2.
        pMaterial->SetAddressU(0, D3DTADDRESS_WRAP);
        pMaterial->SetAddressV(0, D3DTADDRESS_WRAP);
    }
    m_hVertexBuffer = V_VertexBufferManager::CreateDynamicVertexBuffer(kVertexFormat, kVertexSize, kNumVertices, true);
    V_ASSERT(m_hVertexBuffer != V_INVALID_HANDLE);
    m_hIndexBuffer = V_IndexBufferManager::CreateDynamicIndexBuffer(kNumIndices, true);
    V_ASSERT(m_hIndexBuffer != V_INVALID_HANDLE);
    SetAllFaceTextures(kDefaultFaceTextureID);
    SetDefaults();
    m_Rotation.SetIdentity();
    m_Scale = V_Vector(1.0f, 1.0f, 1.0f);
    // The texture calls above already filled the buffers, but SetDefaults may have changed the
    // values since, so they are filled once more.
    BuildGeometry();
    m_IsCreated = true;
}

void SkyBox::SetEnabled(bool enabled)
{
    if (enabled && !m_IsCreated)
        Create();
    // Set after Create, which clears the flag through Destroy.
    m_IsEnabled = enabled;
}

void SkyBox::SetFaceTextures(int32_t front, int32_t right, int32_t back, int32_t left, int32_t top, int32_t bottom)
{
    // Must come before the new numbers are stored, since it resets every number to -1 and needs
    // the old ones to decide what to release.
    ReleaseFaceTextures();
    const int32_t ids[SKYBOX_SIDE_TOTAL] = {front, right, back, left, top, bottom};
    std::copy(std::begin(ids), std::end(ids), std::begin(m_FaceTextureID));
    for (uint32_t side = 0; side < SKYBOX_SIDE_TOTAL; ++side)
    {
        // -1 means no texture: the handle stays null and the face gets no texel inset.
        if (ids[side] == -1)
            continue;
        m_hFaceTexture[side] = V_TextureManager::LoadTexture(static_cast<uint32_t>(ids[side]));
        if (m_hFaceTexture[side] == V_INVALID_HANDLE)
        {
            V_ASSERT_MSG(m_hFaceTexture[side] != V_INVALID_HANDLE, kFaceAssertions[side]);
            // The first failed load ends the loop, so the faces after it keep null handles.
            return;
        }
    }
    RebuildIfCreated();
}

void SkyBox::SetAllFaceTextures(int32_t textureID)
{
    SetFaceTextures(textureID, textureID, textureID, textureID, textureID, textureID);
}

void SkyBox::ReleaseFaceTextures()
{
    for (uint32_t side = 0; side < SKYBOX_SIDE_TOTAL; ++side)
    {
        if (m_hFaceTexture[side] != nullptr && m_FaceTextureID[side] != -1)
            V_TextureManager::ReleaseTexture(m_hFaceTexture[side]);
        m_hFaceTexture[side] = nullptr;
        m_FaceTextureID[side] = -1;
    }
    // The texel inset depends on the texture sizes, so the coordinates change when the textures
    // go.
    RebuildIfCreated();
}

bool SkyBox::RebuildIfCreated()
{
    // Tests the buffer and not m_IsCreated, which Create sets only at its end. Before creation the
    // setters thus just store their values. True means that a refill was tried, not that the lock
    // succeeded.
    if (m_hVertexBuffer == nullptr)
        return false;
    BuildGeometry();
    return true;
}

void SkyBox::SetSkyColor(V_Color color)
{
    m_Color = color;
    RebuildIfCreated();
}

void SkyBox::SetOffsetPercent(const V_Vector& percent)
{
    // Within [0, 1] the local origin, where Draw puts the eye, stays inside the box or on its
    // surface.
    m_OffsetPercent = V_Vector(std::clamp(percent.x, 0.0f, 1.0f), std::clamp(percent.y, 0.0f, 1.0f),
                               std::clamp(percent.z, 0.0f, 1.0f));
    RebuildIfCreated();
}

void SkyBox::SetTextureWrap(float u, float v)
{
    m_WrapU = u;
    m_WrapV = v;
    RebuildIfCreated();
}

void SkyBox::SetTextureOffset(float u, float v)
{
    m_TextureOffsetU = u;
    m_TextureOffsetV = v;
    RebuildIfCreated();
}

void SkyBox::RestoreDeviceObjects()
{
    RebuildIfCreated();
}

void SkyBox::BuildGeometry()
{
    V_ASSERT(m_hVertexBuffer != V_INVALID_HANDLE);
    V_ASSERT(m_hIndexBuffer != V_INVALID_HANDLE);
    const EnvironmentBuffers locked(m_hVertexBuffer, m_hIndexBuffer);
    // If the lock fails nothing is written and the caller is not told.
    if (!locked.IsLocked())
        return;
    uint8_t* pVertexBufferData = locked.GetVertices();
    uint16_t* pIndexBufferData = locked.GetIndices();

    const V_Vector& p = m_OffsetPercent;
    // Each axis spans 10 units around or beside the origin: 0.5 gives -5 to 5, 0 gives 0 to 10,
    // and 1 gives -10 to 0.
    const float x0 = -10.0f * p.x, x1 = 10.0f - 10.0f * p.x;
    const float y0 = -10.0f * p.y, y1 = 10.0f - 10.0f * p.y;
    const float z0 = -10.0f * p.z, z1 = 10.0f - 10.0f * p.z;
    // Rows follow SKYBOX_SIDE: +y, +x, -y, -x, +z, -z. Within a row the corners pair with uv[k]
    // below: low u, high u, then the same two at high v. On the four sides v therefore grows
    // downwards.
    const V_Vector corners[SKYBOX_SIDE_TOTAL][4] = {
        {{x0, y1, z1}, {x1, y1, z1}, {x0, y1, z0}, {x1, y1, z0}},
        {{x1, y1, z1}, {x1, y0, z1}, {x1, y1, z0}, {x1, y0, z0}},
        {{x1, y0, z1}, {x0, y0, z1}, {x1, y0, z0}, {x0, y0, z0}},
        {{x0, y0, z1}, {x0, y1, z1}, {x0, y0, z0}, {x0, y1, z0}},
        {{x0, y0, z1}, {x1, y0, z1}, {x0, y1, z1}, {x1, y1, z1}},
        {{x0, y1, z0}, {x1, y1, z0}, {x0, y0, z0}, {x1, y0, z0}},
    };
    const uint32_t color = m_Color.GetPacked();
    for (uint32_t f = 0; f < SKYBOX_SIDE_TOTAL; ++f)
    {
        // The size of one texel, or 0 for a face without a usable texture. At a width of 256 and
        // the default offset and wrap, u runs from 1.0039 to 1.9922.
        float du = 0.0f;
        float dv = 0.0f;
        if (m_hFaceTexture[f] != nullptr)
        {
            const V_Texture* pTexture = V_TextureManager::GetTexture(m_hFaceTexture[f]);
            V_ASSERT(pTexture);
            if (pTexture != nullptr && pTexture->GetWidth() > 0 && pTexture->GetHeight() > 0)
            {
                du = 1.0f / static_cast<float>(pTexture->GetWidth());
                dv = 1.0f / static_cast<float>(pTexture->GetHeight());
            }
        }
        // One texel in at the start and two at the end, so that no edge samples the texel across the seam.
        const float uLow = m_TextureOffsetU + du;
        const float vLow = m_TextureOffsetV + dv;
        const float uHigh = m_TextureOffsetU + m_WrapU - 2.0f * du;
        const float vHigh = m_TextureOffsetV + m_WrapV - 2.0f * dv;
        const float uv[4][2] = {{uLow, vLow}, {uHigh, vLow}, {uLow, vHigh}, {uHigh, vHigh}};
        for (uint32_t k = 0; k < 4; ++k)
        {
            // 12 bytes of position, 4 of colour and 8 of texture coordinates make up kVertexSize
            // and must match kVertexFormat.
            uint8_t* vertex = pVertexBufferData + (4 * f + k) * kVertexSize;
            const float position[3] = {corners[f][k].x, corners[f][k].y, corners[f][k].z};
            std::memcpy(vertex, position, 12);
            std::memcpy(vertex + 12, &color, 4);
            std::memcpy(vertex + 16, uv[k], 8);
        }
        const uint16_t first = static_cast<uint16_t>(4 * f);
        // Two triangles with the same winding share the diagonal between corners 1 and 2. Face 1
        // starts at vertex 4 and gets 4, 6, 5 and 6, 7, 5.
        const uint16_t indices[6] = {first,
                                     static_cast<uint16_t>(first + 2),
                                     static_cast<uint16_t>(first + 1),
                                     static_cast<uint16_t>(first + 2),
                                     static_cast<uint16_t>(first + 3),
                                     static_cast<uint16_t>(first + 1)};
        std::copy(std::begin(indices), std::end(indices), pIndexBufferData + 6 * f);
    }
}

SkyBox::Look SkyBox::GetLook() const
{
    // Filled by position, so the order must match the members of Look. The two arrays start empty
    // and are copied in below, as an array cannot initialise another.
    Look look = {m_IsCreated, m_IsEnabled,      m_Rotation,       m_Scale, m_OffsetPercent, m_WrapU,
                 m_WrapV,     m_TextureOffsetU, m_TextureOffsetV, m_Color, m_hMaterial,     {},
                 {},          m_hVertexBuffer,  m_hIndexBuffer};
    std::copy(std::begin(m_FaceTextureID), std::end(m_FaceTextureID), look.faceIDs);
    std::copy(std::begin(m_hFaceTexture), std::end(m_hFaceTexture), look.faces);
    return look;
}

void SkyBox::Draw()
{
    if (!m_IsEnabled)
        return;
    V_Material* pMaterial = V_MaterialManager::GetMaterial(m_hMaterial);
    V_ASSERT(pMaterial);
    if (pMaterial == nullptr)
        return;
    V_Matrix world;
    world.SetRotation(m_Rotation);
    world.Scale(m_Scale);
    V_Vector eye;
    V_Vector target;
    V_Vector up;
    V_Rasterizer::GetViewMatrixParameters(eye, target, up);
    // Placing the box at the eye keeps it from coming nearer as the viewer moves.
    world.SetTranslation(eye);
    V_Rasterizer::SetWorldMatrix(world);
    V_Rasterizer::SetMaterial(m_hMaterial);
    for (uint32_t f = 0; f < SKYBOX_SIDE_TOTAL; ++f)
    {
        // The shared material must receive each face's texture before that face is drawn;
        // afterwards it still holds the last one.
        pMaterial->SetTexture(0, m_hFaceTexture[f]);
        V_Rasterizer::SetMaterialTexturesOnly(0, m_hMaterial);
        // Each face owns six indices from 6 * f, which form two triangles.
        V_Rasterizer::DrawTriangleList(m_hVertexBuffer, m_hIndexBuffer, 6 * f, 2);
    }
}
