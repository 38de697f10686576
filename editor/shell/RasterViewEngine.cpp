// The 3D view's life: the engine's start-up at the first update, step by step in dependency order, and its
// shut-down in the reverse order when the view goes.

#include "editor/shell/RasterView.h"

#include "editor/document/CMedDoc.h"
#include "editor/lakes/Editor_WaterManager.h"
#include "editor/lights/Editor_ActualLightManager.h"
#include "editor/lights/Editor_LightManager.h"
#include "editor/lights/Editor_LitObjectDrawer.h"
#include "editor/markup/Editor_MarkerManager.h"
#include "editor/objects/Editor_PlaceableObjectsManager.h"
#include "editor/placeables/Editor_ModelMgr.h"
#include "editor/shell/MainFrame.h"
#include "editor/sounds/Editor_SoundManager.h"
#include "game/GrassManager.h"
#include "v_decal/V_DecalManager.h"

#include "V_Cloth/V_ClothManager.h"
#include "V_Cloth/V_ModelClothAdapter.h"
#include "V_Effects/V_EffectManager.h"
#include "V_Effects/V_ModelEffectAdapters.h"
#include "V_HyperTerrain/V_HyperTerrain2Manager.h"
#include "V_Input/V_Input.h"
#include "V_Rasterizer/materials/V_ShaderEffectManager.h"
#include "V_Rasterizer/rut/V_RUT.h"
#include "V_Shadow/V_ShadowSystem.h"
#include "V_Sound/V_Sound.h"
#include "V_Sound/V_SoundEffectManager.h"
#include "V_Sound/V_SoundEventManager.h"
#include "V_Sound/V_SoundManager.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_Trace.h"
#include "V_Terrain/V_TerrainManager.h"
#include "V_Terrain/water/V_WaterManager.h"
#include "v_modelsystem/data/V_ModelData.h"
#include "v_modelsystem/instance/V_ModelClothSystem.h"

#include <memory>

namespace
{
RasterViewEngineObserver g_RasterViewEngineObserver = nullptr;

constexpr const char16_t* kRasterViewStepNames[RASTERVIEW_STEP_TOTAL] = {
    u"Rasterizer", u"ShaderEffects", u"Lights", u"RenderUtilities", u"Effects", u"Cloth",    u"Shadows",  u"Input",
    u"Sound",      u"Models",        u"Terrain",         u"Water",   u"HyperTerrain", u"Level", u"SwapChain"};

// The hyper-terrain's shader effect and the pixel-shader version it needs.
constexpr uint32_t kHyperTerrainShaderEffect = 4;
constexpr float kHyperTerrainPixelShaderVersion = 1.1f;
constexpr uint32_t kClothCapacity = 300;
constexpr uint32_t kClothMeshDrawerCapacity = 530;
constexpr uint32_t kKeyboardBufferSize = 50;
constexpr uint32_t kNumTerrains = 2;
constexpr uint32_t kNumWaters = 100;

// The sound system: refilled every 40 ms; 3D mono, mono and stereo buffers of 16-bit 44.1 kHz samples.
constexpr uint32_t kSoundTimerPeriod = 40;
constexpr uint32_t kSoundTimerResolution = 5;
constexpr uint32_t kSoundBufferTypes[] = {0x1241, 0x241, 0x242};
constexpr uint32_t kSoundBufferCounts[] = {20, 4, 8};
constexpr uint32_t kSoundEffects = 64;
constexpr uint32_t kSoundFileCacheSize = 0x400000;
constexpr uint32_t kSoundTypes[] = {256, 512};
constexpr uint32_t kMutableSoundType = 1;

// The effect manager the models play their effects in: the document's one.
std::unique_ptr<V_ModelEffectManagerAdapter>& RasterViewModelEffects()
{
    static std::unique_ptr<V_ModelEffectManagerAdapter> s_Adapter;
    return s_Adapter;
}

void RasterViewAssert(bool success, const char16_t* expression, int32_t line)
{
    if (!success)
        V_Assert::RaiseAndBreak(expression, V_THIS_FILE, line, u"");
}

// The Properties bar floats where the user left it; otherwise it stays docked on the right, where the frame put it.
void PlacePropertiesBar(CMainFrame& frame, const CMedDoc& doc)
{
    const int32_t x = doc.m_PropertySheetX;
    const int32_t y = doc.m_PropertySheetY;
    if (x != -1 && y != -1 && x != 0 && y != 0)
        frame.FloatControlBar(&frame.m_PropertiesBar, CPoint(x, y), CBRS_ALIGN_TOP);
}

HWND RasterViewMainWindow()
{
    CWnd* pMainWnd = AfxGetMainWnd();
    return pMainWnd != nullptr ? pMainWnd->GetSafeHwnd() : nullptr;
}
} // namespace

