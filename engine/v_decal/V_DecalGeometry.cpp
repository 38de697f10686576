// A decal's coverage of the terrain's tile grid, its bounds, the cut to the visible tiles, the projection of its
// texture and its geometry over the terrain's vertex grid. Positions are world positions over a terrain whose tile
// grid starts at world (0, 0), as the patch grid of the hyper-terrain does.

#include "v_decal/V_Decal.h"

#include "v_decal/V_DecalDrawer.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Terrain/V_Terrain.h"

#include <algorithm>
#include <iterator>
#include <cmath>

namespace
{
// 2π as a float: a turn this exact keeps the narrow coverage of an unturned decal.
constexpr float kDecalFullTurn = 6.2831855f;
// Half the diagonal of a unit square, √2 / 2.
constexpr float kDecalHalfDiagonal = 0.70710677f;
// How far a decal floats above the ground it lies on.
constexpr float kDecalGroundLift = 0.01f;
// Vertices further than this from the decal's middle height are hidden while the height limit applies.
constexpr float kDecalHeightLimit = 1.0f;
// Tile rectangles far beyond any terrain: positions from a record cannot overflow the integer arithmetic.
constexpr double kDecalTileLimit = 1.0e9;

// Clamping comes first because converting a double beyond the integer's range is undefined. Floor
// rounds towards the south and west also below zero: −0.5 gives −1, where a plain conversion would
// give 0.
int64_t DecalTileFloor(double value)
{
    return static_cast<int64_t>(std::floor(std::clamp(value, -kDecalTileLimit, kDecalTileLimit)));
}

// Gives the exclusive far edge: 3.25 becomes 4, while exactly 3 stays 3 and adds no tile.
int64_t DecalTileCeil(double value)
{
    return static_cast<int64_t>(std::ceil(std::clamp(value, -kDecalTileLimit, kDecalTileLimit)));
}

// The limit itself is allowed, since far edges are exclusive and may equal the tile count.
uint32_t DecalClampTile(int64_t value, uint32_t limit)
{
    return static_cast<uint32_t>(std::clamp<int64_t>(value, 0, limit));
}

// A count too large for 32 bits stays huge instead of wrapping to a small one that would seem to
// fit the buffers.
uint32_t DecalSaturate(uint64_t value)
{
    return static_cast<uint32_t>(std::min<uint64_t>(value, 0xFFFFFFFFu));
}
} // namespace

// One material shared by all decals and overwritten by each Draw that has a material. Its content
// matters only until AddDecal has copied it.
V_Material& V_Decal::GetScratchMaterial()
{
    static V_Material s_ScratchMaterial;
    return s_ScratchMaterial;
}

void V_Decal::GetHalfExtents(float width, float height, float& halfX, float& halfY) const
{
    // The comparison is exact, so even a tiny turn takes the wider extents. A 4 × 2 decal has half
    // extents 2 and 1 unturned, and about 2.83 both ways once turned.
    if (m_Rotation == 0.0f || m_Rotation == kDecalFullTurn)
    {
        halfX = width * 0.5f;
        halfY = height * 0.5f;
        return;
    }
    // Any turn fits inside the half diagonal of the larger side.
    halfX = halfY = std::max(width, height) * kDecalHalfDiagonal;
}

