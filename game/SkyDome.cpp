/*
 * Draws the sky as part of a unit sphere carrying a base and a cloud texture. Create builds the
 * buffers, loads both textures and the material, and only then marks the dome as initialised,
 * which Draw requires. Update moves a texture offset with the wind, and humidity sets how the two
 * layers are blended; both reach the device in Draw without touching the vertices. Colour and
 * texture wrap are baked into the vertices, so changing them rewrites the colours or rebuilds the
 * buffers. Draw borrows the view and projection and puts them back.
 */
#include "game/SkyDome.h"

#include "game/EnvironmentBuffers.h"
#include "V_Rasterizer/materials/V_MaterialManager.h"
#include "V_Rasterizer/V_Rasterizer.h"
#include "V_Rasterizer/textures/V_TextureManager.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Standard/math/V_Trig.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
constexpr float kSkyDomePi = 3.14159265f;
constexpr float kDegreesToRadians = kSkyDomePi / 180.0f;

void WriteVertex(uint8_t* p, const V_Vector& position, uint32_t color, float u, float v)
{
    const float head[3] = {position.x, position.y, position.z};
    // The same pair is written twice, giving each of the two textures its own set of coordinates.
    // A vertex takes 12 + 4 + 16 = 32 bytes.
    const float uv[4] = {u, v, u, v};
    std::memcpy(p, head, 12);
    std::memcpy(p + 12, &color, 4);
    std::memcpy(p + 16, uv, 16);
}

// The unit direction in the xy plane; a zero vector stays zero.
V_Vector FlatDirection(const V_Vector& v)
{
    const float length = std::sqrt(v.x * v.x + v.y * v.y);
    return length > 0.0f ? V_Vector(v.x / length, v.y / length, 0.0f) : V_Vector(0.0f, 0.0f, 0.0f);
}
} // namespace

SkyDome::SkyDome()
{
    Reset();
}

SkyDome::~SkyDome()
{
    Reset();
}

void SkyDome::DestroyBuffers()
{
    V_VertexBufferManager::DestroyVertexBuffer(m_hVertexBuffer);
    V_IndexBufferManager::DestroyIndexBuffer(m_hIndexBuffer);
    m_hVertexBuffer = nullptr;
    m_hIndexBuffer = nullptr;
}

// Takes both arguments by reference and clears them, so a second call releases nothing.
void SkyDome::ReleaseTexture(HVTEXTURE& hTexture, int32_t& textureID)
{
    if (hTexture != nullptr && textureID != -1)
        V_TextureManager::ReleaseTexture(hTexture);
    hTexture = nullptr;
    textureID = -1;
}

// Does not touch humidity, wind or position; Create sets humidity and wind speed itself after
// calling this.
void SkyDome::Reset()
{
    DestroyBuffers();
    V_MaterialManager::DestroyMaterial(m_hSkyDomeMaterial);
    m_hSkyDomeMaterial = nullptr;
    ReleaseTexture(m_hBaseSkyTexture, m_BaseSkyTextureID);
    ReleaseTexture(m_hCloudySkyTexture, m_CloudySkyTextureID);
    m_IsInitialized = false;
    m_IsEnabled = true;
    m_DomeAngle = 90.0f;
    m_NumRings = 10;
    m_CloudSpeed = 0.05f;
    m_WrapU = m_WrapV = 16.0f;
    m_LastTime = 0;
    m_NumVertices = m_NumIndices = 0;
    m_Color = V_COLOR_WHITE;
    m_TextureOffsetU = m_TextureOffsetV = 0.0f;
}

bool SkyDome::Create()
{
    // Drops whatever an earlier Create made. A failure further down leaves m_IsInitialized false,
    // so Draw does nothing.
    Reset();
    if (!BuildGeometry())
        return false;
    SetBaseSkyTexture(kDefaultSkyTextureID);
    SetCloudySkyTexture(kDefaultSkyTextureID);
    if (!CreateMaterial())
        return false;
    m_IsInitialized = true;
    m_IsEnabled = true;
    m_Humidity = 0.5f;
    m_WindSpeed = 0.5f;
    return true;
}

