// The first-generation hyper-terrain turned into geometry: four levels of detail, each with texture-coordinate and
// index buffers built once; a position buffer refilled from the grid for the terrain's visible leaf nodes, texture
// tile by texture tile, at the level each texture tile has from its distance to the eye; seam triangles where a
// texture tile meets a coarser neighbour; one drawing pass per level, one strip per texture tile.

#include "V_HyperTerrain/V_HyperTerrain.h"

#include "V_HyperTerrain/V_HyperTerrainManager.h"
#include "V_Rasterizer/buffers/V_IndexBuffer.h"
#include "V_Rasterizer/buffers/V_VertexBuffer.h"
#include "V_Rasterizer/buffers/V_VertexDeclarationManager.h"
#include "V_Rasterizer/materials/V_MaterialManager.h"
#include "V_Standard/math/V_Matrix.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Terrain/V_Terrain.h"
#include "V_Terrain/V_TerrainSubQuadTreeLeafNode.h"

#include <algorithm>
#include <cmath>

namespace
{
// Keeps one position buffer in step with the visible texture tiles and draws it against prebuilt
// texture coordinates and indices. CreateBuffers must run first. DrawPasses then sets a level with
// SetLOD, lets Fill write the vertices and hang a strip on each texture, and has DrawStrips draw
// those strips before the next Fill discards them. The counts set by SetLOD are shared state, so
// filling and drawing must happen at the same level. m_IsDirty and m_pResumeLeafNode carry
// unfinished work from one fill to the next.
constexpr DWORD kHyperTerrainLockDiscard = 0x2000;
// Distances from the eye below which a texture tile draws at levels 0, 1 and 2.
constexpr float kHyperTerrainLODDistances[3] = {30.0f, 50.0f, 70.0f};
// The seams join texture tiles two terrain tiles wide with seven vertices along a tile edge.
constexpr uint32_t kHyperTerrainSeamTileVertices = 7;
constexpr uint32_t kHyperTerrainSeamTextureTileSize = 2;
// Triangles along one edge tile, as positions 0 to 6 of the edge, per level of detail.
constexpr uint32_t kHyperTerrainSeamLevel0[3][3] = {{0, 1, 2}, {2, 3, 4}, {4, 5, 6}};
// Level 1 has edge vertices at 0, 2, 4 and 6, the next coarser level at 0, 3 and 6. The three
// triangles cover the area between those two lines.
constexpr uint32_t kHyperTerrainSeamLevel1[3][3] = {{0, 2, 3}, {2, 3, 4}, {3, 4, 6}};
// Level 2 has edge vertices at 0, 3 and 6 and the coarsest level only the two ends, so one
// triangle fills the gap.
constexpr uint32_t kHyperTerrainSeamLevel2[1][3] = {{0, 3, 6}};

using LeafNodeList = V_PointerList<V_TerrainSubQuadTreeLeafNode>;

// The last buffer belongs to the coarsest level whatever number that level has. Fill compares
// level numbers, not buffer numbers, so the translation has to happen before SetLOD.
uint32_t HyperTerrainLevelOfBuffer(uint32_t buffer)
{
    return buffer == V_HYPER_TERRAIN_NUM_LOD_BUFFERS - 1 ? V_HYPER_TERRAIN_COARSEST_LOD : buffer;
}
} // namespace

// ---- Levels of detail and their buffers ---------------------------------------------------------------------------

void V_HyperTerrain::SetLOD(uint32_t level)
{
    m_LODLevel = level;
    // Every count is derived from the full grid, not from the previous level, so levels can be set
    // in any order. From seven vertices an edge, each step of 1 + n / 2 gives 4 at level 1 and 3
    // at level 2; the coarsest level keeps just the two ends.
    uint32_t nx = m_VertexesPerTileHorizontal, ny = m_VertexesPerTileVertical;
    if (level == V_HYPER_TERRAIN_COARSEST_LOD)
        nx = ny = 2;
    else
        for (uint32_t i = 0; i < level && (nx > 2 || ny > 2); ++i)
        {
            nx = 1 + nx / 2;
            ny = 1 + ny / 2;
        }
    m_LODVertexesPerTileHorizontal = nx;
    m_LODVertexesPerTileVertical = ny;
    // A tile needs two vertices along each axis. Returning here avoids the division by nx - 1
    // below and leaves the index count and spacing of the earlier level in place.
    if (nx < 2 || ny < 2)
        return;
    // One index opens the tile, each of the ny - 1 rows of quads takes 2 * nx, each of the ny - 2
    // turns between rows takes one, and one closes the tile. That is 91 for 7 by 7 vertices and 6
    // for 2 by 2. BuildLODBuffers has to write exactly this many, because strips are located by
    // multiples of it.
    m_IndicesPerTile = ny + 2 * nx * (ny - 1);
    m_LODVertexesPerTile = nx * ny;
    m_LODVertexSpacing = m_GridResolution / static_cast<float>(nx - 1);
    // With equal tile counts both ways and nx equal to ny, the tile count cancels out and this
    // comes to 6 / nx: about 0.86 at seven vertices and 3 at two.
    if (m_NumTilesAcross > 0 && m_NumTilesDeep > 0)
        m_NormalZ =
            (1.0f / static_cast<float>(m_NumTilesDeep * ny) + 1.0f / static_cast<float>(m_NumTilesAcross * nx)) *
            (static_cast<float>(m_NumTilesAcross) * 0.75f) * 4.0f;
}

// Maps vertex k of a coarse edge of n vertices to its place on the full edge of a vertices. With a
// = 7, n = 4 gives 0, 2, 4, 6 and n = 3 gives 0, 3, 6. The last vertex always lands on a - 1, so
// neighbouring tiles still meet at their corners.
uint32_t V_HyperTerrain::LODStep(uint32_t k, uint32_t n, uint32_t a)
{
    return n > 1 ? k * (a - 1) / (n - 1) : 0;
}