// Turns position, size and rotation into a square of tiles, derives the texture mapping from the
// whole square and only then cuts it to the grid. An early return keeps the previous coverage and
// leaves m_IsChanged as it was.
void V_Decal::UpdateTileCoverage()
{
    if (!m_pTerrain)
        return;
    const float width = m_Size[0] * m_Scale.x;
    const float height = m_Size[1] * m_Scale.y;
    // Written as negated comparisons so that a NaN size is refused along with zero and negative
    // ones.
    if (!(width > 0.0f) || !(height > 0.0f) || !std::isfinite(m_Position.x) || !std::isfinite(m_Position.y))
        return;
    float halfX = 0.0f;
    float halfY = 0.0f;
    GetHalfExtents(width, height, halfX, halfY);

    const float t = m_pTerrain->GetGridResolution();
    const float inverse = m_pTerrain->GetInvGridResolution();
    // With a resolution of 2, an unturned 3 × 1 decal at (5, 5) reaches from 3.5 to 6.5 in x,
    // tiles 1 to 4, and from 4.5 to 5.5 in y, tiles 2 to 3. Squaring then moves y1 from 3 to 5.
    int64_t x0 = DecalTileFloor((m_Position.x - halfX) * inverse);
    int64_t y0 = DecalTileFloor((m_Position.y - halfY) * inverse);
    int64_t x1 = DecalTileCeil((m_Position.x + halfX) * inverse);
    int64_t y1 = DecalTileCeil((m_Position.y + halfY) * inverse);
    const int64_t tileCountAcross = x1 - x0;
    const int64_t tileCountUp = y1 - y0;
    V_ASSERT(tileCountUp > 0 && tileCountAcross > 0);
    if (tileCountUp <= 0 || tileCountAcross <= 0)
        return;
    // Square, so the texture keeps its proportions over the grid.
    if (tileCountAcross < tileCountUp)
        x1 = x0 + tileCountUp;
    else
        y1 = y0 + tileCountAcross;

    // In the example above the side is 6, so the square measures 2 decal widths and 6 decal
    // heights, and one tile spans 2/3 of the texture in u and 2 in v.
    const float side = static_cast<float>(x1 - x0) * t;
    m_UScale = side / width;
    m_VScale = side / height;
    m_UPerTile = t / width;
    m_VPerTile = t / height;
    // The distance from the square's middle to the decal's, in decal sizes. V is negated because
    // it runs downwards while y runs up. In the example the middles are 5 and 5 in x, giving 0,
    // and 5 and 7 in y, giving 2.
    m_UOffset = (m_Position.x - static_cast<float>(x0 + x1) * t * 0.5f) / width;
    m_VOffset = -(m_Position.y - static_cast<float>(y0 + y1) * t * 0.5f) / height;

    const uint32_t across = m_pTerrain->GetNumTilesAcross();
    const uint32_t up = m_pTerrain->GetNumTilesDeep();
    // Remembers the tiles lost at the west and north edges, where the texture coordinates start
    // counting. An x0 of −2 gives an offset of 2 and a start of 0. Cuts at the east and south need
    // no record.
    m_ClipOffsetX = x0 < 0 ? DecalSaturate(static_cast<uint64_t>(-x0)) : 0;
    m_ClipOffsetY = y1 > up ? DecalSaturate(static_cast<uint64_t>(y1 - up)) : 0;
    m_TileStartX = DecalClampTile(x0, across);
    m_TileStartY = DecalClampTile(y0, up);
    // Becomes 0 for a decal wholly off the grid, which the later steps treat as nothing to draw.
    m_TileCountAcross = DecalClampTile(x1, across) - m_TileStartX;
    m_TileCountUp = DecalClampTile(y1, up) - m_TileStartY;

    // Must follow the tile rectangle, which ComputeBounds samples. It also rewrites m_Position.z,
    // so an always drawn decal keeps the height it had.
    if (!m_IsAlwaysDrawn)
        ComputeBounds();
    m_IsChanged = false;
}

// Changes the height only when the decal lies on water, both callbacks are set and the first
// reports water here. The height passed in may already hold the ground lift: ground 10 gives
// 10.01, and a depth of 2 makes it 12.02.
float V_Decal::LiftOverWater(float x, float y, float height)
{
    if (m_IsOnWaterSurface && s_pIsOverWater && s_pWaterDepth && s_pIsOverWater(this, x, y))
        return s_pWaterDepth(this, x, y) + height + kDecalGroundLift;
    return height;
}

