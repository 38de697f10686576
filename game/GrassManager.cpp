/*
 * Grows, moves and draws blades of grass on the terrain leaves that are in view. Initialize
 * derives the sizes from the density and creates the buffers and the material; Draw then runs once
 * a frame, and DrawLeaf and DrawBlade append blades to a staging array that goes out in batches.
 * The motion of the blades lives in clumps from a fixed pool, and a clump is in the free list, the
 * old list or the new list. Each frame swaps the old and new lists, moves the clumps of drawn
 * leaves to the new one, and returns what remains in the old one to the free list. A leaf and its
 * clump point at each other, so both links have to change together, and Shutdown has to run while
 * the leaves still exist.
 */
#include "game/GrassManager.h"

#include "game/Level.h"

#include "V_Effects/data/V_UVAnimationData.h"
#include "V_Rasterizer/materials/V_MaterialManager.h"
#include "V_Rasterizer/V_Rasterizer.h"
#include "V_Rasterizer/buffers/V_VertexBuffer.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_Timer.h"
#include "V_Standard/math/V_Trig.h"
#include "win32/Win32Time.h"
#include "V_Terrain/V_Terrain.h"
#include "V_Terrain/V_TerrainSubQuadTreeLeafNode.h"

#include <algorithm>
#include <cstring>
#include <cmath>
#include <cstdlib>