void V_HyperTerrain::CreateBuffers()
{
    const uint32_t ax = m_VertexesPerTileHorizontal, ay = m_VertexesPerTileVertical;
    if (ax < 2 || ay < 2)
        return;
    // This is a vertex count: 1280 tiles at full detail, which leaves room for the coarser levels
    // too. BuildLODBuffers asserts against it and against the index total below, so both must be
    // set before that call.
    m_TotalIndicesInVertexBuffer = m_VertexesPerTile * V_HYPER_TERRAIN_TILES_PER_FILL;
    m_hPositionVertexBuffer = V_VertexBufferManager::CreateDynamicVertexBuffer(
        V_HYPER_TERRAIN_POSITION_FVF, V_HYPER_TERRAIN_POSITION_VERTEX_SIZE, m_TotalIndicesInVertexBuffer, true);
    V_ASSERT(m_hPositionVertexBuffer != V_INVALID_HANDLE);

    std::fill(std::begin(m_VertexLayout), std::end(m_VertexLayout), DWORD(0));
    // Texture coordinates and positions lie in separate streams so that one position buffer can be
    // paired with a different coordinate buffer for each strip. DrawStrips exchanges stream 0
    // only; stream 1 stays as it is set here.
    m_VertexLayout[0] = V_HYPER_TERRAIN_UV_FVF;
    m_VertexLayout[1] = V_HYPER_TERRAIN_POSITION_FVF;
    m_hVertexDeclaration = V_VertexDeclarationManager::CreateVertexDeclaration(m_VertexLayout);
    V_ASSERT(m_hVertexDeclaration != V_INVALID_HANDLE);

    m_StreamSet.Clear();
    m_StreamSet.m_hVertexDeclaration = m_hVertexDeclaration;
    m_StreamSet.m_hVertexBufferStreams[1] = m_hPositionVertexBuffer;

    m_IndicesPerTileLOD0 = m_IndicesPerTile = ay + 2 * ax * (ay - 1);
    m_TotalIndicesInIndexBuffer = m_IndicesPerTileLOD0 * V_HYPER_TERRAIN_TILES_PER_FILL + 2;
    BuildLODBuffers();
    m_hSeamVertexBuffer = V_VertexBufferManager::CreateDynamicVertexBuffer(
        V_HYPER_TERRAIN_MESH_FVF, V_HYPER_TERRAIN_MESH_VERTEX_SIZE, V_HYPER_TERRAIN_SEAM_VERTICES, true);
}

// Each handle is reset to invalid after its buffer is destroyed, so a second call finds nothing to
// destroy. The stream set is cleared as well, since it holds copies of the position buffer and
// declaration handles.
void V_HyperTerrain::ReleaseBuffers()
{
    const auto release = [](HVVERTEXBUFFER& hBuffer)
    {
        if (hBuffer != V_INVALID_HANDLE)
            V_VertexBufferManager::DestroyVertexBuffer(hBuffer);
        hBuffer = V_INVALID_HANDLE;
    };
    release(m_hPositionVertexBuffer);
    release(m_hSeamVertexBuffer);
    for (uint32_t buffer = 0; buffer < V_HYPER_TERRAIN_NUM_LOD_BUFFERS; ++buffer)
    {
        for (HVVERTEXBUFFER& hBuffer : m_hUVVertexBuffers[buffer])
            release(hBuffer);
        if (m_hMainIndexBuffers[buffer] != V_INVALID_HANDLE)
            V_IndexBufferManager::DestroyIndexBuffer(m_hMainIndexBuffers[buffer]);
        m_hMainIndexBuffers[buffer] = V_INVALID_HANDLE;
    }
    if (m_hVertexDeclaration != V_INVALID_HANDLE)
        V_VertexDeclarationManager::DestroyVertexDeclaration(m_hVertexDeclaration);
    m_hVertexDeclaration = V_INVALID_HANDLE;
    m_StreamSet.Clear();
}