void V_Decal::ComputeBounds()
{
    float low = 0.0f;
    float high = 0.0f;
    if (m_pTerrain && m_TileCountAcross > 0 && m_TileCountUp > 0)
    {
        // The infinities are replaced by the first sample, which the test for covered tiles
        // guarantees. Without any tiles, both heights stay 0.
        low = INFINITY;
        high = -INFINITY;
        const uint32_t vertsAcross = m_pTerrain->GetNumVertsAcross();
        // The lower-left corner of every covered tile; the far row and column are not sampled.
        for (uint32_t row = m_TileStartY; row < m_TileStartY + m_TileCountUp; ++row)
            for (uint32_t column = m_TileStartX; column < m_TileStartX + m_TileCountAcross; ++column)
            {
                float height = m_pTerrain->GetVertexHeight(row * vertsAcross + column) + kDecalGroundLift;
                if (m_IsOnWaterSurface)
                {
                    float x = 0.0f;
                    float y = 0.0f;
                    m_pTerrain->GetTilePosition(column, row, x, y);
                    height = LiftOverWater(x, y, height);
                }
                low = std::min(low, height);
                high = std::max(high, height);
            }
    }
    // The decal's own height is replaced by the middle of the sampled range: heights from 3.01 to
    // 5.01 give 4.01 and a half height of 1. WriteGridGeometry measures its height limit from this
    // value.
    m_Position.z = (low + high) * 0.5f;
    m_HalfHeight = high - m_Position.z;
    float halfX = 0.0f;
    float halfY = 0.0f;
    GetHalfExtents(m_Size[0] * m_Scale.x, m_Size[1] * m_Scale.y, halfX, halfY);
    m_BoundingBox.m_Centre = m_Position;
    m_BoundingBox.SetHalfDims(V_Vector(halfX, halfY, m_HalfHeight));
}

// The covered rectangle and the window are cut against each other in 64 bits and the window against the grid, so a
// rectangle read from a record or left from a larger terrain never reaches past the terrain's vertices.
void V_Decal::ClipToTerrainView()
{
    // Cleared first, so every early return leaves an empty rectangle, for which GetNumVertices
    // gives 0 and Draw stops.
    m_DrawStartX = m_DrawStartY = 0;
    m_DrawOffsetX = m_DrawOffsetY = 0;
    m_DrawCountAcross = m_DrawCountUp = 0;
    if (!m_pTerrain || m_TileCountAcross == 0 || m_TileCountUp == 0)
        return;
    const uint64_t across = m_pTerrain->GetNumTilesAcross();
    const uint64_t up = m_pTerrain->GetNumTilesDeep();
    const uint64_t windowX0 = std::min<uint64_t>(m_pTerrain->GetMinVisibleTileX(), across);
    const uint64_t windowY0 = std::min<uint64_t>(m_pTerrain->GetMinVisibleTileY(), up);
    // The terrain's maximum is the last visible tile, so adding 1 makes an exclusive edge. The sum
    // is done in 64 bits, where the largest 32-bit value cannot wrap to 0.
    const uint64_t windowX1 = std::min<uint64_t>(uint64_t(m_pTerrain->GetMaxVisibleTileX()) + 1, across);
    const uint64_t windowY1 = std::min<uint64_t>(uint64_t(m_pTerrain->GetMaxVisibleTileY()) + 1, up);
    uint64_t startX = m_TileStartX;
    uint64_t startY = m_TileStartY;
    uint64_t countAcross = m_TileCountAcross;
    uint64_t countUp = m_TileCountUp;
    uint64_t offsetX = m_ClipOffsetX;
    uint64_t offsetY = m_ClipOffsetY;
    // Rejects rectangles beside the window. As long as the window's minimum is not past its
    // maximum, the subtractions below then cannot wrap.
    if (startX >= windowX1 || startX + countAcross <= windowX0 || startY >= windowY1 || startY + countUp <= windowY0)
        return;
    // A cut in the west also moves the texture offset, because u counts from there.
    if (startX < windowX0)
    {
        const uint64_t cut = windowX0 - startX;
        startX = windowX0;
        offsetX += cut;
        countAcross -= cut;
    }
    if (startX + countAcross > windowX1)
        countAcross = windowX1 - startX;
    // A cut in the south leaves the offset alone, since v counts from the north. Rows 4 to 9 seen
    // through rows 6 and 7 lose two here, then two in the north, which leaves start 6, count 2 and
    // 2 more on offsetY.
    if (startY < windowY0)
    {
        const uint64_t cut = windowY0 - startY;
        startY = windowY0;
        countUp -= cut;
    }
    if (startY + countUp > windowY1)
    {
        const uint64_t cut = startY + countUp - windowY1;
        offsetY += cut;
        countUp -= cut;
    }
    m_DrawStartX = static_cast<uint32_t>(startX);
    m_DrawStartY = static_cast<uint32_t>(startY);
    m_DrawOffsetX = DecalSaturate(offsetX);
    m_DrawOffsetY = DecalSaturate(offsetY);
    m_DrawCountAcross = static_cast<uint32_t>(countAcross);
    m_DrawCountUp = static_cast<uint32_t>(countUp);
}

