// The water surface's vertices and grid, its forwarding to channels, waves and effects, its planes and normals, and
// the per-tick animation with the ripple queries.
#include "V_Terrain/water/V_Water.h"

#include "V_Rasterizer/V_Rasterizer.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_Limits.h"
#include "V_Terrain/V_TerrainGrid.h"
#include "V_Terrain/V_TerrainGridSurface.h"
#include "V_Terrain/water/V_WaterManager.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
// The surface never sinks to within this of the ground under it.
constexpr float BOTTOM_CLEARANCE = 0.1f;
// A trough that breaks the bottom limit is set this far above the limit, not on it, so testing the
// same vertex again in one tick leaves it alone.
constexpr float BOTTOM_RISE = 0.01f;
// The ripple and push conversions keep points this far inside the far edges.
constexpr float EDGE_MARGIN = 0.01f;
// Pushes leave this many vertices still on every side.
constexpr uint32_t RIPPLE_MARGIN = 2;

// Calls visit(first column, first row, end column, end row) for the vertex block of every visible leaf node. Leaf
// blocks reach one vertex past their tiles; a block past the grid's edge stops at it.
template <typename Visit> void ForEachVisibleLeafBlock(V_Water& water, Visit visit)
{
    // hNode is the list cursor: GetHead() sets it and GetNextNode() reads and advances it.
    V_PointerList<V_WaterSubQuadTreeLeafNode>::Node* hNode = nullptr;
    for (V_WaterSubQuadTreeLeafNode* pLeaf = water.m_VisibleLeafNodes.GetHead(hNode); pLeaf;
         pLeaf = water.m_VisibleLeafNodes.GetNextNode(hNode, hNode))
    {
        // Tile and vertex numbering share their origin, so a leaf's first tile is also the column
        // and row of its first vertex.
        const uint32_t column0 = pLeaf->GetTileX(), row0 = pLeaf->GetTileY();
        // The ends are exclusive. With 9 vertices per leaf on a grid 17 across, the leaf at tile 8
        // gets columns 8 to 16 and an end of 17, while the leaf at tile 0 gets 0 to 8, so both
        // visit column 8.
        const uint32_t rowEnd = std::min(row0 + water.m_NumVertsDeepPerLeafNode, water.m_NumVertsDeep);
        const uint32_t columnEnd = std::min(column0 + water.m_NumVertsAcrossPerLeafNode, water.m_NumVertsAcross);
        if (row0 < rowEnd && column0 < columnEnd)
            visit(column0, row0, columnEnd, rowEnd);
    }
}
} // namespace

// The pointers and handles start out null because the body runs Destroy() on an object that has
// never been set up.
V_Water::V_Water()
    : m_pTextureChannels(nullptr), m_pWaveFunctions(nullptr), m_pWaterEffects(nullptr), m_hWaterMaterial(nullptr),
      m_hVertexBufferStencil(nullptr), m_hVertexBuffer(nullptr), m_hIndexBuffer(nullptr), m_pVertexHelper(nullptr),
      m_pDrawCalls(nullptr), m_pWaterVertices(nullptr), m_IsLitDrawerActive(0), m_pBaseTextureChannelVertexX(nullptr),
      m_pBaseTextureChannelVertexY(nullptr)
{
    m_Origin.Clear();
    Destroy();
}

V_Water::~V_Water()
{
    Destroy();
}

// Guards the accessors that take a column and a row. A bad index asserts, and if execution goes on
// the result is false, so setters do nothing and getters return their default. It is also false
// while there is no vertex array.
bool V_Water::IsVertexInGrid(uint32_t column, uint32_t row) const
{
    V_ASSERT(column < m_NumVertsAcross);
    V_ASSERT(row < m_NumVertsDeep);
    return m_pWaterVertices && column < m_NumVertsAcross && row < m_NumVertsDeep;
}

// Gives the row-major index of the vertex at the lower corner of the tile holding the point, not
// of the nearest vertex, or V_MAX_ULONG off the grid. With origin (10, 20), one-unit tiles and 17
// vertices across, (12.7, 23.2) gives column 2, row 3 and index 2 + 3 * 17 = 53.
uint32_t V_Water::GetVertexIndexAt(float x, float y) const
{
    // Truncation puts a point less than one tile before the origin in column 0; one further out
    // wraps to a huge index and fails the range test below.
    const uint32_t column = V_TruncateToIndex((x - m_Origin.x) * m_InvGridResolution);
    const uint32_t row = V_TruncateToIndex((y - m_Origin.y) * m_InvGridResolution);
    return column < m_NumVertsAcross && row < m_NumVertsDeep ? column + row * m_NumVertsAcross : V_MAX_ULONG;
}

// The pointer leads straight into the vertex array, so writes through it change the surface. It is
// null for an index past the grid or when there are no vertices.
V_WaterVertex* V_Water::GetVertex(uint32_t vertexIndex)
{
    V_ASSERT(vertexIndex < (m_NumVertsAcross * m_NumVertsDeep));
    return m_pWaterVertices && vertexIndex < GetNumVerts() ? &m_pWaterVertices[vertexIndex] : nullptr;
}

