// The 3D view without a display: the engine it starts and stops, the frames it draws, and its answers to the
// document's notifications.

#include "LevelDocumentFixture.h"
#include "RasterViewFixture.h"

#include "SampleDataCache.h"
#include "SampleEditorLevel.h"
#include "SampleLevelFiles.h"
#include "TestFrame.h"
#include "TestPng.h"

#include "editor/cameras/Editor_MiniMap.h"
#include "editor/lakes/Editor_Water.h"
#include "editor/lakes/Editor_WaterManager.h"
#include "editor/objects/Editor_PlaceableObjectsManager.h"
#include "editor/paths/Editor_CameraPath.h"
#include "editor/paths/Editor_CameraPathManager.h"
#include "editor/paths/Editor_CameraPathNode.h"
#include "editor/paths/Editor_UnitMovementPath.h"
#include "editor/paths/Editor_UnitMovementPathManager.h"
#include "editor/paths/Editor_UnitMovementPathNode.h"
#include "editor/terrain/Editor_TerrainManager.h"

#include "V_Cloth/V_ClothManager.h"
#include "V_Effects/V_Effect.h"
#include "V_Effects/data/V_EffectData.h"
#include "V_Effects/V_EffectManager.h"
#include "V_HyperTerrain/V_HyperTerrain2Manager.h"
#include "V_Input/V_Input.h"
#include "V_Rasterizer/V_Rasterizer.h"
#include "V_Sound/V_Sound.h"
#include "V_Sound/V_SoundManager.h"
#include "V_Terrain/V_TerrainManager.h"
#include "V_Terrain/water/V_WaterManager.h"
#include "v_modelsystem/data/V_ModelData.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <numeric>
#include <thread>
#include <vector>

using namespace MedTest;

namespace
{
struct EngineEvent
{
    RasterViewEngineStep step;
    bool starting;
};

std::vector<EngineEvent>& EngineTrace()
{
    static std::vector<EngineEvent> s_Trace;
    return s_Trace;
}

void RecordEngineEvent(RasterViewEngineStep step, bool starting)
{
    EngineTrace().push_back({step, starting});
}

class RasterView : public RasterViewFixture
{
protected:
    void TearDown() override
    {
        CRasterView::SetEngineObserver(nullptr);
        RasterViewFixture::TearDown();
    }

    // A new 64 x 64 level of the first terrain set, as the New Level dialog makes it.
    void NewLevel()
    {
        MakeTopLayerLevel(Doc(), m_NewLevel);
    }

    std::vector<DWORD> FrameOf(UINT& width, UINT& height)
    {
        return VorneTest::FrameBufferPixels(V_Rasterizer::GetDirect3DDevice(), width, height);
    }

    ScriptedNewLevel m_NewLevel;
};

size_t PositionOf(const std::vector<EngineEvent>& trace, RasterViewEngineStep step, bool starting)
{
    const auto found = std::find_if(trace.begin(), trace.end(), [&](const EngineEvent& e)
                                    { return e.step == step && e.starting == starting; });
    return static_cast<size_t>(found - trace.begin());
}

bool IsGrey(DWORD pixel)
{
    return (pixel & 0xFFFFFFu) == (V_COLOR_GREY.GetPacked() & 0xFFFFFFu);
}

// Whether a pixel of the colour lies within two pixels of where the frame sees the point.
bool ShowsNear(const std::vector<DWORD>& frame, UINT width, UINT height, const V_Vector& point, DWORD color)
{
    int32_t x = 0, y = 0;
    V_Rasterizer::GetScreenPosition(point, x, y);
    for (int32_t dy = -2; dy <= 2; ++dy)
        for (int32_t dx = -2; dx <= 2; ++dx)
        {
            const int32_t px = x + dx, py = y + dy;
            if (px >= 0 && py >= 0 && px < static_cast<int32_t>(width) && py < static_cast<int32_t>(height) &&
                (frame[static_cast<size_t>(py) * width + px] & 0xFFFFFFu) == (color & 0xFFFFFFu))
                return true;
        }
    return false;
}
} // namespace