namespace
{
// A grid shares vertices between neighbouring tiles, so 3 × 2 tiles need 4 × 3 = 12, while the
// layer's strips take a fixed number per tile. An empty side must return early, as the grid
// formula would give at least one vertex for it.
uint32_t DecalVertexCount(bool onHyperTerrain, uint64_t across, uint64_t up)
{
    if (across == 0 || up == 0)
        return 0;
    return DecalSaturate(onHyperTerrain ? V_DECAL_STRIP_VERTICES * across * up : (across + 1) * (up + 1));
}
} // namespace

// Counts the visible rectangle, so it is valid only after ClipToTerrainView.
uint32_t V_Decal::GetNumVertices() const
{
    return DecalVertexCount(m_IsOnHyperTerrainLayer, m_DrawCountAcross, m_DrawCountUp);
}

// Counts the whole coverage on the grid, whatever part of it is visible.
uint32_t V_Decal::GetNumCoveredVertices() const
{
    return DecalVertexCount(m_IsOnHyperTerrainLayer, m_TileCountAcross, m_TileCountUp);
}

uint32_t V_Decal::GetNumIndices() const
{
    const uint64_t across = m_DrawCountAcross;
    const uint64_t up = m_DrawCountUp;
    if (across == 0 || up == 0)
        return 0;
    if (m_IsOnHyperTerrainLayer)
    {
        V_ASSERT(m_pHyperTerrainLayer);
        V_ASSERT(m_pTerrain);
        // A strip of n vertices holds n − 2 triangles, each written out as three indices.
        return DecalSaturate(3 * (V_DECAL_STRIP_VERTICES * across * up - 2));
    }
    // Two triangles per tile: 3 × 2 tiles take 36 indices.
    return DecalSaturate(6 * across * up);
}

// --- Texture coordinates -----------------------------------------------------------------------------------------

void V_Decal::GetProjectedCoordinates(float x, float y, float& u, float& v) const
{
    // Both distances are in tiles from the north-west corner of the uncut square. Adding the
    // offsets back keeps the texture in place on the ground while the visible window moves across
    // the decal.
    const float across = x - static_cast<float>(m_DrawStartX) + static_cast<float>(m_DrawOffsetX);
    const float up =
        static_cast<float>(m_DrawCountUp) - (y - static_cast<float>(m_DrawStartY)) + static_cast<float>(m_DrawOffsetY);
    // Takes off half of the square's excess over the decal and the decal's shift from the middle.
    // For the 3 × 1 example in UpdateTileCoverage, grid point (1, 5) has both distances 0 and
    // gives −1 and −4.5.
    const float centredU = across * m_UPerTile - (m_UScale - 1.0f) * 0.5f - m_UOffset - 0.5f;
    const float centredV = up * m_VPerTile - (m_VScale - 1.0f) * 0.5f - m_VOffset;
    // Turned in proportion to the height, so that the turn keeps the decal's shape.
    const float a = centredU * m_VScale / m_UScale;
    // Measures upwards from the decal's middle, so the turn works on axes that point east and
    // north. The last line flips it back.
    const float b = 0.5f - centredV;
    const float turnedU = a * m_RotationMatrix[0] + b * m_RotationMatrix[2];
    const float turnedV = a * m_RotationMatrix[1] + b * m_RotationMatrix[3];
    // Undoes the change to heights and moves the origin from the middle to the corner. Unturned,
    // the example ends at (−0.5, −4.5): world x = 2 lies half a width west of the decal's edge at
    // 3.5.
    u = turnedU * m_UScale / m_VScale + 0.5f;
    v = 0.5f - turnedV;
}

