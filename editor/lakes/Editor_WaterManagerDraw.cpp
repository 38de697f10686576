// The lake manager's side of the 3D view: its buffers and environment map on the view's device, the lakes drawn
// each frame, the chosen lake's outline, the per-tick animation with the ripples of the water-ripple markers, and
// the reflection source of every lake.

#include "editor/lakes/Editor_WaterManager.h"

#include "editor/document/CMedDoc.h"
#include "editor/lakes/LakeDepthSource.h"
#include "editor/markup/Editor_Marker.h"
#include "editor/markup/Editor_MarkerManager.h"
#include "editor/markup/Editor_MarkerTypeManager.h"
#include "editor/terrain/Editor_TerrainManager.h"
#include "game/SkyBox.h"
#include "game/SkyDome.h"

#include "V_Rasterizer/V_Rasterizer.h"
#include "V_Rasterizer/buffers/V_VertexHelper.h"
#include "V_Rasterizer/rut/V_RUTSphere.h"
#include "V_Standard/math/V_Matrix.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_MemoryManager.h"
#include "V_Standard/system/V_ParallelFor.h"
#include "V_Terrain/V_Terrain.h"
#include "V_Terrain/water/V_Water.h"

#include <algorithm>
#include <vector>

namespace
{
// The marker type whose markers push ripples into the lake they stand in, and its two values.
constexpr uint32_t kRippleMarkerType = 5;
// Positions of the marker type's two values in a marker's property array. Animate reads both after
// a single test against the depth index, which is enough only while that index is the higher of
// the two.
constexpr uint32_t kRippleRadiusProperty = 0;
constexpr uint32_t kRippleDepthProperty = 1;
constexpr float kLakeOutlineLift = 0.3f;
constexpr float kLakeOutlineRadius = 0.2f;
// Kept below 1 because 1.0 times 2^32 is 4294967296, one more than a uint32_t can hold, and
// converting it would be undefined.
constexpr float kMaxReflectivityFactor = 0.99f;
constexpr double kFactorScale = 4294967296.0;
// A lake's tick is short: a thread is woken for a few of them.
constexpr uint32_t kLakesPerAnimatingThread = 3;
} // namespace

uint32_t Editor_WaterManager::ReflectivityFactor(float reflectivity)
{
    // The reflectivity becomes a fraction of 2^32, so its top eight bits land in the factor's
    // alpha byte. 0.5 gives 0x80000000, alpha 128; 1.0 is first cut to 0.99 and gives 0xFD70A400,
    // alpha 253.
    const float clamped = std::clamp(reflectivity, 0.0f, kMaxReflectivityFactor);
    return static_cast<uint32_t>(static_cast<double>(clamped) * kFactorScale);
}

bool Editor_WaterManager::AreCubeMapsUsable()
{
    return V_Rasterizer::IsInitialized() && V_Rasterizer::IsCubeMapSupported() &&
           V_Rasterizer::IsRenderTargetCubeMapFormatSupported(D3DFMT_X8R8G8B8,
                                                              V_Rasterizer::GetTextureFormatIndex(D3DFMT_X8R8G8B8));
}

bool Editor_WaterManager::AreBumpMapsUsable()
{
    return V_Rasterizer::IsInitialized() && V_Rasterizer::IsTextureFormatSupported(
                                                D3DFMT_X8R8G8B8, V_Rasterizer::GetTextureFormatIndex(D3DFMT_X8L8V8U8));
}