// Per level: the texture coordinates of 1280 tiles in each of the sixteen quadrants of a texture, and one strip of
// 1280 tiles joined by degenerate triangles. Leaves the object at the coarsest level.
void V_HyperTerrain::BuildLODBuffers()
{
    const uint32_t ax = m_VertexesPerTileHorizontal, ay = m_VertexesPerTileVertical;
    const uint32_t aP = m_NumTilesAcrossPerTextureTile, dP = m_NumTilesDeepPerTextureTile;
    if (ax < 2 || ay < 2 || aP == 0 || dP == 0)
        return;
    for (uint32_t bufferIndex = 0; bufferIndex < V_HYPER_TERRAIN_NUM_LOD_BUFFERS; ++bufferIndex)
    {
        // The level comes first: the buffer sizes, the vertex steps and the index layout below are
        // all read from members that SetLOD writes.
        SetLOD(HyperTerrainLevelOfBuffer(bufferIndex));
        const uint32_t nx = m_LODVertexesPerTileHorizontal, ny = m_LODVertexesPerTileVertical;
        for (uint32_t textureQuadrant = 0; textureQuadrant < V_HYPER_TERRAIN_NUM_QUADRANTS; ++textureQuadrant)
        {
            // A buffer left from an earlier build is destroyed before its handle is overwritten,
            // so the build can be repeated without losing buffers.
            HVVERTEXBUFFER& hBuffer = m_hUVVertexBuffers[bufferIndex][textureQuadrant];
            if (hBuffer != V_INVALID_HANDLE)
                V_VertexBufferManager::DestroyVertexBuffer(hBuffer);
            hBuffer =
                V_VertexBufferManager::CreateVertexBuffer(V_HYPER_TERRAIN_UV_FVF, V_HYPER_TERRAIN_UV_VERTEX_SIZE,
                                                          m_LODVertexesPerTile * V_HYPER_TERRAIN_TILES_PER_FILL, true);
            V_ASSERT(m_hUVVertexBuffers[bufferIndex][textureQuadrant] != V_INVALID_HANDLE);
        }
        HVINDEXBUFFER& hIndexBuffer = m_hMainIndexBuffers[bufferIndex];
        if (hIndexBuffer != V_INVALID_HANDLE)
            V_IndexBufferManager::DestroyIndexBuffer(hIndexBuffer);
        hIndexBuffer = V_IndexBufferManager::CreateIndexBuffer(m_IndicesPerTile * V_HYPER_TERRAIN_TILES_PER_FILL, true);
        V_ASSERT(m_hMainIndexBuffers[bufferIndex] != V_INVALID_HANDLE);

        for (uint32_t textureQuadrant = 0; textureQuadrant < V_HYPER_TERRAIN_NUM_QUADRANTS; ++textureQuadrant)
        {
            V_VertexBuffer* pBuffer =
                V_VertexBufferManager::GetVertexBuffer(m_hUVVertexBuffers[bufferIndex][textureQuadrant]);
            float* pUV = pBuffer ? static_cast<float*>(pBuffer->LockAll(kHyperTerrainLockDiscard)) : nullptr;
            if (!pUV)
                continue;
            // The quadrants form a 4 by 4 grid, each a quarter of the texture wide and high.
            // Quadrant 13 starts at u = 0.25, v = 0.75.
            const float uq = static_cast<float>(textureQuadrant % 4) * 0.25f;
            const float vq = static_cast<float>(textureQuadrant / 4) * 0.25f;
            uint32_t vertexUVBufferIndex = 0;
            for (uint32_t tile = 0; tile < V_HYPER_TERRAIN_TILES_PER_FILL; ++tile)
            {
                // The fill writes a texture tile's tiles row by row.
                const uint32_t tx = tile % aP, ty = (tile % m_TotalTilesPerTextureTile) / aP;
                for (uint32_t kr = 0; kr < ny; ++kr)
                    for (uint32_t kc = 0; kc < nx; ++kc, ++vertexUVBufferIndex)
                    {
                        V_ASSERT(vertexUVBufferIndex < m_TotalIndicesInVertexBuffer);
                        const uint32_t r = LODStep(kr, ny, ay), c = LODStep(kc, nx, ax);
                        // The position is counted in full-grid steps across the whole texture
                        // tile. With ax = 7 and aP = 2, column 3 of the second tile is step 9 of
                        // 12, so u = uq + 0.1875.
                        pUV[2 * vertexUVBufferIndex] =
                            uq + static_cast<float>(c + (ax - 1) * tx) / static_cast<float>((ax - 1) * aP) * 0.25f;
                        // v runs against y: row 0 of the first tile gets vq + 0.25 and the far
                        // edge of the last tile gets vq. DrawStrips counts its quadrant rows
                        // downwards to match.
                        pUV[2 * vertexUVBufferIndex + 1] =
                            static_cast<float>((dP - ty) * (ay - 1) - r) / static_cast<float>(dP * (ay - 1)) * 0.25f +
                            vq;
                    }
            }
            pBuffer->Unlock();
        }

        V_IndexBuffer* pIndexBuffer = V_IndexBufferManager::GetIndexBuffer(hIndexBuffer);
        uint16_t* pIndices =
            pIndexBuffer ? static_cast<uint16_t*>(pIndexBuffer->LockAll(kHyperTerrainLockDiscard)) : nullptr;
        if (!pIndices)
            continue;
        uint32_t indiceIndex = 0;
        const auto put = [&](uint32_t index)
        {
            V_ASSERT(indiceIndex < m_TotalIndicesInIndexBuffer);
            // Indices are 16 bits wide, so the vertices of one fill must stay within 65536. Tiles
            // of 7 by 7 vertices need 1280 * 49 = 62720, which fits; more tiles or denser ones may
            // not.
            pIndices[indiceIndex++] = static_cast<uint16_t>(index);
        };
        for (uint32_t tile = 0; tile < V_HYPER_TERRAIN_TILES_PER_FILL; ++tile)
        {
            const uint32_t base = tile * m_LODVertexesPerTile;
            // The first vertex is put twice, here and at the start of the first row, and the last
            // one is repeated at the end. These repeats join the tiles. A 2 by 2 tile gives 0, 0,
            // 2, 1, 3, 3 and the next 4, 4, 6, 5, 7, 7: the triangles across the join have no
            // area.
            put(base);
            for (uint32_t e = 0; e + 1 < ny; ++e)
            {
                for (uint32_t k = 0; k < nx; ++k)
                {
                    // Even rows run left to right and odd rows back again, so each row starts at
                    // the side where the one before it ended and no triangle spans the tile.
                    const uint32_t s = e % 2 == 0 ? k : nx - 1 - k;
                    put(base + nx * e + s);
                    put(base + nx * (e + 1) + s);
                }
                // Repeats the vertex just written, the last of row e + 1 after an even row and its
                // first after an odd one. The next row starts with that same vertex, so the turn
                // adds only triangles without area.
                if (e != ny - 2)
                    put(e % 2 == 0 ? base + nx * (e + 2) - 1 : base + nx * (e + 1));
            }
            put(ny % 2 == 1 ? base + nx * (ny - 1) : base + nx * ny - 1);
        }
        pIndexBuffer->Unlock();
    }
}

