#pragma once
// The water surface of one lake: a regular grid of tiles at a water level, one vertex record per grid corner, with
// the water's texture channels, waves, ripples, water effects, culling trees and drawing resources.

#include "V_Rasterizer/buffers/V_IndexBufferManager.h"
#include "V_Rasterizer/buffers/V_VertexBufferManager.h"
#include "V_Rasterizer/buffers/V_VertexHelper.h"
#include "V_Rasterizer/materials/V_Material.h"
#include "V_Standard/containers/V_PointerList.h"
#include "V_Standard/files/V_File.h"
#include "V_Standard/geometry/V_Plane.h"
#include "V_Standard/geometry/V_Ray.h"
#include "V_Standard/math/V_Vector.h"
#include "V_Terrain/V_TerrainVertex.h"
#include "V_Terrain/water/V_WaterDrawCall.h"
#include "V_Terrain/water/V_WaterEffect.h"
#include "V_Terrain/water/V_WaterLitLeafNodeDrawer.h"
#include "V_Terrain/water/V_WaterRippleManager.h"
#include "V_Terrain/water/V_WaterSuperQuadTree.h"
#include "V_Terrain/water/V_WaterTextureChannel.h"
#include "V_Terrain/water/V_WaterWaveFunction.h"

#include <cstdint>

class V_Frustum;
class V_WaterInitParams;

// A water vertex is the terrain's record: height above the water level, colours, normal, the planes of its tile's
// two triangles and two flag words.
using V_WaterVertex = V_TerrainVertex;

// Flag bit 0 on a tile's first vertex: the tile is not water (not drawn, picked or collided with). Bit 1 marks the
// lake's edge. Vertices with either stay out of ripples and waves.
inline constexpr uint32_t V_WATER_VERTEX_NOT_WATER = 1;
inline constexpr uint32_t V_WATER_VERTEX_EDGE = 2;
inline constexpr uint32_t V_WATER_VERTEX_STILL_MASK = V_WATER_VERTEX_NOT_WATER | V_WATER_VERTEX_EDGE;

// Animation keeps every height within this far of the water level.
inline constexpr float V_WATER_MAX_WAVE_HEIGHT = 2.0f;
inline constexpr uint32_t V_WATER_MAX_DRAW_CALLS = 100;
// The vertex layout has eight coordinate sets: a water draws at most this many channels.
inline constexpr uint32_t V_WATER_MAX_TEXTURE_CHANNELS = 8;

class V_Water
{
public:
    V_Water();
    ~V_Water();
    V_Water(const V_Water&) = delete;
    V_Water& operator=(const V_Water&) = delete;

    // Creation, destruction and the drawing resources (V_WaterCreation.cpp).
    bool Init(const V_WaterInitParams& params);
    void Destroy();
    bool CreateBuffers();
    uint32_t GetVertexFormat() const;
    void ComputeLeafNodeSize(uint32_t maxTilesAcrossPerLeaf, uint32_t maxTilesDeepPerLeaf);
    uint32_t GetNumSubQuadTreesAcross() const { return m_SuperQuadTree.GetNumSubQuadTreesAcross(); }
    uint32_t GetNumSubQuadTreesDeep() const { return m_SuperQuadTree.GetNumSubQuadTreesDeep(); }
    uint32_t GetNumSubQuadTrees() const { return m_SuperQuadTree.GetNumSubQuadTrees(); }

    // The water record of the level file (V_WaterFile.cpp).
    bool Save(V_File& file);
    bool Load(V_File& file);

    // Drawing (V_WaterDraw.cpp): the visible leaf nodes (through the lit drawer while lit drawing is on); a list of
    // leaf nodes or one leaf node at the current world matrix (the lit drawer's draws); the plain draw with a
    // projected reflection texture in channel 1 (projection: field of view, aspect ratio, near, far); positions
    // only, counted into the stencil buffer.
    void Draw();
    void DrawLeafNodeList(V_PointerList<V_WaterSubQuadTreeLeafNode>* pLeafNodeList);
    void DrawLeafNode(V_WaterSubQuadTreeLeafNode* pLeafNode);
    void DrawReflection(HVTEXTURE hReflectionTexture, const float* pProjectionParameters);
    void DrawStencil();
    // Lit drawing with the caller's light limit and callbacks; on only when the drawer could start.
    bool InitLitDrawer(uint32_t maxLights, V_FindLightsAffectingLeafNodeFunc pFindLightsAffectingLeafNodeFunc,
                       V_DeactivateAllLightsFunc pDeactivateAllLightsFunc, V_ActivateLightsFunc pActivateLightsFunc);
    void ShutdownLitDrawer();
    bool IsLitDrawerActive() const { return m_IsLitDrawerActive != 0; }