// World height: m_Height is an offset from m_Origin.z, and without a usable vertex the flat level
// is returned.
float V_Water::GetVertexHeight(uint32_t vertexIndex) const
{
    V_ASSERT(vertexIndex < (m_NumVertsAcross * m_NumVertsDeep));
    return m_pWaterVertices && vertexIndex < GetNumVerts() ? m_Origin.z + m_pWaterVertices[vertexIndex].m_Height
                                                           : m_Origin.z;
}

// The undisturbed surface is level, so the index is checked by the assert but has no part in the
// result.
float V_Water::GetFlatVertexHeight(uint32_t vertexIndex) const
{
    V_ASSERT(vertexIndex < (m_NumVertsAcross * m_NumVertsDeep));
    return m_Origin.z;
}

// Starts from the flat position and adds the vertex's offset. Off the grid the offset is left out
// and the extrapolated flat position stands.
void V_Water::GetVertexPosition(uint32_t column, uint32_t row, V_Vector& position) const
{
    GetFlatVertexPosition(column, row, position);
    if (IsVertexInGrid(column, row))
        position.z += VertexAt(column, row).m_Height;
}

void V_Water::GetVertexPosition(uint32_t vertexIndex, V_Vector& position) const
{
    // Guards the modulo and the division against a water with no vertices; position is then left
    // as the caller passed it. With 17 vertices across, index 53 splits into column 2, row 3.
    if (m_NumVertsAcross > 0)
        GetVertexPosition(vertexIndex % m_NumVertsAcross, vertexIndex / m_NumVertsAcross, position);
}

// Returns the position of the vertex at the tile's lower corner, so x and y in the result are the
// vertex's, not the point's.
void V_Water::GetVertexPositionAt(float x, float y, V_Vector& position) const
{
    GetVertexPosition(V_TruncateToIndex((x - m_Origin.x) * m_InvGridResolution),
                      V_TruncateToIndex((y - m_Origin.y) * m_InvGridResolution), position);
}

// No range check: columns and rows past the grid simply continue its spacing.
void V_Water::GetFlatVertexPosition(uint32_t column, uint32_t row, V_Vector& position) const
{
    position.Set(m_Origin.x + static_cast<float>(column) * m_GridResolution,
                 m_Origin.y + static_cast<float>(row) * m_GridResolution, m_Origin.z);
}

void V_Water::GetFlatVertexPosition(uint32_t vertexIndex, V_Vector& position) const
{
    if (m_NumVertsAcross > 0)
        GetFlatVertexPosition(vertexIndex % m_NumVertsAcross, vertexIndex / m_NumVertsAcross, position);
}

void V_Water::GetFlatVertexPositionAt(float x, float y, V_Vector& position) const
{
    GetFlatVertexPosition(V_TruncateToIndex((x - m_Origin.x) * m_InvGridResolution),
                          V_TruncateToIndex((y - m_Origin.y) * m_InvGridResolution), position);
}

void V_Water::SetDiffuseColor(uint32_t column, uint32_t row, const V_Color& color)
{
    if (IsVertexInGrid(column, row))
        VertexAt(column, row).m_DiffuseColor = color;
}

void V_Water::SetDiffuseColorAt(float x, float y, const V_Color& color)
{
    // Points off the grid come back as V_MAX_ULONG and are ignored; the other setters that take a
    // position work the same way.
    const uint32_t index = GetVertexIndexAt(x, y);
    if (index != V_MAX_ULONG)
        m_pWaterVertices[index].m_DiffuseColor = color;
}

void V_Water::SetSpecularColor(uint32_t column, uint32_t row, const V_Color& color)
{
    if (IsVertexInGrid(column, row))
        VertexAt(column, row).m_SpecularColor = color;
}

void V_Water::SetSpecularColorAt(float x, float y, const V_Color& color)
{
    const uint32_t index = GetVertexIndexAt(x, y);
    if (index != V_MAX_ULONG)
        m_pWaterVertices[index].m_SpecularColor = color;
}

void V_Water::SetSpecularColor(uint32_t vertexIndex, const V_Color& color)
{
    V_ASSERT(m_pWaterVertices);
    if (m_pWaterVertices && vertexIndex < GetNumVerts())
        m_pWaterVertices[vertexIndex].m_SpecularColor = color;
}

// Replaces the whole flag word, so a caller who wants to add one flag must read the old ones
// first. PushRipple() tests these flags to decide which vertices stay still.
void V_Water::SetVertexFlags(uint32_t column, uint32_t row, uint32_t flags)
{
    if (IsVertexInGrid(column, row))
        VertexAt(column, row).m_Flags = flags;
}

void V_Water::SetVertexFlagsAt(float x, float y, uint32_t flags)
{
    const uint32_t index = GetVertexIndexAt(x, y);
    if (index != V_MAX_ULONG)
        m_pWaterVertices[index].m_Flags = flags;
}