void Editor_WaterManager::CreateDeviceObjects()
{
    if (!V_Rasterizer::IsInitialized())
        return;
    // Anything from an earlier call goes first, so calling this again does not leave old buffers
    // or an old vertex helper behind.
    ReleaseDeviceObjects();
    m_VertexFormat = kVertexFormat;
    // Made before the vertex buffer, which takes its stride from the helper. The fallback of 16
    // bytes is a position of three floats plus a four-byte colour.
    m_pVertexHelper = V_NewObject<V_VertexHelper>(V_THIS_FILE, __LINE__, m_VertexFormat);
    V_ASSERT(m_pVertexHelper);
    m_VerticesPerQuad = 4;
    m_IndicesPerQuad = 6;
    m_VertexCapacity = kVertexCapacity;
    m_IndexCapacity = kIndexCapacity;
    V_Rasterizer::WaitForDeviceReset();
    m_hVertexBuffer = V_VertexBufferManager::CreateDynamicVertexBuffer(
        m_VertexFormat, m_pVertexHelper ? m_pVertexHelper->m_Stride : 16, m_VertexCapacity, true);
    V_ASSERT(m_hVertexBuffer != V_INVALID_HANDLE);
    V_Rasterizer::WaitForDeviceReset();
    m_hIndexBuffer = V_IndexBufferManager::CreateDynamicIndexBuffer(m_IndexCapacity, true);
    V_ASSERT(m_hIndexBuffer != V_INVALID_HANDLE);
    if (AreCubeMapsUsable())
        CreateDynamicEnvironmentMap(kEnvmapSide);
}

void Editor_WaterManager::ReleaseDeviceObjects()
{
    if (V_Rasterizer::IsInitialized())
    {
        V_VertexBufferManager::DestroyVertexBuffer(m_hVertexBuffer);
        V_IndexBufferManager::DestroyIndexBuffer(m_hIndexBuffer);
    }
    // The handles are dropped even when the rasterizer is already down and nothing could be
    // destroyed, so a later call cannot pass on handles from a device that is gone.
    m_hVertexBuffer = V_INVALID_HANDLE;
    m_hIndexBuffer = V_INVALID_HANDLE;
    if (m_pVertexHelper)
        V_DeleteObject(m_pVertexHelper);
    m_pVertexHelper = nullptr;
    m_Envmap.Reset();
    // Stops UpdateDynamicEnvironmentMap from drawing into the reset map until
    // CreateDynamicEnvironmentMap sets the flag again.
    m_DynamicEnvmap = false;
}

void Editor_WaterManager::RestoreDeviceObjects()
{
    m_Envmap.RestoreDeviceObjects();
}

void Editor_WaterManager::Draw()
{
    if (!m_pDoc)
        return;
    // Called here for its return value: the factor in force before the lakes, which is put back
    // after the loop so that later drawing does not inherit the last lake's reflectivity.
    const V_Color previous = V_Rasterizer::SetTextureFactor(V_Color(0u));
    for (auto* hUsed = m_UsedList.GetHeadNode(); hUsed; hUsed = hUsed->next)
    {
        const Editor_Water& lake = *hUsed->element;
        if (lake.m_hWaterObject == V_INVALID_HANDLE || lake.GetTerrainLayer() != m_pDoc->m_CurrentTerrainLayer)
            continue;
        V_Water* pWaterObject = lake.GetWaterObject();
        V_ASSERT(pWaterObject);
        if (!pWaterObject || !pWaterObject->IsVisible())
            continue;
        V_Rasterizer::SetTextureFactor(V_Color(ReflectivityFactor(lake.m_Reflectivity)));
        pWaterObject->Draw();
    }
    V_Rasterizer::SetTextureFactor(previous);
}

