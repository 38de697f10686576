#include "editor/lakes/Editor_Water.h"

#include "editor/CMedDoc.h"

#include "V_Standard/V_Assert.h"
#include "V_Standard/V_Clamp.h"
#include "V_Standard/V_MemoryManager.h"
#include "V_Terrain/V_Terrain.h"
#include "V_Terrain/V_Water.h"

#include <algorithm>
#include <cfloat>

namespace
{
constexpr uint32_t kLakeListBlock = 128;
constexpr uint32_t kLakeMinInterval = 33;
constexpr uint32_t kLakeMaxInterval = 1000;
} // namespace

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
    Reset();
}

void Editor_Water::DestroyWaterObject()
{
    V_WaterManager::DestroyWater(m_hWaterObject);
    m_hWaterObject = V_INVALID_HANDLE;
}

void Editor_Water::ReleaseSurfaceAnimation()
{
    if (m_pSurfaceTextureAnimation)
    {
        V_DeleteObject(m_pSurfaceTextureAnimation);
        m_pSurfaceTextureAnimation = nullptr;
    }
    if (m_TextureAnimationID != -1 && m_hSurfaceTextureAnimData)
        V_TextureAnimationDataManager::Release(m_hSurfaceTextureAnimData);
    m_hSurfaceTextureAnimData = nullptr;
}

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
    ClearBuildExtent();
    m_ScaleFactorX = 2;
    m_ScaleFactorY = 2;
    m_DetailLevel = -1;
}

Editor_Water& Editor_Water::operator=(const Editor_Water& other)
{
    if (this == &other)
        return *this;
    Reset();
    m_EdgeList.CopyFrom(other.m_EdgeList);
    m_InteriorList.CopyFrom(other.m_InteriorList);
    m_ShoreCandidateList.CopyFrom(other.m_ShoreCandidateList);
    m_EdgeCheckList.CopyFrom(other.m_EdgeCheckList);
    m_TerrainLayer = other.m_TerrainLayer;
    m_LakeID = other.m_LakeID;
    m_WaterLevel = other.m_WaterLevel;
    m_Name = other.m_Name;
    m_hWaterObject = V_INVALID_HANDLE;
    ClearBuildExtent();
    m_ScaleFactorX = other.m_ScaleFactorX;
    m_ScaleFactorY = other.m_ScaleFactorY;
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

Editor_Terrain* Editor_Water::GetEditorTerrain(CMedDoc* pDoc) const
{
    V_ASSERT(pDoc);
    if (!pDoc || m_TerrainLayer == V_MAX_ULONG)
        return nullptr;
    return pDoc->m_TerrainManager.GetEditorTerrain(m_TerrainLayer);
}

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

float Editor_Water::GetMaxDepth() const
{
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
    V_Vector first, last;
    pTerrain->GetVertexPosition(m_ExtentMinX, m_ExtentMinY, first);
    pTerrain->GetVertexPosition(m_ExtentMaxX, m_ExtentMaxY, last);
    V_Vector center((first.x + last.x) * 0.5f, (first.y + last.y) * 0.5f, m_WaterLevel);
    center.w = first.w;
    return center;
}

void Editor_Water::SetTextureAnimation(int32_t index)
{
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
    if (pTextureAnimData && pWaterObject)
        pWaterObject->SetTexture(0, pTextureAnimData->GetTexture(0));
}

void Editor_Water::SetBumpAnimation(int32_t index)
{
    ReleaseBumpAnimation();
    m_BumpAnimationID = index;
    if (index == -1)
        return;
    m_hBumpUVAnimData = V_UVAnimationDataManager::Acquire(static_cast<uint32_t>(index));
    V_ASSERT(m_hBumpUVAnimData != V_INVALID_HANDLE);
    if (!m_hBumpUVAnimData)
        return;
    m_pBumpUVAnimation = V_NewObject<V_UVAnimation>(V_THIS_FILE, __LINE__);
    const bool success = m_pBumpUVAnimation->SetData(m_hBumpUVAnimData);
    V_ASSERT(success);
    if (!m_pBumpUVAnimation->IsStarted())
        m_pBumpUVAnimation->Start(0);
}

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
            pWaterObject->SetDiffuseColor(column, row, V_Color((old.GetPacked() & 0xFF000000u) |
                                                               (color.GetPacked() & 0x00FFFFFFu)));
        }
}

void Editor_Water::SetReflectivity(float reflectivity)
{
    m_Reflectivity = V_Clamp(reflectivity, 0.0f, 1.0f);
}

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
        m_RippleDampening = pRipples->m_Damping;
    }
}

void Editor_Water::SetRippleUpdateInterval(uint32_t ms)
{
    m_RippleUpdateInterval = ms;
    if (V_WaterRippleManager* pRipples = GetRippleManager())
    {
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
    m_WaveFunctions.AddTail(LakeWaveFunction());
}

LakeWaveFunction* Editor_Water::GetWaveFunction(uint32_t waveFunctionIndex)
{
    V_ASSERT(waveFunctionIndex < m_WaveFunctions.GetSize());
    uint32_t i = 0;
    for (auto* hNode = m_WaveFunctions.GetHeadNode(); hNode; hNode = hNode->next, ++i)
        if (i == waveFunctionIndex)
            return &hNode->element;
    return nullptr;
}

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
    m_ExtentMinX = m_ExtentMaxX = m_ExtentMinY = m_ExtentMaxY = 0;
}

bool Editor_Water::HasBuildExtent() const
{
    return m_ExtentMinX != 0 || m_ExtentMaxX != 0 || m_ExtentMinY != 0 || m_ExtentMaxY != 0;
}

void Editor_Water::Rebuild(CMedDoc* pDoc)
{
    V_ASSERT(pDoc);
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
        const uint32_t index = static_cast<uint32_t>(hNode->element - pFirstVertex);
        minX = std::min(minX, index % across);
        maxX = std::max(maxX, index % across);
        minY = std::min(minY, index / across);
        maxY = std::max(maxY, index / across);
    }
    const uint32_t tilesAcross = pTerrain->GetNumTilesAcross();
    const uint32_t tilesDeep = pTerrain->GetNumTilesDeep();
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
    if (minX == m_ExtentMinX && maxX == m_ExtentMaxX && minY == m_ExtentMinY && maxY == m_ExtentMaxY)
        return;
    m_ExtentMinX = minX;
    m_ExtentMaxX = maxX;
    m_ExtentMinY = minY;
    m_ExtentMaxY = maxY;
    // The old surface no longer covers the lake; the new one is built with the lake drawing of the 3D view.
    DestroyWaterObject();
}
