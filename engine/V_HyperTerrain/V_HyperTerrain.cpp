// The grid of the first-generation hyper-terrain: creation, height levels and their animation, base heights from
// the terrain, vertex and texture-tile queries and the texture list.

#include "V_HyperTerrain/V_HyperTerrain.h"

#include "V_HyperTerrain/V_HyperTerrainManager.h"
#include "V_Rasterizer/materials/V_MaterialManager.h"
#include "V_Rasterizer/textures/V_Texture.h"
#include "V_Rasterizer/textures/V_TextureManager.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_MemoryManager.h"
#include "V_Terrain/V_Terrain.h"
#include "V_Terrain/V_TerrainSubQuadTree.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
// Share of the height range that one level covers: 255 steps of this size lead from the minimum
// height at level 0 to the maximum at level 255, up to float rounding.
constexpr float kHyperTerrainLevelFraction = 0.003921569f; // 1 / 255
constexpr float kHyperTerrainInitialOffset = 0.01f;
constexpr uint8_t kHyperTerrainCreationMarker = 255;

// A non-negative float below the limit, truncated; V_MAX_ULONG otherwise (NaN included).
uint32_t HyperTerrainTrunc(float value, uint32_t limit)
{
    // The comparison comes before the cast because converting a negative, too large or NaN float
    // to an unsigned integer is undefined. NaN fails both comparisons and so takes the V_MAX_ULONG
    // branch. The limit itself is excluded: with limit 10, 9.9 gives 9 and 10.0 gives V_MAX_ULONG.
    return value >= 0.0f && value < static_cast<float>(limit) ? static_cast<uint32_t>(value) : V_MAX_ULONG;
}
} // namespace

// Reset frees through the pointer and handle members, so these need their empty values from the
// member initializers before this body runs.
V_HyperTerrain::V_HyperTerrain()
{
    Reset();
}

V_HyperTerrain::~V_HyperTerrain()
{
    Reset();
}

// Brings the grid back to the empty state; the constructor, the destructor and Create share it.
// With the vertex and texture tile counts at 0, loops over vertices or texture tiles do nothing
// and index checks reject each index.
void V_HyperTerrain::Reset()
{
    ReleaseBuffers();
    V_FreeArray(m_pHyperTerrainVertexHeightBuffer);
    // The texture tiles hold handles that are nodes of the texture list, so they go before
    // ReleaseTextures deletes the entries behind those nodes.
    V_FreeArray(m_pTextureTiles);
    ClearStrips();
    ReleaseTextures();
    V_FreeArray(m_pTextureTileVisible);
    V_FreeArray(m_pTextureTileLOD);
    // A material is destroyed here only if Create made it; one that is merely referenced is
    // dropped by clearing the handle.
    if (m_OwnsMaterial && m_hMaterial != V_INVALID_HANDLE)
        V_MaterialManager::DestroyMaterial(m_hMaterial);
    m_hMaterial = V_INVALID_HANDLE;
    m_OwnsMaterial = false;
    m_TerrainWidth = m_TerrainDepth = m_VertexSpacing = m_GridResolution = 0.0f;
    m_pTerrain = nullptr;
    m_TotalTerrainVertexes = m_TotalHyperTerrainVertexes = 0;
    m_TotalVertexesHorizontal = m_TotalVertexesVertical = 0;
    m_TotalTiles = m_NumTilesAcross = m_NumTilesDeep = 0;
    m_VertexesPerTile = m_VertexesPerTileHorizontal = m_VertexesPerTileVertical = 0;
    m_TotalTextureTiles = m_TotalTilesPerTextureTile = 0;
    m_NumTilesAcrossPerTextureTile = m_NumTilesDeepPerTextureTile = 0;
    m_StoredLevel = m_AnimationStepTime = m_NumTextures = 0;
    m_StoredFlag = 0;
    m_pResumeLeafNode = nullptr;
    m_Brightness = 1.0f;
    m_IsDirty = m_IsShown = true;
}

