#pragma once
// Camera-facing grass blades on the terrain layer the level shows. Grass stands where terrain vertices carry the
// grass mark; a pattern table over a tile's four corners, the vertex colour's alpha and the layer's settings decide
// how much. Each visible leaf node that shows grass borrows a clump of blade state from a fixed pool for as long as
// it stays visible; the blades sway with a small spring model driven by the wind.

#include "game/LevelEnvironment.h"

#include "V_Effects/V_UVAnimation.h"
#include "V_Rasterizer/buffers/V_IndexBufferManager.h"
#include "V_Rasterizer/buffers/V_VertexBufferManager.h"
#include "V_Rasterizer/materials/V_Material.h"
#include "V_Standard/containers/V_PointerList.h"
#include "V_Standard/math/V_Vector.h"
#include "V_Standard/system/V_Limits.h"

#include <cstdint>
#include <vector>

class Level;
class V_Terrain;
class V_TerrainSubQuadTreeLeafNode;

// The grass mark the terrain painting tools set in a vertex's application flags.
inline constexpr uint32_t GRASS_VERTEX_FLAG = 0x10;

struct GrassClump
{
    static constexpr uint32_t kNumBlades = 256;

    V_TerrainSubQuadTreeLeafNode* pTileOwner = nullptr;
    V_Vector tipOffsets[kNumBlades];
    V_Vector velocities[kNumBlades];

    void Clear();
};

// One vertex of the grass buffer: position, normal, diffuse, specular, blade and ground texture coordinates.
struct GrassVertex
{
    float x, y, z;
    float nx, ny, nz;
    uint32_t diffuse;
    uint32_t specular;
    float u0, v0;
    float u1, v1;
};
static_assert(sizeof(GrassVertex) == 48);

class GrassManager
{
public:
    static constexpr uint32_t m_MaxBladesAcrossPerLeaf = 16;
    static constexpr uint32_t m_MaxBladesDownPerLeaf = 16;
    static constexpr uint32_t m_NumPatterns = 16;
    static constexpr uint32_t kPoolSize = 450;
    // The budget counts six vertices a blade, as its two triangles take them; the buffer holds each corner once and
    // the index buffer names them.
    static constexpr uint32_t kMaxVertices = 20000;
    static constexpr uint32_t kVerticesPerBlade = 4;
    static constexpr uint32_t kIndicesPerBlade = 6;
    static constexpr uint32_t kMaxDensity = 8;
    // The blade animation used when a layer names none.
    static constexpr uint32_t kDefaultUVAnimation = 322;

    // Makes the layer of the level current; again for every change of its settings or layer.
    static void Initialize(Level* pLevel, uint32_t terrainLayer);
    // The frame's grass over the visible leaf nodes of the active layer's terrain.
    static void Draw();
    static void Shutdown();
    static void SetWindVector(const V_Vector& wind);
    // The direction of the layer's sun, handed over by the 3D view every frame before the grass draws.
    static void SetLightDirection(const V_Vector& direction) { m_LightDirection = direction; }
    static const V_Vector& GetLightDirection() { return m_LightDirection; }

    // The tile's corners with the grass mark: bit 0 (column + 1, row), bit 1 (column, row), bit 2 (column + 1,
    // row + 1), bit 3 (column, row + 1).
    static uint32_t GetComposition(const V_Terrain& terrain, uint32_t column, uint32_t row);