namespace
{
constexpr DWORD kGrassVertexFormat = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX2;
constexpr float kGrassPi = 3.14159265358979f;
// The ground texture coordinates come from this coordinate set of the terrain.
constexpr uint32_t kGrassGroundTexCoordSet = 8;

// Failures are reported, but the callers do not rely on this to stop them: where going on would be
// impossible they also return or break.
void GrassCheck(bool condition, const char16_t* expression, int32_t line)
{
    if (!condition)
        V_Assert::RaiseAndBreak(expression, V_THIS_FILE, line, u"");
}

// The table sine of a value in hundredths of a degree, taken whole and wrapped to one turn.
float GrassSin(float value)
{
    // The index is the value times 100, kept within 0 to 3599: a value of 40.5 gives 4050, which
    // wraps to 450. The absolute value makes the result the same for v and -v, unlike a true sine.
    // The 64-bit type matters because callers pass products such as x * x * y: 500 for both gives
    // 12,500,000,000 after scaling, far past 32 bits.
    const int64_t tenths = std::llabs(static_cast<int64_t>(value * 100.0f)) % 3600;
    return V_Trig::SinByIndex(static_cast<int32_t>(tenths));
}

// 1 up to a squared distance of 2800, then falling to 0 at 6400.
float GrassFade(float distanceSquared)
{
    if (distanceSquared < 2800.0f)
        return 1.0f;
    // The limits are squared distances, so grass is at full height up to about 52.9 units and gone
    // at 80. A squared distance of 4600 gives (3600 - 4600 + 2800) / 3600 = 0.5.
    return std::max(0.0f, (3600.0f - distanceSquared + 2800.0f) / 3600.0f);
}

float DistanceSquared(const V_Vector& a, const V_Vector& b)
{
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

uint32_t ModulateChannel(uint32_t a, uint32_t b)
{
    // Adding 255 before the shift makes 255 a true identity: 255 * 255 + 255 is 65280, which
    // shifts down to 255, and 0 still gives 0.
    return (a * b + 255) >> 8;
}

uint32_t GrassVertexFlags(const V_Terrain& terrain, uint32_t column, uint32_t row)
{
    // The vertex grid has one more row than the tiles, so a row equal to GetNumTilesDeep() is
    // still valid. Anything outside counts as unmarked, which lets GetComposition ask about column
    // + 1 and row + 1 at the edge.
    if (column >= terrain.GetNumVertsAcross() || row > terrain.GetNumTilesDeep())
        return 0;
    const V_TerrainVertex* pVertex = terrain.GetVertex(row * terrain.GetNumVertsAcross() + column);
    return pVertex ? pVertex->m_ApplicationFlags : 0;
}

float NearestVertexAlpha(const V_Terrain& terrain, float x, float y)
{
    uint32_t index = 0;
    terrain.GetClosestVertexIndex(x, y, index);
    return terrain.GetDiffuseAlpha(index);
}
} // namespace

// What one frame computes once and every leaf and blade reads.
struct GrassManager::Frame
{
    V_Terrain* pTerrain = nullptr;
    float inverseDensity = 1.0f;
    float height = 0.0f;
    V_Vector eye;
    V_Vector target;
    // Milliseconds since the previous Draw; UpdateBlade ignores a negative value and limits a
    // large one.
    int32_t elapsed = 0;
    V_Vector halfWidth;
    V_Vector right;
    // Blades in one row of a leaf. Blade j stands in column j % rowStride and row j / rowStride:
    // with a stride of 6, blade 14 is in column 2, row 2.
    uint32_t rowStride = 1;
    // The last leaf origin that still has four tiles beyond it, since DrawLeaf reads the corners
    // at + 4. A terrain 64 tiles across gives 60.
    uint32_t lastColumn = 0;
    uint32_t lastRow = 0;
    // DrawBlade takes remainders by these two and by totalFrames, so they start at 1 and must
    // never be 0.
    uint32_t textureTilesAcross = 1;
    uint32_t textureTilesDeep = 1;
    float gridResolution = 1.0f;
    float worldWidth = 0.0f;
    float worldDepth = 0.0f;
    uint32_t totalFrames = 1;
    bool hasGroundCoordinates = false;
    // Both counts start again with each batch; the blade count decides how much of the buffers
    // Draw locks, copies and draws.
    uint32_t leavesInBatch = 0;
    uint32_t bladesInBatch = 0;
};

// Puts each blade upright and at rest, including those the current density does not use.
void GrassClump::Clear()
{
    pTileOwner = nullptr;
    for (uint32_t i = 0; i < kNumBlades; ++i)
    {
        tipOffsets[i].Set(0.0f, 0.0f, 0.0f);
        velocities[i].Set(0.0f, 0.0f, 0.0f);
    }
}

// Can be called again to apply changed settings: the buffers, material and animation are then made
// anew, while the pool and its lists stay as they are and leaves keep their clumps. The first
// call, or one after Shutdown, also fills the free list. A null level changes nothing, and a layer
// without settings keeps the ones already held.
void GrassManager::Initialize(Level* pLevel, uint32_t terrainLayer)
{
    if (!pLevel)
        return;
    m_pLevel = pLevel;
    if (const GrassSettingsStruct* pSettings = pLevel->GetGrassSettings(terrainLayer))
        m_Settings = *pSettings;
    // The pattern table and the thinning masks hold densities 1 to 8.
    const uint32_t e = std::clamp<uint32_t>(m_Settings.m_Density, 1, kMaxDensity);
    // The clamped value is written back because BuildPatternTable and Draw read the density from
    // the settings, and Draw divides by it.
    m_Settings.m_Density = e;
    // At density 3 a leaf has 6 by 6 = 36 blades in 9 thinning slots, four blades to a slot.
    m_NumBladesAcrossPerLeaf = m_NumBladesDownPerLeaf = 2 * e;
    m_NumBladesPerLeafNode = 4 * e * e;
    m_NumSlots = e * e;
    m_NumBladesOnScreen = 4 * e * e * kPoolSize;
    // Vertex numbers are written as 16-bit indices, so kMaxVertices must not go beyond 65536.
    m_VertexBudget = std::min(4 * e * e * 2700, kMaxVertices);
    // This counts six vertices for a blade although four are written, so a full batch takes at
    // most two thirds of the vertex buffer.
    m_BatchSize = std::min(m_VertexBudget / (6 * 4 * e * e), kPoolSize);
    // Has to follow the density lines above, since it loops over the blade counts they set.
    BuildPatternTable();

    // A valid vertex buffer is the sign of an earlier Initialize without a Shutdown since.
    if (m_hVertexBuffer != V_INVALID_HANDLE)
    {
        GrassCheck(m_hMaterial != V_INVALID_HANDLE, u"m_hMaterial != V_INVALID_HANDLE", __LINE__);
        m_hVertexBuffer = V_VertexBufferManager::DestroyVertexBuffer(m_hVertexBuffer);
        if (m_hIndexBuffer != V_INVALID_HANDLE)
            m_hIndexBuffer = V_IndexBufferManager::DestroyIndexBuffer(m_hIndexBuffer);
        if (m_hMaterial != V_INVALID_HANDLE)
            V_MaterialManager::DestroyMaterial(m_hMaterial);
        m_hMaterial = V_INVALID_HANDLE;
        // The old animation is given back before the new one is acquired below, so that each
        // Acquire is matched by one Release.
        ReleaseUVAnimation();
    }
    else
    {
        m_FreeList.Reset(kPoolSize, 0);
        m_GrassLists[0].Reset(kPoolSize, 0);
        m_GrassLists[1].Reset(kPoolSize, 0);
        m_pOldGrassList = &m_GrassLists[0];
        m_pNewGrassList = &m_GrassLists[1];
        for (GrassClump& clump : m_GrassPool)
            m_FreeList.AddTail(&clump);
    }

    m_hVertexBuffer = V_VertexBufferManager::CreateDynamicVertexBuffer(kGrassVertexFormat, sizeof(GrassVertex),
                                                                       m_VertexBudget, true);
    GrassCheck(m_hVertexBuffer != V_INVALID_HANDLE, u"m_hVertexBuffer", __LINE__);
    // A blade's corners go into the buffer once each, so that a software rasterizer transforms four vertices a
    // blade instead of six; the index buffer holds as many blades as the vertex buffer.
    const uint32_t blades = m_VertexBudget / kVerticesPerBlade;
    // A budget of 40,000 vertices holds 10,000 blades and so needs 60,000 indices.
    m_hIndexBuffer = V_IndexBufferManager::CreateDynamicIndexBuffer(blades * kIndicesPerBlade, true);
    m_VertexCursor = 0;
    GrassCheck(m_hIndexBuffer != V_INVALID_HANDLE, u"m_hIndexBuffer", __LINE__);

    // V_MAX_ULONG stands for "no animation chosen" in the settings. In m_MissingUVAnimation it
    // means that nothing is missing; otherwise that member keeps the ID that could not be
    // acquired.
    const uint32_t uvAnimationID =
        m_Settings.m_UVAnimationID == V_MAX_ULONG ? kDefaultUVAnimation : m_Settings.m_UVAnimationID;
    m_hUVAnimationData = V_UVAnimationDataManager::Acquire(uvAnimationID);
    m_UVAnimation.SetData(m_hUVAnimationData);
    m_MissingUVAnimation = m_hUVAnimationData == nullptr ? uvAnimationID : V_MAX_ULONG;

    m_hMaterial = V_MaterialManager::CreateMaterial();
    V_Terrain* pFirstValidTerrain = pLevel->GetTerrain(terrainLayer);
    GrassCheck(pFirstValidTerrain != nullptr, u"pFirstValidTerrain", __LINE__);
    V_Material* pMaterial = V_MaterialManager::GetMaterial(m_hMaterial);
    if (!pMaterial)
        return;
    HVTEXTURE hGround = V_INVALID_HANDLE;
    // One texture, taken at the vertex nearest to (1, 1), serves all the grass of the layer.
    // Without that channel the handle stays invalid.
    if (pFirstValidTerrain && pLevel->m_CloudTextureStage < pFirstValidTerrain->GetNumTextureChannels())
    {
        uint32_t column = 0, row = 0;
        pFirstValidTerrain->GetClosestVertexIndices(column, row, 1.0f, 1.0f);
        hGround = pFirstValidTerrain->GetChannelTextureAt(pLevel->m_CloudTextureStage, column, row);
    }
    pMaterial->SetTexture(0, m_UVAnimation.GetTexture());
    pMaterial->SetTexture(1, hGround);
    pMaterial->SetColorOp(0, D3DTOP_MODULATE);
    pMaterial->SetColorArg1(0, D3DTA_TEXTURE);
    pMaterial->SetColorArg2(0, D3DTA_DIFFUSE);
    pMaterial->SetAlphaOp(0, D3DTOP_MODULATE);
    pMaterial->SetAlphaArg1(0, D3DTA_TEXTURE);
    pMaterial->SetAlphaArg2(0, D3DTA_DIFFUSE);
    pMaterial->SetTexCoordIndex(0, 0);
    // Stage 1 multiplies by the ground texture and doubles the result, so a mid-grey texel of 128
    // leaves the blade's colour almost unchanged; darker texels shade it and lighter ones brighten
    // it.
    pMaterial->SetColorOp(1, D3DTOP_MODULATE2X);
    pMaterial->SetColorArg1(1, D3DTA_TEXTURE);
    pMaterial->SetColorArg2(1, D3DTA_CURRENT);
    pMaterial->SetAlphaOp(1, D3DTOP_DISABLE);
    // Coordinate set 1 is the u1, v1 pair that DrawBlade fills from the ground.
    pMaterial->SetTexCoordIndex(1, 1);
    pMaterial->SetColorOp(2, D3DTOP_DISABLE);
    pMaterial->SetAlphaOp(2, D3DTOP_DISABLE);
    pMaterial->m_Specular = V_ColorFloat(0.0f, 0.0f, 0.0f, 0.0f);
    pMaterial->m_AmbientSource = D3DMCS_MATERIAL;
    pMaterial->m_Diffuse = V_ColorFloat(0.0f, 0.0f, 0.0f, 1.0f);
    // Diffuse comes from the vertices, so the colour DrawBlade computes for each blade is used
    // instead of m_Diffuse.
    pMaterial->m_DiffuseSource = D3DMCS_COLOR1;
}

// Precomputes the relative height, 0 to 1, of each blade position for each combination of marked
// corners. A marked corner adds the product of two sine ramps that is largest next to that corner.
// With only bit 2 set, the blade at x = 0, y = 0 gets 2 * 2 * 0.25 = 1, and the height falls off
// with x and y. With all four bits set the ramps add up to 1 everywhere, so fully grassed ground
// has an even height.
void GrassManager::BuildPatternTable()
{
    // Clears the whole table, not just the part in use, so positions beyond the current density
    // hold 0 and grow nothing.
    std::fill(&m_Patterns[0][0][0], &m_Patterns[0][0][0] + sizeof(m_Patterns) / sizeof(float), 0.0f);
    const float divisor = 2.0f * static_cast<float>(m_Settings.m_Density) - 0.5f;
    for (uint32_t composition = 0; composition < m_NumPatterns; ++composition)
        for (uint32_t x = 0; x < m_NumBladesAcrossPerLeaf; ++x)
            for (uint32_t y = 0; y < m_NumBladesDownPerLeaf; ++y)
            {
                GrassCheck(x < m_MaxBladesAcrossPerLeaf, u"x < m_MaxBladesAcrossPerLeaf", __LINE__);
                GrassCheck(y < m_MaxBladesDownPerLeaf, u"y < m_MaxBladesDownPerLeaf", __LINE__);
                const float a = (static_cast<float>(x) / divisor - 1.0f) * kGrassPi * 0.5f;
                const float b = (static_cast<float>(y) / divisor - 1.0f) * kGrassPi * 0.5f;
                float sum = 0.0f;
                if (composition & 4)
                    sum += (std::sin(a) + 1.0f) * (std::sin(b) + 1.0f);
                if (composition & 8)
                    sum += (std::sin(-a) + 1.0f) * (std::sin(b) + 1.0f);
                if (composition & 1)
                    sum += (std::sin(a) + 1.0f) * (std::sin(-b) + 1.0f);
                if (composition & 2)
                    sum += (std::sin(-a) + 1.0f) * (std::sin(-b) + 1.0f);
                m_Patterns[composition][x][y] = std::clamp(sum * 0.25f, 0.0f, 1.0f);
            }
}

// Out-of-range positions give 0, which both SettleClump and DrawBlade take as no blade.
float GrassManager::GetPattern(uint32_t composition, uint32_t x, uint32_t y)
{
    if (composition >= m_NumPatterns || x >= m_MaxBladesAcrossPerLeaf || y >= m_MaxBladesDownPerLeaf)
        return 0.0f;
    return m_Patterns[composition][x][y];
}

// Packs the marks of the four vertices around the tile into a number from 0 to 15. If only
// (column, row) and (column + 1, row) are marked, the result is 2 + 1 = 3. The bit order has to
// match the tests in BuildPatternTable.
uint32_t GrassManager::GetComposition(const V_Terrain& terrain, uint32_t column, uint32_t row)
{
    const auto marked = [&terrain](uint32_t c, uint32_t r)
    { return (GrassVertexFlags(terrain, c, r) & GRASS_VERTEX_FLAG) != 0; };
    return (marked(column + 1, row) ? 1u : 0u) | (marked(column, row) ? 2u : 0u) |
           (marked(column + 1, row + 1) ? 4u : 0u) | (marked(column, row + 1) ? 8u : 0u);
}

// Does nothing when no animation is held, so it can be called twice. m_UVAnimation was given this
// same handle, so callers must follow with SetData or Reset, as Initialize and Shutdown do.
void GrassManager::ReleaseUVAnimation()
{
    if (m_hUVAnimationData)
        V_UVAnimationDataManager::Release(m_hUVAnimationData);
    m_hUVAnimationData = nullptr;
}

void GrassManager::Shutdown()
{
    std::fill(&m_Patterns[0][0][0], &m_Patterns[0][0][0] + sizeof(m_Patterns) / sizeof(float), 0.0f);
    m_pLevel = nullptr;
    m_MissingUVAnimation = V_MAX_ULONG;
    m_FreeList.RemoveAll();
    // The document shuts the grass down before it lets the terrain go: the leaves still holding a clump forget it.
    for (V_PointerList<GrassClump>& list : m_GrassLists)
    {
        // Only clumps in these two lists have an owner; a handle left in a leaf would later be
        // cast to a list node that no longer exists.
        for (auto* hNode = list.GetHeadNode(); hNode; hNode = hNode->next)
            if (hNode->element && hNode->element->pTileOwner)
                hNode->element->pTileOwner->m_hGrassNode = nullptr;
        list.RemoveAll();
    }
    // A clump's blades are cleared when it is next handed out; only its tie to a leaf must go now. (Clearing every
    // blade of the pool here made each close of a document pay for 115,200 blades.)
    for (GrassClump& clump : m_GrassPool)
        clump.pTileOwner = nullptr;
    // Draw returns at once while these are null; the next Initialize sets them again.
    m_pOldGrassList = m_pNewGrassList = nullptr;
    if (m_hMaterial != V_INVALID_HANDLE)
        V_MaterialManager::DestroyMaterial(m_hMaterial);
    m_hMaterial = V_INVALID_HANDLE;
    if (m_hVertexBuffer != V_INVALID_HANDLE)
        m_hVertexBuffer = V_VertexBufferManager::DestroyVertexBuffer(m_hVertexBuffer);
    m_hVertexBuffer = V_INVALID_HANDLE;
    if (m_hIndexBuffer != V_INVALID_HANDLE)
        V_IndexBufferManager::DestroyIndexBuffer(m_hIndexBuffer);
    m_hIndexBuffer = V_INVALID_HANDLE;
    // Swapping with an empty vector gives the memory back, which clear() would not do.
    std::vector<GrassVertex>().swap(m_Staging);
    m_VertexCursor = 0;
    ReleaseUVAnimation();
    m_UVAnimation.Reset();
    m_NumBladesDrawn = m_NumBatchesDrawn = 0;
}

void GrassManager::SetWindVector(const V_Vector& wind)
{
    m_WindVector = wind;
}

// The leaf stores the list node rather than the clump, so that DrawLeaf can pass it straight to
// RemoveAt. Returns null for a leaf that holds no grass.
const GrassClump* GrassManager::GetClump(const V_TerrainSubQuadTreeLeafNode& leaf)
{
    const auto* hNode = static_cast<const V_PointerList<GrassClump>::Node*>(leaf.m_hGrassNode);
    return hNode ? hNode->element : nullptr;
}

// Draws one frame of grass. The early returns all come before the lists are swapped, so a skipped
// frame leaves the clumps with their leaves.
void GrassManager::Draw()
{
    m_NumBladesDrawn = m_NumBatchesDrawn = 0;
    // Blades without their animation have no texture to show: the open has told the user once.
    if (!m_pLevel || !m_Settings.m_UseGrass || m_BatchSize == 0 || !m_pOldGrassList || !m_UVAnimation.GetData())
        return;
    Frame frame;
    frame.pTerrain = m_pLevel->GetTerrain(m_pLevel->m_ActiveTerrainLayer);
    if (!frame.pTerrain)
        return;
    V_Terrain& terrain = *frame.pTerrain;
    const float e = static_cast<float>(m_Settings.m_Density);
    frame.inverseDensity = 1.0f / e;
    frame.height = m_Settings.m_Height;
    GrassCheck(frame.height != 0.0f, u"distz != 0.0f", __LINE__);
    V_Vector up;
    V_Rasterizer::GetViewMatrixParameters(frame.eye, frame.target, up);
    const uint32_t now = GetTickCount();
    frame.elapsed = static_cast<int32_t>(V_Timer::GetElapsedTicks(m_LastDrawTime, now));
    m_LastDrawTime = now;

    V_Material* pMaterial = V_MaterialManager::GetMaterial(m_hMaterial);
    if (!pMaterial)
    {
        GrassCheck(false, u"pMaterial", __LINE__);
        return;
    }
    // Copies the texture shift of stage 1 from the terrain's first pass, so that the ground
    // texture on the blades moves with the one on the ground.
    if (const V_Material* pGround = V_MaterialManager::GetMaterial(terrain.GetDrawPassRecord(0).m_hMaterial))
    {
        float u = 0.0f, v = 0.0f;
        pGround->GetTexturePan(1, u, v);
        pMaterial->SetTexturePan(1, u, v);
    }
    V_Rasterizer::SetMaterial(m_hMaterial);
    V_VertexBuffer* pVB = V_VertexBufferManager::GetVertexBuffer(m_hVertexBuffer);
    V_IndexBuffer* pIB = V_IndexBufferManager::GetIndexBuffer(m_hIndexBuffer);
    if (!pVB || !pIB)
    {
        GrassCheck(false, u"pVB", __LINE__);
        return;
    }

    V_Vector cameraRight;
    V_Rasterizer::GetCameraRight(cameraRight);
    // Half the width of a full-height blade, 0.5 units at density 5. DrawBlade scales it down for
    // shorter blades.
    frame.halfWidth = cameraRight * (2.5f * frame.inverseDensity);
    V_Vector direction = frame.target - frame.eye;
    direction.Normalize();
    // This horizontal vector only goes into the lighting normal; the blade's own width follows the
    // camera's right vector above.
    frame.right.Cross(direction, V_Vector(0.0f, 0.0f, 1.0f));
    frame.right.Normalize();
    frame.rowStride = std::max<uint32_t>(1, terrain.GetNumTilesAcrossPerLeafNode() * m_Settings.m_Density);
    frame.lastColumn = terrain.GetNumTilesAcross() >= 4 ? terrain.GetNumTilesAcross() - 4 : 0;
    frame.lastRow = terrain.GetNumTilesDeep() >= 4 ? terrain.GetNumTilesDeep() - 4 : 0;
    if (terrain.GetNumTextureChannels() > 1)
    {
        frame.textureTilesAcross = terrain.GetNumTilesAcrossPerTexture(1) + 1;
        frame.textureTilesDeep = terrain.GetNumTilesDeepPerTexture(1) + 1;
    }
    frame.hasGroundCoordinates = terrain.GetNumTextureCoordinateSets() > kGrassGroundTexCoordSet;
    frame.gridResolution = terrain.GetGridResolution();
    frame.worldWidth = m_pLevel->GetTopLayerWidth();
    frame.worldDepth = m_pLevel->GetTopLayerDepth();
    // After this swap the function must reach ReleaseOldClumps, or undrawn clumps would stay in
    // the old list and be mixed with new ones next frame. That is why the failures below break out
    // of the loop instead of returning.
    std::swap(m_pOldGrassList, m_pNewGrassList);
    GrassCheck(m_pNewGrassList->IsEmpty(), u"m_pNewGrassList->IsEmpty()", __LINE__);
    // Blade corners are already in world space.
    V_Rasterizer::SetWorldMatrix(V_Matrix());

    // A batch is written into memory of the process's and then only its blades into the buffer: a lock of the whole
    // budget sends the whole of it to GL, most of it unwritten.
    m_Staging.resize(m_VertexBudget);
    auto* hLeaf = terrain.GetVisibleLeafNodes().GetHeadNode();
    // Each pass fills and draws one batch. hLeaf keeps its place between passes, and the inner
    // loop always moves it on because m_BatchSize is at least 1 here.
    while (hLeaf)
    {
        V_UVAnimationData* pUVData = m_UVAnimation.GetData();
        if (!pUVData)
        {
            GrassCheck(false, u"pUVData", __LINE__);
            break;
        }
        frame.totalFrames = std::max<uint32_t>(1, pUVData->GetTotalFrames());
        frame.leavesInBatch = frame.bladesInBatch = 0;
        GrassVertex* pVertex = m_Staging.data();
        for (; hLeaf && frame.leavesInBatch < m_BatchSize; hLeaf = hLeaf->next)
            if (hLeaf->element)
                DrawLeaf(frame, *hLeaf->element, pVertex);
        // Leaves can take a clump and still yield no blade, for instance where the terrain alpha
        // is too low; an empty batch must not reach the locks.
        if (frame.bladesInBatch == 0)
            continue;
        // The batches of a frame follow one another in the buffers; the first, and one that no longer fits, start
        // them over. The draws queued before a no-overwrite lock keep what they read.
        const uint32_t numVertices = kVerticesPerBlade * frame.bladesInBatch;
        const uint32_t numIndices = kIndicesPerBlade * frame.bladesInBatch;
        DWORD lockFlags = D3DLOCK_NOOVERWRITE;
        if (m_NumBatchesDrawn == 0 || m_VertexCursor + numVertices > m_VertexBudget)
        {
            lockFlags = D3DLOCK_DISCARD;
            m_VertexCursor = 0;
        }
        // The index range runs parallel to the vertex range: a cursor of 400 is blade 100, whose
        // indices start at 600.
        const uint32_t firstIndex = m_VertexCursor / kVerticesPerBlade * kIndicesPerBlade;
        auto* pVerts = static_cast<GrassVertex*>(pVB->Lock(m_VertexCursor, numVertices, lockFlags));
        if (!pVerts)
        {
            GrassCheck(false, u"pVerts", __LINE__);
            break;
        }
        std::memcpy(pVerts, m_Staging.data(), numVertices * sizeof(GrassVertex));
        pVB->Unlock();
        // The indices go again with the vertices: a lost device gives the buffer back empty.
        auto* pIndices = static_cast<uint16_t*>(pIB->Lock(firstIndex, numIndices, lockFlags));
        if (!pIndices)
        {
            GrassCheck(false, u"pIndices", __LINE__);
            break;
        }
        for (uint32_t blade = 0; blade < frame.bladesInBatch; ++blade)
        {
            // The indices are absolute positions in the vertex buffer, so the cursor is included.
            // With a cursor of 400, blade 2 starts at 408 and gets 408, 409, 410, 411, 410, 409.
            const uint32_t first = m_VertexCursor + blade * kVerticesPerBlade;
            for (uint32_t corner : {0u, 1u, 2u, 3u, 2u, 1u})
                *pIndices++ = static_cast<uint16_t>(first + corner);
        }
        pIB->Unlock();
        V_Rasterizer::DrawTriangleList(m_hVertexBuffer, m_hIndexBuffer, firstIndex, 2 * frame.bladesInBatch,
                                       m_VertexCursor, numVertices);
        m_VertexCursor += numVertices;
        ++m_NumBatchesDrawn;
    }
    ReleaseOldClumps();
}

// Whatever is still in the old list belongs to a leaf that got no grass this frame. Both links are
// cut before the clump becomes free. This runs after all leaves are drawn, so such a clump can
// only go to another leaf from the next frame on.
void GrassManager::ReleaseOldClumps()
{
    while (GrassClump* pClump = m_pOldGrassList->RemoveHead())
    {
        GrassCheck(pClump >= m_GrassPool && pClump < m_GrassPool + kPoolSize,
                   u"(_ulong)pClump >= (_ulong)m_GrassPool && (_ulong)pClump < (_ulong)((_ulong)m_GrassPool + "
                   u"sizeof( m_GrassPool ))",
                   __LINE__);
        V_TerrainSubQuadTreeLeafNode* pNode = pClump->pTileOwner;
        GrassCheck(pNode != nullptr, u"pNode", __LINE__);
        if (pNode)
            pNode->m_hGrassNode = nullptr;
        pClump->pTileOwner = nullptr;
        m_FreeList.AddTail(pClump);
    }
}

// Returns false if the leaf is out of range, has no marked corner or finds the pool empty. A clump
// it held then stays in the old list and is released at the end of the frame. True means the clump
// is in the new list, even if no blade was drawn.
bool GrassManager::DrawLeaf(Frame& frame, V_TerrainSubQuadTreeLeafNode& leaf, GrassVertex*& pVertex)
{
    V_Terrain& terrain = *frame.pTerrain;
    const uint32_t col = leaf.GetTileX();
    const uint32_t row = leaf.GetTileY();
    V_Vector p00, corner;
    terrain.GetVertexPosition(col, row, p00);
    if (col > frame.lastColumn || row > frame.lastRow)
        return false;
    // Order of the corners: origin, + 4 columns, + 4 rows, both. DrawBlade interpolates in that
    // order.
    float fades[4];
    fades[0] = GrassFade(DistanceSquared(p00, frame.eye));
    terrain.GetVertexPosition(col + 4, row, corner);
    fades[1] = GrassFade(DistanceSquared(corner, frame.eye));
    terrain.GetVertexPosition(col, row + 4, corner);
    fades[2] = GrassFade(DistanceSquared(corner, frame.eye));
    terrain.GetVertexPosition(col + 4, row + 4, corner);
    const float d11 = DistanceSquared(corner, frame.eye);
    fades[3] = GrassFade(d11);
    if (fades[0] <= 0.0f && fades[1] <= 0.0f && fades[2] <= 0.0f && fades[3] <= 0.0f)
        return false;
    const bool isPartial = fades[0] < 1.0f || fades[1] < 1.0f || fades[2] < 1.0f || fades[3] < 1.0f;
    const uint32_t composition = GetComposition(terrain, col, row);
    if (composition == 0)
        return false;

    GrassClump* pClump = nullptr;
    if (auto* hNode = static_cast<V_PointerList<GrassClump>::Node*>(leaf.m_hGrassNode))
    {
        pClump = hNode->element;
        GrassCheck(pClump != nullptr, u"pClump", __LINE__);
        GrassCheck(pClump && pClump->pTileOwner == &leaf, u"pClump->pTileOwner == pNode", __LINE__);
        // The node must be in the old list, so a leaf may be visited only once a frame; on a
        // second visit its node would already be in the new list.
        m_pOldGrassList->RemoveAt(hNode);
        leaf.m_hGrassNode = nullptr;
    }
    if (!pClump)
    {
        pClump = m_FreeList.RemoveHead();
        if (!pClump)
            return false;
        // Clear also drops the owner, so it has to come before the owner is set.
        pClump->Clear();
        pClump->pTileOwner = &leaf;
        SettleClump(frame, *pClump, composition, p00);
    }
    leaf.m_hGrassNode = m_pNewGrassList->AddTail(pClump);
    ++frame.leavesInBatch;

    // Thinning with distance: slots 11, 22, 33, ... of the e² go first, the last one fading out.
    const uint32_t slots = m_NumSlots;
    // Thinning depends on the far corner alone: all slots up to a squared distance of 500, none at
    // 4100. At 2300 lod is 0.5; with 9 slots the loop skips slots 2, 4, 6 and 8 and reaches 1.056
    // at slot 1, which gets an alpha of 0.056 * 9 = 0.5.
    float lod = d11 < 500.0f ? 1.0f : std::max(0.0f, (3600.0f - d11 + 500.0f) / 3600.0f);
    // Density 8 has 64 slots, which is what a 64-bit mask can hold.
    uint64_t skipMask = 0, partialMask = 0;
    uint32_t counter = 0;
    float partialAlpha = 1.0f;
    while (lod < 1.0f)
    {
        lod += 1.0f / static_cast<float>(slots);
        // 11 shares no factor with the square of any density from 1 to 8, so the steps reach every
        // slot before one repeats.
        counter = (counter + 11) % slots;
        if (lod < 1.0f)
            skipMask |= uint64_t(1) << counter;
        else
        {
            partialMask = uint64_t(1) << counter;
            partialAlpha = (lod - 1.0f) * static_cast<float>(slots);
        }
    }
    for (uint32_t j = 0; j < m_NumBladesPerLeafNode; ++j)
        if (!(skipMask & (uint64_t(1) << (j % slots))))
            DrawBlade(frame, *pClump, j, composition, p00, fades, isPartial, partialMask, partialAlpha, pVertex);
    return true;
}

// Runs 20 steps of 10 ms on each blade of a newly assigned clump, so that a leaf coming into view
// shows grass already bent by the wind. Position and height are estimates here, without the
// scatter and ground height DrawBlade uses.
void GrassManager::SettleClump(Frame& frame, GrassClump& clump, uint32_t composition, const V_Vector& p00)
{
    const float e = static_cast<float>(m_Settings.m_Density);
    const float alpha = NearestVertexAlpha(*frame.pTerrain, p00.x, p00.y);
    for (uint32_t j = 0; j < m_NumBladesPerLeafNode; ++j)
    {
        const uint32_t nodeX = j % frame.rowStride;
        const uint32_t nodeY = j / frame.rowStride;
        GrassCheck(composition <= m_NumPatterns, u"pattern <= m_NumPatterns", __LINE__);
        GrassCheck(nodeX <= m_NumBladesAcrossPerLeaf, u"nodeX <= m_NumBladesAcrossPerLeaf", __LINE__);
        GrassCheck(nodeY <= m_NumBladesDownPerLeaf, u"nodeY <= m_NumBladesDownPerLeaf", __LINE__);
        // Terrain alpha of 0.2 or less grows nothing, the same threshold as in DrawBlade. Skipped
        // blades keep the zero offset from Clear.
        float g = m_Settings.m_Height * GetPattern(composition, nodeX, nodeY) * (alpha - 0.2f);
        if (g <= 0.0002f)
            continue;
        const float bx = p00.x + static_cast<float>(nodeX) / e;
        const float by = p00.y + static_cast<float>(nodeY) / e;
        g *= 1.0f + 0.4f * GrassSin(bx + by);
        for (int step = 0; step < 20; ++step)
            UpdateBlade(bx, by, 0.0f, frame.target.x, frame.target.y, clump.tipOffsets[j], clump.velocities[j], g, 10);
    }
}

// Moves one blade on by the frame's time and appends its four vertices. Each early return comes
// before pVertex or the counters change, and before UpdateBlade, so a hidden blade keeps its last
// offset and velocity.
void GrassManager::DrawBlade(Frame& frame, GrassClump& clump, uint32_t j, uint32_t composition, const V_Vector& p00,
                             const float (&fades)[4], bool isPartial, uint64_t partialMask, float partialAlpha,
                             GrassVertex*& pVertex)
{
    V_Terrain& terrain = *frame.pTerrain;
    const float e = static_cast<float>(m_Settings.m_Density);
    const float H = m_Settings.m_Height;
    const uint32_t nodeX = j % frame.rowStride;
    const uint32_t nodeY = j / frame.rowStride;
    GrassCheck(composition <= m_NumPatterns, u"pattern <= m_NumPatterns", __LINE__);
    GrassCheck(nodeX <= m_NumBladesAcrossPerLeaf, u"nodeX <= m_NumBladesAcrossPerLeaf", __LINE__);
    GrassCheck(nodeY <= m_NumBladesDownPerLeaf, u"nodeY <= m_NumBladesDownPerLeaf", __LINE__);
    float fade = 1.0f;
    if (isPartial)
    {
        // nodeX / e is the distance from the leaf's origin, and a quarter of it is the fraction of
        // the four-unit span: column 6 at density 4 is 1.5 units, or 0.375.
        const float t = static_cast<float>(nodeX) / e * 0.25f;
        const float s = static_cast<float>(nodeY) / e * 0.25f;
        const float a = fades[0] + (fades[1] - fades[0]) * t;
        const float b = fades[2] + (fades[3] - fades[2]) * t;
        fade = a + (b - a) * s;
    }
    float h = fade * GetPattern(composition, nodeX, nodeY) * H;
    // With a height setting of 0 this test also fails, so the division by H further down is never
    // reached with 0.
    if (!(H * 0.0002f < h))
        return;
    // The vertex buffer holds the batch's blades; a leaf whose blades would pass it ends here.
    if ((frame.bladesInBatch + 1) * 6 > m_VertexBudget || m_NumBladesDrawn >= m_NumBladesOnScreen)
        return;
    GrassCheck(m_NumBladesDrawn <= m_NumBladesOnScreen, u"bladesDrawn <= m_NumBladesOnScreen", __LINE__);

    const float x0 = p00.x + static_cast<float>(nodeX) / e;
    const float y0 = p00.y + static_cast<float>(nodeY) / e;
    // Moves the blade up to 1.5 units off its grid point in each direction. The shift depends only
    // on the position, so the blade stands in the same spot every frame without anything being
    // stored. The y line uses the shifted x, so the order of the two lines matters.
    float x = x0 + 1.5f * GrassSin(13.0f * (y0 * y0 + x0));
    float y = y0 + 1.5f * GrassSin(17.0f * (x * x + y0));
    // The scatter can push a blade over the edge of the level; the terrain lookups below need a
    // position inside it.
    x = std::clamp(x, 0.0f, frame.worldWidth);
    y = std::clamp(y, 0.0f, frame.worldDepth);
    const float k = NearestVertexAlpha(terrain, x, y) - 0.2f;
    if (k < 0.0002f)
        return;
    h *= k * (1.0f + 0.1f * GrassSin(11.0f * (y * y + x)));
    GrassCheck(j < m_NumBladesPerLeafNode, u"relativeNode < m_NumBladesPerLeafNode", __LINE__);

    // The ground texture under the blade, from the terrain's coordinate set of the ground tiles.
    float groundU = 0.0f, groundV = 0.0f;
    if (frame.hasGroundCoordinates)
    {
        uint32_t vc = 0, vr = 0;
        terrain.GetClosestVertexIndices(vc, vr, x, y);
        const uint32_t A = frame.textureTilesAcross, D = frame.textureTilesDeep;
        // Folds the vertex back into the first repeat of the texture: vertex 20 with A = 9 becomes
        // 2.
        const uint32_t cc = vc % A, rr = vr % D;
        V_Vector p;
        terrain.GetVertexPosition(cc, rr, p);
        const float G = frame.gridResolution;
        const float fx = (x - p.x) / G, fy = (y - p.y) / G;
        const float u00 = terrain.GetTexCoordU(cc, rr, kGrassGroundTexCoordSet);
        const float v00 = terrain.GetTexCoordV(cc, rr, kGrassGroundTexCoordSet);
        const float u11 = terrain.GetTexCoordU((cc + 1) % A, (rr + 1) % A, kGrassGroundTexCoordSet);
        const float v11 = terrain.GetTexCoordV((cc + 1) % D, (rr + 1) % D, kGrassGroundTexCoordSet);
        groundU = ((G - fx) * u00 + fx * u11) / G;
        groundV = ((G - fy) * v00 + fy * v11) / G;
    }

    const float z = terrain.GetHeightAt(x, y);
    V_Vector& tip = clump.tipOffsets[j];
    // Also clamps h to at most H through its reference parameter, so it has to run before w is
    // taken; w then never exceeds 1.
    UpdateBlade(x, y, z, frame.target.x, frame.target.y, tip, clump.velocities[j], h, frame.elapsed);
    const float w = h / H;
    float L = std::sqrt(tip.x * tip.x + tip.y * tip.y);
    // Keeps the sideways lean below the blade's length, so that h - L stays positive.
    if (L > h)
        L = h - 0.01f;

    V_Color ground;
    terrain.GetDiffuseColorAt(x, y, ground);
    const uint32_t g = ground.GetPacked();
    const uint32_t t = V_Color(m_Settings.m_Tint).GetPacked();
    uint32_t colour = 0;
    // The loop covers all four bytes, so the alpha of the tint scales the blade's alpha as well.
    for (uint32_t shift = 0; shift < 32; shift += 8)
        colour |= ModulateChannel((g >> shift) & 0xFF, (t >> shift) & 0xFF) << shift;
    // Blades in the slot that is about to be thinned out fade through alpha alone: 255 at 0.5
    // becomes 127.
    if (partialMask & (uint64_t(1) << (j % m_NumSlots)))
        colour = (colour & 0x00FFFFFFu) |
                 static_cast<uint32_t>(std::clamp(partialAlpha, 0.0f, 1.0f) * static_cast<float>((colour >> 24))) << 24;

    V_Vector n;
    terrain.GetVertexNormalAt(p00.x, p00.y, n);
    // Halfway between the ground's normal and straight up, so blades tilt with a slope. On level
    // ground this is (0, 0, 1), and the - 1.0f in the height of T cancels it.
    const V_Vector r = (n + V_Vector(0.0f, 0.0f, 1.0f)) * 0.5f;
    const V_Vector D(h * tip.x + r.x, h * tip.y + r.y, 2.0f * (h - L) + tip.z + r.z);
    const V_Vector P(-frame.right.x - D.x, -frame.right.y - D.y, -frame.right.z - D.z);
    const V_Vector Q(frame.right.x - D.x, frame.right.y - D.y, frame.right.z - D.z);
    V_Vector N;
    N.Cross(P, Q);
    // Flattens the normal towards the horizontal; it has to come before the normalisation to keep
    // the length near 1.
    N.z *= 0.15f;
    N.NormalizeFast();
    const float hh = h * H;

    // The picture follows from the blade's place, so it does not change between frames: column 2,
    // row 3 with 8 frames gives (9 + 2) * 11 % 8 = 1. m_UVAnimation is shared by all blades, so
    // GetUVs must come after SetFrame.
    const uint32_t frameIndex = ((nodeY * nodeY + nodeX) * 11) % frame.totalFrames;
    m_UVAnimation.SetFrame(frameIndex);
    const V_UV* pUVs = m_UVAnimation.GetUVs();

    const V_Vector W = frame.halfWidth * w;
    const V_Vector base(x, y, z);
    const V_Vector T(x + r.x + hh * tip.x, y + r.y + hh * tip.y, z + hh * tip.z + hh - L + r.z - 1.0f);
    // Foot and tip on the left, foot and tip on the right; the index buffer makes triangles (0, 1, 2) and (3, 2, 1).
    const V_Vector corners[kVerticesPerBlade] = {base - W, V_Vector(T.x - W.x, T.y - W.y, T.z), base + W,
                                                 V_Vector(T.x + W.x, T.y + W.y, T.z)};
    // The corners go foot, tip, foot, tip, while the texture coordinates list both feet first and
    // then both tips.
    const uint32_t uvOf[kVerticesPerBlade] = {0, 2, 1, 3};
    for (uint32_t i = 0; i < kVerticesPerBlade; ++i)
    {
        GrassVertex& out = *pVertex++;
        out.x = corners[i].x;
        out.y = corners[i].y;
        out.z = corners[i].z;
        out.nx = N.x;
        out.ny = N.y;
        out.nz = N.z;
        out.diffuse = colour;
        out.specular = 0xFF000000u;
        out.u0 = pUVs[uvOf[i]].u;
        out.v0 = pUVs[uvOf[i]].v;
        out.u1 = groundU;
        out.v1 = groundV;
    }
    ++frame.bladesInBatch;
    ++m_NumBladesDrawn;
}

// Advances one blade by ms milliseconds: drag, wind and spring change the velocity, and the
// velocity then moves the tip offset. The tip's offset and velocity are the whole state of a
// blade. The two unnamed parameters have no effect.
void GrassManager::UpdateBlade(float x, float y, float z, float, float, V_Vector& tip, V_Vector& velocity, float& h,
                               int32_t ms)
{
    if (ms < 0)
        return;
    // After a long pause the blade moves as if one second had passed, which keeps the step
    // bounded.
    ms = std::min(ms, 1000);
    if (ms == 0)
        return;
    const float k = static_cast<float>(ms) * 0.02f * h;
    // Lies between 0.4 and 1.0 and depends on the position only, so neighbouring blades bend
    // differently under one wind.
    const float gust = 0.3f * GrassSin(x * x * y + z) + 0.7f;
    const V_Vector wind = m_WindVector * (0.05f * gust * k / 350.0f);
    // Drag grows with the lean, from 1 for an upright blade to at most 10.
    const float b = std::clamp(1.0f + tip.x * tip.x + tip.y * tip.y, 1.0f, 10.0f);
    velocity = velocity - velocity * (b * 0.08f * m_Settings.m_MotionResistance * k);
    velocity = velocity + wind * m_Settings.m_WindResponse;
    velocity = velocity - tip * (0.02f * m_Settings.m_Springiness * k);
    // Nothing in the editor pushes grass aside: the influence of objects is always none.
    tip = tip + velocity;
    // The caller sees this clamped height.
    h = std::clamp(h, 0.0f, m_Settings.m_Height);
    const float limit = h - 0.0002f;
    const float lengthSquared = tip.x * tip.x + tip.y * tip.y + tip.z * tip.z;
    // Shortens the offset so that the tip stays within the blade's length: with h = 1, an offset
    // of length 2 is scaled by 0.4999. A height near 0 makes the limit zero or negative, and the
    // scale is then 0. The velocity is left as it is.
    if (lengthSquared > limit * limit)
    {
        const float scale = limit > 0.0f ? limit / std::sqrt(lengthSquared) : 0.0f;
        tip = tip * scale;
    }
}
