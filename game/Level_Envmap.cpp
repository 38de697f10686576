/*
 * Fills a cube map either by copying one image to its faces or by rendering the sky into them, and
 * lays out a flat grid that pairs places on a sphere map with cube-map directions. CreateBuffers
 * comes first: it resets the whole object, textures included, and makes the buffers that both
 * texture-creating methods then fill through BuildSphereMapMesh. For the rendered sky, a snapshot
 * of the eye, dome and box is kept after each conditional drawing and compared with the current
 * one, so an unchanged sky costs no redraw. Releasing the textures or restoring the device drops
 * that snapshot, which forces the next drawing.
 */
#include "game/Level_Envmap.h"

#include "game/EnvironmentBuffers.h"
#include "game/SkyBox.h"
#include "game/SkyDome.h"
#include "V_Rasterizer/materials/V_MaterialManager.h"
#include "V_Rasterizer/V_Rasterizer.h"
#include "V_Rasterizer/textures/V_Texture.h"
#include "V_Rasterizer/textures/V_TextureManager.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Standard/math/V_Math.h"
#include "V_Standard/math/V_Trig.h"

#include <cmath>
#include <cstring>

namespace
{
constexpr float kPi = 3.14159265f;
constexpr uint32_t kFaces = 6;
} // namespace

LevelEnvmap::LevelEnvmap()
{
    // The member initializers have already nulled the handles, so this first Reset has nothing to
    // release and just sets the grid sizes.
    Reset();
}

LevelEnvmap::~LevelEnvmap()
{
    Reset();
}

void LevelEnvmap::ReleaseTextures()
{
    V_TextureManager::ReleaseTexture(m_hCubeMap);
    V_TextureManager::ReleaseTexture(m_hSphereMap);
    m_hCubeMap = m_hSphereMap = nullptr;
    // The snapshot describes pixels of the released cube map. If it stayed, a new cube map under
    // an unchanged sky would be taken as already drawn and left unfilled.
    m_SkyShown.reset();
}

void LevelEnvmap::Reset()
{
    ReleaseTextures();
    V_VertexBufferManager::DestroyVertexBuffer(m_hVertexBuffer);
    V_IndexBufferManager::DestroyIndexBuffer(m_hIndexBuffer);
    V_MaterialManager::DestroyMaterial(m_hMaterial);
    m_hVertexBuffer = nullptr;
    m_hIndexBuffer = nullptr;
    m_hMaterial = nullptr;
    m_NumColumns = 30;
    m_NumRows = 15;
    // With 30 columns and 15 rows this gives 450 vertices, few enough for 16-bit indices. The 14
    // by 29 quads between them take 6 indices each, 2436 in all.
    m_NumVertices = m_NumColumns * m_NumRows;
    m_NumIndices = (m_NumRows - 1) * (m_NumColumns - 1) * 6;
    m_SideLength = 0;
}

// Each failure returns at once and leaves the handles made so far in the members, where the next
// Reset or the destructor releases them.
void LevelEnvmap::CreateBuffers()
{
    Reset();
    m_hVertexBuffer = V_VertexBufferManager::CreateDynamicVertexBuffer(kVertexFormat, kVertexSize, m_NumVertices, true);
    V_ASSERT(m_hVertexBuffer != V_INVALID_HANDLE);
    if (m_hVertexBuffer == V_INVALID_HANDLE)
        return;
    m_hIndexBuffer = V_IndexBufferManager::CreateDynamicIndexBuffer(m_NumIndices, true);
    V_ASSERT(m_hIndexBuffer != V_INVALID_HANDLE);
    if (m_hIndexBuffer == V_INVALID_HANDLE)
        return;
    m_hMaterial = V_MaterialManager::CreateMaterial();
    V_ASSERT(m_hMaterial != V_INVALID_HANDLE);
    V_Material* pMaterial = V_MaterialManager::GetMaterial(m_hMaterial);
    V_ASSERT(pMaterial);
    if (pMaterial == nullptr)
        return;
    // Stage 0 passes the texture colour through unchanged, so neither vertex colour nor lighting
    // affects the result.
    pMaterial->SetColorOp(0, D3DTOP_SELECTARG1);
    pMaterial->SetColorArg1(0, D3DTA_TEXTURE);
    pMaterial->SetAlphaOp(0, D3DTOP_DISABLE);
}

