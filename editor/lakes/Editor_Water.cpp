/*
 * Keeps a lake's settings together with the engine water that shows them. The lake holds lists of
 * terrain vertices besides its look, waves and ripples. Rebuild turns the interior vertices into a
 * tile extent, and BuildWaterObject turns that extent and the settings into a water object. Many
 * setters store a value and also hand it to the water if there is one; wave values wait for the
 * next build. Which water tiles show, and how translucent the surface is, comes from the flags of
 * the terrain vertices below. The water object, animations and bump map texture belong to the
 * lake, and Reset gives them back.
 */
#include "editor/lakes/Editor_Water.h"

#include "editor/document/CMedDoc.h"
#include "editor/terrain/Editor_TerrainManager.h"
#include "game/Level_Envmap.h"

#include "V_Standard/system/V_Assert.h"
#include "V_Standard/math/V_Clamp.h"
#include "V_Standard/system/V_MemoryManager.h"
#include "V_Terrain/V_Terrain.h"
#include "V_Rasterizer/materials/V_MaterialManager.h"
#include "V_Terrain/water/V_Water.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace
{
constexpr uint32_t kLakeListBlock = 128;
// Both the ripple update interval and the random drop interval are held to this range before they
// reach the water: 10 becomes 33 and 5000 becomes 1000.
constexpr uint32_t kLakeMinInterval = 33;
constexpr uint32_t kLakeMaxInterval = 1000;
// Texture channels of the water: the surface texture, the reflection, the bump map and one more.
constexpr uint32_t kLakeSurfaceChannel = 0;
// At detail level 2 this channel and the bump channel trade contents: the bump map lies here and
// the sphere map in the bump channel. Code that writes either one has to look at m_DetailLevel
// first.
constexpr uint32_t kLakeReflectionChannel = 1;
constexpr uint32_t kLakeBumpChannel = 2;
constexpr uint32_t kLakeSpareChannel = 3;
// The reflection channel holds a cube map, looked up by a direction.
constexpr uint32_t kLakeCubeMapCoordinates = 3;
} // namespace

// The lists are given their Init before Reset calls their own Reset, and Reset then supplies the
// default settings, so the defaults stand in one place. Reset begins by releasing what the handles
// and animation pointers name, so these must hold their empty values before this body runs.
Editor_Water::Editor_Water()
{
    for (V_PointerList<V_TerrainVertex>* pList : {&m_EdgeList, &m_InteriorList, &m_ShoreCandidateList, &m_EdgeCheckList})
        pList->Init(kLakeListBlock, kLakeListBlock);
    m_WaveFunctions.Init(kLakeListBlock, kLakeListBlock);
    m_WaterEffects.Init(kLakeListBlock, kLakeListBlock);
    Reset();
}

Editor_Water::~Editor_Water()
{
    // Gives the water object, the animations and the bump map texture back to their managers,
    // which would otherwise go on holding them after the lake is gone.
    Reset();
}

void Editor_Water::DestroyWaterObject()
{
    V_WaterManager::DestroyWater(m_hWaterObject);
    // Cleared so that a second call, or a setter that looks for the water, does not use a handle
    // whose water is already destroyed.
    m_hWaterObject = V_INVALID_HANDLE;
}

// The animation object goes first because it was given the data through SetData; the data must
// outlive it. Every pointer and handle is emptied afterwards, so a repeated call releases nothing
// twice.
void Editor_Water::ReleaseSurfaceAnimation()
{
    if (m_pSurfaceTextureAnimation)
    {
        V_DeleteObject(m_pSurfaceTextureAnimation);
        m_pSurfaceTextureAnimation = nullptr;
    }
    // The ID tested here is the one the data was acquired with. Callers therefore release first
    // and change m_TextureAnimationID afterwards; with the ID already at -1 the data would be kept
    // forever.
    if (m_TextureAnimationID != -1 && m_hSurfaceTextureAnimData)
        V_TextureAnimationDataManager::Release(m_hSurfaceTextureAnimData);
    m_hSurfaceTextureAnimData = nullptr;
}

// Works like ReleaseSurfaceAnimation, with the same rule that m_BumpAnimationID must still hold
// the old ID, and also gives back the bump map texture that was built from the animation's
// texture.
void Editor_Water::ReleaseBumpAnimation()
{
    if (m_pBumpUVAnimation)
    {
        V_DeleteObject(m_pBumpUVAnimation);
        m_pBumpUVAnimation = nullptr;
    }
    if (m_BumpAnimationID != -1 && m_hBumpUVAnimData)
        V_UVAnimationDataManager::Release(m_hBumpUVAnimData);
    m_hBumpUVAnimData = nullptr;
    if (m_hBumpmapTexture != V_INVALID_HANDLE)
        V_TextureManager::ReleaseTexture(m_hBumpmapTexture);
    m_hBumpmapTexture = V_INVALID_HANDLE;
}

// Releases come first, since they test the animation IDs that are set to -1 further down. m_LakeID
// and m_CreationOrder are left alone, so a lake that is reset keeps its identity. The vertices in
// the lists are not touched either: their lake flags stay as they are.
void Editor_Water::Reset()
{
    DestroyWaterObject();
    ReleaseSurfaceAnimation();
    ReleaseBumpAnimation();
    for (V_PointerList<V_TerrainVertex>* pList : {&m_EdgeList, &m_InteriorList, &m_ShoreCandidateList, &m_EdgeCheckList})
        pList->Reset(kLakeListBlock, kLakeListBlock);
    m_WaveFunctions.Reset(kLakeListBlock, kLakeListBlock);
    m_WaterEffects.Reset(kLakeListBlock, kLakeListBlock);

    m_WaterLevel = 0.0f;
    m_Name = u"";
    // Stands for no terrain: GetEditorTerrain answers null for it.
    m_TerrainLayer = V_MAX_ULONG;
    m_TextureAnimationID = -1;
    m_BumpAnimationID = -1;
    m_SurfaceColor = V_COLOR_WHITE;
    m_Angle = 0.0f;
    m_Reflectivity = 0.37f;
    m_Factor = 0.0f;
    m_BottomStartColor = V_Color(0xFFFFFFFFu);
    m_BottomEndColor = V_Color(0xFF26805Fu);
    m_BottomStartRange = 0.0f;
    m_BottomEndRange = 4.0f;
    m_FogStartColor = V_Color(0xFFFFFFFFu);
    m_FogEndColor = V_Color(0xFFFFFFFFu);
    m_FogStartRange = 0.0f;
    m_FogEndRange = 4.0f;
    m_RipplesEnabled = true;
    m_RippleDampening = 0.07f;
    m_RippleUpdateInterval = 107;
    m_RandomRipples = true;
    m_RandomRippleMinDepth = 0.006f;
    m_RandomRippleMaxDepth = 0.05f;
    m_RandomRippleDensity = 0.95f;
    m_RandomRippleInterval = 500;
    m_Viscosity = 0.03f;
    // With no extent recorded, the next Rebuild finds a difference and builds the water, whatever
    // area the lake covered before.
    ClearBuildExtent();
    m_ScaleFactorX = 2;
    m_ScaleFactorY = 2;
    m_DetailLevel = -1;
}