    // Vertices and the grid.
    V_WaterVertex* GetVertex(uint32_t vertexIndex);
    float GetVertexHeight(uint32_t vertexIndex) const;
    float GetFlatVertexHeight(uint32_t vertexIndex) const;
    void GetVertexPosition(uint32_t column, uint32_t row, V_Vector& position) const;
    void GetVertexPosition(uint32_t vertexIndex, V_Vector& position) const;
    void GetVertexPositionAt(float x, float y, V_Vector& position) const;
    void GetFlatVertexPosition(uint32_t column, uint32_t row, V_Vector& position) const;
    void GetFlatVertexPosition(uint32_t vertexIndex, V_Vector& position) const;
    void GetFlatVertexPositionAt(float x, float y, V_Vector& position) const;
    void SetDiffuseColor(uint32_t column, uint32_t row, const V_Color& color);
    void SetDiffuseColorAt(float x, float y, const V_Color& color);
    void SetSpecularColor(uint32_t column, uint32_t row, const V_Color& color);
    void SetSpecularColorAt(float x, float y, const V_Color& color);
    void SetSpecularColor(uint32_t vertexIndex, const V_Color& color);
    void SetVertexFlags(uint32_t column, uint32_t row, uint32_t flags);
    void SetVertexFlagsAt(float x, float y, uint32_t flags);
    void SetApplicationFlags(uint32_t column, uint32_t row, uint32_t value);
    void SetApplicationFlagsAt(float x, float y, uint32_t value);
    V_Color GetDiffuseColor(uint32_t column, uint32_t row) const;
    uint32_t GetVertexFlags(uint32_t column, uint32_t row) const;
    uint32_t GetVertexFlagsAt(float x, float y) const;
    void GetUpperRightTriangleNormal(uint32_t tileX, uint32_t tileY, V_Vector& normal) const;
    void GetLowerLeftTriangleNormal(uint32_t tileX, uint32_t tileY, V_Vector& normal) const;
    void GetTileAt(float x, float y, uint32_t& column, uint32_t& row) const;
    void GetTilePosition(uint32_t column, uint32_t row, float& x, float& y) const;
    void GetClosestVertexIndices(float x, float y, uint32_t& column, uint32_t& row) const;
    uint32_t GetClosestVertexIndex(float x, float y) const;
    float GetWaterLevel() const { return m_Origin.z; }
    void SetWindDamping(float value);
    uint32_t GetNumLeafNodes() const;
    V_WaterSubQuadTree* GetSubQuadTree(uint32_t subQuadTreeX, uint32_t subQuadTreeY);
    V_WaterSuperQuadTree& GetSuperQuadTree() { return m_SuperQuadTree; }
    float GetWaterDepthAt(float x, float y);
    float GetWindSpeed();
    uint32_t GetUserID() const { return m_UserID; }
    void SetUserID(uint32_t userID) { m_UserID = userID; }
    bool IsVisible() const { return m_IsVisible != 0; }

    // Texture channels, forwarded by index.
    uint32_t GetNumNonCommonTextureChannels() const { return m_NumNonCommonTextureChannels; }
    void SetTextureChannelEnabled(uint32_t textureChannelIndex, bool on);
    uint32_t GetNumTextureCoordinates(uint32_t textureChannelIndex) const;
    void SetNumTextureCoordinates(uint32_t textureChannelIndex, uint32_t count);
    uint32_t GetNumTilesAcrossPerTexture(uint32_t textureChannelIndex) const;
    uint32_t GetNumTilesDeepPerTexture(uint32_t textureChannelIndex) const;
    void SetNumTilesPerTexture(uint32_t textureChannelIndex, uint32_t across, uint32_t deep);
    void SetTexture(uint32_t textureChannelIndex, HVTEXTURE hTexture);
    void SetTextureAt(uint32_t textureChannelIndex, uint32_t tileX, uint32_t tileY, HVTEXTURE hTexture);
    void SetTextureAt(uint32_t textureChannelIndex, float x, float y, HVTEXTURE hTexture);
    void SetTextureID(uint32_t textureChannelIndex, int32_t textureID);
    void SetTextureIDAt(uint32_t textureChannelIndex, uint32_t tileX, uint32_t tileY, int32_t textureID);
    void SetTextureIDAt(uint32_t textureChannelIndex, float x, float y, int32_t textureID);
    int32_t GetTextureIDAt(uint32_t textureChannelIndex, uint32_t tileX, uint32_t tileY) const;
    int32_t GetTextureIDAt(uint32_t textureChannelIndex, float x, float y) const;
    HVTEXTURE GetChannelTextureAt(uint32_t textureChannelIndex, uint32_t tileX, uint32_t tileY) const;
    bool IsTextureChannelCommon(uint32_t textureChannelIndex) const;
    void SwapTextureChannels(uint32_t sourceTextureChannelIndex, uint32_t targetTextureChannelIndex);
    void ResetBaseTextureCoordinates();
    // One component of a base coordinate of the channel's cell vertex (vertX, vertY).
    void SetBaseTextureCoordinate(uint32_t textureChannel, uint32_t vertX, uint32_t vertY, uint32_t component,
                                  float value);
    const V_WaterTextureChannel* GetTextureChannel(uint32_t textureChannelIndex) const;