void V_Water::SetApplicationFlags(uint32_t column, uint32_t row, uint32_t value)
{
    if (IsVertexInGrid(column, row))
        VertexAt(column, row).m_ApplicationFlags = value;
}

void V_Water::SetApplicationFlagsAt(float x, float y, uint32_t value)
{
    const uint32_t index = GetVertexIndexAt(x, y);
    if (index != V_MAX_ULONG)
        m_pWaterVertices[index].m_ApplicationFlags = value;
}

// Off the grid the colour has all its channels full.
V_Color V_Water::GetDiffuseColor(uint32_t column, uint32_t row) const
{
    return IsVertexInGrid(column, row) ? VertexAt(column, row).m_DiffuseColor : V_Color(0xFFFFFFFFu);
}

// Off the grid this returns no flags at all, unlike GetVertexFlagsAt(), which answers with
// V_WATER_VERTEX_NOT_WATER.
uint32_t V_Water::GetVertexFlags(uint32_t column, uint32_t row) const
{
    return IsVertexInGrid(column, row) ? VertexAt(column, row).m_Flags : 0;
}

// A point off the grid is not water.
uint32_t V_Water::GetVertexFlagsAt(float x, float y) const
{
    // The array is tested separately because GetVertexIndexAt() looks only at the grid's
    // dimensions.
    const uint32_t index = m_pWaterVertices ? GetVertexIndexAt(x, y) : V_MAX_ULONG;
    return index != V_MAX_ULONG ? m_pWaterVertices[index].m_Flags : V_WATER_VERTEX_NOT_WATER;
}

// Each tile's two triangle planes are stored on the vertex with the tile's own column and row.
// CalculateVisibleNormals(), run by each Update(), rewrites m_Normal and not these planes. For a
// tile off the grid, normal is left untouched.
void V_Water::GetUpperRightTriangleNormal(uint32_t tileX, uint32_t tileY, V_Vector& normal) const
{
    V_ASSERT(tileX < m_NumTilesAcross);
    V_ASSERT(tileY < m_NumTilesDeep);
    V_ASSERT(m_pWaterVertices);
    if (m_pWaterVertices && tileX < m_NumTilesAcross && tileY < m_NumTilesDeep)
        normal = VertexAt(tileX, tileY).m_UpperRightPlane.m_Normal;
}

void V_Water::GetLowerLeftTriangleNormal(uint32_t tileX, uint32_t tileY, V_Vector& normal) const
{
    V_ASSERT(tileX < m_NumTilesAcross);
    V_ASSERT(tileY < m_NumTilesDeep);
    V_ASSERT(m_pWaterVertices);
    if (m_pWaterVertices && tileX < m_NumTilesAcross && tileY < m_NumTilesDeep)
        normal = VertexAt(tileX, tileY).m_LowerLeftPlane.m_Normal;
}

// Clamped from above only: a point a tile or more before the origin wraps and lands on the last tile.
void V_Water::GetTileAt(float x, float y, uint32_t& column, uint32_t& row) const
{
    column = std::min(V_TruncateToIndex((x - m_Origin.x) * m_InvGridResolution), m_NumTilesAcross - 1);
    row = std::min(V_TruncateToIndex((y - m_Origin.y) * m_InvGridResolution), m_NumTilesDeep - 1);
}

// Gives the tile's lowest x and y corner, with indices past the end held to the last tile: on 16
// one-unit tiles starting at x = 10, column 40 gives 25.
void V_Water::GetTilePosition(uint32_t column, uint32_t row, float& x, float& y) const
{
    x = m_Origin.x + static_cast<float>(std::min(column, m_NumTilesAcross - 1)) * m_GridResolution;
    y = m_Origin.y + static_cast<float>(std::min(row, m_NumTilesDeep - 1)) * m_GridResolution;
}

// Adding half a tile before truncating rounds to the nearest vertex: with one-unit tiles an offset
// of 2.4 becomes 2.9 and column 2, while 2.6 becomes 3.1 and column 3. Points past the far edge
// get the last vertex instead of being rejected as in GetVertexIndexAt().
void V_Water::GetClosestVertexIndices(float x, float y, uint32_t& column, uint32_t& row) const
{
    const float half = m_GridResolution * 0.5f;
    column = std::min(V_TruncateToIndex((x - m_Origin.x + half) * m_InvGridResolution), m_NumVertsAcross - 1);
    row = std::min(V_TruncateToIndex((y - m_Origin.y + half) * m_InvGridResolution), m_NumVertsDeep - 1);
}

uint32_t V_Water::GetClosestVertexIndex(float x, float y) const
{
    uint32_t column = 0, row = 0;
    GetClosestVertexIndices(x, y, column, row);
    return column + row * m_NumVertsAcross;
}

void V_Water::SetWindDamping(float value)
{
    m_WindDamping = std::clamp(value, 0.0f, 1.0f);
}

uint32_t V_Water::GetNumLeafNodes() const
{
    return m_SuperQuadTree.GetNumSubQuadTrees() > 0 ? m_SuperQuadTree.GetNumLeafNodes() : 0;
}