void LevelEnvmap::CreateFromTexture(int32_t textureID)
{
    ReleaseTextures();
    // An ID of -1 means no environment texture: the old maps are already released and none replace
    // them.
    if (textureID == -1)
        return;
    const HVTEXTURE hSourceTexture = V_TextureManager::LoadTexture(static_cast<uint32_t>(textureID));
    V_ASSERT(hSourceTexture != V_INVALID_HANDLE);
    if (hSourceTexture == V_INVALID_HANDLE)
        return;
    V_Texture* pSourceTexture = V_TextureManager::GetTexture(hSourceTexture);
    V_ASSERT(pSourceTexture);
    // A missing texture object counts as width 0, which the test below rejects before anything is
    // created.
    const uint32_t width = pSourceTexture != nullptr ? pSourceTexture->GetWidth() : 0;
    // Every face takes the whole image, so it must be square; the pixels are copied as 32-bit values.
    const bool usable =
        pSourceTexture != nullptr && width > 0 && V_Math::NextPowerOfTwo(width) == width &&
        pSourceTexture->GetHeight() == width &&
        (pSourceTexture->GetFormat() == D3DFMT_A8R8G8B8 || pSourceTexture->GetFormat() == D3DFMT_X8R8G8B8);
    V_ASSERT_MSG(usable, u"NextPowerof2( width ) == width");
    if (!usable)
    {
        V_TextureManager::ReleaseTexture(hSourceTexture);
        return;
    }
    // Set before the mesh is built, since BuildSphereMapMesh scales its positions by this length.
    m_SideLength = width;
    m_hCubeMap = V_TextureManager::CreateCubeMap(m_SideLength, D3DFMT_X8R8G8B8, false);
    V_ASSERT(m_hCubeMap != V_INVALID_HANDLE);
    V_Texture* pCubeMap = V_TextureManager::GetTexture(m_hCubeMap);
    V_ASSERT(pCubeMap);
    m_hSphereMap = pCubeMap != nullptr
                       ? V_TextureManager::CreateTexture(m_SideLength, m_SideLength, D3DFMT_X8R8G8B8, true, 1)
                       : nullptr;
    V_ASSERT(m_hSphereMap != V_INVALID_HANDLE);
    V_LockedTexture source;
    // A missing cube map object leaves the sphere map handle null as well, so this one test also
    // guards the pCubeMap pointer used in the loop. It comes before the lock, so a failure here
    // leaves the source unlocked.
    const bool success = m_hSphereMap != nullptr && pSourceTexture->Lock(source, true, 0);
    V_ASSERT(success);
    if (success)
    {
        for (uint32_t face = 0; face < kFaces; ++face)
        {
            V_LockedTexture target;
            // Direct3D numbers the cube faces 0 to 5, so the loop index converts directly.
            const auto side = static_cast<D3DCUBEMAP_FACES>(face);
            if (!pCubeMap->Lock(target, side, false, 0))
            {
                V_ASSERT_MSG(false, u"success");
                // Leaves only the face loop, so the source is still unlocked and released below.
                break;
            }
            // Row by row: either side may pad its rows.
            for (uint32_t y = 0; y < m_SideLength; ++y)
                std::memcpy(static_cast<uint8_t*>(target.m_pPixels) + static_cast<size_t>(y) * target.m_Pitch,
                            static_cast<const uint8_t*>(source.m_pPixels) + static_cast<size_t>(y) * source.m_Pitch,
                            static_cast<size_t>(m_SideLength) * 4);
            pCubeMap->Unlock(side, 0);
        }
        pSourceTexture->Unlock();
    }
    V_TextureManager::ReleaseTexture(hSourceTexture);
    BuildSphereMapMesh();
}

// The size is only asserted to be a power of two, not rejected. The new faces hold no sky yet;
// since ReleaseTextures dropped the snapshot, the next RenderSkyToCubeMapIfChanged draws them.
void LevelEnvmap::CreateRenderTargets(uint32_t sideLength)
{
    ReleaseTextures();
    V_ASSERT_MSG(V_Math::NextPowerOfTwo(sideLength) == sideLength, u"NextPowerof2( sideLength ) == sideLength");
    m_SideLength = sideLength;
    m_hCubeMap = V_TextureManager::CreateCubeMap(sideLength, D3DFMT_X8R8G8B8, true);
    V_ASSERT(m_hCubeMap != V_INVALID_HANDLE);
    m_hSphereMap = V_TextureManager::CreateTexture(sideLength, sideLength, D3DFMT_X8R8G8B8, true, 1);
    V_ASSERT(m_hSphereMap != V_INVALID_HANDLE);
    BuildSphereMapMesh();
}