    // Wave functions and water effects, read by index.
    uint32_t GetNumWaveFunctions() const { return m_NumWaveFunctions; }
    float GetWaveAmplitude(uint32_t waveFunctionIndex) const;
    float GetWaveLength(uint32_t waveFunctionIndex) const;
    float GetWaveSpeed(uint32_t waveFunctionIndex) const;
    void GetWaveDirection(uint32_t waveFunctionIndex, V_Vector& direction) const;
    bool IsWaveWindAffected(uint32_t waveFunctionIndex) const;
    bool IsWaveDepthLimited(uint32_t waveFunctionIndex) const;
    uint32_t GetNumWaterEffects() const { return m_NumWaterEffects; }
    const V_WaterEffect& GetWaterEffect(uint32_t effectIndex) const;

    // Ripples.
    V_WaterRippleManager& GetRippleManager() { return m_RippleManager; }
    float GetRippleVelocityAt(float x, float y) const;
    float GetRippleHeightAt(float x, float y) const;
    void PushRipple(float x, float y, float radius, float depth);
    void UpdateRipples(uint32_t timeMs) { m_RippleManager.Update(timeMs); }

    // Animation and visibility.
    void Update(uint32_t timeMs);
    void UpdateVisibility();
    void UpdateVisibility(const V_Frustum& frustum);
    void RebuildBoundsAndVisibility();
    void CalculatePlanesAndNormals();
    void CalculateVisibleNormals();
    float FindNearestVisibleVertex(const V_Vector& point, V_Vector& position);

    // Queries against the waved surface and the flat one at the water level (V_WaterQueries.cpp). Tiles flagged as
    // not water are never hit.
    float GetHeightAndNormalAt(float x, float y, V_Vector& normal) const;
    float GetHeightAt(float x, float y) const;
    void GetNormalAt(float x, float y, V_Vector& normal) const;
    float GetFlatHeight(V_Vector& normal) const;
    void GetFlatNormal(V_Vector& normal) const { normal = m_FlatPlane.m_Normal; }
    bool IntersectVerticalLine(const V_Segment& line, V_Vector& hit, V_Vector* pNormal = nullptr) const;
    bool IntersectVerticalLineFlat(const V_Segment& line, V_Vector& hit, V_Vector* pNormal = nullptr) const;
    bool IntersectTile(uint32_t tileX, uint32_t tileY, const V_Segment& segment, bool lowerLeftFirst, V_Vector& hit,
                       V_Vector* pNormal = nullptr) const;
    bool IntersectTileFlat(uint32_t tileX, uint32_t tileY, const V_Segment& segment, bool lowerLeftFirst,
                           V_Vector& hit, V_Vector* pNormal = nullptr) const;
    bool IntersectLine(const V_Segment& line, V_Vector& hit, V_Vector* pNormal = nullptr) const;
    bool IntersectLineFlat(const V_Segment& line, V_Vector& hit, V_Vector* pNormal = nullptr) const;
    bool IntersectRay(const V_Vector& origin, const V_Vector& direction, V_Vector& hit,
                      V_Vector* pNormal = nullptr) const;
    bool IntersectRayFlat(const V_Vector& origin, const V_Vector& direction, V_Vector& hit,
                          V_Vector* pNormal = nullptr) const;
    bool IntersectSphere(const V_Vector& centre, float radius, V_Vector& hit, V_Vector* pNormal = nullptr) const;
    bool IntersectSphereFlat(const V_Vector& centre, float radius, V_Vector& hit, V_Vector* pNormal = nullptr) const;