// Gives every strip back to the manager's store. Fill does this before writing, because the old
// strips refer to positions that it is about to overwrite.
void V_HyperTerrain::ClearStrips()
{
    for (HVHYPERTERRAINTEXTURE hNode = m_TextureList.GetHeadNode(); hNode; hNode = hNode->next)
        while (V_HyperTerrainStrip* pStrip = hNode->element->m_Strips.RemoveHead())
            V_HyperTerrainManager::ReturnStrip(pStrip);
}

// ---- Filling the position buffer ---------------------------------------------------------------------------------

void V_HyperTerrain::GetTerrainCornerSpecular(uint32_t terrainVertex, V_Color (&colors)[4]) const
{
    const uint32_t across = m_pTerrain ? m_pTerrain->GetNumVertsAcross() : 0;
    // The order is this vertex, the next column, the next row, then both; BlendCornerColors relies
    // on it. A corner past the last terrain vertex takes the colour of the first corner.
    const uint32_t corners[4] = {terrainVertex, terrainVertex + 1, terrainVertex + across, terrainVertex + across + 1};
    for (uint32_t i = 0; i < 4; ++i)
        if (m_pTerrain)
            m_pTerrain->GetSpecularColor(corners[i] < m_TotalTerrainVertexes ? corners[i] : corners[0], colors[i]);
}

// Works on the same four corners in the same order as the specular version. Without a terrain the
// caller's colours are left as they were.
void V_HyperTerrain::GetTerrainCornerDiffuse(uint32_t terrainVertex, V_Color (&colors)[4]) const
{
    const uint32_t across = m_pTerrain ? m_pTerrain->GetNumVertsAcross() : 0;
    const uint32_t corners[4] = {terrainVertex, terrainVertex + 1, terrainVertex + across, terrainVertex + across + 1};
    for (uint32_t i = 0; i < 4; ++i)
        if (m_pTerrain)
            m_pTerrain->GetDiffuseColor(corners[i] < m_TotalTerrainVertexes ? corners[i] : corners[0], colors[i]);
}

// Corner colours blended across a tile: the nearer two corners along each axis, then the two blends evenly.
V_Color V_HyperTerrain::BlendCornerColors(uint32_t column, uint32_t row, const V_Color (&colors)[4]) const
{
    // Equal corners need no blending, so a tile of uniform colour returns its exact value without
    // rounding.
    if (colors[0] == colors[1] && colors[0] == colors[2] && colors[0] == colors[3])
        return colors[0];
    const float hx = static_cast<float>(m_VertexesPerTileHorizontal) * 0.5f;
    const float hy = static_cast<float>(m_VertexesPerTileVertical) * 0.5f;
    const float s = std::clamp(static_cast<float>(column) * m_ColorBlendScaleU, 0.0f, 1.0f);
    const float t = std::clamp(static_cast<float>(row) * m_ColorBlendScaleV, 0.0f, 1.0f);
    // Chooses the pair of corners for each blend. With seven vertices the middle is 3.5, so column
    // 5, row 1 blends corners 0 and 1 along the column axis and corners 1 and 3 along the row
    // axis, then averages the two.
    const bool right = static_cast<float>(column) > hx, up = static_cast<float>(row) > hy;
    V_Color a, b, blend;
    a.Lerp(up ? colors[2] : colors[0], up ? colors[3] : colors[1], s);
    b.Lerp(right ? colors[1] : colors[0], right ? colors[3] : colors[2], t);
    blend.Lerp(a, b, 0.5f);
    return blend;
}

// The pattern repeats every 64 units, and v is turned against y: x = 80 gives u = 0.25, y = 16
// gives v = 0.75. std::fmod keeps the sign, so x = -16 gives u = -0.25.
void V_HyperTerrain::GetDetailUV(float x, float y, float& u, float& v)
{
    u = std::fmod(x, 64.0f) * 0.015625f;
    v = 1.0f - std::fmod(y, 64.0f) * 0.015625f;
}

// Same mapping as GetDetailUV with a period of 8 units, so it repeats eight times as often.
void V_HyperTerrain::GetFineUV(float x, float y, float& u, float& v)
{
    u = std::fmod(x, 8.0f) * 0.125f;
    v = 1.0f - std::fmod(y, 8.0f) * 0.125f;
}

// Like its two siblings below, fills at the level last set with SetLOD. The result tells whether a
// leaf that was looked at wants a coarser level, not whether the fill succeeded: false also comes
// back when the buffer cannot be locked.
bool V_HyperTerrain::FillVertexBuffer()
{
    return Fill(Variant::Target, false);
}

bool V_HyperTerrain::FillVertexBufferBase()
{
    return Fill(Variant::Base, false);
}

bool V_HyperTerrain::FillVertexBufferAnimated()
{
    return Fill(Variant::Previous, true);
}