void CRasterView::SetEngineObserver(RasterViewEngineObserver observer)
{
    g_RasterViewEngineObserver = observer;
}

const char16_t* CRasterView::GetEngineStepName(RasterViewEngineStep step)
{
    return step < RASTERVIEW_STEP_TOTAL ? kRasterViewStepNames[step] : u"";
}

void CRasterView::OnInitialUpdate()
{
    CView::OnInitialUpdate();
    CMedDoc* pDoc = GetMedDoc();
    if (pDoc == nullptr)
        return;
    // A new or opened level: the nodes the node dialogs held are gone.
    ForgetDeletedPathNodes(*pDoc);
    if (m_bFirstUpdate)
    {
        V_ASSERT(RasterViewMainWindow());
        // The view's window carries the GL surface the device draws with; the frame's does not.
        StartEngine(*pDoc, GetSafeHwnd());
        if (pDoc->m_HasNoDevice)
            return;
        CreateToolWindows(*pDoc);
    }
    // Without its device the view shows nothing and is no 3D view of the document's: the frame loop passes it by.
    if (!pDoc->m_HasNoDevice)
        ApplyGameCameraSettings(pDoc, false);
}

void CRasterView::StartEngine(CMedDoc& doc, HWND window)
{
    m_pEngineDoc = &doc;
    doc.m_hRenderWindow = window;
    for (uint32_t step = 0; step < RASTERVIEW_STEP_TOTAL; ++step)
    {
        const auto engineStep = static_cast<RasterViewEngineStep>(step);
        // Without a device only the keyboard and the sound start: the rasterizer has said why it could not.
        if (doc.m_HasNoDevice && engineStep != RASTERVIEW_STEP_INPUT && engineStep != RASTERVIEW_STEP_SOUND)
            continue;
        if (g_RasterViewEngineObserver != nullptr)
            g_RasterViewEngineObserver(engineStep, true);
        m_StartedSteps[step] = StartStep(engineStep, doc, window);
        if (engineStep == RASTERVIEW_STEP_RASTERIZER)
            doc.m_HasNoDevice = !m_StartedSteps[step];
        if (m_StartedSteps[step])
            ++m_NumStartedSteps;
        if (engineStep == RASTERVIEW_STEP_SOUND)
        {
            // From here the document may draw and resize, and the frame works on it.
            doc.m_IsAppActive = true;
            doc.m_AllowSwapChainResize = true;
            m_bFirstUpdate = false;
            if (g_pMainFrame != nullptr)
            {
                g_pMainFrame->m_pDoc = &doc;
                PlacePropertiesBar(*g_pMainFrame, doc);
            }
        }
    }
    m_bFirstUpdate = false;
}