// Has the form in which WriteVertex calls a generator. The position is in grid units rather than
// world units, and the user value is not needed.
void V_Decal::ProjectTextureCoordinates(V_Decal* pDecal, float x, float y, uint32_t coordinateSet,
                                        const V_VertexHelper* pVertexHelper, void* pVertex, uintptr_t)
{
    float u = 0.0f;
    float v = 0.0f;
    pDecal->GetProjectedCoordinates(x, y, u, v);
    pVertexHelper->SetTextureCoordinateX(pVertex, 0, coordinateSet, u);
    pVertexHelper->SetTextureCoordinateY(pVertex, 0, coordinateSet, v);
}

// The terrain lays a channel's texture once over its tiles, u to the east and v downwards from the north edge of
// each repeat; continuous coordinates give the same texels under wrapping without a seam between repeats.
void V_Decal::TerrainChannelTextureCoordinates(V_Decal* pDecal, float x, float y, uint32_t coordinateSet,
                                               const V_VertexHelper* pVertexHelper, void* pVertex, uintptr_t)
{
    V_ASSERT(pDecal->m_pTerrain);
    const V_Terrain* pTerrain = pDecal->m_pTerrain;
    const uint32_t tilesAcross = pTerrain ? pTerrain->GetNumTilesAcrossPerTexture(1) : 0;
    const uint32_t tilesDeep = pTerrain ? pTerrain->GetNumTilesDeepPerTexture(1) : 0;
    // With 8 tiles per texture, x = 10 gives 1.25 and y = 2 gives 0.75. A missing terrain or a
    // zero tile count gives 0 instead of a division by zero.
    const float u = tilesAcross > 0 ? x / static_cast<float>(tilesAcross) : 0.0f;
    const float v = tilesDeep > 0 ? 1.0f - y / static_cast<float>(tilesDeep) : 0.0f;
    pVertexHelper->SetTextureCoordinateX(pVertex, 0, coordinateSet, u);
    pVertexHelper->SetTextureCoordinateY(pVertex, 0, coordinateSet, v);
}

// Takes the pan from the terrain's first draw pass and writes it to the material behind
// m_hMaterial itself, so whatever else uses that material sees the change. Without a pass or
// either material nothing changes.
void V_Decal::CopyTerrainTexturePan()
{
    V_ASSERT(m_pTerrain);
    if (!m_pTerrain || m_pTerrain->GetNumDrawPasses() == 0)
        return;
    const V_Material* pTerrainMaterial = V_MaterialManager::GetMaterial(m_pTerrain->GetDrawPass(0));
    V_Material* pMaterial = V_MaterialManager::GetMaterial(m_hMaterial);
    if (!pTerrainMaterial || !pMaterial)
        return;
    float u = 0.0f;
    float v = 0.0f;
    pTerrainMaterial->GetTexturePan(1, u, v);
    pMaterial->SetTexturePan(1, u, v);
}

// --- Drawing -----------------------------------------------------------------------------------------------------