// Whole texture tiles only: one that would not fit the 1280 tiles starts the next fill, so that every strip lies
// within the buffers and no texture tile is drawn twice.
bool V_HyperTerrain::Fill(Variant variant, bool animated)
{
    V_VertexBuffer* pVertexBuffer = V_VertexBufferManager::GetVertexBuffer(m_hPositionVertexBuffer);
    V_ASSERT(pVertexBuffer);
    if (!pVertexBuffer || !m_pTerrain || !m_pHyperTerrainVertexHeightBuffer || !m_pTextureTiles)
        return false;
    auto* pVertexBufferDynamic =
        static_cast<V_HyperTerrainPositionVertex*>(pVertexBuffer->LockAll(kHyperTerrainLockDiscard));
    V_ASSERT(pVertexBufferDynamic);
    if (!pVertexBufferDynamic)
        return false;
    ClearStrips();
    LeafNodeList& leafNodes = m_pTerrain->GetVisibleLeafNodes();
    // Goes on at the leaf where the last fill ran out of room. If that leaf has left the visible
    // list since, the fill starts again from the head.
    LeafNodeList::Node* hLeaf = m_pResumeLeafNode ? leafNodes.FindPtr(m_pResumeLeafNode) : nullptr;
    if (!hLeaf)
        hLeaf = leafNodes.GetHeadNode();
    // Cleared before the loop and set again only when room runs out. DrawPasses repeats the fill
    // while this is set, so a fill that reaches the end of the list has to leave it null.
    m_pResumeLeafNode = nullptr;

    const uint32_t ax = m_VertexesPerTileHorizontal, ay = m_VertexesPerTileVertical;
    const uint32_t nx = m_LODVertexesPerTileHorizontal, ny = m_LODVertexesPerTileVertical;
    const uint32_t level = m_LODLevel;
    const float resolution = m_GridResolution;
    uint32_t tilesWritten = 0;
    bool more = false;
    for (; hLeaf; hLeaf = hLeaf->next)
    {
        V_TerrainSubQuadTreeLeafNode* pLeaf = hLeaf->element;
        const uint32_t tx = pLeaf->GetTileX(), ty = pLeaf->GetTileY();
        const float fx = static_cast<float>(tx), fy = static_cast<float>(ty);
        const uint32_t textureTileLOD = GetTextureTileLOD(fx, fy);
        // A leaf that wants a coarser level is only noted here, for a later pass. The test must
        // come before the skip below, which would otherwise pass over the leaf without a trace.
        if (textureTileLOD > level)
            more = true;
        if (textureTileLOD != level || !IsTextureTileVisible(fx, fy))
            continue;
        const HVHYPERTERRAINTEXTURE hTexture =
            m_pTextureTiles[GetTextureTileIndexAt(fx * resolution, fy * resolution)].m_hTexture;
        // A texture tile without a texture has no list to hang a strip on, so it takes no room in
        // the buffer.
        if (!hTexture)
            continue;
        // The room is tested for the whole texture tile before a strip is taken. With four tiles
        // to a texture tile, 320 of them fit in one fill.
        if (tilesWritten + m_TotalTilesPerTextureTile > V_HYPER_TERRAIN_TILES_PER_FILL)
        {
            m_pResumeLeafNode = pLeaf;
            break;
        }
        // An exhausted store ends the frame's drawing rather than resuming forever.
        V_HyperTerrainStrip* pStrip = V_HyperTerrainManager::TakeStrip();
        if (!pStrip)
            break;
        *pStrip = {m_IndicesPerTile * tilesWritten, tx, ty};
        // The strip's first index was worked out before its tiles are written, so it points at the
        // first of them. With 4 tiles of 7 by 7 vertices already in the buffer it is 91 * 4 = 364,
        // and the indices there refer to vertices from 196 on.
        hTexture->element->m_Strips.AddTail(pStrip);
        uint32_t incrementTile = 0;
        for (uint32_t row = ty; row < ty + m_NumTilesDeepPerTextureTile; ++row)
            for (uint32_t column = tx; column < tx + m_NumTilesAcrossPerTextureTile; ++column, ++incrementTile)
            {
                V_ASSERT(incrementTile < m_TotalTilesPerTextureTile);
                V_Vector p;
                m_pTerrain->GetVertexPosition(column, row, p);
                const float alpha = m_pTerrain->GetDiffuseAlpha(column, row);
                V_Color corners[4];
                // The terrain has one more vertex than tiles in each row, hence the + 1 in the row
                // stride.
                GetTerrainCornerSpecular(column + (m_NumTilesAcross + 1) * row, corners);
                // The tile is clamped to the last one of the grid, and each vertex index again
                // below, so a texture tile that reaches past the edge repeats grid data instead of
                // reading beyond the array.
                const uint32_t corner =
                    CornerVertex(std::min(column, m_NumTilesAcross - 1), std::min(row, m_NumTilesDeep - 1));
                const uint32_t diffuse = V_Color(1.0f, 1.0f, 1.0f, alpha * m_Brightness).GetPacked();
                V_HyperTerrainPositionVertex* pVertex = pVertexBufferDynamic + tilesWritten * m_LODVertexesPerTile;
                for (uint32_t kr = 0; kr < ny; ++kr)
                    for (uint32_t kc = 0; kc < nx; ++kc, ++pVertex)
                    {
                        // Coarse vertices are picked from the full grid, not interpolated.
                        // Position, height, normal and colour therefore all belong to the same
                        // grid vertex, and a level change moves none of the vertices that remain.
                        const uint32_t ry = LODStep(kr, ny, ay), rx = LODStep(kc, nx, ax);
                        const uint32_t index =
                            std::min(corner + m_TotalVertexesHorizontal * ry + rx, m_TotalHyperTerrainVertexes - 1);
                        V_HyperTerrainVertex& vertex = m_pHyperTerrainVertexHeightBuffer[index];
                        const V_Color specular = BlendCornerColors(rx, ry, corners);
                        pVertex->x = p.x + static_cast<float>(rx) * resolution / static_cast<float>(ax - 1);
                        pVertex->y = p.y + static_cast<float>(ry) * resolution / static_cast<float>(ay - 1);
                        V_Vector normal;
                        if (variant == Variant::Base)
                        {
                            pVertex->z = BaseOffsetHeight(vertex);
                            GetNormal(index, normal);
                        }
                        else if (!animated)
                        {
                            pVertex->z = TargetHeight(vertex);
                            GetTargetNormal(index, normal);
                        }
                        else
                        {
                            // Unlit ground keeps showing the previous level until light reaches it.
                            if (specular.GetAlpha() < 254)
                                pVertex->z = PreviousHeight(vertex);
                            else
                            {
                                pVertex->z = CurrentHeight(vertex);
                                // Filling also changes the grid here: a lit vertex takes over its
                                // current level as the previous one. Only vertices that this level
                                // of detail visits are updated. The normal is read afterwards,
                                // when this vertex has already moved on.
                                vertex.m_PreviousLevel = vertex.m_CurrentLevel;
                            }
                            GetPreviousNormal(index, normal);
                        }
                        pVertex->nx = normal.x;
                        pVertex->ny = normal.y;
                        pVertex->nz = normal.z;
                        pVertex->diffuse = diffuse;
                        pVertex->specular = specular.GetPacked();
                        GetDetailUV(pVertex->x, pVertex->y, pVertex->u0, pVertex->v0);
                        pVertex->u1 = pVertex->v1 = 0.0f;
                    }
                ++tilesWritten;
            }
    }
    pVertexBuffer->Unlock();
    // The flag covers only the leaves this fill looked at. One that stopped early has not seen the
    // rest, which is why DrawPasses combines the results of resumed fills.
    m_IsDirty = more;
    return more;
}