// Copies the settings and lists but not the water: the copy has no water object and no extent
// until Rebuild is called on it. The animations are acquired anew from their IDs, not shared,
// because each lake releases its own.
Editor_Water& Editor_Water::operator=(const Editor_Water& other)
{
    // Without this test Reset would empty the very lists and settings that are about to be copied.
    if (this == &other)
        return *this;
    Reset();
    m_EdgeList.CopyFrom(other.m_EdgeList);
    m_InteriorList.CopyFrom(other.m_InteriorList);
    m_ShoreCandidateList.CopyFrom(other.m_ShoreCandidateList);
    m_EdgeCheckList.CopyFrom(other.m_EdgeCheckList);
    m_TerrainLayer = other.m_TerrainLayer;
    m_LakeID = other.m_LakeID;
    m_CreationOrder = other.m_CreationOrder;
    m_WaterLevel = other.m_WaterLevel;
    m_Name = other.m_Name;
    m_hWaterObject = V_INVALID_HANDLE;
    ClearBuildExtent();
    m_ScaleFactorX = other.m_ScaleFactorX;
    m_ScaleFactorY = other.m_ScaleFactorY;
    // The animation setters run while m_hWaterObject is invalid, so they only load data and touch
    // no water. Reset has already set both IDs to -1 and released the old data, so the release
    // inside each setter finds nothing.
    SetTextureAnimation(other.m_TextureAnimationID);
    SetBumpAnimation(other.m_BumpAnimationID);
    m_SurfaceColor = other.m_SurfaceColor;
    m_Angle = other.m_Angle;
    m_Reflectivity = other.m_Reflectivity;
    m_Factor = other.m_Factor;
    m_BottomStartColor = other.m_BottomStartColor;
    m_BottomEndColor = other.m_BottomEndColor;
    m_BottomStartRange = other.m_BottomStartRange;
    m_BottomEndRange = other.m_BottomEndRange;
    m_FogStartColor = other.m_FogStartColor;
    m_FogEndColor = other.m_FogEndColor;
    m_FogStartRange = other.m_FogStartRange;
    m_FogEndRange = other.m_FogEndRange;
    m_WaveFunctions.CopyFrom(other.m_WaveFunctions);
    m_WaterEffects.CopyFrom(other.m_WaterEffects);
    m_RipplesEnabled = other.m_RipplesEnabled;
    m_RippleDampening = other.m_RippleDampening;
    m_RippleUpdateInterval = other.m_RippleUpdateInterval;
    m_RandomRipples = other.m_RandomRipples;
    m_RandomRippleMinDepth = other.m_RandomRippleMinDepth;
    m_RandomRippleMaxDepth = other.m_RandomRippleMaxDepth;
    m_RandomRippleDensity = other.m_RandomRippleDensity;
    m_RandomRippleInterval = other.m_RandomRippleInterval;
    m_Viscosity = other.m_Viscosity;
    m_DetailLevel = other.m_DetailLevel;
    return *this;
}

// Null without a document or a terrain layer; callers have to test the result, as the assertions
// alone do not stop them.
Editor_Terrain* Editor_Water::GetEditorTerrain(CMedDoc* pDoc) const
{
    V_ASSERT(pDoc);
    if (!pDoc || m_TerrainLayer == V_MAX_ULONG)
        return nullptr;
    return pDoc->m_TerrainManager.GetEditorTerrain(m_TerrainLayer);
}

// The lake stores its level relative to the terrain's origin, so the origin's z is added for the
// height in the world: an origin at 12 and a level of 3.5 give 15.5. Without a terrain the level
// alone is returned.
float Editor_Water::GetWaterHeight(CMedDoc* pDoc) const
{
    V_ASSERT(pDoc);
    V_ASSERT(m_TerrainLayer != V_MAX_ULONG);
    Editor_Terrain* pEditorTerrain = GetEditorTerrain(pDoc);
    V_ASSERT(pEditorTerrain);
    V_Terrain* pTerrain = pEditorTerrain ? pEditorTerrain->GetTerrain() : nullptr;
    V_ASSERT(pTerrain);
    return (pTerrain ? pTerrain->GetOrigin().z : 0.0f) + m_WaterLevel;
}

// Vertex heights and the water level share the terrain's own frame, so no origin is needed. With a
// level of 10 and interior heights of 9, 6.5 and 8 the result is 3.5.
float Editor_Water::GetMaxDepth() const
{
    // An empty list would leave lowest at FLT_MAX and give a huge negative depth.
    if (m_InteriorList.IsEmpty())
        return 0.0f;
    float lowest = FLT_MAX;
    for (auto* hNode = m_InteriorList.GetHeadNode(); hNode; hNode = hNode->next)
        lowest = std::min(lowest, hNode->element->m_Height);
    return m_WaterLevel - lowest;
}

V_Vector Editor_Water::GetCenter(CMedDoc* pDoc) const
{
    V_ASSERT(pDoc);
    Editor_Terrain* pEditorTerrain = GetEditorTerrain(pDoc);
    V_ASSERT(pEditorTerrain);
    V_Terrain* pTerrain = pEditorTerrain ? pEditorTerrain->GetTerrain() : nullptr;
    V_ASSERT(pTerrain);
    if (!pTerrain)
        return V_Vector();
    // The middle is taken between two opposite corners of the extent that Rebuild recorded, not
    // from the vertex lists. With the extent cleared both corners are vertex 0, 0, and so is the
    // middle in x and y.
    V_Vector first, last;
    pTerrain->GetVertexPosition(m_ExtentMinX, m_ExtentMinY, first);
    pTerrain->GetVertexPosition(m_ExtentMaxX, m_ExtentMaxY, last);
    V_Vector center((first.x + last.x) * 0.5f, (first.y + last.y) * 0.5f, m_WaterLevel);
    center.w = first.w;
    return center;
}