V_WaterSubQuadTree* V_Water::GetSubQuadTree(uint32_t subQuadTreeX, uint32_t subQuadTreeY)
{
    return m_SuperQuadTree.GetSubQuadTree(subQuadTreeX, subQuadTreeY);
}

// The depth comes from the application's callback. Without one it is 0, so the bottom limit in
// Update() is 0 as well and each visible vertex below the flat level is lifted to BOTTOM_RISE.
float V_Water::GetWaterDepthAt(float x, float y)
{
    V_WaterManager::GetWaterDepthFunction pDepth = V_WaterManager::GetWaterDepthCallback();
    return pDepth ? pDepth(this, x, y) : 0.0f;
}

// Without a callback the wind has a fixed speed of 0.5, so wind is not absent by default.
float V_Water::GetWindSpeed()
{
    V_WaterManager::GetWindSpeedFunction pWind = V_WaterManager::GetWindSpeedCallback();
    return pWind ? pWind(this) : 0.5f;
}

// The common lookup behind the channel methods. It asserts on a bad index or missing channels and
// then returns null, which setters ignore and getters turn into 0, -1, false or an invalid handle.
// It is const yet hands out a mutable channel, so const methods must take care not to change it.
V_WaterTextureChannel* V_Water::GetChannel(uint32_t textureChannelIndex) const
{
    V_ASSERT(textureChannelIndex < m_NumTextureChannels);
    V_ASSERT(m_pTextureChannels);
    return m_pTextureChannels && textureChannelIndex < m_NumTextureChannels ? &m_pTextureChannels[textureChannelIndex]
                                                                            : nullptr;
}

const V_WaterTextureChannel* V_Water::GetTextureChannel(uint32_t textureChannelIndex) const
{
    return GetChannel(textureChannelIndex);
}

void V_Water::SetTextureChannelEnabled(uint32_t textureChannelIndex, bool on)
{
    if (V_WaterTextureChannel* pChannel = GetChannel(textureChannelIndex))
        pChannel->SetEnabled(on);
}

uint32_t V_Water::GetNumTextureCoordinates(uint32_t textureChannelIndex) const
{
    const V_WaterTextureChannel* pChannel = GetChannel(textureChannelIndex);
    return pChannel ? pChannel->GetNumTextureCoordinates() : 0;
}

void V_Water::SetNumTextureCoordinates(uint32_t textureChannelIndex, uint32_t count)
{
    if (V_WaterTextureChannel* pChannel = GetChannel(textureChannelIndex))
        pChannel->SetNumTextureCoordinates(count);
}

uint32_t V_Water::GetNumTilesAcrossPerTexture(uint32_t textureChannelIndex) const
{
    const V_WaterTextureChannel* pChannel = GetChannel(textureChannelIndex);
    return pChannel ? pChannel->GetNumTilesAcrossPerTexture() : 0;
}

uint32_t V_Water::GetNumTilesDeepPerTexture(uint32_t textureChannelIndex) const
{
    const V_WaterTextureChannel* pChannel = GetChannel(textureChannelIndex);
    return pChannel ? pChannel->GetNumTilesDeepPerTexture() : 0;
}

void V_Water::SetNumTilesPerTexture(uint32_t textureChannelIndex, uint32_t across, uint32_t deep)
{
    if (V_WaterTextureChannel* pChannel = GetChannel(textureChannelIndex))
        pChannel->SetNumTilesPerTexture(across, deep);
}

void V_Water::SetTexture(uint32_t textureChannelIndex, HVTEXTURE hTexture)
{
    if (V_WaterTextureChannel* pChannel = GetChannel(textureChannelIndex))
        pChannel->SetAllTextures(hTexture);
}

// The tile is only asserted here and goes on to the channel unchecked. The overload with float
// coordinates takes a world position instead, so the argument types decide which one is called.
void V_Water::SetTextureAt(uint32_t textureChannelIndex, uint32_t tileX, uint32_t tileY, HVTEXTURE hTexture)
{
    V_ASSERT(tileX < m_NumTilesAcross);
    V_ASSERT(tileY < m_NumTilesDeep);
    if (V_WaterTextureChannel* pChannel = GetChannel(textureChannelIndex))
        pChannel->SetTextureAt(tileX, tileY, hTexture);
}

void V_Water::SetTextureAt(uint32_t textureChannelIndex, float x, float y, HVTEXTURE hTexture)
{
    if (V_WaterTextureChannel* pChannel = GetChannel(textureChannelIndex))
        pChannel->SetTextureAtPosition(x, y, hTexture);
}

void V_Water::SetTextureID(uint32_t textureChannelIndex, int32_t textureID)
{
    if (V_WaterTextureChannel* pChannel = GetChannel(textureChannelIndex))
        pChannel->SetAllTextureIDs(textureID);
}

void V_Water::SetTextureIDAt(uint32_t textureChannelIndex, uint32_t tileX, uint32_t tileY, int32_t textureID)
{
    V_ASSERT(tileX < m_NumTilesAcross);
    V_ASSERT(tileY < m_NumTilesDeep);
    if (V_WaterTextureChannel* pChannel = GetChannel(textureChannelIndex))
        pChannel->SetTextureIDAt(tileX, tileY, textureID);
}

