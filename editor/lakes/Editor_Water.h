#pragma once
// One lake of the level: its settings, the terrain vertices that make it up and the engine water that shows it. The
// lake manager owns a pool of a hundred of them and hands them out; which vertex belongs to which lake is kept in
// the terrain vertices' application flags, so the two vertex lists can always be made again from the terrain.

#include "V_Effects/V_TextureAnimation.h"
#include "V_Effects/V_UVAnimation.h"
#include "V_Rasterizer/textures/V_TextureManager.h"
#include "V_Standard/containers/V_CopyList.h"
#include "V_Standard/containers/V_PointerList.h"
#include "V_Standard/math/V_Color.h"
#include "V_Standard/math/V_Vector.h"
#include "V_Standard/text/V_String.h"
#include "V_Terrain/V_TerrainVertex.h"
#include "V_Terrain/water/V_WaterInitParams.h"
#include "V_Terrain/water/V_WaterManager.h"
#include "editor/terrain/TerrainVertexUndoLists.h"

#include <cstdint>

class CMedDoc;
class Editor_Terrain;
class LevelEnvmap;
class MedBrush;
struct BrushFootprintEntry;
class V_Terrain;

// A terrain vertex's application flags: the lake state in bits 0 and 1, the water translucency in bits 8 to 15,
// the lake ID in bits 16 to 31 (0: no lake).
inline constexpr uint32_t LAKE_STATE_EDGE = 1;
inline constexpr uint32_t LAKE_STATE_INTERIOR = 2;
inline constexpr uint32_t LAKE_STATE_MASK = 3;
inline constexpr uint32_t LAKE_ID_SHIFT = 16;
inline constexpr uint32_t V_TERRAIN_GET_LAKE_ID(uint32_t flags)
{
    return flags >> LAKE_ID_SHIFT;
}

// The texture scale factors a lake can have: the panel's range, and what an imported lake must hold.
inline constexpr uint32_t LAKE_SCALE_FACTOR_MIN = 1;
inline constexpr uint32_t LAKE_SCALE_FACTOR_MAX = 10;

struct LakeWaveFunction
{
    float m_Amplitude = 2.0f;
    uint8_t m_AffectedByWind = 0;
    uint8_t m_AffectedByDepth = 0;
    float m_Wavelength = 5.0f;
    float m_Speed = 1.0f; // metres a second
    V_Vector m_Direction{1.0f, 0.0f, 0.0f};

    bool operator==(const LakeWaveFunction& other) const = default;
};

// The old records of the terrain vertices a lake edit changed, each kept whole before its first change.
using LakeVertexUndo = TerrainVertexUndoLists<V_TerrainVertex>;

// What the lake bed is dug with: the brush footprint under the cursor, the brush's rate and the deepest a lake may be.
struct LakeDigParams
{
    CMedDoc* m_pDoc = nullptr;
    LakeVertexUndo* m_pVertexUpdateStruct = nullptr;
    const BrushFootprintEntry* m_pHoverArray = nullptr;
    uint32_t m_NumHoverEntries = 0;
    const MedBrush* m_pCurrentBrush = nullptr;
    float m_MaxDepth = 0.0f;
};

class Editor_Water
{
public:
    Editor_Water();
    ~Editor_Water();
    Editor_Water(const Editor_Water& other) : Editor_Water() { *this = other; }
    // The copy snapshots and the lake panel keep: settings, name and the same vertex pointers, but no water
    // object and no build extent, so it is built anew when restored.
    Editor_Water& operator=(const Editor_Water& other);

    // Releases the water, the animations and the bump map, empties the lists and restores every setting; the lake
    // ID stays.
    void Reset();

    uint32_t GetLakeID() const { return m_LakeID; }
    void SetLakeID(uint32_t lakeID) { m_LakeID = lakeID; }
    uint32_t GetTerrainLayer() const { return m_TerrainLayer; }
    void SetTerrainLayer(uint32_t terrainLayer) { m_TerrainLayer = terrainLayer; }
    Editor_Terrain* GetEditorTerrain(CMedDoc* pDoc) const;
    // The water surface's world height: the layer's origin height plus the water level.
    float GetWaterHeight(CMedDoc* pDoc) const;
    // How far below the water level the deepest interior vertex lies; 0 without interior vertices.
    float GetMaxDepth() const;
    // The middle of the build extent at the water level.
    V_Vector GetCenter(CMedDoc* pDoc) const;
    V_Water* GetWaterObject() const { return V_WaterManager::GetWaterObject(m_hWaterObject); }