bool SkyDome::CreateMaterial()
{
    // The old material is destroyed first, so a repeated call does not leak it.
    V_MaterialManager::DestroyMaterial(m_hSkyDomeMaterial);
    m_hSkyDomeMaterial = V_MaterialManager::CreateMaterial();
    V_ASSERT(m_hSkyDomeMaterial != V_INVALID_HANDLE);
    if (m_hSkyDomeMaterial == V_INVALID_HANDLE)
        return false;
    V_Material* pMaterial = V_MaterialManager::GetMaterial(m_hSkyDomeMaterial);
    V_ASSERT(pMaterial);
    if (pMaterial != nullptr)
        pMaterial->LoadFromArchive(kSkyDomeMaterialID, V_File::FindArchive(V_MaterialResourceManager::GetArchive()));
    return true;
}

bool SkyDome::BuildGeometry()
{
    // The buffers are made anew on each build, so the handles may change and must not be kept by
    // others across a call.
    DestroyBuffers();
    const uint32_t rings = m_NumRings;
    // Four segments per ring step. The default 10 rings give 40 segments and 40 * 10 + 1 = 401
    // vertices, the extra one being the pole. Indices are 16 bits wide, which allows at most 127
    // rings.
    const uint32_t segments = 4 * rings;
    m_NumVertices = m_NumIndices = 0;
    m_hVertexBuffer =
        V_VertexBufferManager::CreateDynamicVertexBuffer(kVertexFormat, kVertexSize, segments * rings + 1, true);
    V_ASSERT(m_hVertexBuffer != V_INVALID_HANDLE);
    if (m_hVertexBuffer == V_INVALID_HANDLE)
        return false;
    // The cap has 4r triangles and each of the r - 1 bands has 8r, so the index count is 3 * (4r +
    // 8r(r - 1)) = (24r - 12)r. Ten rings give 2280 indices, or 760 triangles.
    m_hIndexBuffer = V_IndexBufferManager::CreateDynamicIndexBuffer((24 * rings - 12) * rings, true);
    V_ASSERT(m_hIndexBuffer != V_INVALID_HANDLE);
    if (m_hIndexBuffer == V_INVALID_HANDLE)
        return false;
    // Set only once both buffers exist; a failed creation leaves both counts at 0.
    m_NumVertices = segments * rings + 1;
    m_NumIndices = (24 * rings - 12) * rings;

    const EnvironmentBuffers locked(m_hVertexBuffer, m_hIndexBuffer);
    if (!locked.IsLocked())
        return false;
    uint8_t* pVertexData = locked.GetVertices();
    uint16_t* pIndexData = locked.GetIndices();

    const uint32_t color = m_Color.GetPacked();
    auto vertex = [&](uint32_t index, const V_Vector& p)
    {
        V_Vector n = p;
        const float length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
        n = n * (1.0f / length);
        // The coordinates come from the direction's x and y, not from the azimuth, so no seam
        // appears where a ring closes. With a wrap of 16 the pole gets 0.5, x = 1 gets 8.5 and x =
        // -1 gets -7.5: 16 repeats from side to side.
        const float u = std::asin(n.x) * m_WrapU / kSkyDomePi + 0.5f;
        const float v = std::asin(n.y) * m_WrapV / kSkyDomePi + 0.5f;
        WriteVertex(pVertexData + static_cast<size_t>(index) * kVertexSize, p, color, u, v);
    };
    vertex(0, V_Vector(0.0f, 0.0f, 1.0f));
    for (uint32_t i = 0; i < rings; ++i)
    {
        // i + 1 because the pole is already vertex 0. With the defaults the first ring lies at 9
        // degrees and the last exactly at m_DomeAngle.
        const float polar = static_cast<float>(i + 1) / static_cast<float>(rings) * m_DomeAngle * kDegreesToRadians;
        for (uint32_t j = 0; j < segments; ++j)
        {
            const float azimuth = static_cast<float>(j) / static_cast<float>(segments) * 2.0f * kSkyDomePi;
            const float s = V_Trig::Sin(polar);
            vertex(1 + segments * i + j,
                   V_Vector(s * V_Trig::Cos(azimuth), s * V_Trig::Sin(azimuth), V_Trig::Cos(polar)));
        }
    }

    uint32_t n = 0;
    auto triangle = [&](uint32_t a, uint32_t b, uint32_t c)
    {
        pIndexData[n++] = static_cast<uint16_t>(a);
        pIndexData[n++] = static_cast<uint16_t>(b);
        pIndexData[n++] = static_cast<uint16_t>(c);
    };
    // The cap is a fan around the pole. Segment 0 gives 2, 0, 1; the last one wraps back to the
    // first ring vertex and gives 1, 0, 40 for 40 segments.
    for (uint32_t j = 0; j < segments; ++j)
        triangle(j + 1 < segments ? j + 2 : 1, 0, j + 1);
    for (uint32_t i = 1; i < rings; ++i)
    {
        // First vertex of this ring, and below it that of the ring nearer the pole. For i = 1 and
        // 40 segments they are 41 and 1.
        const uint32_t a = 1 + segments * i;
        const uint32_t b = 1 + segments * (i - 1);
        for (uint32_t j = 0; j + 1 < segments; ++j)
        {
            triangle(a + j + 1, b + j, a + j);
            triangle(a + j + 1, b + j + 1, b + j);
        }
        // The last segment closes the ring. Its right-hand vertices are the first of each ring,
        // since a + j + 1 would already belong to the next ring.
        const uint32_t j = segments - 1;
        triangle(a, b + j, a + j);
        triangle(a, b, b + j);
    }
    return true;
}