bool CRasterView::StartStep(RasterViewEngineStep step, CMedDoc& doc, HWND window)
{
    switch (step)
    {
    case RASTERVIEW_STEP_RASTERIZER:
        // A device that cannot be made is reported by the rasterizer, in one message.
        return V_Rasterizer::Init(m_RasterizerInit, window);
    case RASTERVIEW_STEP_SHADER_EFFECTS:
        m_hHyperTerrainEffect = V_ShaderEffectManager::LoadShaderEffect(kHyperTerrainShaderEffect);
        // The hyper-terrain draws without its effect where the device cannot run it.
        if (!V_Rasterizer::IsPixelShaderVersionSupported(kHyperTerrainPixelShaderVersion))
        {
            V_ShaderEffectManager::ReleaseShaderEffect(m_hHyperTerrainEffect);
            m_hHyperTerrainEffect = V_INVALID_HANDLE;
        }
        return true;
    case RASTERVIEW_STEP_LIGHTS:
    {
        // The lit objects and the lit ground find their lights through the document's drawer from here on.
        doc.m_LitObjectDrawer.Init(&doc);
        const bool success = Editor_ActualLightManager::Init();
        if (success)
        {
            Editor_LitPlaceable::SetLights(&doc.m_LitObjectDrawer);
            doc.m_LightManager.RefreshAllLights();
        }
        return success;
    }
    case RASTERVIEW_STEP_RENDER_UTILITIES:
    {
        const bool success = V_RUT::CreateBuffers();
        RasterViewAssert(success, u"success", __LINE__);
        return success;
    }
    case RASTERVIEW_STEP_EFFECTS:
    {
        const bool success = V_EffectManager::Init();
        RasterViewAssert(success, u"success", __LINE__);
        if (success)
            V_ModelData::SetEffectDataSource(&V_ModelEffectDataAdapter::Get());
        return success;
    }
    case RASTERVIEW_STEP_CLOTH:
        V_ClothManager::SetCapacity(kClothCapacity);
        V_ClothManager::Init(g_hClothsArchive, g_hMaterialsArchive, kClothMeshDrawerCapacity, false);
        V_ModelClothSystem::Install(&V_ModelClothAdapter::Get());
        return V_ClothManager::IsInitialized();
    case RASTERVIEW_STEP_SHADOWS:
        return InitShadowSystem();
    case RASTERVIEW_STEP_INPUT:
    {
        // The keyboard belongs to the main frame; a view without one (no window system) lends its own window.
        const HWND inputWindow = RasterViewMainWindow() != nullptr ? RasterViewMainWindow() : window;
        const bool retVal = V_Input::Init(nullptr, inputWindow, kKeyboardBufferSize);
        RasterViewAssert(retVal, u"retVal", __LINE__);
        return retVal;
    }
    case RASTERVIEW_STEP_SOUND:
    {
        V_Trace::Write(u"Initializing Low-level Sound System\n", u"CRasterView::OnInitialUpdate", V_THIS_FILE,
                       __LINE__);
        V_SoundInitInfo info;
        info.m_hWnd = window;
        info.m_TimerPeriod = kSoundTimerPeriod;
        info.m_TimerResolution = kSoundTimerResolution;
        info.m_NumBufferTypes = static_cast<uint32_t>(std::size(kSoundBufferTypes));
        info.m_pBufferType = kSoundBufferTypes;
        info.m_pBufferCount = kSoundBufferCounts;
        bool success = V_Sound::Init(info);
        RasterViewAssert(success, u"success", __LINE__);
        V_Sound::SetRolloffFactor(0.0f, false);
        success = V_SoundManager::Init(info);
        RasterViewAssert(success, u"success", __LINE__);
        for (const uint32_t type : kSoundTypes)
            V_SoundManager::AddVolumeGroup(type, 1.0f);
        V_SoundEffectManager::Init(kSoundEffects, Editor_SoundManager::GetNumSoundEventDatas(), kSoundFileCacheSize,
                                   Editor_SoundManager::AttenuationCallback, &doc.m_SoundManager);
        V_SoundEventManager::Init();
        V_SoundEventManager::AddArchive(g_hSoundEffectsArchive);
        if (V_SoundManager::IsInitialized())
            V_SoundManager::SetSoundTypeMuted(kMutableSoundType, doc.m_MuteSounds);
        return true;
    }
    case RASTERVIEW_STEP_MODELS:
        if (!doc.m_ModelMgr.Initialize())
            V_Trace::Write(u"m_ModelMgr:Init failed.\n", u"CRasterView::OnInitialUpdate", V_THIS_FILE, __LINE__);
        RasterViewModelEffects() = std::make_unique<V_ModelEffectManagerAdapter>(doc.m_EffectManager);
        doc.m_ModelMgr.SetEffectManager(RasterViewModelEffects().get());
        Editor_ModelMgr::GetEffectModelManager().SetEffectManager(RasterViewModelEffects().get());
        return true;
    case RASTERVIEW_STEP_TERRAIN:
    {
        V_TerrainArchives archives;
        archives.hModelArchive = g_hModelsArchive;
        archives.hMeshArchive = g_hMeshesArchive;
        archives.hSkeletonArchive = g_hSkeletonsArchive;
        archives.hWeightArchive = g_hWeightsArchive;
        archives.hTextureArchive = g_hTexturesArchive;
        archives.hEffectArchive = g_hEffectsArchive;
        archives.hTerrainSetArchive = g_hTerrainSetsArchive;
        const bool success = V_TerrainManager::Init(kNumTerrains, archives);
        RasterViewAssert(success, u"success", __LINE__);
        return success;
    }
    case RASTERVIEW_STEP_WATER:
    {
        V_WaterArchives archives;
        archives.hTextureArchive = g_hTexturesArchive;
        archives.hEffectArchive = g_hEffectsArchive;
        archives.hUVAnimationArchive = g_hUVAsArchive;
        const bool success = V_WaterManager::Init(kNumWaters, archives, Editor_WaterManager::WaterDepthCallback,
                                                  Editor_WaterManager::WindCallback);
        RasterViewAssert(success, u"success", __LINE__);
        if (success)
            doc.m_WaterManager.CreateDeviceObjects();
        return success;
    }
    case RASTERVIEW_STEP_HYPER_TERRAIN:
    {
        const bool success = V_HyperTerrain2Manager::Init();
        if (success)
            V_HyperTerrain2Manager::SetShaderEffect(m_hHyperTerrainEffect);
        return success;
    }
    case RASTERVIEW_STEP_LEVEL:
        // The levels the document opens from here on build on everything above.
        return true;
    case RASTERVIEW_STEP_SWAP_CHAIN:
        m_hSwapChain = V_SwapChainManager::CreateSwapChain(GetSafeHwnd() != nullptr ? GetSafeHwnd() : window);
        RasterViewAssert(m_hSwapChain != V_INVALID_HANDLE, u"m_hSwapChain", __LINE__);
        return m_hSwapChain != V_INVALID_HANDLE;
    case RASTERVIEW_STEP_TOTAL:
        break;
    }
    return false;
}