// Rows are rings around the centre of the square and columns are angles around it. Row 1 lies at
// the rim, and the last row collapses to the centre, where theta is a quarter turn and the cosine
// is about 0.
void LevelEnvmap::BuildSphereMapMesh()
{
    const EnvironmentBuffers locked(m_hVertexBuffer, m_hIndexBuffer);
    if (!locked.IsLocked())
        return;
    uint8_t* pVertexBufferData = locked.GetVertices();
    std::memset(pVertexBufferData, 0, static_cast<size_t>(m_NumVertices) * kVertexSize);
    const float side = static_cast<float>(m_SideLength);
    for (uint32_t r = 0; r < m_NumRows; ++r)
    {
        // Row 0 borrows row 1's angle. Its own would be minus a quarter turn, where both 1 +
        // sinTheta and cosTheta vanish, so m would be 0 and the division for k would fail.
        const float e = static_cast<float>(r == 0 ? 1 : r);
        const float theta = (e / static_cast<float>(m_NumRows - 1) - 0.5f) * kPi;
        const float sinTheta = V_Trig::Sin(theta);
        const float cosTheta = V_Trig::Cos(theta);
        for (uint32_t c = 0; c < m_NumColumns; ++c)
        {
            // The first and last columns are 0 and a full turn, so they coincide and close the
            // ring without the index loop having to wrap.
            const float phi = static_cast<float>(c) / static_cast<float>(m_NumColumns - 1) * 2.0f * kPi;
            const float sinPhi = V_Trig::Sin(phi);
            const float cosPhi = V_Trig::Cos(phi);
            const float texture[3] = {cosPhi * cosTheta, 1.0f - sinPhi * cosTheta, -sinTheta};
            // This is the sphere-map divisor. It reduces to the square root of 2 + 2 * sinTheta,
            // so the radius k * cosTheta grows from 0 at the last row to about 0.497 at row 1.
            const float m =
                std::sqrt((1.0f + sinTheta) * (1.0f + sinTheta) + (sinPhi * cosTheta) * (sinPhi * cosTheta) +
                          (cosPhi * cosTheta) * (cosPhi * cosTheta));
            // Row 0 repeats row 1's directions on a wider circle, so that the mesh reaches the square's corners.
            const float k = (r == 0 ? std::sqrt(2.0f) * 0.5f : 0.5f) / m;
            // The factor 1.01 moves row 1 from about 0.497 to 0.502 of the side, just past the
            // edge, and row 0 to about 0.710, just past the corner distance of 0.707. Adding 0.5
            // centres the mesh: for a side of 256 the middle is at 128.
            const float position[3] = {(k * cosPhi * cosTheta * 1.01f + 0.5f) * side, 0.0f,
                                       (k * sinPhi * cosTheta * 1.01f + 0.5f) * side};
            // Vertices are stored row by row, and the index loop below relies on this order. Each
            // takes 12 bytes of position and 12 of direction, which must add up to kVertexSize.
            uint8_t* vertex = pVertexBufferData + static_cast<size_t>(r * m_NumColumns + c) * kVertexSize;
            std::memcpy(vertex, position, 12);
            std::memcpy(vertex + 12, texture, 12);
        }
    }
    uint16_t* pIndexBufferData = locked.GetIndices();
    const uint32_t columns = m_NumColumns;
    uint32_t n = 0;
    for (uint32_t i = 1; i < m_NumRows; ++i)
    {
        for (uint32_t j = 1; j < columns; ++j)
        {
            // Two triangles that share the quad's diagonal. For i = 1 and j = 1 with 30 columns
            // they are 0, 30, 1 and 1, 30, 31.
            const uint32_t quad[6] = {(i - 1) * columns + j - 1, i * columns + j - 1, (i - 1) * columns + j,
                                      (i - 1) * columns + j,     i * columns + j - 1, i * columns + j};
            for (uint32_t index : quad)
                pIndexBufferData[n++] = static_cast<uint16_t>(index);
        }
    }
}

LevelEnvmap::SkyShown LevelEnvmap::CurrentSky() const
{
    V_Vector eye;
    V_Vector target;
    V_Vector up;
    V_Rasterizer::GetViewMatrixParameters(eye, target, up);
    // A missing dome or box keeps an empty look, so adding, removing or swapping either one makes
    // the snapshots differ, as does a change in its look.
    SkyShown sky = {eye, m_pSkyDome, m_pSkyBox, std::nullopt, std::nullopt};
    if (m_pSkyDome != nullptr)
        sky.domeLook = m_pSkyDome->GetLook();
    if (m_pSkyBox != nullptr)
        sky.boxLook = m_pSkyBox->GetLook();
    return sky;
}

bool LevelEnvmap::RenderSkyToCubeMapIfChanged()
{
    if (m_hCubeMap == nullptr)
        return false;
    SkyShown sky = CurrentSky();
    // An empty m_SkyShown equals no snapshot, so the first call after a release or a device
    // restore draws.
    if (m_SkyShown == sky)
        return false;
    RenderSkyToCubeMap();
    m_SkyShown = sky;
    return true;
}