TEST_F(RasterView, TheEngineStartsAfterWhatEachModuleUsesAndStopsBeforeIt)
{
    EngineTrace().clear();
    CRasterView::SetEngineObserver(RecordEngineEvent);
    StartEngine();
    EXPECT_TRUE(m_View.IsEngineStarted());
    EXPECT_FALSE(m_View.m_bFirstUpdate);
    // What the engine has running once the view started it; none of it after the stop.
    struct Running
    {
        const char* name;
        bool (*isUp)();
    };
    const Running running[] = {
        {"rasterizer", [] { return V_Rasterizer::IsInitialized(); }},
        {"cloth", [] { return V_ClothManager::IsInitialized(); }},
        {"input", [] { return V_Input::IsInitialized(); }},
        {"sound", [] { return V_Sound::IsInitialized() && V_SoundManager::IsInitialized(); }},
        {"water pool", [] { return V_WaterManager::GetPoolSize() == 100; }},
        {"effect data source", [] { return V_ModelData::GetEffectDataSource() != nullptr; }},
    };
    for (const Running& r : running)
        EXPECT_TRUE(r.isUp()) << r.name;
    EXPECT_NE(m_View.m_hSwapChain, V_INVALID_HANDLE);
    EXPECT_EQ(Doc().m_hRenderWindow, ViewWindow());
    EXPECT_TRUE(Doc().m_IsAppActive);
    EXPECT_EQ(Doc().m_pRasterView, &m_View);

    m_View.StopEngine();
    for (const Running& r : running)
        EXPECT_FALSE(r.isUp()) << r.name;
    EXPECT_FALSE(m_View.IsEngineStarted());

    // Every step started once, in order, and stopped once, in the reverse order.
    const std::vector<EngineEvent>& trace = EngineTrace();
    ASSERT_EQ(trace.size(), 2u * RASTERVIEW_STEP_TOTAL);
    for (uint32_t i = 0; i < RASTERVIEW_STEP_TOTAL; ++i)
    {
        EXPECT_TRUE(trace[i].starting);
        EXPECT_EQ(trace[i].step, static_cast<RasterViewEngineStep>(i));
        EXPECT_FALSE(trace[RASTERVIEW_STEP_TOTAL + i].starting);
        EXPECT_EQ(trace[RASTERVIEW_STEP_TOTAL + i].step, static_cast<RasterViewEngineStep>(RASTERVIEW_STEP_TOTAL - 1 - i));
    }
    // The dependencies the order must keep: the user starts after and stops before what it uses.
    struct Uses
    {
        RasterViewEngineStep user;
        RasterViewEngineStep used;
    };
    const Uses uses[] = {
        {RASTERVIEW_STEP_MODELS, RASTERVIEW_STEP_RASTERIZER},    {RASTERVIEW_STEP_MODELS, RASTERVIEW_STEP_EFFECTS},
        {RASTERVIEW_STEP_MODELS, RASTERVIEW_STEP_CLOTH},         {RASTERVIEW_STEP_MODELS, RASTERVIEW_STEP_SHADOWS},
        {RASTERVIEW_STEP_EFFECTS, RASTERVIEW_STEP_RASTERIZER},   {RASTERVIEW_STEP_CLOTH, RASTERVIEW_STEP_RASTERIZER},
        {RASTERVIEW_STEP_TERRAIN, RASTERVIEW_STEP_RASTERIZER},   {RASTERVIEW_STEP_WATER, RASTERVIEW_STEP_TERRAIN},
        {RASTERVIEW_STEP_HYPER_TERRAIN, RASTERVIEW_STEP_TERRAIN}, {RASTERVIEW_STEP_HYPER_TERRAIN,
                                                                   RASTERVIEW_STEP_SHADER_EFFECTS},
        {RASTERVIEW_STEP_LEVEL, RASTERVIEW_STEP_MODELS},         {RASTERVIEW_STEP_LEVEL, RASTERVIEW_STEP_HYPER_TERRAIN},
        {RASTERVIEW_STEP_LEVEL, RASTERVIEW_STEP_WATER},          {RASTERVIEW_STEP_LEVEL, RASTERVIEW_STEP_SOUND},
        {RASTERVIEW_STEP_SWAP_CHAIN, RASTERVIEW_STEP_RASTERIZER}, {RASTERVIEW_STEP_LIGHTS, RASTERVIEW_STEP_RASTERIZER},
        {RASTERVIEW_STEP_LEVEL, RASTERVIEW_STEP_LIGHTS},
    };
    for (const Uses& u : uses)
    {
        SCOPED_TRACE(std::string(CRasterView::GetEngineStepName(u.user)[0] == 0 ? "?" : "") + "step " +
                     std::to_string(u.user) + " uses " + std::to_string(u.used));
        EXPECT_LT(PositionOf(trace, u.used, true), PositionOf(trace, u.user, true));
        EXPECT_LT(PositionOf(trace, u.user, false), PositionOf(trace, u.used, false));
    }
}