void CRasterView::StopEngine()
{
    if (m_pEngineDoc == nullptr)
        return;
    CMedDoc& doc = *m_pEngineDoc;
    for (uint32_t step = RASTERVIEW_STEP_TOTAL; step-- > 0;)
    {
        if (!m_StartedSteps[step])
            continue;
        const auto engineStep = static_cast<RasterViewEngineStep>(step);
        if (g_RasterViewEngineObserver != nullptr)
            g_RasterViewEngineObserver(engineStep, false);
        StopStep(engineStep, doc);
        m_StartedSteps[step] = false;
        --m_NumStartedSteps;
    }
    doc.m_IsAppActive = false;
    if (doc.m_pRasterView == this)
        doc.m_pRasterView = nullptr;
    m_pEngineDoc = nullptr;
}

void CRasterView::StopStep(RasterViewEngineStep step, CMedDoc& doc)
{
    switch (step)
    {
    case RASTERVIEW_STEP_SWAP_CHAIN:
        V_SwapChainManager::DestroySwapChain(m_hSwapChain);
        m_hSwapChain = V_INVALID_HANDLE;
        break;
    case RASTERVIEW_STEP_LEVEL:
        // Commands refer to the level's objects, and the level's terrains, lakes, grass, decals and placed items
        // hold what the managers below lend them.
        doc.ResetHistory(true);
        doc.ClearDocument();
        doc.ResetHistory(true);
        GrassManager::Shutdown();
        doc.m_EditorObjectManager.Free();
        // The placement preview's effects ran in the preview window's manager, which goes with the view.
        doc.m_EditorObjectManager.m_EffectManager.SetPreviewEffectManager(nullptr);
        doc.m_DecalManager.Shutdown();
        doc.m_ObjectDecalManager.Shutdown();
        doc.m_EffectManager.RemoveAll();
        break;
    case RASTERVIEW_STEP_HYPER_TERRAIN:
        V_HyperTerrain2Manager::Shutdown();
        break;
    case RASTERVIEW_STEP_WATER:
        doc.m_WaterManager.Free();
        V_WaterManager::Shutdown();
        break;
    case RASTERVIEW_STEP_TERRAIN:
        V_TerrainManager::Shutdown();
        break;
    case RASTERVIEW_STEP_MODELS:
        // Markers, sounds and lights show models of the manager.
        doc.m_MarkerManager.Clear();
        doc.m_LightManager.Free();
        doc.m_SoundManager.Free();
        doc.m_ModelMgr.Shutdown();
        Editor_ModelMgr::ShutdownEffectModels();
        RasterViewModelEffects().reset();
        break;
    case RASTERVIEW_STEP_SOUND:
        V_SoundEventManager::Shutdown();
        V_SoundEffectManager::Shutdown();
        V_SoundManager::Shutdown();
        V_Sound::Shutdown();
        break;
    case RASTERVIEW_STEP_INPUT:
        V_Input::Shutdown();
        break;
    case RASTERVIEW_STEP_SHADOWS:
        ShutdownShadowSystem();
        break;
    case RASTERVIEW_STEP_CLOTH:
        V_ModelClothSystem::Install(nullptr);
        V_ClothManager::Shutdown();
        break;
    case RASTERVIEW_STEP_EFFECTS:
        V_ModelData::SetEffectDataSource(nullptr);
        V_EffectManager::Kill();
        break;
    case RASTERVIEW_STEP_RENDER_UTILITIES:
        // The shared buffers go with the buffer managers.
        break;
    case RASTERVIEW_STEP_LIGHTS:
        Editor_LitPlaceable::SetLights(nullptr);
        doc.m_LitObjectDrawer.Shutdown();
        Editor_ActualLightManager::Shutdown();
        break;
    case RASTERVIEW_STEP_SHADER_EFFECTS:
        V_ShaderEffectManager::ReleaseShaderEffect(m_hHyperTerrainEffect);
        m_hHyperTerrainEffect = V_INVALID_HANDLE;
        break;
    case RASTERVIEW_STEP_RASTERIZER:
        V_Rasterizer::Kill();
        break;
    case RASTERVIEW_STEP_TOTAL:
        break;
    }
}