void V_Water::SetTextureIDAt(uint32_t textureChannelIndex, float x, float y, int32_t textureID)
{
    if (V_WaterTextureChannel* pChannel = GetChannel(textureChannelIndex))
        pChannel->SetTextureIDAtPosition(x, y, textureID);
}

// Returns -1 when there is no such channel.
int32_t V_Water::GetTextureIDAt(uint32_t textureChannelIndex, uint32_t tileX, uint32_t tileY) const
{
    V_ASSERT(tileX < m_NumTilesAcross);
    V_ASSERT(tileY < m_NumTilesDeep);
    const V_WaterTextureChannel* pChannel = GetChannel(textureChannelIndex);
    return pChannel ? pChannel->GetTextureIDAt(tileX, tileY) : -1;
}

int32_t V_Water::GetTextureIDAt(uint32_t textureChannelIndex, float x, float y) const
{
    const V_WaterTextureChannel* pChannel = GetChannel(textureChannelIndex);
    return pChannel ? pChannel->GetTextureIDAtPosition(x, y) : -1;
}

HVTEXTURE V_Water::GetChannelTextureAt(uint32_t textureChannelIndex, uint32_t tileX, uint32_t tileY) const
{
    const V_WaterTextureChannel* pChannel = GetChannel(textureChannelIndex);
    return pChannel ? pChannel->GetTextureAt(tileX, tileY) : V_INVALID_HANDLE;
}

bool V_Water::IsTextureChannelCommon(uint32_t textureChannelIndex) const
{
    const V_WaterTextureChannel* pChannel = GetChannel(textureChannelIndex);
    return pChannel && pChannel->IsCommonToEntireWaterObject();
}

void V_Water::SwapTextureChannels(uint32_t sourceTextureChannelIndex, uint32_t targetTextureChannelIndex)
{
    V_WaterTextureChannel* pSource = GetChannel(sourceTextureChannelIndex);
    V_WaterTextureChannel* pTarget = GetChannel(targetTextureChannelIndex);
    // Swapping a channel with itself, or with one that does not exist, changes nothing.
    if (!pSource || !pTarget || pSource == pTarget)
        return;
    // The swap copies whole channels by assignment, so the channel's assignment operator must
    // carry over everything that belongs to a channel, including any field added later.
    V_WaterTextureChannel temporary;
    temporary = *pSource;
    *pSource = *pTarget;
    *pTarget = temporary;
}

void V_Water::ResetBaseTextureCoordinates()
{
    // The pointer is part of the loop condition, so a water without channels does no passes.
    for (uint32_t channel = 0; m_pTextureChannels && channel < m_NumTextureChannels; ++channel)
        m_pTextureChannels[channel].SetDefaultBaseUVs();
}

// Base coordinates belong to the vertices of one texture repeat, not to those of the water, so
// vertX and vertY are checked against the channel's per-texture counts. With 9 vertices across per
// texture, vertex (2, 1) is entry 2 + 1 * 9 = 11.
void V_Water::SetBaseTextureCoordinate(uint32_t textureChannel, uint32_t vertX, uint32_t vertY, uint32_t component,
                                       float value)
{
    V_ASSERT(textureChannel < m_NumTextureChannels);
    V_WaterTextureChannel* pChannel =
        m_pTextureChannels && textureChannel < m_NumTextureChannels ? &m_pTextureChannels[textureChannel] : nullptr;
    if (!pChannel)
        return;
    V_ASSERT(vertX < m_pTextureChannels[textureChannel].GetNumVertsAcrossPerTexture());
    V_ASSERT(vertY < m_pTextureChannels[textureChannel].GetNumVertsDeepPerTexture());
    if (vertX < pChannel->GetNumVertsAcrossPerTexture() && vertY < pChannel->GetNumVertsDeepPerTexture())
        pChannel->SetBaseUV(vertX + vertY * pChannel->GetNumVertsAcrossPerTexture(), component, value);
}

// The wave getters' counterpart of GetChannel(): null after the asserts for a bad index or missing
// waves, which the callers turn into 0 or false.
const V_WaterWaveFunction* V_Water::GetWave(uint32_t waveFunctionIndex) const
{
    V_ASSERT(waveFunctionIndex < m_NumWaveFunctions);
    V_ASSERT(m_pWaveFunctions);
    return m_pWaveFunctions && waveFunctionIndex < m_NumWaveFunctions ? &m_pWaveFunctions[waveFunctionIndex] : nullptr;
}

float V_Water::GetWaveAmplitude(uint32_t waveFunctionIndex) const
{
    const V_WaterWaveFunction* pWave = GetWave(waveFunctionIndex);
    return pWave ? pWave->m_Amplitude : 0.0f;
}

float V_Water::GetWaveLength(uint32_t waveFunctionIndex) const
{
    const V_WaterWaveFunction* pWave = GetWave(waveFunctionIndex);
    return pWave ? pWave->m_Wavelength : 0.0f;
}