// Replaces the surface animation; -1 stands for none and takes the texture off the water. The new
// ID is stored even if its data cannot be acquired, in which case the lake has an ID but no
// animation object.
void Editor_Water::SetTextureAnimation(int32_t index)
{
    // Must come before the new ID is stored, because the release is decided by the old one.
    ReleaseSurfaceAnimation();
    m_TextureAnimationID = index;
    V_Water* pWaterObject = GetWaterObject();
    if (index == -1)
    {
        if (pWaterObject)
            pWaterObject->SetTexture(0, V_INVALID_HANDLE);
        return;
    }
    m_hSurfaceTextureAnimData = V_TextureAnimationDataManager::Acquire(static_cast<uint32_t>(index));
    V_ASSERT(m_hSurfaceTextureAnimData != V_INVALID_HANDLE);
    if (!m_hSurfaceTextureAnimData)
        return;
    m_pSurfaceTextureAnimation = V_NewObject<V_TextureAnimation>(V_THIS_FILE, __LINE__);
    const bool success = m_pSurfaceTextureAnimation->SetData(m_hSurfaceTextureAnimData);
    V_ASSERT(success);
    if (!m_pSurfaceTextureAnimation->IsStarted())
        m_pSurfaceTextureAnimation->Start(0);
    V_TextureAnimationData* pTextureAnimData = m_pSurfaceTextureAnimation->GetData();
    V_ASSERT(pTextureAnimData);
    // The first frame is put on at once: AnimateSurface sets a texture only when the frame
    // changes, so until then the water would go on showing the previous one.
    if (pTextureAnimData && pWaterObject)
        pWaterObject->SetTexture(0, pTextureAnimData->GetTexture(0));
}

// Replaces the bump animation and the bump map texture built from it; -1 stands for none. The lake
// may have no water yet, and then everything is loaded but nothing is set: BuildWaterObject puts
// the texture on later.
void Editor_Water::SetBumpAnimation(int32_t index)
{
    ReleaseBumpAnimation();
    m_BumpAnimationID = index;
    // At level 2 the bump map lies in the reflection channel, below it in the bump channel.
    const uint32_t bumpChannel = m_DetailLevel == 2 ? kLakeReflectionChannel : kLakeBumpChannel;
    V_Water* pWaterObject = m_hWaterObject != V_INVALID_HANDLE ? GetWaterObject() : nullptr;
    V_ASSERT(m_hWaterObject == V_INVALID_HANDLE || pWaterObject);
    if (index == -1)
    {
        if (pWaterObject)
        {
            pWaterObject->SetTexture(bumpChannel, V_INVALID_HANDLE);
            // Without a bump map the level drops to one that needs none.
            SetDetailLevel(Editor_Placeable::GetActiveDocument(), m_DetailLevel);
        }
        return;
    }
    m_hBumpUVAnimData = V_UVAnimationDataManager::Acquire(static_cast<uint32_t>(index));
    V_ASSERT(m_hBumpUVAnimData != V_INVALID_HANDLE);
    if (!m_hBumpUVAnimData)
        return;
    m_pBumpUVAnimation = V_NewObject<V_UVAnimation>(V_THIS_FILE, __LINE__);
    const bool success = m_pBumpUVAnimation->SetData(m_hBumpUVAnimData);
    V_ASSERT(success);
    if (!m_pBumpUVAnimation->IsStarted())
        m_pBumpUVAnimation->Start(0);
    const V_UVAnimationData* pUVAnimData = m_pBumpUVAnimation->GetData();
    V_ASSERT(pUVAnimData);
    if (!pUVAnimData)
        return;
    // The water is given the lake's own texture built here, not the animation's texture. It has to
    // be built before the SetTexture call, since ReleaseBumpAnimation left m_hBumpmapTexture
    // invalid.
    BuildBumpmapTexture(pUVAnimData->GetTexture());
    if (pWaterObject)
        pWaterObject->SetTexture(bumpChannel, m_hBumpmapTexture);
}

// Null when the lake has no water. The ripple setters rely on this: they always store their value
// and pass it on only if a manager is there, and BuildWaterObject hands over the stored values
// later.
V_WaterRippleManager* Editor_Water::GetRippleManager() const
{
    V_Water* pWaterObject = GetWaterObject();
    return pWaterObject ? &pWaterObject->GetRippleManager() : nullptr;
}

void Editor_Water::SetSurfaceColor(const V_Color& color)
{
    m_SurfaceColor = color;
    V_Water* pWaterObject = GetWaterObject();
    if (!pWaterObject)
        return;
    for (uint32_t row = 0; row < pWaterObject->m_NumVertsDeep; ++row)
        for (uint32_t column = 0; column < pWaterObject->m_NumVertsAcross; ++column)
        {
            const V_Color old = pWaterObject->GetDiffuseColor(column, row);
            // Only the colour bits are replaced. The top byte is the translucency written by
            // UpdateSurfaceAlpha and must survive: an old 0x80112233 with a new 0xFF445566 becomes
            // 0x80445566.
            pWaterObject->SetDiffuseColor(column, row, V_Color((old.GetPacked() & 0xFF000000u) |
                                                               (color.GetPacked() & 0x00FFFFFFu)));
        }
}

void Editor_Water::SetReflectivity(float reflectivity)
{
    // Limited here whether or not there is water, and only stored; the water is not told by this
    // call.
    m_Reflectivity = V_Clamp(reflectivity, 0.0f, 1.0f);
}

// The stored value is limited to 0 to 1 only while water exists. Set to 1.5 without water the lake
// keeps 1.5, and BuildWaterObject limits what it passes on without changing the field.
void Editor_Water::SetViscosity(float viscosity)
{
    m_Viscosity = viscosity;
    if (V_Water* pWaterObject = GetWaterObject())
    {
        m_Viscosity = V_Clamp(viscosity, 0.0f, 1.0f);
        pWaterObject->SetWindDamping(m_Viscosity);
    }
}

void Editor_Water::SetRipplesEnabled(bool on)
{
    m_RipplesEnabled = on;
    if (V_WaterRippleManager* pRipples = GetRippleManager())
        pRipples->SetEnabled(on);
}

void Editor_Water::SetRandomRipples(bool on)
{
    m_RandomRipples = on;
    if (V_WaterRippleManager* pRipples = GetRippleManager())
        pRipples->SetRandomDropsEnabled(on);
}

void Editor_Water::SetRippleDampening(float dampening)
{
    m_RippleDampening = dampening;
    if (V_WaterRippleManager* pRipples = GetRippleManager())
    {
        pRipples->SetDamping(dampening);
        // Read back after setting, so that the lake and its panels show the value the water really
        // uses and not the one asked for. The depth and density setters below do the same.
        m_RippleDampening = pRipples->m_Damping;
    }
}

void Editor_Water::SetRippleUpdateInterval(uint32_t ms)
{
    m_RippleUpdateInterval = ms;
    if (V_WaterRippleManager* pRipples = GetRippleManager())
    {
        // The interval is limited by the lake itself before it is passed on, so the field and the
        // water agree without reading back.
        m_RippleUpdateInterval = std::clamp(ms, kLakeMinInterval, kLakeMaxInterval);
        pRipples->SetUpdateInterval(m_RippleUpdateInterval);
    }
}