    V_PointerList<V_WaterSubQuadTreeLeafNode> m_VisibleLeafNodes;
    uint8_t m_IsVisible;
    float m_GridResolution;
    float m_InvGridResolution;
    float m_WorldWidth;
    float m_WorldDepth;
    uint32_t m_NumTilesAcross;
    uint32_t m_NumTilesDeep;
    uint32_t m_NumVertsAcross;
    uint32_t m_NumVertsDeep;
    uint32_t m_NumTilesAcrossPerSubQuadTree;
    uint32_t m_NumTilesDeepPerSubQuadTree;
    V_Vector m_Origin;
    uint32_t m_NumTextureChannels;
    uint32_t m_NumNonCommonTextureChannels;
    V_WaterTextureChannel* m_pTextureChannels;
    V_WaterSuperQuadTree m_SuperQuadTree;
    uint32_t m_NumTilesAcrossPerLeafNode;
    uint32_t m_NumTilesDeepPerLeafNode;
    uint32_t m_NumVertsAcrossPerLeafNode;
    uint32_t m_NumVertsDeepPerLeafNode;
    uint32_t m_NumVertsPerLeafNode;
    uint32_t m_NumWaveFunctions;
    V_WaterWaveFunction* m_pWaveFunctions;
    float m_WindDamping;
    uint32_t m_LastUpdateTime;
    V_WaterRippleManager m_RippleManager;
    uint32_t m_NumWaterEffects;
    V_WaterEffect* m_pWaterEffects;
    HVMATERIAL m_hWaterMaterial;
    HVVERTEXBUFFER m_hVertexBufferStencil;
    HVVERTEXBUFFER m_hVertexBuffer;
    HVINDEXBUFFER m_hIndexBuffer;
    uint32_t m_VertexFormat;
    V_VertexHelper* m_pVertexHelper;
    V_WaterDrawCall* m_pDrawCalls;
    uint32_t m_MaxDrawCalls;
    uint32_t m_NumDrawCalls;
    uint32_t m_VertexCapacity;
    uint32_t m_NumIndices;
    V_WaterVertex* m_pWaterVertices;
    V_WaterLitLeafNodeDrawer m_LitDrawer;
    uint8_t m_IsLitDrawerActive;
    uint32_t m_UserID;
    V_Plane m_FlatPlane;
    uint32_t* m_pBaseTextureChannelVertexX;
    uint32_t* m_pBaseTextureChannelVertexY;

private:
    uint32_t GetNumVerts() const { return m_NumVertsAcross * m_NumVertsDeep; }
    V_WaterVertex& VertexAt(uint32_t column, uint32_t row) { return m_pWaterVertices[column + row * m_NumVertsAcross]; }
    const V_WaterVertex& VertexAt(uint32_t column, uint32_t row) const
    {
        return m_pWaterVertices[column + row * m_NumVertsAcross];
    }
    float GetWorldHeight(uint32_t column, uint32_t row) const { return m_Origin.z + VertexAt(column, row).m_Height; }
    // The vertex under a world point, without clamping; V_MAX_ULONG past the grid.
    uint32_t GetVertexIndexAt(float x, float y) const;
    bool IsVertexInGrid(uint32_t column, uint32_t row) const;
    V_WaterTextureChannel* GetChannel(uint32_t textureChannelIndex) const;
    const V_WaterWaveFunction* GetWave(uint32_t waveFunctionIndex) const;
    void SetFlatPlane();
    void GetRippleVertex(float x, float y, uint32_t& column, uint32_t& row) const;
    // Calls visit(index, column, row) for every vertex of every visible leaf node's block.
    template <typename Visit> void ForEachVisibleVertex(Visit visit);
    bool LoadVersion(V_File& file, uint32_t version);
    // The draws' shared engine (draw is the kind of draw of V_WaterDraw.cpp).
    bool CheckDrawResources() const;
    void SetWorldMatrixAtOrigin() const;
    void DrawWithWorldMatrix(V_PointerList<V_WaterSubQuadTreeLeafNode>& leafNodes, uint32_t draw,
                             HVTEXTURE hReflectionTexture, const float* pProjectionParameters);
    void FillAndFlush(V_PointerList<V_WaterSubQuadTreeLeafNode>& leafNodes, uint32_t draw, HVTEXTURE hReflectionTexture,
                      const float* pProjectionParameters);
    void FlushDrawCalls(uint32_t draw, HVTEXTURE hReflectionTexture, const float* pProjectionParameters);
    void SetReflectionStage(V_Material& material, HVTEXTURE hReflectionTexture);
    void SetReflectionTransform(HVTEXTURE hReflectionTexture, const float* pProjectionParameters);
    bool IntersectVerticalLineWith(const V_Segment& line, bool flat, V_Vector& hit, V_Vector* pNormal) const;
    bool IntersectLineWith(const V_Segment& line, bool flat, V_Vector& hit, V_Vector* pNormal) const;
    bool IntersectTileWith(uint32_t tileX, uint32_t tileY, const V_Segment& segment, bool lowerLeftFirst, bool flat,
                           V_Vector& hit, V_Vector* pNormal) const;
    bool IntersectSphereWith(const V_Vector& centre, float radius, bool flat, V_Vector& hit, V_Vector* pNormal) const;
};