float V_Water::GetWaveSpeed(uint32_t waveFunctionIndex) const
{
    const V_WaterWaveFunction* pWave = GetWave(waveFunctionIndex);
    return pWave ? pWave->m_Speed : 0.0f;
}

// An invalid wave leaves direction as it was, so the caller should set it beforehand.
void V_Water::GetWaveDirection(uint32_t waveFunctionIndex, V_Vector& direction) const
{
    if (const V_WaterWaveFunction* pWave = GetWave(waveFunctionIndex))
        direction = pWave->m_Direction;
}

bool V_Water::IsWaveWindAffected(uint32_t waveFunctionIndex) const
{
    const V_WaterWaveFunction* pWave = GetWave(waveFunctionIndex);
    return pWave && pWave->m_IsWindAffected;
}

bool V_Water::IsWaveDepthLimited(uint32_t waveFunctionIndex) const
{
    const V_WaterWaveFunction* pWave = GetWave(waveFunctionIndex);
    return pWave && pWave->m_IsDepthLimited;
}

// The effect's fields are read through the record itself; an index past the list reads a default effect.
const V_WaterEffect& V_Water::GetWaterEffect(uint32_t effectIndex) const
{
    // Static because the method returns a reference, which has to outlive the call.
    static const V_WaterEffect none;
    V_ASSERT(effectIndex < m_NumWaterEffects);
    V_ASSERT(m_pWaterEffects);
    return m_pWaterEffects && effectIndex < m_NumWaterEffects ? m_pWaterEffects[effectIndex] : none;
}

// Pulls a point outside the water to its border, so ripple queries there read the border's values.
// EDGE_MARGIN keeps the far edge inside the last tile: on 16 one-unit tiles a point far to the
// right becomes 15.99 and falls in tile 15.
void V_Water::GetRippleVertex(float x, float y, uint32_t& column, uint32_t& row) const
{
    const float dx = std::clamp(x - m_Origin.x, 0.0f, m_WorldWidth - EDGE_MARGIN);
    const float dy = std::clamp(y - m_Origin.y, 0.0f, m_WorldDepth - EDGE_MARGIN);
    column = std::min(V_ClampedTileIndex(dx * m_InvGridResolution), m_NumVertsAcross - 1);
    row = std::min(V_ClampedTileIndex(dy * m_InvGridResolution), m_NumVertsDeep - 1);
}

float V_Water::GetRippleVelocityAt(float x, float y) const
{
    uint32_t column = 0, row = 0;
    GetRippleVertex(x, y, column, row);
    return m_RippleManager.GetVelocity(column, row);
}

float V_Water::GetRippleHeightAt(float x, float y) const
{
    uint32_t column = 0, row = 0;
    GetRippleVertex(x, y, column, row);
    return m_RippleManager.GetHeight(column, row);
}

// Presses the water down in a circle, deepest at the centre; the samples step from the circle's clamped corner.
void V_Water::PushRipple(float x, float y, float radius, float depth)
{
    // Written as a negated comparison so that a NaN radius is refused along with zero and negative
    // ones; the depth formula below divides by the radius.
    if (!m_pWaterVertices || !(radius > 0.0f))
        return;
    const float lastX = m_WorldWidth - EDGE_MARGIN, lastY = m_WorldDepth - EDGE_MARGIN;
    // The circle's bounding box, measured from the origin and clamped to the water. A circle
    // wholly off one side collapses to equal bounds on that axis, and the loops do nothing.
    const float left = std::clamp(x - m_Origin.x - radius, 0.0f, lastX);
    const float right = std::clamp(x - m_Origin.x + radius, 0.0f, lastX);
    const float bottom = std::clamp(y - m_Origin.y - radius, 0.0f, lastY);
    const float top = std::clamp(y - m_Origin.y + radius, 0.0f, lastY);
    const auto toIndex = [&](float offset, uint32_t count)
    { return std::min(V_ClampedTileIndex(offset * m_InvGridResolution), count - 1); };
    // The maxima are exclusive. With one-unit tiles, a centre 8 units from the origin and a radius
    // of 3, the box runs from 5 to 11 and columns 5 to 10 are sampled.
    const uint32_t colMin = toIndex(left, m_NumVertsAcross), colMax = toIndex(right, m_NumVertsAcross);
    const uint32_t rowMin = toIndex(bottom, m_NumVertsDeep), rowMax = toIndex(top, m_NumVertsDeep);
    for (uint32_t r = rowMin; r < rowMax; ++r)
    {
        for (uint32_t c = colMin; c < colMax; ++c)
        {
            // Vertices flagged as still and those in the border margin are not pushed. On a grid
            // 17 vertices wide, columns 2 to 14 can move.
            if ((VertexAt(c, r).m_Flags & V_WATER_VERTEX_STILL_MASK) || r < RIPPLE_MARGIN ||
                r + RIPPLE_MARGIN >= m_NumVertsDeep || c < RIPPLE_MARGIN || c + RIPPLE_MARGIN >= m_NumVertsAcross)
                continue;
            // The sample is offset from the box's corner, not from the vertex: if left is 5.4,
            // column 5 takes the depth found at 5.4 and column 6 that at 6.4.
            const float sx = m_Origin.x + left + static_cast<float>(c - colMin) * m_GridResolution;
            const float sy = m_Origin.y + bottom + static_cast<float>(r - rowMin) * m_GridResolution;
            const float distanceSquared = (sx - x) * (sx - x) + (sy - y) * (sy - y);
            // Comparing squares saves the square root for samples outside the circle.
            if (distanceSquared > radius * radius)
                continue;
            const float distance = std::sqrt(distanceSquared);
            // The depth falls off in a straight line from centre to rim: with radius 4 and depth
            // 2, a sample at distance 1 gets -(2 * 3 / 4) = -1.5, and one on the rim gets 0.
            m_RippleManager.SetHeight(c, r, -(depth * (radius - distance) / radius));
        }
    }
}