TEST_F(RasterView, AnEmptyDocumentDrawsGreyAndKeepsItsRedrawFlag)
{
    StartEngine();
    m_View.m_bRedraw = true;
    m_View.RenderScene();
    EXPECT_TRUE(m_View.m_bRedraw) << "the level shows as soon as there is one";
    EXPECT_FALSE(m_View.m_bRendering);
    for (const POINT p : {POINT{0, 0}, POINT{160, 120}, POINT{319, 239}})
        EXPECT_TRUE(IsGrey(PresentedPixel(p.x, p.y))) << std::hex << PresentedPixel(p.x, p.y);
}

TEST_F(RasterView, HintCodesRedrawRefreshOrPlaceTheCameraAsTheirTableSays)
{
    StartEngine();
    struct Case
    {
        uintptr_t code;
        bool redraws;
        bool refreshesClouds;
        bool placesCamera; // the rasterizer's view follows the view's camera again
        bool defaultProjection;
    };
    const Case cases[] = {
        {0, false, false, false, false},  {1, true, false, true, false},   {2, true, false, false, false},
        {3, true, false, false, false},   {4, true, false, true, false},   {5, true, false, false, false},
        {6, true, true, false, false},    {7, false, false, false, false}, {8, true, false, false, false},
        {9, false, false, false, false},  {54, true, true, false, false},  {55, false, false, false, false},
        {57, true, false, true, true},    {58, false, false, false, false}, {59, true, false, false, false},
        {63, false, false, false, false}, {64, true, false, false, false}, {65, false, false, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.code);
        m_View.m_bRedraw = false;
        m_View.m_bRefreshClouds = false;
        m_View.m_ViewCamera.SetLookAt(V_Vector(1.0f, -20.0f, 30.0f), V_Vector(1.0f, 2.0f, 3.0f),
                                      V_Vector(0.0f, 0.0f, 1.0f));
        V_ProjectionParameters narrow;
        narrow.m_FieldOfView = 0.5f;
        narrow.m_AspectRatio = 2.0f;
        m_View.m_ViewCamera.SetProjection(narrow);
        V_Rasterizer::SetViewMatrix(V_Vector(50.0f, 50.0f, 50.0f), V_Vector(0.0f, 0.0f, 0.0f),
                                    V_Vector(0.0f, 0.0f, 1.0f));
        m_View.OnUpdate(nullptr, 1, reinterpret_cast<CObject*>(c.code));
        EXPECT_EQ(m_View.m_bRedraw, c.redraws);
        EXPECT_EQ(m_View.m_bRefreshClouds, c.refreshesClouds);
        V_Vector eye;
        V_Vector target;
        V_Vector up;
        V_Rasterizer::GetViewMatrixParameters(eye, target, up);
        EXPECT_EQ(eye.x == 1.0f && eye.y == -20.0f && target.y == 2.0f, c.placesCamera);
        const V_ProjectionParameters& projection = m_View.m_ViewCamera.GetProjection();
        EXPECT_EQ(projection.m_FieldOfView == 1.5707964f && projection.m_AspectRatio == 4.0f / 3.0f,
                  c.defaultProjection);
    }
}