// Builds the grid over a terrain in a fixed order: sizes, vertex buffer, texture tiles, height
// levels, vertex levels, base heights, then buffers, material and first texture. The later steps
// read what the earlier ones set. A previous grid is discarded even when the call then returns
// false. A texture that fails to load does not make the call fail.
bool V_HyperTerrain::Create(V_Terrain* pTerrain, uint32_t vertsPerTileEdge, float maxHeight, float minHeight,
                            uint8_t initialLevel, uint8_t storedLevel, uint32_t animationStepTime, uint32_t userValue,
                            uint32_t textureID)
{
    V_ASSERT(pTerrain);
    Reset();
    // A terrain with fewer than two vertices in a direction has no tile to subdivide, and a leaf
    // node of zero tiles would lead to a division by zero when the texture tiles are counted.
    if (!pTerrain || pTerrain->GetNumVertsAcross() < 2 || pTerrain->GetNumVertsDeep() < 2 ||
        pTerrain->GetNumTilesAcrossPerLeafNode() == 0 || pTerrain->GetNumTilesDeepPerLeafNode() == 0)
        return false;
    m_pTerrain = pTerrain;
    // Vertices along one edge of a terrain tile, both corners included, so a tile edge has a - 1
    // intervals. The divisions by a - 1 below rely on the lower clamp being at least 2.
    const uint32_t a =
        std::clamp(vertsPerTileEdge, V_HYPER_TERRAIN_MIN_TILE_VERTICES, V_HYPER_TERRAIN_MAX_TILE_VERTICES);

    m_TerrainWidth = pTerrain->GetWorldWidth();
    m_TerrainDepth = pTerrain->GetWorldDepth();
    m_TotalTerrainVertexes = pTerrain->GetNumVertsAcross() * pTerrain->GetNumVertsDeep();
    // Neighbouring tiles share their edge vertices, hence a - 1 new vertices per tile plus one to
    // close the row. A terrain 11 vertices across with a = 5 gives 10 * 4 + 1 = 41.
    m_TotalVertexesHorizontal = (pTerrain->GetNumVertsAcross() - 1) * (a - 1) + 1;
    m_TotalVertexesVertical = (pTerrain->GetNumVertsDeep() - 1) * (a - 1) + 1;
    m_TotalHyperTerrainVertexes = m_TotalVertexesHorizontal * m_TotalVertexesVertical;
    m_InvVertexesHorizontal = 1.0f / static_cast<float>(m_TotalVertexesHorizontal);
    m_LODLevel = 0;
    m_pHyperTerrainVertexHeightBuffer =
        V_NewArray<V_HyperTerrainVertex>(m_TotalHyperTerrainVertexes, V_THIS_FILE, __LINE__);
    V_ASSERT(m_pHyperTerrainVertexHeightBuffer);

    m_GridResolution = pTerrain->GetGridResolution();
    m_NumTilesAcross = pTerrain->GetNumTilesAcross();
    m_NumTilesDeep = pTerrain->GetNumTilesDeep();
    m_TotalTiles = m_NumTilesAcross * m_NumTilesDeep;
    m_VertexesPerTileHorizontal = m_VertexesPerTileVertical = a;
    m_LODVertexesPerTileHorizontal = m_LODVertexesPerTileVertical = a;
    // Distance between neighbouring vertices: with a grid resolution of 10 and a = 5 it is 10 / 4
    // = 2.5.
    m_VertexSpacing = m_LODVertexSpacing = m_GridResolution * (1.0f / static_cast<float>(a - 1));
    m_VertexesPerTile = m_LODVertexesPerTile = a * a;
    // Creation has no stored blend factors: a corner colour fades over one tile.
    m_ColorBlendScaleU = m_ColorBlendScaleV = 1.0f / static_cast<float>(a - 1);

    // One texture tile covers the tiles of one terrain leaf node, which is what lets
    // ResampleLeafNode use the same two counts for its loops.
    m_NumTilesAcrossPerTextureTile = pTerrain->GetNumTilesAcrossPerLeafNode();
    m_NumTilesDeepPerTextureTile = pTerrain->GetNumTilesDeepPerLeafNode();
    m_TotalTilesPerTextureTile = m_NumTilesAcrossPerTextureTile * m_NumTilesDeepPerTextureTile;
    m_TotalTextureTiles = m_TotalTiles / m_TotalTilesPerTextureTile;
    m_pTextureTiles = V_NewArray<V_HyperTerrainTextureTile>(m_TotalTextureTiles, V_THIS_FILE, __LINE__);
    V_ASSERT(m_pTextureTiles);

    m_MinHeight = minHeight;
    m_MaxHeight = maxHeight;
    // The level table must be filled before the base heights are sampled, since GetVertexPosition
    // looks up the current level's height on the way.
    BuildHeightLevels();
    m_StoredLevel = storedLevel;
    m_AnimationStepTime = animationStepTime;

    for (uint32_t i = 0; i < m_TotalHyperTerrainVertexes; ++i)
    {
        V_HyperTerrainVertex& vertex = m_pHyperTerrainVertexHeightBuffer[i];
        // Target and current start equal, so AnimateHeights has nothing to move until a target
        // changes.
        vertex.m_TargetLevel = vertex.m_CurrentLevel = initialLevel;
        vertex.m_CreationMarker = kHyperTerrainCreationMarker;
        vertex.m_Unused[0] = 0;
    }
    InitBaseHeights();

    CreateBuffers();
    m_hMaterial = V_MaterialManager::CreateMaterial();
    // Ownership is recorded only for a material that was really created, so Reset has nothing to
    // destroy after a failure.
    m_OwnsMaterial = m_hMaterial != V_INVALID_HANDLE;

    const HVTEXTURE hTexture = V_TextureManager::LoadTexture(textureID);
    V_ASSERT(hTexture != V_INVALID_HANDLE);
    if (hTexture != V_INVALID_HANDLE)
    {
        // The reference gained by LoadTexture passes to the list entry here, so it is not released
        // in this method.
        const HVHYPERTERRAINTEXTURE hHyperTerrainTexture = AddTexture(hTexture);
        V_ASSERT(hHyperTerrainTexture != V_INVALID_HANDLE);
        if (hHyperTerrainTexture != V_INVALID_HANDLE)
            SetTexture(hHyperTerrainTexture);
    }

    m_UserValue = userValue;
    V_HyperTerrainManager::RefillStrips();
    // Gives the previous levels a defined start equal to the current ones.
    CopyCurrentToPrevious();
    AllocateTextureTileState();
    return true;
}