void Editor_Water::SetRandomRippleMinDepth(float depth)
{
    m_RandomRippleMinDepth = depth;
    if (V_WaterRippleManager* pRipples = GetRippleManager())
    {
        pRipples->SetMinDropHeight(depth);
        m_RandomRippleMinDepth = pRipples->m_MinDropHeight;
    }
}

void Editor_Water::SetRandomRippleMaxDepth(float depth)
{
    m_RandomRippleMaxDepth = depth;
    if (V_WaterRippleManager* pRipples = GetRippleManager())
    {
        pRipples->SetMaxDropHeight(depth);
        m_RandomRippleMaxDepth = pRipples->m_MaxDropHeight;
    }
}

void Editor_Water::SetRandomRippleDensity(float density)
{
    m_RandomRippleDensity = density;
    if (V_WaterRippleManager* pRipples = GetRippleManager())
    {
        pRipples->SetDropDensity(density);
        m_RandomRippleDensity = pRipples->m_DropDensity;
    }
}

void Editor_Water::SetRandomRippleInterval(uint32_t ms)
{
    m_RandomRippleInterval = ms;
    if (V_WaterRippleManager* pRipples = GetRippleManager())
    {
        m_RandomRippleInterval = std::clamp(ms, kLakeMinInterval, kLakeMaxInterval);
        pRipples->SetDropInterval(m_RandomRippleInterval);
    }
}

void Editor_Water::AddWaveFunction()
{
    // Added at the end so that the indices of the waves already there do not shift. The water
    // learns of the new wave only when it is built again.
    m_WaveFunctions.AddTail(LakeWaveFunction());
}

// The index is the position in the list, found by walking from the head. The pointer leads into
// the list's own element, so writing through it changes the lake; an index past the end gives null
// after the assertion.
LakeWaveFunction* Editor_Water::GetWaveFunction(uint32_t waveFunctionIndex)
{
    V_ASSERT(waveFunctionIndex < m_WaveFunctions.GetSize());
    uint32_t i = 0;
    for (auto* hNode = m_WaveFunctions.GetHeadNode(); hNode; hNode = hNode->next, ++i)
        if (i == waveFunctionIndex)
            return &hNode->element;
    return nullptr;
}

// Shared by the wave setters below. They change the list and nothing else, so an existing water
// keeps its old waves until BuildWaterObject passes the list over again.
LakeWaveFunction* Editor_Water::WaveToSet(uint32_t waveFunctionIndex)
{
    LakeWaveFunction* pWaveFunction = GetWaveFunction(waveFunctionIndex);
    V_ASSERT(pWaveFunction);
    return pWaveFunction;
}

void Editor_Water::SetWaveAmplitude(uint32_t waveFunctionIndex, float value)
{
    if (LakeWaveFunction* pWaveFunction = WaveToSet(waveFunctionIndex))
        pWaveFunction->m_Amplitude = value;
}

void Editor_Water::SetWaveWavelength(uint32_t waveFunctionIndex, float value)
{
    if (LakeWaveFunction* pWaveFunction = WaveToSet(waveFunctionIndex))
        pWaveFunction->m_Wavelength = value;
}

void Editor_Water::SetWaveSpeed(uint32_t waveFunctionIndex, float value)
{
    if (LakeWaveFunction* pWaveFunction = WaveToSet(waveFunctionIndex))
        pWaveFunction->m_Speed = value;
}

void Editor_Water::SetWaveAffectedByWind(uint32_t waveFunctionIndex, bool on)
{
    if (LakeWaveFunction* pWaveFunction = WaveToSet(waveFunctionIndex))
        pWaveFunction->m_AffectedByWind = on ? 1 : 0;
}

void Editor_Water::SetWaveAffectedByDepth(uint32_t waveFunctionIndex, bool on)
{
    if (LakeWaveFunction* pWaveFunction = WaveToSet(waveFunctionIndex))
        pWaveFunction->m_AffectedByDepth = on ? 1 : 0;
}

void Editor_Water::SetWaveDirection(uint32_t waveFunctionIndex, const V_Vector& direction)
{
    if (LakeWaveFunction* pWaveFunction = WaveToSet(waveFunctionIndex))
        pWaveFunction->m_Direction = direction;
}

void Editor_Water::ClearBuildExtent()
{
    // All zeros stand for no extent. Rebuild leaves the water alone while the extent stays the
    // same, so clearing it is the way to have Rebuild build again over an unchanged area.
    m_ExtentMinX = m_ExtentMaxX = m_ExtentMinY = m_ExtentMaxY = 0;
}

bool Editor_Water::HasBuildExtent() const
{
    // An extent that covers any tiles has a maximum above its minimum, so at least one of the four
    // is above zero and a real extent cannot be taken for none.
    return m_ExtentMinX != 0 || m_ExtentMaxX != 0 || m_ExtentMinY != 0 || m_ExtentMaxY != 0;
}

// Finds the tile area that holds the interior vertices and builds the water again if that area has
// changed. A lake without edge or interior vertices loses its water.
void Editor_Water::Rebuild(CMedDoc* pDoc)
{
    V_ASSERT(pDoc);
    // The water's depth feeds the passability maps.
    if (pDoc != nullptr)
        pDoc->NoteGroundEdit();
    if (m_EdgeList.IsEmpty())
    {
        DestroyWaterObject();
        return;
    }
    Editor_Terrain* pEditorTerrain = GetEditorTerrain(pDoc);
    V_ASSERT(pEditorTerrain);
    V_Terrain* pTerrain = pEditorTerrain ? pEditorTerrain->GetTerrain() : nullptr;
    V_ASSERT(pTerrain);
    const V_TerrainVertex* pFirstVertex = pTerrain ? pTerrain->GetVertex(0) : nullptr;
    V_ASSERT(pFirstVertex);
    // Without interior vertices there is no extent to take; such a lake shows no water.
    if (!pFirstVertex || m_InteriorList.IsEmpty())
    {
        DestroyWaterObject();
        ClearBuildExtent();
        return;
    }
    const uint32_t across = pTerrain->GetNumVertsAcross();
    uint32_t minX = UINT32_MAX, maxX = 0, minY = UINT32_MAX, maxY = 0;
    for (auto* hNode = m_InteriorList.GetHeadNode(); hNode; hNode = hNode->next)
    {
        // The list elements must point into this terrain's vertex array, since the index is their
        // distance from its first vertex. Vertices run row by row: with 129 across, index 517 is
        // column 1 of row 4.
        const uint32_t index = static_cast<uint32_t>(hNode->element - pFirstVertex);
        minX = std::min(minX, index % across);
        maxX = std::max(maxX, index % across);
        minY = std::min(minY, index / across);
        maxY = std::max(maxY, index / across);
    }
    const uint32_t tilesAcross = pTerrain->GetNumTilesAcross();
    const uint32_t tilesDeep = pTerrain->GetNumTilesDeep();
    // The area grows by one tile on each side, where the terrain has room, so that the water
    // reaches past the interior vertices to the edge around them: columns 5 to 9 become 4 to 10.
    // The test above zero also keeps the unsigned minimum from wrapping.
    if (minX > 0)
        --minX;
    if (minY > 0)
        --minY;
    if (maxX + 1 < tilesAcross)
        ++maxX;
    if (maxY + 1 < tilesDeep)
        ++maxY;
    minX = std::min(minX, tilesAcross);
    maxX = std::min(maxX, tilesAcross);
    minY = std::min(minY, tilesDeep);
    maxY = std::min(maxY, tilesDeep);
    // The same area keeps its present water, which spares the cost of a build and the ripples in
    // progress. A change of settings alone therefore does not show through here unless the extent
    // was cleared first.
    if (minX == m_ExtentMinX && maxX == m_ExtentMaxX && minY == m_ExtentMinY && maxY == m_ExtentMaxY)
        return;
    // Stored before the build, because BuildWaterObject takes its size and position from these
    // fields.
    m_ExtentMinX = minX;
    m_ExtentMaxX = maxX;
    m_ExtentMinY = minY;
    m_ExtentMaxY = maxY;
    BuildWaterObject(pDoc);
}