TEST_F(RasterView, APlacedEffectRunsOnWhenTheModelManagersAreFreedOrReset)
{
    StartEngine();
    CMedDoc& doc = Doc();
    // A placed effect, as the objects mode places one in the document's effect manager.
    const V_EffectDataHandle hData = V_EffectDataManager::Acquire(0);
    ASSERT_NE(hData, nullptr);
    const V_EffectManager::EffectNode hEffect = doc.m_EffectManager.AddEffect(hData, false);
    ASSERT_NE(hEffect, nullptr);
    hEffect->element->Start(0);

    doc.m_ModelMgr.FreeModelInfo();
    Editor_ModelMgr::GetEffectModelManager().Reset();
    bool listed = false;
    for (auto* hNode = doc.m_EffectManager.GetAllEffects().GetHeadNode(); hNode; hNode = hNode->next)
        listed = listed || hNode == hEffect;
    EXPECT_TRUE(listed);
    EXPECT_TRUE(hEffect->element->IsRunning());
    doc.m_EffectManager.RemoveEffect(hEffect);
}

TEST(RasterViewAspect, TheFourToThreeAreaKeepsRowsOrColumnsOutsideIt)
{
    struct Case
    {
        int width, height;
        CRect area;
    };
    const Case cases[] = {
        {800, 800, CRect(0, 100, 800, 700)},    // taller: bars above and below
        {1024, 768, CRect(0, 0, 1024, 768)},    // exactly 4:3
        {1600, 600, CRect(400, 0, 1200, 600)},  // wider: bars beside, never a negative height
        {1000, 700, CRect(33, 0, 966, 700)},
    };
    for (const Case& c : cases)
    {
        const CRect area = CRasterView::GetAspectArea(c.width, c.height);
        EXPECT_EQ(area, c.area) << c.width << " x " << c.height;
        EXPECT_GE(area.top, 0);
        EXPECT_LE(area.bottom, c.height);
    }
}

TEST_F(RasterView, ANewLevelShowsItsSkyAndTheForcedAspectGreysTheSidesOfAWideView)
{
    UseViewSize(400, 200);
    StartEngine();
    NewLevel();
    ASSERT_TRUE(Doc().m_IsLevelLoaded);
    m_View.m_bRedraw = true;
    m_View.RenderScene();
    EXPECT_FALSE(m_View.m_bRedraw) << "a drawn frame answers the request";
    UINT width = 0;
    UINT height = 0;
    std::vector<DWORD> frame = FrameOf(width, height);
    ASSERT_EQ(width, 400u);
    ASSERT_EQ(height, 200u);
    VorneTest::SaveFramePng("editor-view-new-level", width, height, reinterpret_cast<const uint8_t*>(frame.data()),
                            width * 4);
    // The camera looks down on the map centre from the game camera's tilt; the sky shows above the horizon.
    const auto at = [&](UINT x, UINT y) { return frame[static_cast<size_t>(y) * width + x]; };
    EXPECT_FALSE(IsGrey(at(200, 5))) << std::hex << at(200, 5);
    EXPECT_FALSE(IsGrey(at(10, 5))) << std::hex << at(10, 5);

    // The forced aspect keeps grey columns beside the 4:3 picture of a wide view, not a viewport of negative
    // height.
    Doc().m_Force4To3AspectRatio = true;
    m_View.m_bRedraw = true;
    m_View.RenderScene();
    frame = FrameOf(width, height);
    VorneTest::SaveFramePng("editor-view-forced-aspect", width, height, reinterpret_cast<const uint8_t*>(frame.data()),
                            width * 4);
    const CRect area = CRasterView::GetAspectArea(400, 200);
    EXPECT_TRUE(IsGrey(at(area.left - 3, 5))) << std::hex << at(area.left - 3, 5);
    EXPECT_TRUE(IsGrey(at(area.right + 3, 5))) << std::hex << at(area.right + 3, 5);
    EXPECT_FALSE(IsGrey(at(200, 5))) << std::hex << at(200, 5);
}