// Passes the row-major index, column and row of the vertices in visible leaves. Neighbouring
// leaves share their edge vertices, which are therefore visited more than once, so a visitor must
// give the same result when repeated; adding to a height here would count twice along the seams.
template <typename Visit> void V_Water::ForEachVisibleVertex(Visit visit)
{
    if (!m_pWaterVertices)
        return;
    ForEachVisibleLeafBlock(*this,
                            [&](uint32_t column0, uint32_t row0, uint32_t columnEnd, uint32_t rowEnd)
                            {
                                for (uint32_t row = row0; row < rowEnd; ++row)
                                    for (uint32_t column = column0; column < columnEnd; ++column)
                                        visit(column + row * m_NumVertsAcross, column, row);
                            });
}

// One animation tick over the leaves that the last UpdateVisibility() left in the list. Heights
// are first overwritten from the ripples, then displaced by the waves, then limited, and the
// normals come last because they read the final heights. Changing this order would lose the waves
// or light an outdated surface.
void V_Water::Update(uint32_t timeMs)
{
    // Unsigned subtraction stays right when the millisecond clock wraps: from 0xFFFFFFF0 to 0x10
    // is 32 ms.
    const uint32_t elapsed = timeMs - m_LastUpdateTime;
    m_LastUpdateTime = timeMs;
    const bool ripples = m_RippleManager.IsEnabled();
    // The ripples take the absolute time, whereas the waves below are given the elapsed time.
    if (ripples)
        m_RippleManager.Update(timeMs);
    const float* pRippleHeights = ripples ? m_RippleManager.GetHeights() : nullptr;
    // A count of zero makes the index test below fail for each vertex, so with ripples off the
    // heights start from 0 and the null array is not read.
    const uint32_t numRippleHeights = pRippleHeights ? m_RippleManager.GetNumVerts() : 0;
    ForEachVisibleVertex([&](uint32_t index, uint32_t, uint32_t)
                         { m_pWaterVertices[index].m_Height = index < numRippleHeights ? pRippleHeights[index] : 0.0f; });
    for (uint32_t wave = 0; m_pWaveFunctions && wave < m_NumWaveFunctions; ++wave)
    {
        m_pWaveFunctions[wave].AdvancePhase(elapsed);
        m_pWaveFunctions[wave].ApplyDisplacement();
    }
    ForEachVisibleVertex(
        [&](uint32_t index, uint32_t column, uint32_t row)
        {
            float& height = m_pWaterVertices[index].m_Height;
            // Limits the combined ripple and wave offset in both directions before the bottom is
            // considered.
            height = std::clamp(height, -V_WATER_MAX_WAVE_HEIGHT, V_WATER_MAX_WAVE_HEIGHT);
            // Only a trough can reach the bottom, and the depth query is the costly part of the tick.
            if (!(height < 0.0f))
                return;
            const float x = m_Origin.x + static_cast<float>(column) * m_GridResolution;
            const float y = m_Origin.y + static_cast<float>(row) * m_GridResolution;
            // With a depth of 1.0 the limit is 0.9, so a height of -1.2 becomes 0.01 - 0.9 =
            // -0.89. In water shallower than the clearance the limit is 0 and a trough ends at
            // 0.01, just above the flat level.
            const float limit = std::clamp(GetWaterDepthAt(x, y) - BOTTOM_CLEARANCE, 0.0f, V_MAX_FLOAT);
            if (height < -limit)
                height = BOTTOM_RISE - limit;
        });
    CalculateVisibleNormals();
}

void V_Water::UpdateVisibility()
{
    V_Frustum frustum;
    V_Rasterizer::GetViewFrustum(frustum);
    UpdateVisibility(frustum);
}

// The list must be emptied before the quad tree is walked, or leaves from the previous view would
// stay in it, and it is sorted once the walk is done. Update() and the normals work from this
// list, so they follow the view given here.
void V_Water::UpdateVisibility(const V_Frustum& frustum)
{
    m_VisibleLeafNodes.RemoveAll();
    m_SuperQuadTree.UpdateVisibility(frustum);
    m_VisibleLeafNodes.Sort(true);
}