V_Terrain* Editor_Water::GetActualTerrain(CMedDoc* pDoc) const
{
    V_ASSERT(pDoc);
    Editor_Terrain* pEditorTerrain = GetEditorTerrain(pDoc);
    V_ASSERT(pEditorTerrain);
    V_Terrain* pTerrain = pEditorTerrain ? pEditorTerrain->GetTerrain() : nullptr;
    V_ASSERT(pTerrain);
    return pTerrain;
}

namespace
{
// Half a world unit for each water tile, whatever the terrain's own resolution is;
// UpdateSurfaceAlpha depends on this step when it looks at neighbours 0.5 away.
constexpr float kLakeWaterGridResolution = 0.5f;
constexpr uint32_t kLakeWaterLeafTiles = 8;
constexpr uint32_t kLakeWaterSubQuadTreeTiles = 64;
constexpr uint32_t kLakeWaterTilesPerRepeat = 8;
constexpr uint32_t kLakeWaterChannels = 4;
constexpr uint32_t kLakeWaterTileMultiple = 4;

// Tiles added to reach a multiple of four.
uint32_t LakeWaterPadding(uint32_t tiles)
{
    // 10 tiles leave a remainder of 2 and get 2 more, 13 get 3, and 8 get none. Without the first
    // case a multiple of four would be given four tiles too many.
    return tiles % kLakeWaterTileMultiple == 0 ? 0 : kLakeWaterTileMultiple - tiles % kLakeWaterTileMultiple;
}

// Moves a padded surface back inside the terrain's far edge, but never before its origin.
float LakeWaterStart(float start, float size, float pad, float terrainStart, float terrainSize)
{
    // On a terrain from 0 to 128, a surface starting at 118 with size 10 and pad 2 would end at
    // 130, so it starts at 116 and ends at 128. The padding then lies before the lake instead of
    // behind it.
    if (terrainStart + terrainSize < start + size + pad)
        start = std::max(start - pad, terrainStart);
    return start;
}
} // namespace

void Editor_Water::SetUpWaterMaterial(V_Water& water) const
{
    V_Material* pMaterial = V_MaterialManager::GetMaterial(water.m_hWaterMaterial);
    V_ASSERT_MSG(water.m_hWaterMaterial != V_INVALID_HANDLE, u"hWaterMaterial != V_INVALID_HANDLE");
    V_ASSERT(pMaterial);
    if (!pMaterial)
        return;
    pMaterial->m_Ambient = V_ColorFloat(0.0f, 0.0f, 0.0f, 1.0f);
    // The diffuse colour comes from the vertices, which is how the colours written by
    // SetSurfaceColor and UpdateSurfaceAlpha reach the screen.
    pMaterial->m_DiffuseSource = D3DMCS_COLOR1;
    // Colour is the texture times the vertex colour, while alpha is the vertex alpha alone, so the
    // texture's own alpha has no say in how translucent the lake is. Disabling stage 1 ends the
    // chain of stages there.
    pMaterial->SetColorOp(0, D3DTOP_MODULATE);
    pMaterial->SetColorArg1(0, D3DTA_TEXTURE);
    pMaterial->SetColorArg2(0, D3DTA_DIFFUSE);
    pMaterial->SetAlphaOp(0, D3DTOP_SELECTARG1);
    pMaterial->SetAlphaArg1(0, D3DTA_DIFFUSE);
    pMaterial->SetColorOp(1, D3DTOP_DISABLE);
    // Clamped because the coordinates run across exactly one repeat; with wrapping, linear
    // filtering would blend in the opposite border of the texture at the seams.
    pMaterial->SetAddressU(0, D3DTADDRESS_CLAMP);
    pMaterial->SetAddressV(0, D3DTADDRESS_CLAMP);
    pMaterial->SetAddressW(0, D3DTADDRESS_CLAMP);
    pMaterial->SetMagFilter(0, D3DTEXF_LINEAR);
    pMaterial->SetMinFilter(0, D3DTEXF_LINEAR);
    pMaterial->SetTextureTransformFlags(0, D3DTTFF_COUNT2);
}