TEST_F(RasterView, TheSampleLevelOpensWithItsLakeAndTheGameCameraAboveItsCentre)
{
    // The sample data's level, made by the document as a designer's New and Save make it.
    ASSERT_TRUE(SampleLevelFiles::Write(DataFolder().Path(), 64));
    StartEngine();
    CMedDoc& doc = Doc();
    const std::u16string path = SampleLevelFiles::LevelPath(DataFolder().Path());
    ASSERT_TRUE(doc.OnOpenDocument(path.c_str()));
    ASSERT_TRUE(doc.m_IsLevelLoaded);
    m_View.ApplyGameCameraSettings(&doc, false);

    // The game camera: over the map's centre, on its ground, at the row's distance and tilt from the -y side.
    V_Vector eye;
    V_Vector target;
    V_Vector up;
    m_View.m_ViewCamera.GetLookAt(eye, target, up);
    EXPECT_NEAR(target.x, 32.0f, 1e-4f);
    EXPECT_NEAR(target.y, 32.0f, 1e-4f);
    EXPECT_NEAR(target.z, doc.m_TerrainManager.GetHeight(V_TERRAIN_LAYER_TOP, 32.0f, 32.0f), 1e-4f);
    const float tilt = 55.0f * 0.017453292f;
    EXPECT_NEAR(eye.x - target.x, 0.0f, 1e-3f);
    EXPECT_NEAR(eye.y - target.y, -42.0f * std::sin(tilt), 1e-3f);
    EXPECT_NEAR(eye.z - target.z, 42.0f * std::cos(tilt), 1e-3f);

    m_View.m_bRedraw = true;
    m_View.RenderScene();
    UINT width = 0;
    UINT height = 0;
    const std::vector<DWORD> frame = FrameOf(width, height);
    VorneTest::SaveFramePng("editor-view-sample-level", width, height,
                            reinterpret_cast<const uint8_t*>(frame.data()), width * 4);
    EXPECT_FALSE(IsGrey(frame[3 * width + width / 2])) << "sky above the horizon";

    // The lake came with its water (the engine's pool runs), so its wave and ripples travel through a save.
    Editor_Water* pLake = doc.m_WaterManager.FindLake(1);
    ASSERT_NE(pLake, nullptr);
    ASSERT_NE(pLake->GetWaterObject(), nullptr);
    ASSERT_EQ(pLake->m_WaveFunctions.GetSize(), 1u);
    const std::u16string copy = DataFolder().Path(u"Levels\\Copy.hvm");
    ASSERT_TRUE(doc.OnSaveDocument(copy.c_str()));
    ASSERT_TRUE(doc.OnOpenDocument(copy.c_str()));
    pLake = doc.m_WaterManager.FindLake(1);
    ASSERT_NE(pLake, nullptr);
    ASSERT_EQ(pLake->m_WaveFunctions.GetSize(), 1u);
    EXPECT_FLOAT_EQ(pLake->GetWaveFunction(0)->m_Amplitude, 0.15f);
    EXPECT_FLOAT_EQ(pLake->GetWaveFunction(0)->m_Wavelength, 6.0f);
    EXPECT_TRUE(pLake->m_RipplesEnabled);
    EXPECT_FLOAT_EQ(pLake->m_RippleDampening, 0.1f);
}