// The per-texture-tile flags and levels, counted like the texture tiles so that both always agree.
void V_HyperTerrain::AllocateTextureTileState()
{
    // Freeing first lets the arrays be rebuilt for another texture tile count. The new contents
    // start as not visible and at level of detail 0.
    V_FreeArray(m_pTextureTileVisible);
    V_FreeArray(m_pTextureTileLOD);
    m_pTextureTileVisible = V_NewArray<uint8_t>(m_TotalTextureTiles, V_THIS_FILE, __LINE__);
    m_pTextureTileLOD = V_NewArray<uint32_t>(m_TotalTextureTiles, V_THIS_FILE, __LINE__);
    std::fill_n(m_pTextureTileVisible, m_TotalTextureTiles, uint8_t(0));
    std::fill_n(m_pTextureTileLOD, m_TotalTextureTiles, 0u);
}

// ---- Height levels and animation --------------------------------------------------------------------------------

void V_HyperTerrain::BuildHeightLevels()
{
    m_HeightLevelStep = (m_MaxHeight - m_MinHeight) * kHyperTerrainLevelFraction;
    m_HeightLevels[0] = m_MinHeight;
    for (uint32_t level = 1; level < V_HYPER_TERRAIN_NUM_HEIGHT_LEVELS; ++level)
        m_HeightLevels[level] = m_HeightLevels[level - 1] + m_HeightLevelStep;
}

// Every vertex keeps its target height as nearly as the new levels allow: the first level not below it.
void V_HyperTerrain::SetLevelsForHeights(const float* pHeights)
{
    // The table is rebuilt first because the search below compares the old heights with the new
    // levels. The caller must therefore have saved the heights beforehand.
    BuildHeightLevels();
    for (uint32_t i = 0; i < m_TotalHyperTerrainVertexes; ++i)
    {
        uint32_t level = 0;
        // The search stops at the last level, so a height above the new maximum ends there, and
        // one below the new minimum gets level 0. For example, with a range of 0 to 255 raised to
        // 0 to 510, a height of about 101 lies between level 50 at 100 and level 51 at 102 and
        // becomes 51.
        while (level < V_HYPER_TERRAIN_NUM_HEIGHT_LEVELS - 1 && m_HeightLevels[level] < pHeights[i])
            ++level;
        V_HyperTerrainVertex& vertex = m_pHyperTerrainVertexHeightBuffer[i];
        // The current level is set along with the target, so a movement still under way ends at
        // once.
        vertex.m_TargetLevel = vertex.m_CurrentLevel = static_cast<uint8_t>(level);
    }
}

void V_HyperTerrain::SetMaxHeight(float height)
{
    // The heights are read from the old table before the limit changes; afterwards the same level
    // numbers would mean other heights. They are the table's heights alone, without a vertex's
    // offset or base height.
    std::vector<float> heights(m_TotalHyperTerrainVertexes);
    for (uint32_t i = 0; i < m_TotalHyperTerrainVertexes; ++i)
        heights[i] = m_HeightLevels[m_pHyperTerrainVertexHeightBuffer[i].m_TargetLevel];
    m_MaxHeight = height;
    SetLevelsForHeights(heights.data());
}

void V_HyperTerrain::SetMinHeight(float height)
{
    // As in SetMaxHeight, the heights have to be saved before the table is rebuilt.
    std::vector<float> heights(m_TotalHyperTerrainVertexes);
    for (uint32_t i = 0; i < m_TotalHyperTerrainVertexes; ++i)
        heights[i] = m_HeightLevels[m_pHyperTerrainVertexHeightBuffer[i].m_TargetLevel];
    m_MinHeight = height;
    SetLevelsForHeights(heights.data());
}

// Moves the current levels towards their targets by one level per elapsed step time. Nothing
// happens until more than one step time has passed: with a last time of 100 and a step of 10, time
// 110 returns and time 111 moves one level.
void V_HyperTerrain::AnimateHeights(uint32_t time)
{
    if (time <= m_LastAnimationTime + m_AnimationStepTime)
        return;
    // Whole steps since the last movement: 35 time units at a step of 10 give 3. A step time of 0
    // would divide by zero and instead means 255 steps, enough to reach any target level in one
    // call.
    const uint32_t steps = m_AnimationStepTime > 0 ? (time - m_LastAnimationTime) / m_AnimationStepTime : 255u;
    m_LastAnimationTime = time;
    for (uint32_t i = 0; i < m_TotalHyperTerrainVertexes; ++i)
    {
        V_HyperTerrainVertex& vertex = m_pHyperTerrainVertexHeightBuffer[i];
        if (vertex.m_CurrentLevel == vertex.m_TargetLevel)
            continue;
        // Upwards, the step count is capped at 255 so that the 32-bit sum cannot wrap, and the
        // result is capped at the target, which keeps it within a byte.
        if (vertex.m_CurrentLevel < vertex.m_TargetLevel)
            vertex.m_CurrentLevel = static_cast<uint8_t>(
                std::min<uint32_t>(uint32_t(vertex.m_CurrentLevel) + std::min(steps, 255u), vertex.m_TargetLevel));
        else
            vertex.m_CurrentLevel = uint32_t(vertex.m_CurrentLevel - vertex.m_TargetLevel) > steps
                                        ? static_cast<uint8_t>(vertex.m_CurrentLevel - steps)
                                        : vertex.m_TargetLevel;
        // Set only when a vertex moved, so a grid at rest does not mark itself as changed.
        m_IsDirty = true;
    }
}

void V_HyperTerrain::CopyCurrentToPrevious()
{
    for (uint32_t i = 0; i < m_TotalHyperTerrainVertexes; ++i)
        m_pHyperTerrainVertexHeightBuffer[i].m_PreviousLevel = m_pHyperTerrainVertexHeightBuffer[i].m_CurrentLevel;
}