void LevelEnvmap::RenderSkyToCubeMap()
{
    struct FaceView
    {
        V_CUBE_MAP_SIDE side;
        V_Vector direction;
        V_Vector up;
    };
    // The up vector must not be parallel to the viewing direction, so the two Y faces use the Z
    // axis while the other four use Y.
    static const FaceView kFaceViews[kFaces] = {
        {V_CUBE_MAP_SIDE_POSITIVE_Y, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}},
        {V_CUBE_MAP_SIDE_POSITIVE_X, {1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}},
        {V_CUBE_MAP_SIDE_NEGATIVE_Y, {0.0f, -1.0f, 0.0f}, {0.0f, 0.0f, -1.0f}},
        {V_CUBE_MAP_SIDE_NEGATIVE_X, {-1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}},
        {V_CUBE_MAP_SIDE_POSITIVE_Z, {0.0f, 0.0f, 1.0f}, {0.0f, 1.0f, 0.0f}},
        {V_CUBE_MAP_SIDE_NEGATIVE_Z, {0.0f, 0.0f, -1.0f}, {0.0f, 1.0f, 0.0f}},
    };
    if (m_hCubeMap == nullptr)
        return;
    V_ViewingParameters kept;
    // Read before the projection and view are replaced below, because both are put back from this
    // copy.
    V_Rasterizer::GetViewingParameters(kept);
    V_ProjectionParameters projection;
    // A quarter turn at aspect ratio 1 makes each view exactly one cube side, so the six views
    // meet at their edges without gap or overlap.
    projection.m_FieldOfView = kPi / 2.0f;
    projection.m_AspectRatio = 1.0f;
    projection.m_Near = 0.01f;
    projection.m_Far = 1000.0f;
    V_Rasterizer::SetProjectionMatrix(projection);
    V_Rasterizer::SetClearColor(V_COLOR_BLACK);
    const V_Vector origin(0.0f, 0.0f, 0.0f);
    for (const FaceView& face : kFaceViews)
    {
        V_Rasterizer::SetRenderTarget(m_hCubeMap, face.side);
        V_Rasterizer::SetViewDirection(origin, face.direction, face.up);
        RenderCubeFace(kept.m_Eye);
    }
    V_Rasterizer::RestoreRenderTarget();
    V_Rasterizer::SetViewMatrix(kept.m_Eye, kept.m_Target, kept.m_Up);
    V_Rasterizer::SetProjectionMatrix(kept.m_Projection);
}

void LevelEnvmap::RenderCubeFace(const V_Vector& eye)
{
    // Each face is a scene of its own. Direct3D scenes do not nest, so the cube map has to be
    // drawn outside the frame's own scene.
    V_Rasterizer::BeginScene();
    V_Rasterizer::ClearBuffers(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER);
    // Each setter returns the previous state, which is put back after the draw, so the dome's
    // settings do not carry over to the box or to the frame that follows.
    auto drawWith = [](DWORD cull, auto draw)
    {
        const DWORD previousCull = V_Rasterizer::SetCullMode(cull);
        // Without depth writes the dome leaves nothing in the depth buffer that could hide the box
        // drawn after it.
        const bool previousZWrites = V_Rasterizer::EnableZWrites(false);
        const bool previousLighting = V_Rasterizer::EnableLighting(false);
        const bool previousBlend = V_Rasterizer::EnableAlphaBlend(false);
        const bool previousTest = V_Rasterizer::EnableAlphaTest(false);
        // The sky is drawn unfogged, as the view draws it; the fog a frame left on would tint the reflection.
        const bool previousFog = V_Rasterizer::EnableFog(false);
        draw();
        V_Rasterizer::SetCullMode(previousCull);
        V_Rasterizer::EnableZWrites(previousZWrites);
        V_Rasterizer::EnableLighting(previousLighting);
        V_Rasterizer::EnableAlphaBlend(previousBlend);
        V_Rasterizer::EnableAlphaTest(previousTest);
        V_Rasterizer::EnableFog(previousFog);
    };
    if (m_pSkyDome != nullptr)
        drawWith(D3DCULL_CCW,
                 [&]
                 {
                     // Centres the dome on the viewer's eye; it stays at this position after the
                     // draw.
                     m_pSkyDome->SetPosition(eye);
                     m_pSkyDome->Draw();
                 });
    if (m_pSkyBox != nullptr)
        drawWith(D3DCULL_NONE, [&] { m_pSkyBox->Draw(); });
    V_Rasterizer::EndScene();
}

void LevelEnvmap::RestoreDeviceObjects()
{
    // A reset loses the rendered pixels while the sky itself may be unchanged, so the snapshot
    // must go or the faces would not be redrawn.
    m_SkyShown.reset();
    // A null handle means CreateBuffers has not run since the last Reset, so there is no mesh to
    // refill. Otherwise the mesh is rebuilt from the grid sizes and side length still held here.
    if (m_hVertexBuffer != nullptr)
        BuildSphereMapMesh();
}