// The level the sample data set ships, opened as File > Open opens it: its ground shows under the sky from the game
// camera above its centre.
TEST_F(RasterView, TheDataSetsLevelShowsItsGroundFromTheGameCamera)
{
    ASSERT_TRUE(SampleDataCache::WriteSampleLevel(DataFolder().Path()));
    StartEngine();
    CMedDoc& doc = Doc();
    const std::u16string path = DataFolder().Path(SampleEditorLevel::kPath);
    // Every unit, building and object stands on its row of the data set's tables: none is kept as read.
    ASSERT_TRUE(doc.OnOpenDocument(path.c_str()));
    ASSERT_TRUE(doc.m_IsLevelLoaded);
    EXPECT_EQ(doc.m_EditorObjectManager.GetNumPlacedObjects(), 5u);
    m_View.ApplyGameCameraSettings(&doc, false);
    V_Vector eye;
    V_Vector target;
    V_Vector up;
    m_View.m_ViewCamera.GetLookAt(eye, target, up);
    EXPECT_NEAR(target.x, SampleEditorLevel::kSize * 0.5f, 1e-3f);
    EXPECT_NEAR(target.y, SampleEditorLevel::kSize * 0.5f, 1e-3f);

    m_View.m_bRedraw = true;
    m_View.RenderScene();
    EXPECT_FALSE(m_View.m_bRedraw);
    UINT width = 0;
    UINT height = 0;
    const std::vector<DWORD> frame = FrameOf(width, height);
    VorneTest::SaveFramePng("editor-view-data-set-level", width, height,
                            reinterpret_cast<const uint8_t*>(frame.data()), width * 4);
    // The camera looks down on the ground: the middle of the lower half is neither the empty grey nor the sky's.
    const DWORD sky = frame[3 * width + width / 2];
    const DWORD ground = frame[(height * 3 / 4) * width + width / 2];
    EXPECT_FALSE(IsGrey(ground)) << std::hex << ground;
    EXPECT_NE(ground & 0xFFFFFFu, sky & 0xFFFFFFu) << std::hex << ground;

    // The ground is opaque wherever its layers blend: what stands behind it (the sky box, whose bottom face has no
    // texture and draws white) never shows through, so the ground looks the same with the sky hidden. The clouds and
    // the grass stand still, so that only the sky changes.
    doc.m_AnimateWorld = false;
    doc.m_ShowGrass = false;
    const auto drawn = [&]
    {
        m_View.m_bRedraw = true;
        m_View.RenderScene();
        return FrameOf(width, height);
    };
    const std::vector<DWORD> withSky = drawn();
    doc.m_ShowSky = false;
    const std::vector<DWORD> withoutSky = drawn();
    VorneTest::SaveFramePng("editor-view-data-set-level-no-sky", width, height,
                            reinterpret_cast<const uint8_t*>(withoutSky.data()), width * 4);
    EXPECT_NE(withSky[3 * width + width / 2] & 0xFFFFFFu, withoutSky[3 * width + width / 2] & 0xFFFFFFu)
        << "the sky is hidden";
    for (const POINT p : {POINT{static_cast<LONG>(width / 2), static_cast<LONG>(height * 3 / 4)},
                          POINT{static_cast<LONG>(width / 5), static_cast<LONG>(height - 3)},
                          POINT{static_cast<LONG>(width * 4 / 5), static_cast<LONG>(height * 5 / 8)}})
    {
        const size_t at = static_cast<size_t>(p.y) * width + static_cast<size_t>(p.x);
        EXPECT_EQ(withSky[at] & 0xFFFFFFu, withoutSky[at] & 0xFFFFFFu)
            << "at (" << p.x << ", " << p.y << ")";
    }
    doc.SetModifiedFlag(FALSE);
}