void V_HyperTerrain::CopyCurrentToPreviousInTile(uint32_t column, uint32_t row)
{
    if (column >= m_NumTilesAcross || row >= m_NumTilesDeep)
        return;
    const uint32_t ax = m_VertexesPerTileHorizontal, ay = m_VertexesPerTileVertical;
    for (uint32_t r = (ay - 1) * row; r <= (ay - 1) * row + ay - 1; ++r)
        for (uint32_t c = (ax - 1) * column; c <= (ax - 1) * column + ax - 2; ++c)
        {
            V_HyperTerrainVertex& vertex = m_pHyperTerrainVertexHeightBuffer[r * m_TotalVertexesHorizontal + c];
            vertex.m_PreviousLevel = vertex.m_CurrentLevel;
        }
}

// ---- Base heights ------------------------------------------------------------------------------------------------

// The grid's corner lies on the terrain's: the terrain is asked at its origin plus the grid position.
void V_HyperTerrain::InitBaseHeights()
{
    // Sampling leaves the offsets alone, which is why they are set separately here: a later
    // resampling keeps whatever offsets the vertices have by then.
    ResampleBaseHeights();
    for (uint32_t i = 0; i < m_TotalHyperTerrainVertexes; ++i)
        m_pHyperTerrainVertexHeightBuffer[i].m_Offset = kHyperTerrainInitialOffset;
}

void V_HyperTerrain::ResampleBaseHeights()
{
    if (!m_pTerrain)
        return;
    const V_Vector& origin = m_pTerrain->GetOrigin();
    for (uint32_t i = 0; i < m_TotalHyperTerrainVertexes; ++i)
    {
        V_Vector position;
        // Only x and y of the position are used. They are relative to the grid's corner, so the
        // terrain's origin is added before asking for the height.
        GetVertexPosition(i, position);
        m_pHyperTerrainVertexHeightBuffer[i].m_BaseHeight =
            m_pTerrain->GetHeightAt(position.x + origin.x, position.y + origin.y);
    }
}

// Index of a tile's first vertex, the one with the lowest row and column. With 41 vertices per row
// and 5 per tile edge, tile (2, 1) starts at 1 * 4 * 41 + 2 * 4 = 172. The caller checks the
// tile's range.
uint32_t V_HyperTerrain::CornerVertex(uint32_t tileX, uint32_t tileY) const
{
    return tileY * (m_VertexesPerTileVertical - 1) * m_TotalVertexesHorizontal +
           tileX * (m_VertexesPerTileHorizontal - 1);
}

// Samples one tile again, including the edge vertices it shares with its neighbours, so that the
// seam follows a change of the terrain whichever tile is resampled. Tiles outside the grid are
// ignored, and ResampleLeafNode relies on that.
void V_HyperTerrain::ResampleTile(uint32_t tileX, uint32_t tileY)
{
    if (tileX >= m_NumTilesAcross || tileY >= m_NumTilesDeep || !m_pTerrain)
        return;
    const V_Vector& origin = m_pTerrain->GetOrigin();
    const uint32_t corner = CornerVertex(tileX, tileY);
    for (uint32_t row = 0; row < m_VertexesPerTileVertical; ++row)
        for (uint32_t column = 0; column < m_VertexesPerTileHorizontal; ++column)
        {
            const uint32_t index = corner + m_TotalVertexesHorizontal * row + column;
            V_Vector position;
            GetVertexPosition(index, position);
            m_pHyperTerrainVertexHeightBuffer[index].m_BaseHeight =
                m_pTerrain->GetHeightAt(position.x + origin.x, position.y + origin.y);
        }
}

void V_HyperTerrain::ResampleLeafNode(const V_TerrainSubQuadTreeLeafNode* pLeafNode)
{
    if (!pLeafNode)
        return;
    // The leaf node gives its first tile; the extent comes from the counts taken from the terrain
    // in Create.
    const uint32_t tileX = pLeafNode->GetTileX(), tileY = pLeafNode->GetTileY();
    for (uint32_t row = tileY; row < tileY + m_NumTilesDeepPerTextureTile; ++row)
        for (uint32_t column = tileX; column < tileX + m_NumTilesAcrossPerTextureTile; ++column)
            ResampleTile(column, row);
}

// Resamples the area of the listed quad trees leaf by leaf. A null list is ignored, but each node
// must hold an element.
void V_HyperTerrain::ResampleSubQuadTrees(V_PointerList<V_TerrainSubQuadTree>* pSubQuadTrees)
{
    if (!pSubQuadTrees)
        return;
    for (V_PointerList<V_TerrainSubQuadTree>::Node* hNode = pSubQuadTrees->GetHeadNode(); hNode; hNode = hNode->next)
        for (uint32_t leaf = 0; leaf < hNode->element->GetNumLeafNodes(); ++leaf)
            ResampleLeafNode(hNode->element->GetLeafNode(leaf));
}

// ---- Vertex queries ----------------------------------------------------------------------------------------------

float V_HyperTerrain::LevelHeight(const V_HyperTerrainVertex& vertex, uint8_t level) const
{
    // A vertex's height is the sum of three parts: the level's height from the table, its own
    // offset and the terrain height under it. The other height methods differ in the level they
    // pass, or leave the level out.
    return m_HeightLevels[level] + vertex.m_Offset + vertex.m_BaseHeight;
}