void V_Decal::WriteVertex(const V_VertexHelper& helper, uint8_t* pVertex, const V_DecalVertex& vertex)
{
    helper.SetPositionX(pVertex, 0, vertex.m_X);
    helper.SetPositionY(pVertex, 0, vertex.m_Y);
    helper.SetPositionZ(pVertex, 0, vertex.m_Height);
    // Writes only the fields the vertex format declares, as the others have no place in the
    // vertex.
    if (helper.m_FVFFlags & V_FVF_NORMAL)
    {
        helper.SetNormalX(pVertex, 0, vertex.m_Normal.x);
        helper.SetNormalY(pVertex, 0, vertex.m_Normal.y);
        helper.SetNormalZ(pVertex, 0, vertex.m_Normal.z);
    }
    if (helper.m_FVFFlags & V_FVF_DIFFUSE)
    {
        // The callback starts from the decal's own colour and takes precedence over the terrain's
        // colour.
        V_Color diffuse = m_DiffuseColor;
        if (m_pDiffuseColorCallback)
            m_pDiffuseColorCallback(this, vertex.m_Column, vertex.m_Row, m_CallbackUserValues[V_DECAL_CALLBACK_DIFFUSE],
                                    diffuse);
        else if (m_BlendsWithTerrainDiffuse)
            diffuse = vertex.m_TerrainDiffuse;
        // Set last, so the decal's current alpha replaces that of the callback or the terrain. A
        // hidden vertex keeps its place, so counts and indices stay valid, and gets alpha 0.
        diffuse.SetAlpha(vertex.m_IsHidden ? 0.0f : m_CurrentAlpha);
        helper.SetDiffuse(pVertex, 0, diffuse.GetPacked());
    }
    if (helper.m_FVFFlags & V_FVF_SPECULAR)
    {
        V_Color specular = m_SpecularColor;
        if (m_pSpecularColorCallback)
            m_pSpecularColorCallback(this, vertex.m_Column, vertex.m_Row,
                                     m_CallbackUserValues[V_DECAL_CALLBACK_SPECULAR], specular);
        else if (m_BlendsWithTerrainSpecular)
            specular = vertex.m_TerrainSpecular;
        // Unlike the diffuse alpha, the specular one is kept as chosen unless the vertex is
        // hidden.
        if (vertex.m_IsHidden)
            specular.SetAlpha(0.0f);
        helper.SetSpecular(pVertex, 0, specular.GetPacked());
    }
    for (uint32_t set = 0; set < V_TEXTURE_COORDINATE_SET_TOTAL; ++set)
    {
        if (m_pTexCoordGenerators[set] && helper.HasTextureCoordinateSet(set))
            m_pTexCoordGenerators[set](this, vertex.m_GridX, vertex.m_GridY, set, &helper, pVertex,
                                       m_TexCoordGeneratorUserValues[set]);
    }
}

void V_Decal::Draw(V_DecalDrawer* pDecalDrawer)
{
    V_ASSERT(pDecalDrawer);
    if (!pDecalDrawer || !m_IsValid)
        return;
    // Must come first: the vertex and index counts and the texture offsets all depend on the
    // visible rectangle.
    ClipToTerrainView();
    const uint32_t vertexCount = GetNumVertices();
    if (vertexCount == 0)
        return;

    // A decal without a material draws with the default one rather than whatever the last decal left here.
    const V_Material* pMaterial = GetMaterial();
    if (pMaterial)
    {
        V_Material& scratch = GetScratchMaterial();
        // The stage textures go into a copy, so the decal's textures do not alter the material it
        // was made from.
        scratch = *pMaterial;
        for (uint32_t stage = 0; stage < V_SAMPLER_STAGE_TOTAL; ++stage)
            scratch.SetTexture(stage, GetStageTexture(stage));
        pMaterial = &scratch;
    }

    if (m_pPreBuildCallback)
        m_pPreBuildCallback(this, m_CallbackUserValues[V_DECAL_CALLBACK_PRE_BUILD]);
    // The hook's result switches the height limit on; without a hook there is none.
    const bool heightLimit = s_pDrawHook && s_pDrawHook(this, pDecalDrawer);
    const uint32_t indexCount = GetNumIndices();

    V_DecalBatchSpace space;
    if (!pDecalDrawer->AddDecal(this, vertexCount, indexCount, space, pMaterial, m_DrawOrder, m_IsAdditive))
        return;
    // The same flag chose the vertex and index counts, so the writer fills exactly the layout the
    // room was reserved for.
    if (m_IsOnHyperTerrainLayer)
        WriteHyperTerrainGeometry(pDecalDrawer->GetVertexHelper(), space);
    else
        WriteGridGeometry(pDecalDrawer->GetVertexHelper(), space, heightLimit);
}