void V_Water::RebuildBoundsAndVisibility()
{
    // The bounds are refreshed first so that the visibility pass does not work with old spheres.
    m_SuperQuadTree.UpdateBoundingSpheres();
    UpdateVisibility();
}

// Works on the whole grid through a temporary view of the vertex array, whereas
// CalculateVisibleNormals() covers visible leaves only.
void V_Water::CalculatePlanesAndNormals()
{
    V_ASSERT(m_pWaterVertices);
    V_TerrainGridSurface{m_pWaterVertices, m_Origin, m_GridResolution, m_NumTilesAcross, m_NumTilesDeep}.Rebuild();
}

// The cheap normal of the animated surface: central differences of the heights, with an upward part scaled to the
// grid's proportions. A leaf's heights and the ring around them are read once: a vertex is large, and each normal
// reads four.
void V_Water::CalculateVisibleNormals()
{
    V_ASSERT(m_pWaterVertices);
    if (!m_pWaterVertices)
        return;
    const float across = static_cast<float>(m_NumVertsAcross), deep = static_cast<float>(m_NumVertsDeep);
    // This equals 0.75 * (across / deep + 1): 1.5 for a square grid and about 2.2 for 33 by 17
    // vertices. A larger value gives flatter normals. The grid resolution plays no part.
    const float k = 0.75f * across * (1.0f / deep + 1.0f / across);
    // Declared outside the visitor so that its storage is reused from leaf to leaf.
    std::vector<float> heights;
    ForEachVisibleLeafBlock(
        *this,
        [&](uint32_t column0, uint32_t row0, uint32_t columnEnd, uint32_t rowEnd)
        {
            // The copied block is the leaf plus one vertex on each side, cut off at the grid's
            // border.
            const uint32_t firstColumn = column0 > 0 ? column0 - 1 : 0;
            const uint32_t firstRow = row0 > 0 ? row0 - 1 : 0;
            // columnEnd is exclusive and so already names the ring column. For columns 8 to 16 on
            // a wider grid the copy spans 7 to 17, a width of 11.
            const uint32_t lastColumn = std::min(columnEnd, m_NumVertsAcross - 1);
            const uint32_t lastRow = std::min(rowEnd, m_NumVertsDeep - 1);
            const uint32_t width = lastColumn - firstColumn + 1;
            heights.resize(static_cast<size_t>(width) * (lastRow - firstRow + 1));
            for (uint32_t row = firstRow; row <= lastRow; ++row)
                for (uint32_t column = firstColumn; column <= lastColumn; ++column)
                    heights[(row - firstRow) * width + column - firstColumn] = GetWorldHeight(column, row);
            const auto height = [&](uint32_t column, uint32_t row)
            { return heights[(row - firstRow) * width + column - firstColumn]; };
            for (uint32_t row = row0; row < rowEnd; ++row)
                for (uint32_t column = column0; column < columnEnd; ++column)
                {
                    // At the grid's border the missing neighbour is replaced by the vertex itself,
                    // so the difference there spans one tile instead of two.
                    const uint32_t left = column > 0 ? column - 1 : 0;
                    const uint32_t right = column + 1 < m_NumVertsAcross ? column + 1 : column;
                    const uint32_t down = row > 0 ? row - 1 : 0;
                    const uint32_t up = row + 1 < m_NumVertsDeep ? row + 1 : row;
                    // The normal leans away from the higher side: with 1.0 on the left, 0 on the
                    // right, level rows and k = 1.5 it is (1, 0, 1.5), or about (0.55, 0, 0.83)
                    // once normalized.
                    V_Vector normal(height(left, row) - height(right, row),
                                    height(column, down) - height(column, up), k);
                    normal.Normalize();
                    m_pWaterVertices[column + row * m_NumVertsAcross].m_Normal = normal;
                }
        });
}

// Searches the visible leaves only. If none is visible it returns V_MAX_FLOAT and leaves position
// unset, so callers should check the distance first.
float V_Water::FindNearestVisibleVertex(const V_Vector& point, V_Vector& position)
{
    float best = V_MAX_FLOAT;
    ForEachVisibleVertex(
        [&](uint32_t index, uint32_t column, uint32_t row)
        {
            const V_Vector candidate(m_Origin.x + static_cast<float>(column) * m_GridResolution,
                                     m_Origin.y + static_cast<float>(row) * m_GridResolution,
                                     m_pWaterVertices[index].m_Height);
            const float distance = std::sqrt(candidate.GetDistanceSquared(point));
            // The strict comparison keeps the first of several equally near vertices and ignores
            // repeat visits along leaf edges.
            if (distance < best)
            {
                best = distance;
                position = candidate;
            }
        });
    return best;
}

// A level plane depends only on its height, so any three points at m_Origin.z that are not in line
// will do, wherever the water lies. The plane has to be set again when m_Origin.z changes.
void V_Water::SetFlatPlane()
{
    m_FlatPlane.SetFromPoints(V_Vector(0.0f, 0.0f, m_Origin.z), V_Vector(1.0f, 0.0f, m_Origin.z),
                              V_Vector(0.0f, 1.0f, m_Origin.z));
}
