#pragma once
// A textured, alpha-blended rectangle laid over the ground: rebuilt every frame from the terrain's vertex grid (or
// from the sub-divided patch grid of a hyper-terrain layer) with its texture projected from above, fading in,
// living, fading out and changing size over time. Decals are pooled by a V_DecalManager and drawn by its drawer.

#include "V_Rasterizer/materials/V_Material.h"
#include "V_Rasterizer/materials/V_MaterialManager.h"
#include "V_Rasterizer/buffers/V_VertexHelper.h"
#include "V_Effects/data/V_TextureAnimationData.h"
#include "V_Standard/geometry/V_AABBox.h"
#include "V_Standard/math/V_Color.h"
#include "V_Standard/math/V_Vector.h"

#include <cstdint>

class V_Decal;
class V_DecalDrawer;
class V_File;
class V_HyperTerrain2Layer;
class V_Terrain;
class V_TextureAnimation;

inline constexpr uint32_t V_DECAL_RECORD_VERSION = 3;
// Bytes of the record of each version (index: version).
inline constexpr uint32_t V_DECAL_RECORD_SIZES[4] = {0, 282, 283, 284};
// A fade-out start that never comes.
inline constexpr uint32_t V_DECAL_NEVER = 0xFFFFFFFFu;
inline constexpr uint32_t V_DECAL_NUM_CALLBACKS = 4;

enum V_DecalStageKind : int32_t
{
    V_DECAL_STAGE_NONE = -1,
    V_DECAL_STAGE_TEXTURE = 0,
    V_DECAL_STAGE_TEXTURE_ANIMATION = 1,
};

// The slots of the callback user values, in the order of the callbacks.
enum V_DecalCallbackSlot : uint32_t
{
    V_DECAL_CALLBACK_PRE_BUILD,
    V_DECAL_CALLBACK_PRE_RENDER,
    V_DECAL_CALLBACK_DIFFUSE,
    V_DECAL_CALLBACK_SPECULAR,
};

// Writes the coordinates of one set into the vertex at pVertex (vertex 0 of the helper's layout there). x and y are
// in tile units of the terrain grid.
using V_DecalTexCoordGenerator = void (*)(V_Decal* pDecal, float x, float y, uint32_t coordinateSet,
                                          const V_VertexHelper* pVertexHelper, void* pVertex, uintptr_t userValue);
using V_DecalColorCallback = void (*)(V_Decal* pDecal, uint32_t column, uint32_t row, uintptr_t userValue,
                                      V_Color& color);
using V_DecalCallback = void (*)(V_Decal* pDecal, uintptr_t userValue);
using V_DecalIsOverWaterFunc = bool (*)(V_Decal* pDecal, float x, float y);
using V_DecalWaterDepthFunc = float (*)(V_Decal* pDecal, float x, float y);
// Answers whether the height limit applies to the decal this frame.
using V_DecalDrawHook = bool (*)(V_Decal* pDecal, V_DecalDrawer* pDrawer);

// Vertices of one tile of a decal on hyper-terrain: four zig-zag rows of ten and the two repeated ends.
inline constexpr uint32_t V_DECAL_STRIP_VERTICES = 42;

// One vertex as the geometry writers hand it over: world position, grid point (tile units) and the terrain's
// values there.
struct V_DecalVertex
{
    float m_X = 0.0f;
    float m_Y = 0.0f;
    float m_Height = 0.0f;
    float m_GridX = 0.0f;
    float m_GridY = 0.0f;
    uint32_t m_Column = 0;
    uint32_t m_Row = 0;
    V_Vector m_Normal = V_Vector(0.0f, 0.0f, 1.0f);
    V_Color m_TerrainDiffuse = V_COLOR_WHITE;
    V_Color m_TerrainSpecular = V_COLOR_WHITE;
    // Beyond the height limit: both colours lose their alpha.
    bool m_IsHidden = false;
};

// The room the drawer gave one decal in its locked buffers; indices are absolute (base vertex + local index).
struct V_DecalBatchSpace
{
    uint8_t* m_pVertices = nullptr;
    uint16_t* m_pIndices = nullptr;
    uint32_t m_BaseVertex = 0;
};

// What one sampler stage of a decal shows.
struct V_DecalStage
{
    int32_t m_Kind = V_DECAL_STAGE_NONE;
    HVTEXTURE m_hTexture = nullptr;
    V_TextureAnimation* m_pAnimation = nullptr;
    V_TextureAnimationDataHandle m_hAnimationData = nullptr;
    bool m_OwnsTexture = false;
    bool m_OwnsAnimationData = false;
};