void Editor_WaterManager::DrawLakeEdgeVertices(CMedDoc* pDoc, uint32_t lakeID, const V_Color& color)
{
    V_ASSERT(pDoc);
    const Editor_Water* pLake = FindLake(lakeID);
    if (!pDoc || !pLake || pLake->m_EdgeList.IsEmpty())
        return;
    Editor_Terrain* pEditorTerrain = pLake->GetEditorTerrain(pDoc);
    V_ASSERT(pEditorTerrain);
    V_Terrain* pTerrain = pEditorTerrain ? pEditorTerrain->GetTerrain() : nullptr;
    V_ASSERT(pTerrain);
    if (!pTerrain)
        return;
    // The edge list holds vertex pointers. Their distance from vertex 0 is the index, which relies
    // on the terrain keeping its vertices in one array, row after row.
    const V_TerrainVertex* pFirstVertex = pTerrain->GetVertex(0);
    V_ASSERT(pFirstVertex);
    const uint32_t across = pTerrain->GetNumVertsAcross();
    const uint32_t count = across * pTerrain->GetNumVertsDeep();
    V_Rasterizer::SetDefaultMaterial();
    // The spheres show their own colour whatever lights the scene.
    const bool lighting = V_Rasterizer::EnableLighting(false);
    for (auto* hNode = pLake->m_EdgeList.GetHeadNode(); hNode; hNode = hNode->next)
    {
        // A pointer from before the array wraps to a huge unsigned value, so the one test against
        // count turns away entries on either side. With 65 vertices across, index 200 is column 5
        // of row 3, as 3 x 65 + 5 = 200.
        const auto index = static_cast<uint32_t>(hNode->element - pFirstVertex);
        if (index >= count)
            continue;
        V_Vector position;
        pTerrain->GetVertexPosition(index % across, index / across, position);
        V_Matrix world;
        world.SetTranslation(position.x, position.y, position.z + kLakeOutlineLift);
        V_Rasterizer::SetWorldMatrix(world);
        V_RUTSphere::DrawWire(kLakeOutlineRadius, color, 6, 5, 10);
    }
    // Lighting returns to what it was before the spheres, and the world matrix no longer carries
    // the last sphere's translation into whatever is drawn next.
    V_Rasterizer::EnableLighting(lighting);
    V_Rasterizer::SetWorldMatrix(V_Matrix());
}

// Works in three passes: collect the visible lakes with their depth sources, update the waters,
// then let the markers push ripples. The pushes come after the parallel pass, so no water is
// changed by a marker while a thread is updating it.
void Editor_WaterManager::Animate(CMedDoc* pDoc, uint32_t time)
{
    V_ASSERT(pDoc);
    if (!pDoc)
        return;
    // Each lake's waves and ripples touch only its own water: the lakes whose ground and wind were found here are
    // spread over a few threads. A lake without them animates on this thread, where the callbacks' own lookups
    // report what is missing.
    struct LakeTick
    {
        Editor_Water* pLake;
        V_Water* pWater;
        LakeDepthSource source;
        bool found;
    };
    std::vector<LakeTick> ticks;
    for (auto* hUsed = m_UsedList.GetHeadNode(); hUsed; hUsed = hUsed->next)
    {
        V_Water* pWaterObject = hUsed->element->GetWaterObject();
        if (!pWaterObject || !pWaterObject->IsVisible())
            continue;
        // The reference is good only until the next emplace_back, which may move the elements. The
        // threads take addresses into the vector later, once it has stopped growing.
        LakeTick& tick = ticks.emplace_back(LakeTick{hUsed->element, pWaterObject, {}, false});
        tick.found = FindLakeDepthSource(pWaterObject, tick.source, false);
    }
    V_ParallelFor(
        static_cast<uint32_t>(ticks.size()),
        [&](uint32_t i)
        {
            const LakeTick& tick = ticks[i];
            if (!tick.found)
                return;
            // Set on the thread that runs this lake's Update, and cleared right after it: the
            // source lives in the local vector, and a pointer left on a pool thread would outlast
            // it.
            SetAnimatedLakeDepthSource(&tick.source);
            tick.pWater->Update(time);
            SetAnimatedLakeDepthSource(nullptr);
        },
        V_ParallelThreadsFor(ticks.size(), kLakesPerAnimatingThread));
    // Back on the calling thread, in used-list order. Lakes without a source get their Update
    // here, so each collected water is updated once per tick, and before its lake's
    // AnimateSurface.
    for (const LakeTick& tick : ticks)
    {
        if (!tick.found)
            tick.pWater->Update(time);
        tick.pLake->AnimateSurface(time);
    }
    // A marker table of fewer types has no ripple markers.
    if (pDoc->m_MarkerManager.GetNumMarkerTypes() <= kRippleMarkerType)
        return;
    Editor_MarkerTypeManager* pRippleMarkers = pDoc->m_MarkerManager.GetMarkerTypeManager(kRippleMarkerType);
    if (!pRippleMarkers)
        return;
    for (auto* hItem = pRippleMarkers->GetItems().GetHeadNode(); hItem; hItem = hItem->next)
    {
        auto* pMarker = dynamic_cast<Editor_Marker*>(hItem->element);
        if (!pMarker)
            continue;
        const V_Vector& position = pMarker->GetPosition();
        Editor_Terrain* pEditorTerrain = pDoc->m_TerrainManager.GetEditorTerrain(pMarker->GetTerrainLayer());
        V_ASSERT(pEditorTerrain);
        V_Terrain* pActualTerrain = pEditorTerrain ? pEditorTerrain->GetTerrain() : nullptr;
        V_ASSERT(pActualTerrain);
        if (!pActualTerrain)
            continue;
        uint32_t index = 0;
        // The lake is the one flagged on the terrain vertex closest to the marker, so near a shore
        // a marker may count as in or out of the water by up to about half a cell.
        pActualTerrain->GetClosestVertexIndex(position.x, position.y, index);
        const V_TerrainVertex* pVertex = pActualTerrain->GetVertex(index);
        // Lake IDs start at 1, so 0 means that no lake covers the vertex, and it also stands in
        // for a missing vertex.
        const uint32_t lakeID = pVertex ? V_TERRAIN_GET_LAKE_ID(pVertex->m_ApplicationFlags) : 0;
        if (lakeID == 0)
            continue;
        Editor_Water* pLake = FindLake(lakeID);
        V_ASSERT(pLake);
        V_Water* pWaterObject = pLake ? pLake->GetWaterObject() : nullptr;
        V_ASSERT(pWaterObject);
        if (!pWaterObject || pMarker->GetNumProperties() <= kRippleDepthProperty)
            continue;
        // Pushes only where the ripple surface is at or above rest and not rising, so a push never
        // lands on water still swinging back up. Still water (height 0, velocity 0) is pushed at
        // once; height -0.1, or height 0.1 with velocity 0.2, waits for a later tick.
        if (pWaterObject->GetRippleHeightAt(position.x, position.y) >= 0.0f &&
            pWaterObject->GetRippleVelocityAt(position.x, position.y) <= 0.0f)
        {
            const EditorMarkerProperty* pValues = pMarker->GetProperties();
            pWaterObject->PushRipple(position.x, position.y, pValues[kRippleRadiusProperty].m_FloatValue,
                                     pValues[kRippleDepthProperty].m_FloatValue);
        }
    }
}