void V_Decal::WriteGridGeometry(const V_VertexHelper& helper, const V_DecalBatchSpace& space, bool heightLimit)
{
    const V_Terrain& terrain = *m_pTerrain;
    const float t = terrain.GetGridResolution();
    const uint32_t vertsAcross = terrain.GetNumVertsAcross();
    const bool limitsHeight = heightLimit && !m_HasNoHeightLimit;
    uint8_t* pVertex = space.m_pVertices;
    // Column by column, each from the south edge up; the window lies inside the grid, so every grid point is a
    // terrain vertex.
    for (uint32_t i = 0; i <= m_DrawCountAcross; ++i)
        for (uint32_t j = 0; j <= m_DrawCountUp; ++j, pVertex += helper.m_Stride)
        {
            V_DecalVertex vertex;
            vertex.m_Column = m_DrawStartX + i;
            vertex.m_Row = m_DrawStartY + j;
            vertex.m_GridX = static_cast<float>(vertex.m_Column);
            vertex.m_GridY = static_cast<float>(vertex.m_Row);
            vertex.m_X = t * vertex.m_GridX;
            vertex.m_Y = t * vertex.m_GridY;
            const uint32_t index = vertex.m_Row * vertsAcross + vertex.m_Column;
            // The terrain height is lifted here; the layer's height is taken as its function
            // returns it.
            vertex.m_Height = m_UsesHyperTerrainHeights && m_pHyperTerrainLayer
                                  ? HyperTerrainHeight(vertex.m_X, vertex.m_Y, false)
                                  : terrain.GetVertexHeight(index) + kDecalGroundLift;
            vertex.m_Height = LiftOverWater(vertex.m_X, vertex.m_Y, vertex.m_Height);
            terrain.GetVertexNormal(index, vertex.m_Normal);
            terrain.GetDiffuseColor(index, vertex.m_TerrainDiffuse);
            terrain.GetSpecularColor(index, vertex.m_TerrainSpecular);
            // Compares the final height, water included, with the decal's middle. With the middle
            // at 4, a vertex at 5.5 is hidden and one at 4.8 is not.
            vertex.m_IsHidden = limitsHeight && std::fabs(vertex.m_Height - m_Position.z) > kDecalHeightLimit;
            WriteVertex(helper, pVertex, vertex);
        }

    uint16_t* pIndex = space.m_pIndices;
    // Vertices were written column by column, so the eastern neighbour is a whole column further
    // on and the northern one is next.
    const uint32_t column = m_DrawCountUp + 1;
    for (uint32_t i = 0; i < m_DrawCountAcross; ++i)
        for (uint32_t j = 0; j < m_DrawCountUp; ++j)
        {
            // With two rows of tiles a column has 3 vertices. For base 100, tile (1, 0) starts at
            // 103 and gives 103, 106, 104 and 104, 106, 107. The narrowing to 16 bits loses
            // nothing, because AddDecal keeps indexed decals below vertex 65536.
            const uint32_t v = space.m_BaseVertex + i * column + j;
            const uint16_t quad[6] = {uint16_t(v),     uint16_t(v + column), uint16_t(v + 1),
                                      uint16_t(v + 1), uint16_t(v + column), uint16_t(v + column + 1)};
            pIndex = std::copy(std::begin(quad), std::end(quad), pIndex);
        }
}