    // The animation of that row (loaded and started), or none for -1.
    void SetTextureAnimation(int32_t index);
    void SetBumpAnimation(int32_t index);
    // The bump map of the source texture's first bytes (slopes across and down, luminance from flatness); none
    // where the device has no bump-environment textures.
    void BuildBumpmapTexture(HVTEXTURE hSourceTexture);
    // Its pixels: 32-bit source pixels in, X8L8V8U8 out, both width × height.
    static void BuildBumpPixels(const uint8_t* pSource, int32_t sourcePitch, uint8_t* pBump, int32_t bumpPitch,
                                uint32_t width, uint32_t height);
    // The requested detail level (0 to 2), lowered to what the device and the lake's bump map allow; the water's
    // channels and material follow (the reflection from the document's lake manager). Nothing without a water
    // object.
    void SetDetailLevel(CMedDoc* pDoc, int32_t level);

    // Settings: stored in the lake and, when it has a water object, handed to it; where the water clamps a value
    // the lake keeps the clamped one.
    void SetSurfaceColor(const V_Color& color);
    void SetReflectivity(float reflectivity);
    void SetViscosity(float viscosity);
    void SetRipplesEnabled(bool on);
    void SetRandomRipples(bool on);
    void SetRippleDampening(float dampening);
    void SetRippleUpdateInterval(uint32_t ms);
    void SetRandomRippleMinDepth(float depth);
    void SetRandomRippleMaxDepth(float depth);
    void SetRandomRippleDensity(float density);
    void SetRandomRippleInterval(uint32_t ms);

    // Wave functions, handed to the water at its next build.
    void AddWaveFunction();
    LakeWaveFunction* GetWaveFunction(uint32_t waveFunctionIndex);
    void SetWaveAmplitude(uint32_t waveFunctionIndex, float value);
    void SetWaveWavelength(uint32_t waveFunctionIndex, float value);
    void SetWaveSpeed(uint32_t waveFunctionIndex, float value);
    void SetWaveAffectedByWind(uint32_t waveFunctionIndex, bool on);
    void SetWaveAffectedByDepth(uint32_t waveFunctionIndex, bool on);
    void SetWaveDirection(uint32_t waveFunctionIndex, const V_Vector& direction);

    // Shape from the brush (each vertex it gives a lake state or ID, or digs, is kept in the undo record before its
    // first change). A new lake from the footprint: its outline the shore, the rest inside, the water half a unit
    // below the lowest shore vertex and the bed carved down to it.
    void CreateFromBrush(const BrushFootprintEntry* pHoverArray, CMedDoc* pDoc, LakeVertexUndo* pUndo,
                         uint32_t numEntries);
    // The footprint added to this lake; its water only ever drops, to the lowest new shore vertex.
    void AddBrushVertices(CMedDoc* pDoc, LakeVertexUndo* pUndo, const BrushFootprintEntry* pHoverArray,
                          uint32_t numEntries);
    // Closes every open diagonal corner of the shore round the interior; the lowest of the start height and the new
    // shore vertices' heights.
    float CloseDiagonalGaps(CMedDoc* pDoc, float startHeight, LakeVertexUndo* pUndo);
    // One cell of it: cell holds the vertex indices of the 2 × 2 cell (lower left, lower right, upper left, upper
    // right) and corner the one of them that is the interior vertex's free diagonal neighbour.
    void CloseCorner(CMedDoc* pDoc, float* pLowest, const uint32_t cell[4], uint32_t corner, LakeVertexUndo* pUndo);
    // Every vertex of the other lake moved into this one, at the lower of the two levels; the caller frees the other.
    void Merge(Editor_Terrain* pEditorTerrain, CMedDoc* pDoc, Editor_Water* pLake, LakeVertexUndo* pUndo);
    // The interior vertices under the brush lowered by its weight and rate, never below the deepest allowed.
    void DigLakeBed(const LakeDigParams& params);

    // Brings the engine water in line with the vertex lists: none without edge vertices, a new one when the
    // extent of the interior changed, else only the water vertices' flags.
    void Rebuild(CMedDoc* pDoc);
    // A new engine water, a flat grid at the water level over the build extent widened to whole multiples of four
    // terrain tiles, with the lake's waves, ripples, surface texture and colours.
    void BuildWaterObject(CMedDoc* pDoc);
    // Which water vertices lie inside the lake (flag bit 0 clear) and which of those touch the outside (bit 1).
    void UpdateWaterVertexFlags(CMedDoc* pDoc, Editor_Terrain* pEditorTerrain);
    // Each water vertex's alpha from the translucency of the terrain vertices under it.
    void UpdateSurfaceAlpha(CMedDoc* pDoc);
    // The interior vertices coloured by their depth, from the bottom's start colour to its end colour.
    void ColorLakeBottom(CMedDoc* pDoc);
    // The environment map's reflection: the sphere map into the bump-environment stage's channel at detail level 2,
    // else the cube map into the reflection channel.
    void PutReflectionSource(const LevelEnvmap& envmap);
    // The per-tick step: waves and ripples, and the surface animation's frame.
    void Animate(uint32_t time);
    // The tick's part after the water's waves and ripples: the surface animation's frame and the bump coordinates.
    void AnimateSurface(uint32_t time);
    // The build extent the current water was built over; all zero forces the next Rebuild to build anew.
    void ClearBuildExtent();
    bool HasBuildExtent() const;