// ---- Levels per texture tile and seams ----------------------------------------------------------------------------

void V_HyperTerrain::UpdateTextureTileLOD(float x, float y)
{
    const uint32_t leafNodeIndex = SlotAt(x, y);
    if (leafNodeIndex == V_MAX_ULONG || !m_pTextureTileLOD || !m_pTerrain)
        return;
    V_Vector eye, target, up;
    V_Rasterizer::GetViewMatrixParameters(eye, target, up);
    const V_Vector& origin = m_pTerrain->GetOrigin();
    const float wx = origin.x + x * m_GridResolution, wy = origin.y + y * m_GridResolution;
    // Distance is measured to the ground at the given tile corner, not to the middle of the
    // texture tile.
    const float distance = eye.Distance(V_Vector(wx, wy, m_pTerrain->GetHeightAt(wx, wy)));
    uint32_t level = V_HYPER_TERRAIN_COARSEST_LOD;
    for (uint32_t i = 0; i < 3; ++i)
        if (distance < kHyperTerrainLODDistances[i])
        {
            level = i;
            break;
        }
    // A distance of 42 gives level 1 and exactly 30 does as well, because the limits are
    // exclusive. The first level acts as a floor: if it is 2, both become 2.
    m_pTextureTileLOD[leafNodeIndex] = std::max(level, m_FirstLODLevel);
}

void V_HyperTerrain::UpdateTextureTileLODs()
{
    if (!m_pTerrain)
        return;
    for (LeafNodeList::Node* hLeaf = m_pTerrain->GetVisibleLeafNodes().GetHeadNode(); hLeaf; hLeaf = hLeaf->next)
        UpdateTextureTileLOD(static_cast<float>(hLeaf->element->GetTileX()),
                             static_cast<float>(hLeaf->element->GetTileY()));
}

// Needs a terrain and a height grid, which it does not check itself. The grid position is relative
// to the terrain in x and y only, so the origin is added there and the height is taken as it is.
void V_HyperTerrain::WriteSeamVertex(V_HyperTerrain2MeshVertex& vertex, uint32_t index) const
{
    V_Vector position, normal;
    GetVertexPosition(index, position);
    GetCurrentNormal(index, normal);
    const V_Vector& origin = m_pTerrain->GetOrigin();
    vertex.x = position.x + origin.x;
    vertex.y = position.y + origin.y;
    vertex.z = position.z;
    vertex.nx = normal.x;
    vertex.ny = normal.y;
    vertex.nz = normal.z;
    vertex.diffuse = 0xFFFFFFFFu;
    vertex.specular = 0xFF000000u;
    GetFineUV(vertex.x, vertex.y, vertex.u0, vertex.v0);
    GetDetailUV(vertex.x, vertex.y, vertex.u1, vertex.v1);
    vertex.u2 = position.z;
    vertex.v2 = m_pHyperTerrainVertexHeightBuffer[std::min(index, m_TotalHyperTerrainVertexes - 1)].m_BaseHeight;
}

// The triangles of two edge tiles of a texture tile, the first edge vertex of each given, that close the gap to a
// coarser neighbour; nothing past the seam buffer's end.
uint32_t V_HyperTerrain::BuildSeam(V_HyperTerrain2MeshVertex*& pVertex, const V_HyperTerrain2MeshVertex* pEnd,
                                   uint32_t level, uint32_t first, uint32_t step)
{
    // Other levels leave the table null with no triangles to read from it: the coarsest level has
    // no coarser neighbour to join.
    const uint32_t(*pTriangles)[3] = nullptr;
    uint32_t numTriangles = 0;
    if (level == 0)
        pTriangles = kHyperTerrainSeamLevel0, numTriangles = 3;
    else if (level == 1)
        pTriangles = kHyperTerrainSeamLevel1, numTriangles = 3;
    else if (level == 2)
        pTriangles = kHyperTerrainSeamLevel2, numTriangles = 1;
    uint32_t written = 0;
    for (uint32_t edgeTile = 0; edgeTile < 2; ++edgeTile)
    {
        // The two edge tiles share a vertex: the first covers positions 0 to 6, the second 6 to
        // 12. The step is 1 for an edge along a row and the row width for one along a column.
        const uint32_t b = first + edgeTile * (kHyperTerrainSeamTileVertices - 1) * step;
        // The last vertex of the edge tile is worked out in 64 bits so that the sum cannot wrap
        // round and pass the test. An edge tile that leaves the grid is skipped whole.
        if (uint64_t(b) + uint64_t(kHyperTerrainSeamTileVertices - 1) * step >= m_TotalHyperTerrainVertexes)
            continue;
        // Room is checked for a full triangle, so the count returned always matches the vertices
        // written. The pointer is the caller's and moves on with each vertex, which packs
        // successive seams without gaps.
        for (uint32_t t = 0; t < numTriangles && pEnd - pVertex >= 3; ++t, ++written)
            for (uint32_t corner = 0; corner < 3; ++corner)
                WriteSeamVertex(*pVertex++, b + pTriangles[t][corner] * step);
    }
    return written;
}