    static bool IsInitialized() { return m_pLevel != nullptr; }
    // The blade animation the layer names when the game data lacks it; V_MAX_ULONG when it was found. Without it
    // no grass is drawn.
    static uint32_t GetMissingUVAnimation() { return m_MissingUVAnimation; }
    static float GetPattern(uint32_t composition, uint32_t x, uint32_t y);
    static uint32_t GetNumBladesAcrossPerLeaf() { return m_NumBladesAcrossPerLeaf; }
    static uint32_t GetNumBladesPerLeafNode() { return m_NumBladesPerLeafNode; }
    static uint32_t GetNumSlots() { return m_NumSlots; }
    static uint32_t GetVertexBudget() { return m_VertexBudget; }
    static uint32_t GetBatchSize() { return m_BatchSize; }
    static HVVERTEXBUFFER GetVertexBuffer() { return m_hVertexBuffer; }
    static HVINDEXBUFFER GetIndexBuffer() { return m_hIndexBuffer; }
    static HVMATERIAL GetMaterial() { return m_hMaterial; }
    // Leaves holding a clump after the last frame, and the blades and batches that frame drew.
    static uint32_t GetNumClumpsInUse() { return m_pNewGrassList ? m_pNewGrassList->GetSize() : 0; }
    static uint32_t GetNumBladesDrawn() { return m_NumBladesDrawn; }
    static uint32_t GetNumBatchesDrawn() { return m_NumBatchesDrawn; }
    static const GrassClump* GetClump(const V_TerrainSubQuadTreeLeafNode& leaf);

    // One step of a blade's spring model; h may shrink to the grass height.
    static void UpdateBlade(float x, float y, float z, float cx, float cy, V_Vector& tip, V_Vector& velocity, float& h,
                            int32_t ms);

private:
    struct Frame;

    static void BuildPatternTable();
    static void ReleaseUVAnimation();
    static bool DrawLeaf(Frame& frame, V_TerrainSubQuadTreeLeafNode& leaf, GrassVertex*& pVertex);
    static void SettleClump(Frame& frame, GrassClump& clump, uint32_t composition, const V_Vector& p00);
    static void DrawBlade(Frame& frame, GrassClump& clump, uint32_t j, uint32_t composition, const V_Vector& p00,
                          const float (&fades)[4], bool isPartial, uint64_t partialMask, float partialAlpha,
                          GrassVertex*& pVertex);
    static void ReleaseOldClumps();

    inline static Level* m_pLevel = nullptr;
    inline static GrassSettingsStruct m_Settings;
    inline static uint32_t m_NumBladesAcrossPerLeaf = 0;
    inline static uint32_t m_NumBladesDownPerLeaf = 0;
    inline static uint32_t m_NumBladesPerLeafNode = 0;
    inline static uint32_t m_NumSlots = 0;
    inline static uint32_t m_NumBladesOnScreen = 0;
    inline static uint32_t m_VertexBudget = 0;
    inline static uint32_t m_BatchSize = 0;
    inline static HVVERTEXBUFFER m_hVertexBuffer = V_INVALID_HANDLE;
    inline static HVINDEXBUFFER m_hIndexBuffer = V_INVALID_HANDLE;
    inline static HVMATERIAL m_hMaterial = V_INVALID_HANDLE;
    inline static V_UVAnimationDataHandle m_hUVAnimationData = nullptr;
    inline static uint32_t m_MissingUVAnimation = V_MAX_ULONG;
    inline static V_UVAnimation m_UVAnimation;
    inline static float m_Patterns[m_NumPatterns][m_MaxBladesAcrossPerLeaf][m_MaxBladesDownPerLeaf] = {};
    inline static GrassClump m_GrassPool[kPoolSize];
    inline static V_PointerList<GrassClump> m_FreeList;
    inline static V_PointerList<GrassClump> m_GrassLists[2];
    inline static V_PointerList<GrassClump>* m_pOldGrassList = nullptr;
    inline static V_PointerList<GrassClump>* m_pNewGrassList = nullptr;
    inline static V_Vector m_WindVector;
    inline static V_Vector m_LightDirection;
    inline static uint32_t m_LastDrawTime = 0;
    // The batch being written, before its blades go into the vertex buffer.
    inline static std::vector<GrassVertex> m_Staging;
    // Where the next batch goes in the vertex buffer.
    inline static uint32_t m_VertexCursor = 0;
    inline static uint32_t m_NumBladesDrawn = 0;
    inline static uint32_t m_NumBatchesDrawn = 0;
};