    V_PointerList<V_TerrainVertex> m_EdgeList;
    V_PointerList<V_TerrainVertex> m_InteriorList;
    V_PointerList<V_TerrainVertex> m_ShoreCandidateList;
    V_PointerList<V_TerrainVertex> m_EdgeCheckList;
    uint32_t m_LakeID = 0;
    // When the lake was taken from the pool, counting up from 1: a stroke that joins lakes keeps the oldest.
    uint32_t m_CreationOrder = 0;
    float m_WaterLevel = 0.0f; // relative to the layer's origin height
    V_String m_Name;
    HVWATER m_hWaterObject = V_INVALID_HANDLE;
    uint32_t m_TerrainLayer = V_MAX_ULONG;
    int32_t m_TextureAnimationID = -1;
    V_TextureAnimationDataHandle m_hSurfaceTextureAnimData = nullptr;
    V_TextureAnimation* m_pSurfaceTextureAnimation = nullptr;
    int32_t m_BumpAnimationID = -1;
    V_UVAnimationDataHandle m_hBumpUVAnimData = nullptr;
    V_UVAnimation* m_pBumpUVAnimation = nullptr;
    HVTEXTURE m_hBumpmapTexture = V_INVALID_HANDLE;
    V_Color m_SurfaceColor = V_COLOR_WHITE;
    float m_Angle = 0.0f; // degrees; carried for the game
    float m_Reflectivity = 0.37f;
    float m_Factor = 0.0f; // carried for the game
    V_Color m_BottomStartColor = V_Color(0xFFFFFFFFu);
    V_Color m_BottomEndColor = V_Color(0xFF26805Fu);
    float m_BottomStartRange = 0.0f;
    float m_BottomEndRange = 4.0f;
    V_Color m_FogStartColor = V_Color(0xFFFFFFFFu);
    V_Color m_FogEndColor = V_Color(0xFFFFFFFFu);
    float m_FogStartRange = 0.0f;
    float m_FogEndRange = 4.0f;
    V_CopyList<LakeWaveFunction> m_WaveFunctions;
    V_CopyList<V_WaterEffectParams> m_WaterEffects;
    bool m_RipplesEnabled = true;
    float m_RippleDampening = 0.07f;
    uint32_t m_RippleUpdateInterval = 107;
    bool m_RandomRipples = true;
    float m_RandomRippleMinDepth = 0.006f;
    float m_RandomRippleMaxDepth = 0.05f;
    float m_RandomRippleDensity = 0.95f;
    uint32_t m_RandomRippleInterval = 500;
    float m_Viscosity = 0.03f;
    uint32_t m_ExtentMinX = 0, m_ExtentMaxX = 0, m_ExtentMinY = 0, m_ExtentMaxY = 0;
    uint32_t m_ScaleFactorX = 2, m_ScaleFactorY = 2;
    int32_t m_DetailLevel = -1;

private:
    void ReleaseSurfaceAnimation();
    void ReleaseBumpAnimation();
    void DestroyWaterObject();
    // The wave function to change; null, after the assertion, past the list.
    LakeWaveFunction* WaveToSet(uint32_t waveFunctionIndex);
    // The water's ripple manager, or null without a water object.
    V_WaterRippleManager* GetRippleManager() const;
    // The lake's engine terrain, or null after the assertions.
    V_Terrain* GetActualTerrain(CMedDoc* pDoc) const;
    void SetUpWaterMaterial(V_Water& water) const;
    // The lake's engine terrain for a brush operation; null, after the assertions, without a document or footprint.
    V_Terrain* GetBrushTerrain(CMedDoc* pDoc, const BrushFootprintEntry* pHoverArray) const;
    // A footprint vertex into the shore or the interior with this lake's ID; a shore vertex may lower the lowest.
    void TakeBrushVertex(V_TerrainVertex* pVertex, bool edge, float& lowest);
    // The bump animation's current rectangle spread over one repeat of the channel.
    void WriteBumpCoordinates(V_Water& water, uint32_t channel) const;
};