// The state of a decal, each field at its default: everything the decal holds, in the order of its layout. Reset
// and copying take it whole.
struct V_DecalFields
{
    HVMATERIAL m_hMaterial = nullptr;
    HVMATERIALRESOURCE m_hLoadedMaterial = nullptr;
    V_DecalStage m_Stages[V_SAMPLER_STAGE_TOTAL] = {};
    V_DecalTexCoordGenerator m_pTexCoordGenerators[V_TEXTURE_COORDINATE_SET_TOTAL] = {};
    V_DecalCallback m_pPreBuildCallback = nullptr;
    V_DecalCallback m_pPreRenderCallback = nullptr;
    V_DecalColorCallback m_pDiffuseColorCallback = nullptr;
    V_DecalColorCallback m_pSpecularColorCallback = nullptr;
    uintptr_t m_TexCoordGeneratorUserValues[V_TEXTURE_COORDINATE_SET_TOTAL] = {};
    uintptr_t m_CallbackUserValues[V_DECAL_NUM_CALLBACKS] = {};
    V_AABBox m_BoundingBox;
    V_Vector m_Scale = V_Vector(1.0f, 1.0f, 1.0f);
    V_Vector m_LastScale;
    V_Vector m_Position;
    V_Vector m_LastPosition;
    float m_Rotation = 0.0f;
    float m_LastRotation = 0.0f;
    // cos r, sin r, −sin r, cos r.
    float m_RotationMatrix[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    float m_CurrentAlpha = 0.0f;
    float m_Alpha = 0.0f;
    float m_Size[2] = {};
    float m_LastSize[2] = {};
    float m_StartSize[2] = {};
    float m_EndSize[2] = {};
    uint32_t m_StartTime = 0;
    uint32_t m_FadeInDelay = 0;
    uint32_t m_FadeInDuration = 0;
    uint32_t m_FadeOutStart = V_DECAL_NEVER;
    uint32_t m_FadeOutDuration = 0;
    uint32_t m_SizeChangeDelay = 0;
    uint32_t m_SizeChangeDuration = 0;
    V_Color m_DiffuseColor = V_COLOR_WHITE;
    V_Color m_SpecularColor = V_COLOR_WHITE;
    int32_t m_DrawOrder = 0;
    int32_t m_Priority = 0;
    bool m_IsAlwaysDrawn = true;
    bool m_SpareFlag = false;
    bool m_IsExpired = false;
    bool m_FadeOutNow = false;
    bool m_BlendsWithTerrainDiffuse = true;
    bool m_BlendsWithTerrainSpecular = true;
    bool m_MayLieOverWater = false;
    bool m_IsOnWaterSurface = false;
    bool m_IsMature = false;
    bool m_HasNoHeightLimit = false;
    bool m_IsChanged = true;
    bool m_IsValid = true;
    bool m_IsOnHyperTerrainLayer = false;
    bool m_UsesHyperTerrainHeights = false;
    V_Terrain* m_pTerrain = nullptr;
    V_HyperTerrain2Layer* m_pHyperTerrainLayer = nullptr;
    uint32_t m_TileStartX = V_DECAL_NEVER;
    uint32_t m_TileStartY = V_DECAL_NEVER;
    uint32_t m_ClipOffsetX = 0;
    uint32_t m_ClipOffsetY = 0;
    uint32_t m_TileCountAcross = 0;
    uint32_t m_TileCountUp = 0;
    uint32_t m_DrawStartX = V_DECAL_NEVER;
    uint32_t m_DrawStartY = V_DECAL_NEVER;
    uint32_t m_DrawOffsetX = 0;
    uint32_t m_DrawOffsetY = 0;
    uint32_t m_DrawCountAcross = 0;
    uint32_t m_DrawCountUp = 0;
    float m_UScale = 0.0f;
    float m_VScale = 0.0f;
    float m_UOffset = 0.0f;
    float m_VOffset = 0.0f;
    float m_UPerTile = 0.0f;
    float m_VPerTile = 0.0f;
    float m_HalfHeight = 0.0f;
    uint32_t m_NumStageAnimations = 0;
    bool m_IsUpdating = true;
    bool m_IsVisible = true;
    bool m_IsDrawnThisFrame = false;
    bool m_IsAdditive = false;
};

class V_Decal : public V_DecalFields
{
public:
    V_Decal();
    virtual ~V_Decal();
    V_Decal(const V_Decal&) = delete;
    // Every field from the material handle on. The copy takes references of its own on the loaded material, the
    // owned textures and the owned animation data, and runs an animation instance of its own where the source owns
    // one, so that either decal can be released without taking anything from the other.
    V_Decal& operator=(const V_Decal& other);

    virtual void Reset();
    virtual bool Write(V_File& file) const;
    // Reset, then the record of version 1 to 3; false at the first failed read (the decal keeps what was read).
    virtual bool Read(V_File& file);
    virtual void Update(uint32_t time);
    virtual void SetScale(const V_Vector& scale);
    virtual void SetPosition(const V_Vector& position);

    // Materials.
    void SetMaterial(uint32_t resourceID);
    void SetMaterialHandle(HVMATERIAL hMaterial);
    // The material the decal draws with: the loaded one, else the handle's; null for none.
    const V_Material* GetMaterial() const;