// The view shows the unit movement paths in the unit paths mode only, their nodes and their curve in the path's
// colour.
TEST_F(RasterView, TheUnitPathsModeShowsTheUnitMovementPaths)
{
    StartEngine();
    NewLevel();
    CMedDoc& doc = Doc();
    ASSERT_TRUE(doc.m_IsLevelLoaded);
    m_View.ApplyGameCameraSettings(&doc, false);
    // A path across the map's centre, a little above the ground, so the ground hides none of it.
    Editor_UnitMovementPath* pRoute = V_NewObject<Editor_UnitMovementPath>(V_THIS_FILE, __LINE__);
    pRoute->m_ScriptName = u"Route";
    pRoute->m_Color = V_COLOR_CYAN;
    ASSERT_TRUE(doc.m_UnitMovementPathManager.AddPath(pRoute));
    for (const float x : {20.0f, 44.0f})
    {
        Editor_UnitMovementPathNode* pNode = V_NewObject<Editor_UnitMovementPathNode>(V_THIS_FILE, __LINE__);
        pNode->m_ScriptName = V_String(u"Route %u", pRoute->m_NodeList.GetSize());
        pNode->m_Position = V_Vector(x, 34.0f, doc.m_TerrainManager.GetHeight(V_TERRAIN_LAYER_TOP, x, 34.0f) + 1.0f);
        ASSERT_TRUE(doc.m_UnitMovementPathManager.AddNode(pNode));
        pRoute->m_NodeList.AddTail(pNode);
    }
    pRoute->RebuildSplines(true);
    V_Vector middle;
    ASSERT_TRUE(pRoute->m_PositionSpline.GetPoint(0.5f, middle));
    const DWORD routeColor = pRoute->m_Color.GetPacked() & 0xFFFFFFu;

    const auto shows = [&](const char* pngName, const V_Vector& point)
    {
        m_View.m_bRedraw = true;
        m_View.RenderScene();
        UINT width = 0;
        UINT height = 0;
        const std::vector<DWORD> frame = FrameOf(width, height);
        VorneTest::SaveFramePng(pngName, width, height, reinterpret_cast<const uint8_t*>(frame.data()), width * 4);
        return ShowsNear(frame, width, height, point, routeColor);
    };
    doc.m_EditMode = EDITMODE_OBJECTS;
    EXPECT_FALSE(shows("editor-view-objects-mode", middle));
    doc.m_EditMode = EDITMODE_UNITPATHS;
    EXPECT_TRUE(shows("editor-view-unit-paths-mode", middle));
    EXPECT_TRUE(shows("editor-view-unit-paths-mode", pRoute->m_NodeList.GetHeadNode()->element->m_Position));
    EXPECT_FALSE(doc.m_UnitMovementPathManager.GetVisibleNodeList().IsEmpty());
    doc.SetModifiedFlag(FALSE);
}

// Every frame shows the camera points in view, target and eye in their state's colour, and the camera paths' nodes
// in their path's eye and target colours, unlit, whatever light the level's sun gives.
TEST_F(RasterView, FramesShowTheCameraPointsAndTheCameraPathNodesInTheirOwnColours)
{
    StartEngine();
    NewLevel();
    CMedDoc& doc = Doc();
    ASSERT_TRUE(doc.m_IsLevelLoaded);
    m_View.ApplyGameCameraSettings(&doc, false);
    doc.m_AnimateWorld = false;
    const auto aboveGround = [&doc](float x, float y, float height)
    { return V_Vector(x, y, doc.m_TerrainManager.GetHeight(V_TERRAIN_LAYER_TOP, x, y) + height); };

    auto* pPoint = V_NewObject<Editor_CameraPoint>(V_THIS_FILE, __LINE__);
    pPoint->SetPosition(aboveGround(28.0f, 34.0f, 1.0f));
    pPoint->SetVector(aboveGround(24.0f, 30.0f, 4.0f));
    pPoint->m_PickRadius = 1.0f;
    pPoint->m_Color = V_COLOR_YELLOW;
    doc.m_CameraWaypoints.AddTail(pPoint);
    auto* pTour = V_NewObject<Editor_CameraPath>(V_THIS_FILE, __LINE__);
    pTour->m_ScriptName = u"Tour";
    pTour->m_EyeColor = V_COLOR_CYAN;
    pTour->m_TargetColor = V_COLOR_RED;
    ASSERT_TRUE(doc.m_CameraPathManager.AddPath(pTour));
    for (const float x : {36.0f, 42.0f})
    {
        auto* pNode = V_NewObject<Editor_CameraPathNode>(V_THIS_FILE, __LINE__);
        pNode->m_ScriptName = x < 40.0f ? u"Start" : u"End";
        pNode->m_Eye = aboveGround(x, 30.0f, 5.0f);
        pNode->m_Target = aboveGround(x, 36.0f, 1.0f);
        ASSERT_TRUE(doc.m_CameraPathManager.AddNode(pNode));
        pTour->m_NodeList.AddTail(pNode);
    }
    pTour->RebuildSplines(true);

    m_View.m_bRedraw = true;
    m_View.RenderScene();
    UINT width = 0;
    UINT height = 0;
    const std::vector<DWORD> frame = FrameOf(width, height);
    VorneTest::SaveFramePng("editor-view-camera-points", width, height, reinterpret_cast<const uint8_t*>(frame.data()),
                            width * 4);
    const Editor_CameraPathNode& start = *pTour->m_NodeList.GetHeadNode()->element;
    const struct
    {
        const char* what;
        V_Vector point;
        V_Color color;
    } shown[] = {
        {"camera point's target", pPoint->GetPosition(), V_COLOR_YELLOW},
        {"camera point's eye", pPoint->GetVector(), V_COLOR_YELLOW},
        {"path node's eye", start.m_Eye, V_COLOR_CYAN},
        {"path node's target", start.m_Target, V_COLOR_RED},
    };
    for (const auto& item : shown)
        EXPECT_TRUE(ShowsNear(frame, width, height, item.point, item.color.GetPacked())) << item.what;
    EXPECT_TRUE(pPoint->IsInView());
    doc.SetModifiedFlag(FALSE);
}