float V_HyperTerrain::BaseOffsetHeight(const V_HyperTerrainVertex& vertex) const
{
    return vertex.m_Offset + vertex.m_BaseHeight;
}

float V_HyperTerrain::TargetHeight(const V_HyperTerrainVertex& vertex) const
{
    return LevelHeight(vertex, vertex.m_TargetLevel);
}

float V_HyperTerrain::PreviousHeight(const V_HyperTerrainVertex& vertex) const
{
    return LevelHeight(vertex, vertex.m_PreviousLevel);
}

float V_HyperTerrain::CurrentHeight(const V_HyperTerrainVertex& vertex) const
{
    return LevelHeight(vertex, vertex.m_CurrentLevel);
}

float V_HyperTerrain::GetVertexBaseHeight(uint32_t index) const
{
    return index < m_TotalHyperTerrainVertexes ? m_pHyperTerrainVertexHeightBuffer[index].m_BaseHeight : 0.0f;
}

float V_HyperTerrain::GetVertexHeight(uint32_t index) const
{
    return index < m_TotalHyperTerrainVertexes ? CurrentHeight(m_pHyperTerrainVertexHeightBuffer[index]) : 0.0f;
}

// Turns an index into a position relative to the grid's corner, with the current height as z. With
// 41 vertices per row and a spacing of 2.5, index 172 is row 4, column 8, hence x = 20 and y = 10.
// An index past the end gives the last vertex, and an empty grid gives the zero vector.
void V_HyperTerrain::GetVertexPosition(uint32_t index, V_Vector& position) const
{
    if (m_TotalHyperTerrainVertexes == 0)
    {
        position.Set(0.0f, 0.0f, 0.0f);
        return;
    }
    index = std::min(index, m_TotalHyperTerrainVertexes - 1);
    const uint32_t row = index / m_TotalVertexesHorizontal;
    const uint32_t column = index - row * m_TotalVertexesHorizontal;
    position.Set(static_cast<float>(column) * m_VertexSpacing, static_cast<float>(row) * m_VertexSpacing,
                 CurrentHeight(m_pHyperTerrainVertexHeightBuffer[index]));
}

// A row or column past the grid names vertex 0 rather than a vertex of the next row.
uint32_t V_HyperTerrain::GetVertexIndexAt(float x, float y) const
{
    // The limit is one more than the tile count so that a coordinate exactly on the far edge still
    // finds the last row or column.
    const uint32_t xi = HyperTerrainTrunc(x, m_NumTilesAcross + 1), yi = HyperTerrainTrunc(y, m_NumTilesDeep + 1);
    if (xi == V_MAX_ULONG || yi == V_MAX_ULONG)
        return 0;
    const uint32_t ax = m_VertexesPerTileHorizontal, ay = m_VertexesPerTileVertical;
    const uint32_t rowStep = static_cast<uint32_t>((y - static_cast<float>(yi)) * static_cast<float>(ay));
    const uint32_t columnStep = static_cast<uint32_t>((x - static_cast<float>(xi)) * static_cast<float>(ax));
    const uint32_t row = rowStep + (ay - 1) * yi, column = columnStep + (ax - 1) * xi;
    // The extra tile allowed above has just its first vertex line inside the grid. A larger
    // fraction there would run past the row's end and wrap into the next one.
    if (row >= m_TotalVertexesVertical || column >= m_TotalVertexesHorizontal)
        return 0;
    return row * m_TotalVertexesHorizontal + column;
}

const V_HyperTerrainVertex& V_HyperTerrain::VertexAt(float x, float y) const
{
    // Stands in while there is no vertex buffer, so the queries below need no check of their own.
    // It is static because a reference to it is returned.
    static const V_HyperTerrainVertex kNoVertex;
    return m_pHyperTerrainVertexHeightBuffer ? m_pHyperTerrainVertexHeightBuffer[GetVertexIndexAt(x, y)] : kNoVertex;
}

uint8_t V_HyperTerrain::GetTargetLevelAt(float x, float y) const
{
    return VertexAt(x, y).m_TargetLevel;
}

float V_HyperTerrain::GetOffsetAt(float x, float y) const
{
    return VertexAt(x, y).m_Offset;
}

float V_HyperTerrain::GetTargetHeightAt(float x, float y) const
{
    return TargetHeight(VertexAt(x, y));
}

float V_HyperTerrain::GetBaseOffsetHeightAt(float x, float y) const
{
    return BaseOffsetHeight(VertexAt(x, y));
}

float V_HyperTerrain::GetBaseHeightAt(float x, float y) const
{
    return VertexAt(x, y).m_BaseHeight;
}

float V_HyperTerrain::GetHeightAt(float x, float y) const
{
    return CurrentHeight(VertexAt(x, y));
}