uint32_t V_HyperTerrain::BuildSeams()
{
    V_VertexBuffer* pVertexBuffer = V_VertexBufferManager::GetVertexBuffer(m_hSeamVertexBuffer);
    V_ASSERT(pVertexBuffer);
    if (!pVertexBuffer || !m_pTerrain)
        return 0;
    auto* pVertexBufferDynamic =
        static_cast<V_HyperTerrain2MeshVertex*>(pVertexBuffer->LockAll(kHyperTerrainLockDiscard));
    V_ASSERT(pVertexBufferDynamic);
    if (!pVertexBufferDynamic)
        return 0;
    uint32_t numTriangles = 0;
    // The seams are laid out for seven vertices a tile edge and texture tiles two tiles wide; other grids have none.
    const bool seamLayout = m_VertexesPerTileHorizontal == kHyperTerrainSeamTileVertices &&
                            m_VertexesPerTileVertical == kHyperTerrainSeamTileVertices &&
                            m_NumTilesAcrossPerTextureTile == kHyperTerrainSeamTextureTileSize &&
                            m_NumTilesDeepPerTextureTile == kHyperTerrainSeamTextureTileSize;
    V_HyperTerrain2MeshVertex* pVertex = pVertexBufferDynamic;
    const V_HyperTerrain2MeshVertex* pEnd = pVertexBufferDynamic + pVertexBuffer->GetNumVertices();
    const uint32_t w = m_TotalVertexesHorizontal, edge = kHyperTerrainSeamTileVertices - 1;
    for (LeafNodeList::Node* hLeaf = m_pTerrain->GetVisibleLeafNodes().GetHeadNode(); hLeaf && seamLayout;
         hLeaf = hLeaf->next)
    {
        const uint32_t tx = hLeaf->element->GetTileX(), ty = hLeaf->element->GetTileY();
        const float fx = static_cast<float>(tx), fy = static_cast<float>(ty);
        const uint32_t k = GetTextureTileLOD(fx, fy);
        const uint32_t g = CornerVertex(tx, ty);
        // Only the finer side of a border builds the seam, so two neighbours never both add one.
        // Equal levels have matching edge vertices and need none.
        if (tx > 1 && k < GetTextureTileLOD(fx - 2.0f, fy))
            numTriangles += BuildSeam(pVertex, pEnd, k, g, w);
        if (tx + 2 + 2 < m_NumTilesAcross && k < GetTextureTileLOD(fx + 2.0f, fy))
            numTriangles += BuildSeam(pVertex, pEnd, k, g + 2 * edge, w);
        if (ty > 1 && k < GetTextureTileLOD(fx, fy - 2.0f))
            numTriangles += BuildSeam(pVertex, pEnd, k, g, 1);
        // The far edge lies two tiles on, 2 * 6 = 12 rows past the corner, and runs along a row,
        // hence the step of 1.
        if (ty + 2 < m_NumTilesDeep && k < GetTextureTileLOD(fx, fy + 2.0f))
            numTriangles += BuildSeam(pVertex, pEnd, k, g + 2 * w * edge, 1);
    }
    pVertexBuffer->Unlock();
    return numTriangles;
}

// ---- Drawing -----------------------------------------------------------------------------------------------------

void V_HyperTerrain::DrawStrips(uint32_t buffer)
{
    V_Material* pMaterial = V_MaterialManager::GetMaterial(m_hMaterial);
    V_ASSERT(pMaterial);
    if (!pMaterial)
        return;
    // A strip of n indices has n - 2 triangles, including those without area at the joins: 91 * 4
    // - 2 = 362 for four tiles at full detail. The index count must still be that of the level the
    // strips were filled at.
    const uint32_t numTriangles = m_IndicesPerTile * m_TotalTilesPerTextureTile - 2;
    for (HVHYPERTERRAINTEXTURE hNode = m_TextureList.GetHeadNode(); hNode; hNode = hNode->next)
    {
        V_HyperTerrainTexture& texture = *hNode->element;
        if (texture.m_Strips.IsEmpty())
            continue;
        // Strips are grouped by texture, so the material is set once for each texture in use
        // instead of once for each strip.
        pMaterial->SetTexture(0, texture.m_hTexture);
        pMaterial->m_Specular = V_ColorFloat(0.0f, 0.0f, 0.0f, 1.0f);
        V_Rasterizer::SetMaterial(m_hMaterial);
        for (V_PointerList<V_HyperTerrainStrip>::Node* hStrip = texture.m_Strips.GetHeadNode(); hStrip;
             hStrip = hStrip->next)
        {
            const V_HyperTerrainStrip& strip = *hStrip->element;
            // Texture tiles repeat the texture every four in each direction, and rows count from
            // the bottom. With two tiles to a texture tile, tile (2, 0) gives 1 + 4 * 3 = quadrant
            // 13.
            const uint32_t quadrant = (strip.m_TileX / m_NumTilesAcrossPerTextureTile) % 4 +
                                      4 * (3 - (strip.m_TileY / m_NumTilesDeepPerTextureTile) % 4);
            m_StreamSet.m_hVertexBufferStreams[0] = m_hUVVertexBuffers[buffer][quadrant];
            V_Rasterizer::DrawTriangleStrip(m_StreamSet, m_hMainIndexBuffers[buffer], strip.m_FirstIndex, numTriangles);
        }
    }
}