    // Stages (each index below V_SAMPLER_STAGE_TOTAL).
    void SetStageTexture(uint32_t textureResourceID, uint32_t stage);
    void SetStageTextureHandle(HVTEXTURE hTexture, uint32_t stage);
    void SetStageTextureAnimation(uint32_t dataResourceID, uint32_t stage);
    void SetStageTextureAnimationData(V_TextureAnimationDataHandle hData, uint32_t stage);
    void SetStageTextureAnimationInstance(V_TextureAnimation* pAnimation, uint32_t stage);
    void ReleaseStage(uint32_t stage);
    HVTEXTURE GetStageTexture(uint32_t stage) const;
    const V_DecalStage& GetStage(uint32_t stage) const { return m_Stages[stage < V_SAMPLER_STAGE_TOTAL ? stage : 0]; }
    void ReleaseAll();

    // Fading and sizes: base plus a random spread of the range from the effects' generator.
    void SetAlpha(float base, float range);
    void SetStartWidth(float base, float range);
    void SetStartHeight(float base, float range);
    void SetEndWidth(float base, float range);
    void SetEndHeight(float base, float range);
    void SetFadeInDelay(uint32_t base, uint32_t range);
    void SetFadeInDuration(uint32_t base, uint32_t range);
    void SetFadeOutStart(uint32_t base, uint32_t range);
    void SetFadeOutDuration(uint32_t base, uint32_t range);
    void SetSizeChangeDelay(uint32_t base, uint32_t range);
    void SetSizeChangeDuration(uint32_t base, uint32_t range);
    void SetRotation(float radians) { m_Rotation = radians; }

    // --- Geometry (V_DecalGeometry.cpp) ---------------------------------------------------------------------------
    // The covered tiles, the texture factors and (unless always drawn) the bounds; clears the changed flag.
    void UpdateTileCoverage();
    void ComputeBounds();
    // The covered rectangle cut to the terrain's visible tile window.
    void ClipToTerrainView();
    void Draw(V_DecalDrawer* pDecalDrawer);
    // Over the draw window (what Draw adds) and over the whole covered rectangle.
    uint32_t GetNumVertices() const;
    uint32_t GetNumCoveredVertices() const;
    uint32_t GetNumIndices() const;
    // Slot 1 of the terrain's first pass material's texture pan into slot 1 of the decal's material handle.
    void CopyTerrainTexturePan();

    // The generators every owner can install: the decal's projection (on set 0), and the terrain's own coordinates
    // of texture channel 1, so that a stage can show a terrain-wide texture in register with the terrain.
    static void ProjectTextureCoordinates(V_Decal* pDecal, float x, float y, uint32_t coordinateSet,
                                          const V_VertexHelper* pVertexHelper, void* pVertex, uintptr_t userValue);
    static void TerrainChannelTextureCoordinates(V_Decal* pDecal, float x, float y, uint32_t coordinateSet,
                                                 const V_VertexHelper* pVertexHelper, void* pVertex,
                                                 uintptr_t userValue);
    // The projected (u, v) of a point in tile units, from the stored factors.
    void GetProjectedCoordinates(float x, float y, float& u, float& v) const;

    // Settings shared by all decals: the water functions the manager was started with, and the draw hook.
    static void SetWaterFunctions(V_DecalIsOverWaterFunc pIsOverWater, V_DecalWaterDepthFunc pWaterDepth);
    static void SetDrawHook(V_DecalDrawHook pDrawHook) { s_pDrawHook = pDrawHook; }

    void RebuildRotationMatrix();
    // The copy of the decal's material a draw works with; a pre-build callback may change it for that draw.
    static V_Material& GetWorkingMaterial() { return GetScratchMaterial(); }

private:
    template <typename Io, typename Decal> static bool VisitRecord(Io& io, Decal& decal, uint32_t version);
    // The check of every stage operation: reported, and false, for an index past the table.
    static bool CheckStage(uint32_t stage);
    void ReleaseMaterial();
    // Binds a new animation instance to the data; false (the instance destroyed) when the data cannot be bound.
    bool BindAnimation(V_TextureAnimationDataHandle hData, bool ownsData, uint32_t stage);
    // Half the width and height the coverage spans: the decal's own, or the half diagonal once it is turned.
    void GetHalfExtents(float width, float height, float& halfX, float& halfY) const;
    // A height lifted to the water surface where the decal lies on it and the point is over water.
    float LiftOverWater(float x, float y, float height);
    // The hyper-terrain layer's height under a world point: the terrain grid's variant, or the patches' own.
    float HyperTerrainHeight(float x, float y, bool onPatchGrid);
    void WriteVertex(const V_VertexHelper& helper, uint8_t* pVertex, const V_DecalVertex& vertex);
    void WriteGridGeometry(const V_VertexHelper& helper, const V_DecalBatchSpace& space, bool heightLimit);
    void WriteHyperTerrainGeometry(const V_VertexHelper& helper, const V_DecalBatchSpace& space);
    static V_Material& GetScratchMaterial();

    inline static V_DecalIsOverWaterFunc s_pIsOverWater = nullptr;
    inline static V_DecalWaterDepthFunc s_pWaterDepth = nullptr;
    inline static V_DecalDrawHook s_pDrawHook = nullptr;
};