void Editor_WaterManager::SetCubemapTexture(int32_t textureIndex)
{
    m_Envmap.CreateBuffers();
    m_Envmap.CreateFromTexture(textureIndex);
    m_CubemapTexture = textureIndex;
    // From here on the sky is no longer drawn into the map, which would replace the picture just
    // made from the texture.
    m_DynamicEnvmap = false;
    for (auto* hUsed = m_UsedList.GetHeadNode(); hUsed; hUsed = hUsed->next)
        hUsed->element->PutReflectionSource(m_Envmap);
}

void Editor_WaterManager::CreateDynamicEnvironmentMap(uint32_t sideLength)
{
    V_ASSERT(m_pDoc);
    if (!m_pDoc)
        return;
    m_Envmap.CreateBuffers();
    m_Envmap.CreateRenderTargets(sideLength);
    // The map keeps pointers to the document's own sky objects, not copies, so the document must
    // outlive their use. Nothing is drawn yet; that is left to UpdateDynamicEnvironmentMap.
    m_Envmap.m_pSkyBox = &m_pDoc->m_SkyBox;
    m_Envmap.m_pSkyDome = &m_pDoc->m_SkyDome;
    m_DynamicEnvmap = true;
}

void Editor_WaterManager::UpdateDynamicEnvironmentMap()
{
    // A map made from a texture leaves the flag false and is not touched here.
    if (m_DynamicEnvmap)
        m_Envmap.RenderSkyToCubeMapIfChanged();
}