// One pass per level of detail from the first level on, while the previous fill found texture tiles that want a
// coarser level. A pass whose tiles took more than one fill stays dirty: the buffer only holds the last of them.
// Culling is off: a tile of an odd index count starts the next one with the other winding.
void V_HyperTerrain::DrawPasses(Variant variant, bool animated)
{
    // The levels are settled before the first pass and stay fixed through all of them; otherwise a
    // texture tile could change level between passes and be drawn twice or not at all.
    if (m_IsDirty)
        UpdateTextureTileLODs();
    const DWORD previousCull = V_Rasterizer::SetCullMode(D3DCULL_NONE);
    uint32_t i = 0;
    for (bool go = true; go;)
    {
        i = std::max(i, m_FirstLODLevel);
        const uint32_t buffer = std::min(i, V_HYPER_TERRAIN_NUM_LOD_BUFFERS - 1);
        // From here on i is the level number and no longer the buffer number, so that the
        // comparison with the first level below is made between levels.
        if (buffer == V_HYPER_TERRAIN_NUM_LOD_BUFFERS - 1)
            i = V_HYPER_TERRAIN_COARSEST_LOD;
        SetLOD(HyperTerrainLevelOfBuffer(buffer));
        // If nothing is dirty, the buffer and its strips from the last call are drawn again as
        // they are, and this single pass ends the loop.
        bool next = m_IsDirty ? Fill(variant, animated) : false;
        DrawStrips(buffer);
        bool resumed = false;
        while (m_pResumeLeafNode)
        {
            m_IsDirty = true;
            // The earlier result is kept, since a coarser texture tile may have been seen only by
            // the first part of the fill. Each part must be drawn before the next one, which
            // overwrites the same buffer and returns the strips.
            next = Fill(variant, animated) || next;
            DrawStrips(buffer);
            resumed = true;
        }
        // The contents can be reused next time only if everything fitted into one fill at the
        // first level. After a later pass the buffer no longer holds the first level's tiles.
        if (resumed || i != m_FirstLODLevel)
            m_IsDirty = true;
        ++i;
        go = next && i < V_HYPER_TERRAIN_NUM_LOD_BUFFERS;
    }
    V_Rasterizer::SetCullMode(previousCull);
}

void V_HyperTerrain::Draw()
{
    if (!m_IsShown)
        return;
    V_Matrix identity;
    identity.SetIdentity();
    V_Rasterizer::SetWorldMatrix(identity);
    DrawPasses(Variant::Target, false);
    // The passes leave the object at the last level drawn. Going back to the first level restores
    // the counts that a separate fill call would work with.
    SetLOD(m_FirstLODLevel);
}

void V_HyperTerrain::DrawBase()
{
    if (!m_IsShown)
        return;
    V_Matrix identity;
    identity.SetIdentity();
    V_Rasterizer::SetWorldMatrix(identity);
    DrawPasses(Variant::Base, false);
    SetLOD(m_FirstLODLevel);
}

// Heights are advanced before the passes because the fill reads them. A hidden hyper-terrain
// returns earlier, so this call does not advance its animation.
void V_HyperTerrain::DrawAnimated(uint32_t time)
{
    if (!m_IsShown)
        return;
    V_Matrix identity;
    identity.SetIdentity();
    V_Rasterizer::SetWorldMatrix(identity);
    AnimateHeights(time);
    DrawPasses(Variant::Previous, true);
    // Seams compare the levels stored for the texture tiles, so they are built after the passes
    // have brought those up to date.
    const uint32_t numSeamTriangles = BuildSeams();
    if (numSeamTriangles > 0)
    {
        // The same triangle tables serve opposite edges of a texture tile, so the winding is not
        // uniform and culling has to be off.
        const DWORD previousCull = V_Rasterizer::SetCullMode(D3DCULL_NONE);
        V_Rasterizer::DrawTriangleList(m_hSeamVertexBuffer, 0, numSeamTriangles);
        V_Rasterizer::SetCullMode(previousCull);
    }
    SetLOD(m_FirstLODLevel);
}

// ---- Material ----------------------------------------------------------------------------------------------------

void V_HyperTerrain::SetTexturePan0(float u, float v)
{
    V_Material* pMaterial = V_MaterialManager::GetMaterial(m_hMaterial);
    V_ASSERT(pMaterial != NULL);
    if (pMaterial)
        pMaterial->SetTexturePan(0, u, v);
}

void V_HyperTerrain::SetTexturePan1(float u, float v)
{
    V_Material* pMaterial = V_MaterialManager::GetMaterial(m_hMaterial);
    V_ASSERT(pMaterial != NULL);
    if (pMaterial)
        pMaterial->SetTexturePan(1, u, v);
}

void V_HyperTerrain::SetDetailTexture(HVTEXTURE hTexture)
{
    V_Material* pMaterial = V_MaterialManager::GetMaterial(m_hMaterial);
    V_ASSERT(pMaterial != NULL);
    if (!pMaterial)
        return;
    pMaterial->SetTexture(1, hTexture);
    // Stage 1 multiplies its texture colour with the result of stage 0, while its alpha takes the
    // first argument alone and ignores the alpha of the stage before.
    pMaterial->SetColorOp(1, D3DTOP_MODULATE);
    pMaterial->SetColorArg2(1, D3DTA_CURRENT);
    pMaterial->SetAlphaOp(1, D3DTOP_SELECTARG1);
}

void V_HyperTerrain::SetMaterial(HVMATERIAL hMaterial)
{
    // Only an owned material is destroyed, and not when the same handle is passed in again, since
    // it stays in use. Afterwards the material counts as the caller's, and a later call here will
    // not destroy it.
    if (m_OwnsMaterial && m_hMaterial != V_INVALID_HANDLE && m_hMaterial != hMaterial)
        V_MaterialManager::DestroyMaterial(m_hMaterial);
    m_hMaterial = hMaterial;
    m_OwnsMaterial = false;
}