bool SkyDome::RestoreDeviceObjects()
{
    // Without buffers there is nothing to restore, which counts as success.
    if (m_hVertexBuffer == nullptr)
        return true;
    return BuildGeometry();
}

void SkyDome::SetBaseSkyTexture(int32_t textureID)
{
    // Must precede storing the new number: it needs the old one and then resets it to -1.
    ReleaseTexture(m_hBaseSkyTexture, m_BaseSkyTextureID);
    m_BaseSkyTextureID = textureID;
    if (textureID == -1)
        return;
    m_hBaseSkyTexture = V_TextureManager::LoadTexture(static_cast<uint32_t>(textureID));
    V_ASSERT(m_hBaseSkyTexture != V_INVALID_HANDLE);
}

void SkyDome::SetCloudySkyTexture(int32_t textureID)
{
    ReleaseTexture(m_hCloudySkyTexture, m_CloudySkyTextureID);
    m_CloudySkyTextureID = textureID;
    if (textureID == -1)
        return;
    m_hCloudySkyTexture = V_TextureManager::LoadTexture(static_cast<uint32_t>(textureID));
    V_ASSERT(m_hCloudySkyTexture != V_INVALID_HANDLE);
}

void SkyDome::SetSkyColor(V_Color color)
{
    m_Color = color;
    if (m_hVertexBuffer == nullptr)
        return;
    V_VertexBuffer* pVertexBuffer = V_VertexBufferManager::GetVertexBuffer(m_hVertexBuffer);
    V_ASSERT(pVertexBuffer);
    // A plain lock: the dome may already have drawn from these vertices this frame, which a no-overwrite lock
    // would promise it had not.
    auto* pVertexData = pVertexBuffer != nullptr ? static_cast<uint8_t*>(pVertexBuffer->LockAll(0)) : nullptr;
    V_ASSERT(pVertexData);
    if (pVertexData == nullptr)
        return;
    const uint32_t packed = color.GetPacked();
    // Only the 4 colour bytes at offset 12 of each vertex are replaced; positions and coordinates
    // stay as built.
    for (uint32_t i = 0; i < m_NumVertices; ++i)
        std::memcpy(pVertexData + static_cast<size_t>(i) * kVertexSize + 12, &packed, 4);
    pVertexBuffer->Unlock();
}

void SkyDome::SetTextureWrap(float u, float v)
{
    // An unchanged wrap returns early, since a rebuild would destroy and recreate both buffers.
    if (u == m_WrapU && v == m_WrapV)
        return;
    m_WrapU = u;
    m_WrapV = v;
    BuildGeometry();
}

void SkyDome::Update(uint32_t time)
{
    if (time == m_LastTime)
        return;
    // The subtraction is unsigned, so it stays right when the clock wraps past its maximum. After
    // a Reset the first step is measured from time 0.
    const float dt = static_cast<float>(time - m_LastTime) * 0.001f;
    const float w = m_WindSpeed / 100.0f;
    const V_Vector d = FlatDirection(m_WindDirection);
    // With the cloud speed 0.05 and wind speed 0.5 set by Create, 1000 time units move the offset
    // by 1 * 0.05 * 0.005 = 0.00025. A wind without a horizontal part moves nothing.
    const float f = dt * m_CloudSpeed * w;
    // fmod keeps the offset between -1 and 1, with its sign, so it does not lose precision as it
    // runs on.
    m_TextureOffsetU = std::fmod(m_TextureOffsetU - d.x * f, 1.0f);
    m_TextureOffsetV = std::fmod(m_TextureOffsetV - d.y * f, 1.0f);
    m_LastTime = time;
}