// Neighbours as far apart as the current level of detail steps; an edge vertex stands in for the missing one.
void V_HyperTerrain::NormalOf(uint32_t index, float (V_HyperTerrain::*height)(const V_HyperTerrainVertex&) const,
                              V_Vector& normal) const
{
    V_ASSERT(index < m_TotalHyperTerrainVertexes);
    if (index >= m_TotalHyperTerrainVertexes)
    {
        normal.Set(0.0f, 0.0f, 1.0f);
        return;
    }
    // The 64-bit values keep column + s + 1 and row + s + 1 from wrapping.
    const uint64_t w = m_TotalVertexesHorizontal, d = m_TotalVertexesVertical, s = m_LODLevel;
    const uint64_t row = index / w, column = index - row * w;
    // The neighbour lies s + 1 vertices away. At level of detail 1, column 2 uses column 0, while
    // column 1 has none that far to the left and uses itself.
    const uint64_t left = column > s ? column - s - 1 : column;
    const uint64_t right = column + s + 1 < w ? column + s + 1 : column;
    const uint64_t lower = row > s ? row - s - 1 : row;
    const uint64_t upper = row + s + 1 < d ? row + s + 1 : row;
    const auto h = [&](uint64_t r, uint64_t c)
    { return (this->*height)(m_pHyperTerrainVertexHeightBuffer[r * w + c]); };
    normal.Set(h(row, left) - h(row, right), h(lower, column) - h(upper, column), m_NormalZ);
    normal.NormalizeFast();
}

void V_HyperTerrain::GetNormal(uint32_t index, V_Vector& normal) const
{
    // Uses base plus offset without a level, so this is the normal of the ground under the
    // surface; the three methods below include a level.
    NormalOf(index, &V_HyperTerrain::BaseOffsetHeight, normal);
}

void V_HyperTerrain::GetTargetNormal(uint32_t index, V_Vector& normal) const
{
    NormalOf(index, &V_HyperTerrain::TargetHeight, normal);
}

void V_HyperTerrain::GetPreviousNormal(uint32_t index, V_Vector& normal) const
{
    NormalOf(index, &V_HyperTerrain::PreviousHeight, normal);
}

void V_HyperTerrain::GetCurrentNormal(uint32_t index, V_Vector& normal) const
{
    NormalOf(index, &V_HyperTerrain::CurrentHeight, normal);
}

void V_HyperTerrain::GetNormalAt(float x, float y, V_Vector& normal) const
{
    GetNormal(GetVertexIndexAt(x, y), normal);
}

void V_HyperTerrain::GetTargetNormalAt(float x, float y, V_Vector& normal) const
{
    GetTargetNormal(GetVertexIndexAt(x, y), normal);
}

void V_HyperTerrain::GetPreviousNormalAt(float x, float y, V_Vector& normal) const
{
    GetPreviousNormal(GetVertexIndexAt(x, y), normal);
}

void V_HyperTerrain::GetCurrentNormalAt(float x, float y, V_Vector& normal) const
{
    GetCurrentNormal(GetVertexIndexAt(x, y), normal);
}

// How far the surface around a vertex stands above its base: 1 where it is well above, less where it meets the
// ground.
float V_HyperTerrain::GetEdgeFactor(uint32_t index) const
{
    V_Vector p;
    GetVertexPosition(index, p);
    const float s = m_VertexSpacing;
    const float neighbours[8][2] = {{p.x - s, p.y + s}, {p.x, p.y + s},     {p.x + s, p.y + s}, {p.x - s, p.y - s},
                                    {p.x, p.y - s},     {p.x + s, p.y - s}, {p.x - s, p.y},     {p.x + s, p.y}};
    float sum = 0.0f, count = 0.0f;
    bool touchesGround = false;
    for (const auto& n : neighbours)
    {
        const V_HyperTerrainVertex& vertex = VertexAt(n[0], n[1]);
        // The base is lowered by 0.1 before comparing, so a vertex exactly at its base gives e =
        // 0.1 rather than 0.
        const float e = CurrentHeight(vertex) - (vertex.m_BaseHeight - 0.1f);
        if (e > 0.2f)
        {
            sum += 1.0f;
            count += 1.0f;
        }
        else if (e > 0.0f)
        {
            // Between 0 and 0.2 the share rises linearly and meets the full 1 at 0.2, so there is
            // no jump. A vertex exactly at its base counts 5 * 0.1 = 0.5.
            sum += 5.0f * e;
            count += 1.0f;
        }
        else
            touchesGround = true;
    }
    // However many neighbours are at or below the lowered base, together they add one to the
    // divisor. Five full neighbours and three such ones give 5 / 6.
    const float divisor = touchesGround ? count + 1.0f : count;
    return divisor > 0.0f ? sum / divisor : 0.0f;
}

// ---- Texture tiles -----------------------------------------------------------------------------------------------

uint32_t V_HyperTerrain::GetTextureTileIndexAt(float x, float y) const
{
    if (m_NumTilesAcrossPerTextureTile == 0 || m_NumTilesDeepPerTextureTile == 0)
        return 0;
    const uint32_t row =
        HyperTerrainTrunc(y / (static_cast<float>(m_NumTilesDeepPerTextureTile) * m_GridResolution), V_MAX_ULONG);
    const uint32_t column =
        HyperTerrainTrunc(x / (static_cast<float>(m_NumTilesAcrossPerTextureTile) * m_GridResolution), V_MAX_ULONG);
    const uint64_t index = uint64_t(row) * (m_NumTilesAcross / m_NumTilesAcrossPerTextureTile) + uint64_t(column);
    return row != V_MAX_ULONG && column != V_MAX_ULONG && index < m_TotalTextureTiles ? static_cast<uint32_t>(index)
                                                                                      : 0;
}