// Makes the water from the recorded extent and the stored settings, then writes its textures,
// vertex flags, colours and alpha. Rebuild normally calls it; it reads the extent but does not
// compute it.
void Editor_Water::BuildWaterObject(CMedDoc* pDoc)
{
    // Done before any early return, so a lake that cannot be built is left without water and not
    // with an outdated one.
    DestroyWaterObject();
    const uint32_t tilesX = m_ExtentMaxX - m_ExtentMinX;
    const uint32_t tilesY = m_ExtentMaxY - m_ExtentMinY;
    if (tilesX == 0 || tilesY == 0)
        return;
    // Until the 3D view has started the engine's water there is none to take.
    if (V_WaterManager::GetPoolSize() == 0)
        return;
    V_Terrain* pTerrain = GetActualTerrain(pDoc);
    if (!pTerrain)
        return;
    const float r = pTerrain->GetGridResolution();
    const V_Vector& terrainOrigin = pTerrain->GetOrigin();
    float width = r * static_cast<float>(tilesX);
    float depth = r * static_cast<float>(tilesY);
    // The extent counts terrain tiles, so it is scaled by the terrain's resolution and added to
    // its origin: at resolution 1, origin 100 and minimum 4 the water starts at 104.
    V_Vector origin(terrainOrigin.x + r * static_cast<float>(m_ExtentMinX),
                    terrainOrigin.y + r * static_cast<float>(m_ExtentMinY), terrainOrigin.z + m_WaterLevel);
    origin.w = terrainOrigin.w;
    // The padding is worked out in terrain tiles and turned into world units. The start is
    // corrected with the size before padding, and only then does the size grow; the other way
    // round the pad would be counted twice.
    const float padX = r * static_cast<float>(LakeWaterPadding(tilesX));
    const float padY = r * static_cast<float>(LakeWaterPadding(tilesY));
    origin.x = LakeWaterStart(origin.x, width, padX, terrainOrigin.x, pTerrain->GetWorldWidth());
    origin.y = LakeWaterStart(origin.y, depth, padY, terrainOrigin.y, pTerrain->GetWorldDepth());
    width += padX;
    depth += padY;

    V_WaterInitParams params;
    params.SetGridResolution(kLakeWaterGridResolution);
    params.SetWorldSize(width, depth);
    params.SetPosition(origin);
    params.SetLeafNodeSize(kLakeWaterLeafTiles, kLakeWaterLeafTiles);
    params.SetSubQuadTreeSize(kLakeWaterSubQuadTreeTiles, kLakeWaterSubQuadTreeTiles);
    V_ASSERT(m_ScaleFactorX >= 1);
    V_ASSERT(m_ScaleFactorY >= 1);
    // A factor of 2 spreads the surface texture and the bump map over 16 water tiles, 8 world
    // units, for one repeat. The lower limit of 1 keeps a zero factor from giving a repeat of no
    // tiles.
    const uint32_t scaledX = kLakeWaterTilesPerRepeat * std::max(m_ScaleFactorX, 1u);
    const uint32_t scaledY = kLakeWaterTilesPerRepeat * std::max(m_ScaleFactorY, 1u);
    params.SetNumTextureChannels(kLakeWaterChannels);
    for (uint32_t channel = 0; channel < kLakeWaterChannels; ++channel)
    {
        params.SetTextureChannelNumCoordinates(channel,
                                               channel == kLakeReflectionChannel ? kLakeCubeMapCoordinates : 2);
        params.SetTextureChannelCommon(channel, true);
        const bool scaled = channel == kLakeSurfaceChannel || channel == kLakeBumpChannel;
        params.SetTextureChannelTilesPerTexture(channel, scaled ? scaledX : kLakeWaterTilesPerRepeat,
                                                scaled ? scaledY : kLakeWaterTilesPerRepeat);
    }
    params.SetWindDamping(V_Clamp(m_Viscosity, 0.0f, 1.0f));
    // The count is set before the waves are filled in by index; each wave's index is its place in
    // the list. The effects below follow the same pattern.
    params.SetNumWaveFunctions(m_WaveFunctions.GetSize());
    uint32_t wave = 0;
    for (auto* hNode = m_WaveFunctions.GetHeadNode(); hNode; hNode = hNode->next, ++wave)
    {
        const LakeWaveFunction& function = hNode->element;
        params.SetWaveAmplitude(wave, function.m_Amplitude);
        params.SetWavelength(wave, function.m_Wavelength);
        params.SetWaveSpeed(wave, function.m_Speed);
        params.SetWaveDirection(wave, function.m_Direction);
        params.SetWaveWindAffected(wave, function.m_AffectedByWind != 0);
        params.SetWaveDepthLimited(wave, function.m_AffectedByDepth != 0);
    }
    params.SetNumWaterEffects(m_WaterEffects.GetSize());
    uint32_t effect = 0;
    for (auto* hNode = m_WaterEffects.GetHeadNode(); hNode; hNode = hNode->next, ++effect)
    {
        const V_WaterEffectParams& source = hNode->element;
        params.SetEffectID(effect, source.m_EffectID);
        params.SetEffectDensity(effect, source.m_Density);
        params.SetEffectFrequency(effect, source.m_Frequency);
        params.SetEffectRangeMin(effect, source.m_RangeMin);
        params.SetEffectRangeMax(effect, source.m_RangeMax);
        params.SetEffectMinNormalAngle(effect, source.m_MinNormalAngle);
        params.SetEffectMaxNormalAngle(effect, source.m_MaxNormalAngle);
        params.SetEffectTiedToWavePeak(effect, source.m_IsTiedToWavePeak != 0, source.m_WaveIndex);
        params.SetEffectTiedToWaveTrough(effect, source.m_IsTiedToWaveTrough != 0, source.m_WaveIndex);
        params.SetEffectOrientToWaveDirection(effect, source.m_OrientToWaveDirection != 0, source.m_WaveIndex);
        params.SetEffectTiedToLightDirection(effect, source.m_IsTiedToLightDirection != 0, source.m_hTiedToLight,
                                             source.m_ConeAngle);
    }

    m_hWaterObject = V_WaterManager::CreateWater(params);
    V_ASSERT(m_hWaterObject != V_INVALID_HANDLE);
    V_Water* pWaterObject = GetWaterObject();
    V_ASSERT(pWaterObject);
    if (!pWaterObject)
        return;
    V_WaterManager::SetVisible(m_hWaterObject, true);
    // The lake's ID goes along with the water, so that the water can be traced back to its lake.
    pWaterObject->SetUserID(m_LakeID);

    // The water clamps what it is given; the lake keeps its own values.
    V_WaterRippleManager& ripples = pWaterObject->GetRippleManager();
    ripples.SetEnabled(m_RipplesEnabled);
    ripples.SetDamping(m_RippleDampening);
    ripples.SetUpdateInterval(std::clamp(m_RippleUpdateInterval, kLakeMinInterval, kLakeMaxInterval));
    ripples.SetRandomDropsEnabled(m_RandomRipples);
    ripples.SetMinDropHeight(m_RandomRippleMinDepth);
    ripples.SetMaxDropHeight(m_RandomRippleMaxDepth);
    ripples.SetDropDensity(m_RandomRippleDensity);
    ripples.SetDropInterval(std::clamp(m_RandomRippleInterval, kLakeMinInterval, kLakeMaxInterval));

    // A channel's default coordinates run across one repeat, v downwards: what the surface texture wants.
    pWaterObject->SetTexture(kLakeSurfaceChannel, m_pSurfaceTextureAnimation
                                                      ? m_pSurfaceTextureAnimation->GetCurrentTexture()
                                                      : V_INVALID_HANDLE);
    const V_UVAnimationData* pUVAnimData = m_pBumpUVAnimation ? m_pBumpUVAnimation->GetData() : nullptr;
    V_ASSERT(!m_pBumpUVAnimation || pUVAnimData);
    if (pUVAnimData)
    {
        BuildBumpmapTexture(pUVAnimData->GetTexture());
        pWaterObject->SetTexture(kLakeBumpChannel, m_hBumpmapTexture);
        WriteBumpCoordinates(*pWaterObject, kLakeBumpChannel);
    }
    else
        pWaterObject->SetTexture(kLakeBumpChannel, V_INVALID_HANDLE);
    // Only the surface channel stays on at this point, which matches the material set up next: it
    // uses stage 0 and ends at stage 1.
    for (uint32_t channel : {kLakeReflectionChannel, kLakeBumpChannel, kLakeSpareChannel})
        pWaterObject->SetTextureChannelEnabled(channel, false);
    SetUpWaterMaterial(*pWaterObject);

    // These steps need the finished water, as they read positions and write flags and colours in
    // it. Colour and alpha may come in either order, because each keeps the other's bits.
    UpdateWaterVertexFlags(pDoc, GetEditorTerrain(pDoc));
    SetSurfaceColor(m_SurfaceColor);
    UpdateSurfaceAlpha(pDoc);
    pWaterObject->InitLitDrawer(Editor_TerrainManager::kMaxTerrainLights, Editor_TerrainManager::CollectLights,
                                Editor_TerrainManager::DeactivateLights, Editor_TerrainManager::ActivateLights);
    // The channels were just filled in the layout of the levels below 2, with the bump map in the
    // bump channel. The field has to say so before level 2 is asked for, whatever level the lake
    // had before the build.
    m_DetailLevel = 0;
    SetDetailLevel(pDoc, 2);
}