// With the world's animation off the picture stands still: a mini-map build, which draws the layer without clouds,
// and the clouds switched off and on again leave the view as it was. Time passes between the frames, as it does
// while a designer works: the clouds' wind would have moved them on.
TEST_F(RasterView, WithTheAnimationOffTheMiniMapAndTheCloudSwitchLeaveTheViewAsItWas)
{
    ASSERT_TRUE(SampleDataCache::WriteSampleLevel(DataFolder().Path()));
    StartEngine();
    CMedDoc& doc = Doc();
    ASSERT_TRUE(doc.OnOpenDocument(DataFolder().Path(SampleEditorLevel::kPath).c_str()));
    m_View.ApplyGameCameraSettings(&doc, false);
    UINT width = 0, height = 0;
    const auto drawn = [&]
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        m_View.m_bRedraw = true;
        m_View.RenderScene();
        return FrameOf(width, height);
    };
    // Pixels of two frames with a channel more than a tenth apart: clouds gone or moved change tens of thousands.
    const auto changed = [](const std::vector<DWORD>& a, const std::vector<DWORD>& b)
    {
        const auto apart = [](DWORD p, DWORD q)
        {
            for (int shift = 0; shift < 24; shift += 8)
                if (std::abs(static_cast<int>((p >> shift) & 0xFFu) - static_cast<int>((q >> shift) & 0xFFu)) > 25)
                    return true;
            return false;
        };
        return std::inner_product(a.begin(), a.end(), b.begin(), size_t{0}, std::plus<>(), apart);
    };
    const auto switchClouds = [&](bool on)
    {
        // What View > Show Clouds does.
        doc.m_ShowClouds = on;
        doc.m_TerrainManager.SetCloudsVisible(on);
        doc.UpdateAllViews(nullptr, RASTERVIEW_HINT_VIEW, reinterpret_cast<CObject*>(uintptr_t{6}));
    };
    for (int frame = 0; frame < 3; ++frame)
        drawn();
    doc.m_AnimateWorld = false;
    doc.m_EditorObjectManager.PauseAnimations();
    const std::vector<DWORD> still = drawn();
    ASSERT_EQ(changed(drawn(), still), 0u) << "the world stands still";

    Editor_MiniMap map;
    map.m_pDoc = &doc;
    ASSERT_TRUE(map.Build(static_cast<int32_t>(doc.m_CurrentTerrainLayer)));
    const size_t few = still.size() / 250;
    const std::vector<DWORD> afterMap = drawn();
    EXPECT_EQ(std::inner_product(afterMap.begin(), afterMap.end(), still.begin(), size_t{0}, std::plus<>(),
                                 std::not_equal_to<>()),
              0u)
        << "a mini-map build leaves the view's picture as it was";

    switchClouds(false);
    const std::vector<DWORD> cloudless = drawn();
    EXPECT_GT(changed(cloudless, still), still.size() / 10)
        << "the clouds' shadows go with the clouds";
    switchClouds(true);
    EXPECT_LT(changed(drawn(), still), few) << "the clouds back as they stood";
    doc.SetModifiedFlag(FALSE);
}