// Slots are counted in texture tiles of the terrain's tiles, so that the per-tile arrays and the texture tiles
// agree at every grid resolution.
uint32_t V_HyperTerrain::SlotAt(float x, float y) const
{
    uint32_t leafNodeIndex = V_MAX_ULONG;
    const uint32_t column = HyperTerrainTrunc(x, m_NumTilesAcross), row = HyperTerrainTrunc(y, m_NumTilesDeep);
    if (column != V_MAX_ULONG && row != V_MAX_ULONG && m_NumTilesAcrossPerTextureTile > 0 &&
        m_NumTilesDeepPerTextureTile > 0)
        leafNodeIndex = (row / m_NumTilesDeepPerTextureTile) * (m_NumTilesAcross / m_NumTilesAcrossPerTextureTile) +
                        column / m_NumTilesAcrossPerTextureTile;
    V_ASSERT(leafNodeIndex < m_TotalTextureTiles);
    return leafNodeIndex < m_TotalTextureTiles ? leafNodeIndex : V_MAX_ULONG;
}

uint32_t V_HyperTerrain::GetTextureTileLOD(float x, float y) const
{
    const uint32_t slot = SlotAt(x, y);
    return slot != V_MAX_ULONG && m_pTextureTileLOD ? m_pTextureTileLOD[slot] : 0;
}

bool V_HyperTerrain::IsTextureTileVisible(float x, float y) const
{
    const uint32_t slot = SlotAt(x, y);
    return slot != V_MAX_ULONG && m_pTextureTileVisible && m_pTextureTileVisible[slot] != 0;
}

void V_HyperTerrain::SetTextureTileVisible(float x, float y, uint8_t visible)
{
    const uint32_t slot = SlotAt(x, y);
    if (slot != V_MAX_ULONG && m_pTextureTileVisible)
        m_pTextureTileVisible[slot] = visible;
}

// A texture tile is visible when any of its vertices stands above its base at the target level.
void V_HyperTerrain::UpdateTextureTileVisibility()
{
    if (!m_pTextureTileVisible || m_NumTilesAcrossPerTextureTile == 0)
        return;
    const uint32_t across = m_NumTilesAcross / m_NumTilesAcrossPerTextureTile;
    if (across == 0)
        return;
    // Vertex intervals covered by one texture tile, used both to find its first vertex and to
    // limit the scan: 4 tiles of 5 vertices per edge span 16.
    const uint32_t spanX = m_NumTilesAcrossPerTextureTile * (m_VertexesPerTileHorizontal - 1);
    const uint32_t spanY = m_NumTilesDeepPerTextureTile * (m_VertexesPerTileVertical - 1);
    for (uint32_t slot = 0; slot < m_TotalTextureTiles; ++slot)
    {
        const uint32_t vertexStartX = (slot % across) * spanX, vertexStartY = (slot / across) * spanY;
        V_ASSERT(vertexStartX < m_TotalVertexesHorizontal);
        V_ASSERT(vertexStartY < m_TotalVertexesVertical);
        uint8_t visible = 0;
        // One vertex above its base is enough: the inner break leaves the row and the test of
        // visible ends the rows.
        for (uint32_t row = vertexStartY; row < vertexStartY + spanY && row < m_TotalVertexesVertical && !visible;
             ++row)
            for (uint32_t column = vertexStartX; column < vertexStartX + spanX && column < m_TotalVertexesHorizontal;
                 ++column)
            {
                const V_HyperTerrainVertex& vertex =
                    m_pHyperTerrainVertexHeightBuffer[row * m_TotalVertexesHorizontal + column];
                // The base height is part of both sides, so this asks whether level height plus
                // offset is above zero. With the initial offset of 0.01, a level at height 0
                // therefore already counts as visible.
                if (TargetHeight(vertex) > vertex.m_BaseHeight)
                {
                    visible = 1;
                    break;
                }
            }
        m_pTextureTileVisible[slot] = visible;
    }
}

void V_HyperTerrain::SetFirstLODLevel(uint32_t level)
{
    // Levels past the range fall back to the coarsest one instead of being rejected.
    m_FirstLODLevel = level < V_HYPER_TERRAIN_NUM_LOD_BUFFERS - 1 ? level : V_HYPER_TERRAIN_COARSEST_LOD;
}

// ---- Textures ----------------------------------------------------------------------------------------------------

HVHYPERTERRAINTEXTURE V_HyperTerrain::AddTexture(HVTEXTURE hTexture)
{
    if (hTexture == V_INVALID_HANDLE)
        return V_INVALID_HANDLE;
    V_Texture* pTexture = V_TextureManager::GetTexture(hTexture);
    return AddLoadedTexture(hTexture, pTexture ? pTexture->GetResourceID() : V_MAX_ULONG);
}

// An entry holds one reference: a second reference to a texture already listed is given back. A texture that did
// not load is listed by its ID alone, so that its tiles still find their entry.
HVHYPERTERRAINTEXTURE V_HyperTerrain::AddLoadedTexture(HVTEXTURE hTexture, uint32_t textureID)
{
    for (HVHYPERTERRAINTEXTURE hNode = m_TextureList.GetHeadNode(); hNode; hNode = hNode->next)
        if (const V_HyperTerrainTexture* pEntry = hNode->element;
            hTexture != V_INVALID_HANDLE ? pEntry->m_hTexture == hTexture
                                         : pEntry->m_hTexture == V_INVALID_HANDLE && pEntry->m_ResourceID == textureID)
        {
            if (hTexture != V_INVALID_HANDLE)
                V_TextureManager::ReleaseTexture(hTexture);
            return hNode;
        }
    V_HyperTerrainTexture* pEntry = V_NewObject<V_HyperTerrainTexture>(V_THIS_FILE, __LINE__);
    pEntry->m_hTexture = hTexture;
    pEntry->m_ResourceID = textureID;
    ++m_NumTextures;
    return m_TextureList.AddTail(pEntry);
}