// Spreads the rectangle between the animation's first two coordinate pairs over one repeat of the
// texture. It is called again as the animation moves, so the bump map drifts by its coordinates
// while the vertices stay put.
void Editor_Water::WriteBumpCoordinates(V_Water& water, uint32_t channel) const
{
    const V_UV* pUVs = m_pBumpUVAnimation ? m_pBumpUVAnimation->GetUVs() : nullptr;
    V_ASSERT(pUVs);
    if (!pUVs)
        return;
    // A repeat of 16 tiles has 17 vertices. The fractions below divide by the tile count, n - 1
    // and m - 1, which is why a repeat without tiles is turned away first.
    const uint32_t n = water.GetNumTilesAcrossPerTexture(kLakeBumpChannel) + 1;
    const uint32_t m = water.GetNumTilesDeepPerTexture(kLakeBumpChannel) + 1;
    V_ASSERT_MSG(n > 1, u"numVertsAcrossPerTexture > 1");
    V_ASSERT_MSG(m > 1, u"numVertsDeepPerTexture > 1");
    if (n <= 1 || m <= 1)
        return;
    const float ub = pUVs[0].u, vb = pUVs[0].v, ua = pUVs[1].u, va = pUVs[1].v;
    for (uint32_t i = 0; i < m; ++i)
        for (uint32_t j = 0; j < n; ++j)
        {
            // Column 0 gets the u of the second pair and the last column that of the first; row 0
            // gets the v of the first pair and the last row that of the second. With 17 vertices,
            // column 8 lies at 0.5, halfway between the two.
            const float across = static_cast<float>(j) / static_cast<float>(n - 1);
            const float down = 1.0f - static_cast<float>(i) / static_cast<float>(m - 1);
            water.SetBaseTextureCoordinate(channel, j, i, 0, ua + (ub - ua) * across);
            water.SetBaseTextureCoordinate(channel, j, i, 1, va + (vb - va) * down);
        }
}

// Marks each water tile by two bits: 1 for a tile outside the lake, which is not to be shown, and
// 2 for a tile inside that touches one outside. Two passes are needed, because the second reads
// the first bit of neighbours that a single pass would not have reached yet.
void Editor_Water::UpdateWaterVertexFlags(CMedDoc* pDoc, Editor_Terrain* pEditorTerrain)
{
    V_ASSERT(pDoc);
    V_ASSERT(pEditorTerrain);
    V_Terrain* pTerrainObject = pEditorTerrain ? pEditorTerrain->GetTerrain() : nullptr;
    V_ASSERT(pTerrainObject);
    V_Water* pWaterObject = GetWaterObject();
    if (!pTerrainObject || !pWaterObject)
        return;
    const float r = pTerrainObject->GetGridResolution();
    const uint32_t tilesAcross = pWaterObject->m_NumTilesAcross;
    const uint32_t tilesDeep = pWaterObject->m_NumTilesDeep;
    // The water is finer than the terrain may be, so a position is answered by the flags of the
    // nearest terrain vertex.
    auto flagsAt = [&](float x, float y)
    {
        uint32_t index = 0;
        pTerrainObject->GetClosestVertexIndex(x, y, index);
        return pTerrainObject->GetVertex(index)->m_ApplicationFlags;
    };
    auto isInterior = [&](uint32_t flags)
    { return V_TERRAIN_GET_LAKE_ID(flags) == m_LakeID && (flags & LAKE_STATE_INTERIOR) != 0; };
    for (uint32_t row = 0; row < tilesDeep; ++row)
        for (uint32_t column = 0; column < tilesAcross; ++column)
        {
            V_Vector position;
            pWaterObject->GetFlatVertexPosition(column, row, position);
            const uint32_t flags = flagsAt(position.x, position.y);
            bool inside = isInterior(flags);
            // A tile that starts on the lake's edge still counts as inside if one of the other
            // three corners of its terrain cell is interior. Without this the water would stop
            // short on the sides where the edge vertex comes first.
            if (!inside && V_TERRAIN_GET_LAKE_ID(flags) == m_LakeID && (flags & LAKE_STATE_EDGE) != 0)
                inside = isInterior(flagsAt(position.x + r, position.y)) ||
                         isInterior(flagsAt(position.x, position.y + r)) ||
                         isInterior(flagsAt(position.x + r, position.y + r));
            const uint32_t old = pWaterObject->GetVertexFlags(column, row);
            // Both low bits are cleared before the new one is set, so a shore mark from an earlier
            // call does not linger; the other flags are kept.
            pWaterObject->SetVertexFlags(column, row, (old & ~3u) | (inside ? 0u : 1u));
        }
    for (uint32_t row = 0; row < tilesDeep; ++row)
        for (uint32_t column = 0; column < tilesAcross; ++column)
        {
            if (pWaterObject->GetVertexFlags(column, row) & 1u)
                continue;
            bool shore = false;
            for (int32_t dy = -1; dy <= 1 && !shore; ++dy)
                for (int32_t dx = -1; dx <= 1 && !shore; ++dx)
                {
                    // Signed 64-bit values let column 0 minus 1 become -1 and fail the range test,
                    // where unsigned ones would wrap. Neighbours beyond the surface are not looked
                    // at, so its border alone does not make a tile shore.
                    const int64_t x = static_cast<int64_t>(column) + dx, y = static_cast<int64_t>(row) + dy;
                    if ((dx || dy) && x >= 0 && y >= 0 && x < tilesAcross && y < tilesDeep)
                        shore = (pWaterObject->GetVertexFlags(static_cast<uint32_t>(x), static_cast<uint32_t>(y)) &
                                 1u) != 0;
                }
            if (shore)
                pWaterObject->SetVertexFlags(column, row, pWaterObject->GetVertexFlags(column, row) | 2u);
        }
    // Comes last, as the bounds and visibility have to follow from the finished flags.
    pWaterObject->RebuildBoundsAndVisibility();
}