float SkyDome::GetBlend() const
{
    // Humidity counts as a percentage: 50 gives 0.5, and anything from 100 up gives 1.
    return std::clamp(m_Humidity * 0.01f, 0.0f, 1.0f);
}

SkyDome::Look SkyDome::GetLook() const
{
    // Filled by position, so the order must match Look. Humidity enters as the clamped blend, so
    // 100 and 150 compare equal; wind and cloud speed show only through the offsets.
    return {m_IsInitialized,
            m_IsEnabled,
            m_DomeAngle,
            m_NumRings,
            m_WrapU,
            m_WrapV,
            m_TextureOffsetU,
            m_TextureOffsetV,
            GetBlend(),
            m_Color,
            m_hSkyDomeMaterial,
            m_BaseSkyTextureID,
            m_CloudySkyTextureID,
            m_hBaseSkyTexture,
            m_hCloudySkyTexture,
            m_hVertexBuffer,
            m_hIndexBuffer,
            m_NumIndices};
}

void SkyDome::Draw()
{
    V_ASSERT(m_IsInitialized);
    V_Material* pMaterial = V_MaterialManager::GetMaterial(m_hSkyDomeMaterial);
    if (!m_IsInitialized || !m_IsEnabled || pMaterial == nullptr)
        return;
    pMaterial->SetTexture(0, m_hBaseSkyTexture);
    pMaterial->SetTexture(1, m_hCloudySkyTexture);
    for (uint32_t slot = 0; slot < 2; ++slot)
    {
        // Both layers get the same offset and so drift together.
        pMaterial->SetTexturePan(slot, m_TextureOffsetU, m_TextureOffsetV);
        pMaterial->SetTextureTransformFlags(slot, D3DTTFF_COUNT2);
    }
    // The blend travels in the alpha of the texture factor. The previous factor is kept because it
    // is shared device state.
    const V_Color previousFactor = V_Rasterizer::SetTextureFactor(V_Color(1.0f, 1.0f, 1.0f, GetBlend()));
    V_Rasterizer::SetMaterial(m_hSkyDomeMaterial);

    V_ViewingParameters kept;
    // Must be read before the projection and view are replaced below, as it is the only copy to
    // restore from.
    V_Rasterizer::GetViewingParameters(kept);
    V_ProjectionParameters projection;
    projection.m_FieldOfView = kSkyDomePi / 2.0f;
    projection.m_AspectRatio = 1.0f;
    projection.m_Near = 0.01f;
    projection.m_Far = 1000.0f;
    V_Rasterizer::SetProjectionMatrix(projection);

    // The height of the dome's rim above the sphere's centre: 0 at 90 degrees, 0.5 at 60.
    const float s = V_Trig::Sin((90.0f - m_DomeAngle) * kDegreesToRadians);
    V_Matrix world;
    // Lowers the dome so that m_Position lies halfway in height between pole and rim. At 90
    // degrees the drop is 0.5, with the pole 0.5 above and the rim 0.5 below.
    world.SetTranslation(m_Position.x, m_Position.y, m_Position.z - (1.0f + s) / 2.0f);
    V_Rasterizer::SetWorldMatrix(world);

    V_Vector direction = kept.m_Target - kept.m_Eye;
    const float length = std::sqrt(direction.x * direction.x + direction.y * direction.y + direction.z * direction.z);
    if (length > 0.0f)
        direction = direction * (1.0f / length);
    const float reach = 2.0f * std::sin(kSkyDomePi / 4.0f) / (2.0f * std::tan(kSkyDomePi / 4.0f));
    // The dome is seen from m_Position with only the camera's direction and up vector, so moving
    // the camera does not shift the sky. The reach, about 0.707, sets the target's distance and
    // not the direction of view.
    V_Rasterizer::SetViewMatrix(m_Position, m_Position + direction * reach, kept.m_Up);

    V_Rasterizer::DrawTriangleList(m_hVertexBuffer, m_hIndexBuffer, 0, m_NumIndices / 3);

    // Later drawing relies on the camera's own view and projection. The world matrix and the
    // material are not restored, so the next drawer must set its own.
    V_Rasterizer::SetViewMatrix(kept.m_Eye, kept.m_Target, kept.m_Up);
    V_Rasterizer::SetProjectionMatrix(kept.m_Projection);
    V_Rasterizer::SetTextureFactor(previousFactor);
}