HVHYPERTERRAINTEXTURE V_HyperTerrain::AddTextureByID(uint32_t textureID)
{
    // Looking up the ID first avoids a needless load. A texture that failed before is found as
    // well, so it is not tried again while its entry is listed.
    if (const HVHYPERTERRAINTEXTURE hFound = FindTexture(textureID))
        return hFound;
    return AddLoadedTexture(V_TextureManager::LoadTexture(textureID), textureID);
}

HVHYPERTERRAINTEXTURE V_HyperTerrain::FindTexture(uint32_t textureID) const
{
    for (HVHYPERTERRAINTEXTURE hNode = m_TextureList.GetHeadNode(); hNode; hNode = hNode->next)
        if (hNode->element->m_ResourceID == textureID)
            return hNode;
    return V_INVALID_HANDLE;
}

// Gives back the one reference of each loaded entry and deletes the entries. Texture tiles keep
// list handles, so they must be freed or set anew before they are used again.
void V_HyperTerrain::ReleaseTextures()
{
    while (V_HyperTerrainTexture* pEntry = m_TextureList.RemoveHead())
    {
        if (pEntry->m_hTexture != V_INVALID_HANDLE)
            V_TextureManager::ReleaseTexture(pEntry->m_hTexture);
        V_DeleteObject(pEntry);
    }
    m_NumTextures = 0;
}

void V_HyperTerrain::SetTexture(HVHYPERTERRAINTEXTURE hTexture)
{
    const V_HyperTerrainTexture* pTexture = (hTexture ? hTexture->element : nullptr);
    V_ASSERT(pTexture);
    if (!pTexture)
        return;
    // Each tile stores the resource ID beside the list handle, so both have to be replaced
    // together. SetTextureTile does the same for one tile.
    for (uint32_t i = 0; i < m_TotalTextureTiles; ++i)
        m_pTextureTiles[i] = {hTexture, pTexture->m_ResourceID};
}

void V_HyperTerrain::SetTextureTile(uint32_t index, HVHYPERTERRAINTEXTURE hTexture)
{
    V_ASSERT(index < m_TotalTextureTiles);
    const V_HyperTerrainTexture* pTexture = (hTexture ? hTexture->element : nullptr);
    V_ASSERT(pTexture);
    if (index < m_TotalTextureTiles && pTexture)
        m_pTextureTiles[index] = {hTexture, pTexture->m_ResourceID};
}

void V_HyperTerrain::SetTextureAt(float x, float y, HVHYPERTERRAINTEXTURE hTexture)
{
    SetTextureTile(GetTextureTileIndexAt(x, y), hTexture);
}

// A block is 4 × 4 texture tiles, the span of one texture.
void V_HyperTerrain::SetTextureBlock(uint32_t block, HVHYPERTERRAINTEXTURE hTexture)
{
    const uint32_t index = block;
    V_ASSERT(index < m_TotalTextureTiles);
    // Texture tiles in one row of the grid; four of them make one block across. If the number is
    // not a multiple of four, the remaining columns belong to no block.
    const uint32_t across = m_NumTilesAcrossPerTextureTile > 0 ? m_NumTilesAcross / m_NumTilesAcrossPerTextureTile : 0;
    const uint32_t blocksAcross = across / 4;
    if (index >= m_TotalTextureTiles || blocksAcross == 0)
        return;
    // First texture tile of the block. With 8 texture tiles across there are 2 blocks per row, so
    // block 3 is column 1, row 1 and starts at 4 * 1 + 4 * 8 * 1 = 36.
    const uint32_t first = 4 * (block % blocksAcross) + 4 * across * (block / blocksAcross);
    for (uint32_t row = 0; row < 4; ++row)
        for (uint32_t column = 0; column < 4; ++column)
            if (first + row * across + column < m_TotalTextureTiles)
                SetTextureTile(first + row * across + column, hTexture);
}

void V_HyperTerrain::SetTextureBlockAt(float x, float y, HVHYPERTERRAINTEXTURE hTexture)
{
    if (m_NumTilesAcrossPerTextureTile == 0 || m_NumTilesDeepPerTextureTile == 0)
        return;
    // World units are divided by the size of a block. With 4 tiles per texture tile and a grid
    // resolution of 10 a block measures 160, so y = 330 is row 2 and x = 200 is column 1; with 2
    // blocks across that is block 5.
    const uint32_t row = HyperTerrainTrunc(
        y / (static_cast<float>(m_NumTilesDeepPerTextureTile) * m_GridResolution * 4.0f), V_MAX_ULONG);
    const uint32_t column = HyperTerrainTrunc(
        x / (static_cast<float>(m_NumTilesAcrossPerTextureTile) * m_GridResolution * 4.0f), V_MAX_ULONG);
    if (row == V_MAX_ULONG || column == V_MAX_ULONG)
        return;
    // The product is formed in 64 bits so that a far position cannot wrap round to a valid block.
    // Too large a number becomes V_MAX_ULONG, which SetTextureBlock turns away.
    const uint64_t block = uint64_t(row) * ((m_NumTilesAcross / m_NumTilesAcrossPerTextureTile) / 4) + column;
    SetTextureBlock(block < V_MAX_ULONG ? static_cast<uint32_t>(block) : V_MAX_ULONG, hTexture);
}