// Carries the translucency stored in the terrain vertices over to the water's vertex alpha. Has to
// run again when those vertex flags change, since the water holds only a copy.
void Editor_Water::UpdateSurfaceAlpha(CMedDoc* pDoc)
{
    V_Water* pWaterObject = GetWaterObject();
    if (!pWaterObject)
        return;
    V_Terrain* pTerrain = GetActualTerrain(pDoc);
    if (!pTerrain)
        return;
    auto translucency = [&](float x, float y)
    {
        uint32_t index = 0;
        pTerrain->GetClosestVertexIndex(x, y, index);
        // Bits 8 to 15 of the flags hold the translucency as a byte; a byte of 51 gives 0.2.
        return static_cast<float>((pTerrain->GetVertex(index)->m_ApplicationFlags >> 8) & 0xFFu) / 255.0f;
    };
    for (uint32_t row = 0; row < pWaterObject->m_NumVertsDeep; ++row)
        for (uint32_t column = 0; column < pWaterObject->m_NumVertsAcross; ++column)
        {
            V_Vector position;
            pWaterObject->GetFlatVertexPosition(column, row, position);
            const float x = position.x, y = position.y;
            // Water vertices lie half a unit apart, so some fall between whole coordinates. Those
            // take the mean of samples around them, which smooths the steps between terrain
            // vertices: bytes of 200 and 100 give an alpha of 150.
            const bool wholeX = x == std::floor(x), wholeY = y == std::floor(y);
            const float t0 = translucency(x, y);
            float alpha = t0;
            if (!wholeX && wholeY)
                alpha = (t0 + translucency(x + 0.5f, y)) / 2.0f;
            else if (wholeX && !wholeY)
                alpha = (t0 + translucency(x, y + 0.5f)) / 2.0f;
            else if (!wholeX && !wholeY)
                alpha = (t0 + translucency(x + 0.5f, y) + translucency(x, y + 0.5f)) * 0.33333334f;
            // Rounded to the nearest byte, because a plain cast could turn a result just below 150
            // into 149. Only the top byte is then replaced, so the surface colour stays.
            const uint32_t alphaByte = static_cast<uint32_t>(std::lround(V_Clamp(alpha, 0.0f, 1.0f) * 255.0f));
            const V_Color old = pWaterObject->GetDiffuseColor(column, row);
            pWaterObject->SetDiffuseColor(column, row, V_Color((old.GetPacked() & 0x00FFFFFFu) | (alphaByte << 24)));
        }
}

// Colours each interior vertex by its depth, blending from the start colour to the end colour
// between the two ranges. With a level of 10, a start of 1 and an end of 4, height 9.5 is halfway
// from white to the start colour, height 8 a third of the way from start to end, and height 5
// takes the end colour unchanged.
void Editor_Water::ColorLakeBottom(CMedDoc* pDoc)
{
    V_Terrain* pTerrain = GetActualTerrain(pDoc);
    if (!pTerrain)
        return;
    const float level = m_WaterLevel, start = m_BottomStartRange, end = m_BottomEndRange;
    const float span = std::fabs(end - start);
    for (auto* hNode = m_InteriorList.GetHeadNode(); hNode; hNode = hNode->next)
    {
        V_TerrainVertex& vertex = *hNode->element;
        const float h = vertex.m_Height;
        V_Color color = m_BottomEndColor;
        // Ground at or above the water level goes back to white, so colour left from a higher
        // level is removed.
        if (h >= level)
            color = V_COLOR_WHITE;
        else if (h >= level - start)
            // Between the surface and the start depth the bottom fades from white to the start colour.
            color.Lerp(V_COLOR_WHITE, m_BottomStartColor, start > 0.0f ? (level - h) / start : 1.0f);
        else if (h >= level - end)
            color.Lerp(m_BottomStartColor, m_BottomEndColor, span > 0.0f ? ((level - start) - h) / span : 1.0f);
        vertex.m_DiffuseColor = color;
    }
    // The vertices changed above are the editor's data; the buffers are refreshed once after the
    // loop, not for each vertex.
    pTerrain->UpdateStaticDiffuseBuffers();
}

// Places the environment map in whichever channel the bump map leaves free: the sphere map in the
// bump channel at level 2, the cube map in the reflection channel below it. The choice follows the
// level at the time of the call.
void Editor_Water::PutReflectionSource(const LevelEnvmap& envmap)
{
    if (m_hWaterObject == V_INVALID_HANDLE)
        return;
    V_Water* pWaterObject = GetWaterObject();
    V_ASSERT(pWaterObject);
    if (!pWaterObject)
        return;
    if (m_DetailLevel == 2)
        pWaterObject->SetTexture(kLakeBumpChannel, envmap.GetSphereMap());
    else
        pWaterObject->SetTexture(kLakeReflectionChannel, envmap.GetCubeMap());
}

// Moves the water itself on first and then its textures; AnimateSurface can also be called alone
// to move just the textures.
void Editor_Water::Animate(uint32_t time)
{
    V_Water* pWaterObject = GetWaterObject();
    if (!pWaterObject)
        return;
    pWaterObject->Update(time);
    AnimateSurface(time);
}

void Editor_Water::AnimateSurface(uint32_t time)
{
    V_Water* pWaterObject = GetWaterObject();
    if (!pWaterObject)
        return;
    if (m_pSurfaceTextureAnimation)
    {
        const uint32_t frame = m_pSurfaceTextureAnimation->GetCurrentFrame();
        m_pSurfaceTextureAnimation->Update(time);
        // The texture is set only when the frame has changed, which spares a call to the water on
        // the many updates that stay within one frame.
        if (m_pSurfaceTextureAnimation->GetCurrentFrame() != frame)
            pWaterObject->SetTexture(kLakeSurfaceChannel, m_pSurfaceTextureAnimation->GetCurrentTexture());
    }
    // At level 2 the bump map lies in the reflection channel, so that is where the moved
    // coordinates go. Below level 2 the bump animation is not advanced at all and its coordinates
    // stay as they were written.
    if (m_DetailLevel >= 2 && m_pBumpUVAnimation)
    {
        m_pBumpUVAnimation->Update(time);
        WriteBumpCoordinates(*pWaterObject, kLakeReflectionChannel);
    }
}
