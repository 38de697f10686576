#include "LevelDocumentFixture.h"

#include "TestFrame.h"
#include "TestPng.h"
#include "editor/cameras/Editor_CameraBoundaryManager.h"
#include "editor/paths/Editor_CameraPath.h"
#include "editor/paths/Editor_CameraPathManager.h"
#include "editor/paths/Editor_CameraPointBase.h"
#include "editor/paths/Editor_UnitMovementPathManager.h"

#include "V_HyperTerrain/V_HyperTerrain2Layer.h"
#include "V_Rasterizer/materials/V_MaterialManager.h"
#include "V_Rasterizer/rut/V_RUT.h"
#include "V_Rasterizer/textures/V_TextureManager.h"
#include "V_Standard/geometry/V_Frustum.h"
#include "V_Standard/system/V_MemoryManager.h"
#include "V_Terrain/V_Terrain.h"
#include "game/SkyBox.h"
#include "game/SkyDome.h"

#include <functional>
#include <vector>

using namespace MedTest;

namespace
{
constexpr const char16_t* kUnsetDomeSky =
    u"m_LevelSystem.m_EnvironmentObjects[ m_CurrentTerrainLayer ].m_SkyID != V_MAX_ULONG";

// A level made by New with only a top layer of 64 x 64 tiles, the sky tables replaced by the test's own.
class ViewServices : public LevelDocumentFixture
{
protected:
    void TearDown() override
    {
        if (m_Doc && m_SwappedTables)
        {
            // The document frees its own tables, not the test's.
            m_Doc->m_pEditorSkyBoxData = m_pSavedSkyBoxes;
            m_Doc->m_NumEditorSkyBoxDatas = m_NumSavedSkyBoxes;
            m_Doc->m_pEditorSkyDomeData = m_pSavedSkyDomes;
            m_Doc->m_NumEditorSkyDomeDatas = m_NumSavedSkyDomes;
        }
        LevelDocumentFixture::TearDown();
    }

    // Sky box rows: 0 not usable, 1 the clouds in front and the scorch mark elsewhere, 2 the tiling sky all
    // round. Sky dome rows: 0 not usable, 1 the tiling sky under the clouds.
    void UseTestSkyTables()
    {
        CMedDoc& doc = Doc();
        m_SwappedTables = true;
        m_pSavedSkyBoxes = doc.m_pEditorSkyBoxData;
        m_NumSavedSkyBoxes = doc.m_NumEditorSkyBoxDatas;
        m_pSavedSkyDomes = doc.m_pEditorSkyDomeData;
        m_NumSavedSkyDomes = doc.m_NumEditorSkyDomeDatas;
        m_SkyBoxes.resize(3);
        m_SkyBoxes[1].m_IsValidEntry = true;
        m_SkyBoxes[1].m_FrontTexture = kClouds;
        m_SkyBoxes[1].m_RightTexture = m_SkyBoxes[1].m_BackTexture = m_SkyBoxes[1].m_LeftTexture = kScorch;
        m_SkyBoxes[1].m_TopTexture = m_SkyBoxes[1].m_BottomTexture = kScorch;
        m_SkyBoxes[2].m_IsValidEntry = true;
        m_SkyBoxes[2].m_FrontTexture = m_SkyBoxes[2].m_RightTexture = m_SkyBoxes[2].m_BackTexture = kTiledSky;
        m_SkyBoxes[2].m_LeftTexture = m_SkyBoxes[2].m_TopTexture = m_SkyBoxes[2].m_BottomTexture = kTiledSky;
        m_SkyDomes.resize(2);
        m_SkyDomes[1].m_IsValidEntry = true;
        m_SkyDomes[1].m_BaseTexture = kTiledSky;
        m_SkyDomes[1].m_CloudTexture = kClouds;
        doc.m_pEditorSkyBoxData = m_SkyBoxes.data();
        doc.m_NumEditorSkyBoxDatas = static_cast<uint32_t>(m_SkyBoxes.size());
        doc.m_pEditorSkyDomeData = m_SkyDomes.data();
        doc.m_NumEditorSkyDomeDatas = static_cast<uint32_t>(m_SkyDomes.size());
    }

    void MakeNewLevel()
    {
        StartRasterizer();
        StartTerrains();
        MakeTopLayerLevel(Doc(), m_Dialog);
    }

    EnvironmentObjectStruct& Environment(uint32_t layer) { return Doc().m_LevelSystem.m_EnvironmentObjects[layer]; }

    // The texture of the identifier as the sky holds it: loaded, so that two missing ones never compare equal.
    static HVTEXTURE Loaded(uint32_t textureID)
    {
        const HVTEXTURE hTexture = V_TextureManager::FindTexture(textureID);
        EXPECT_NE(hTexture, nullptr) << textureID;
        return hTexture;
    }

    static constexpr uint32_t kTiledSky = 1;
    static constexpr uint32_t kClouds = 2;
    static constexpr uint32_t kScorch = 3;

    ScriptedNewLevel m_Dialog;
    std::vector<EditorSkyBoxData> m_SkyBoxes;
    std::vector<EditorSkyDomeData> m_SkyDomes;
    bool m_SwappedTables = false;
    EditorSkyBoxData* m_pSavedSkyBoxes = nullptr;
    uint32_t m_NumSavedSkyBoxes = 0;
    EditorSkyDomeData* m_pSavedSkyDomes = nullptr;
    uint32_t m_NumSavedSkyDomes = 0;
};
} // namespace

TEST_F(ViewServices, TheSkyIsOffUntilALevelShowsOne)
{
    CMedDoc& doc = Doc();
    EXPECT_FALSE(doc.m_SkyBox.IsEnabled());
    EXPECT_FALSE(doc.m_SkyDome.m_IsEnabled);
    EXPECT_FALSE(doc.m_SkyDome.IsInitialized());
}

TEST_F(ViewServices, ASkyBoxLayerWithoutASkyTakesTheFirstUsableRowAndKeepsIt)
{
    UseTestSkyTables();
    MakeNewLevel();
    CMedDoc& doc = Doc();
    // New shows the new layer's sky: a box, and the first usable row is now the layer's own.
    EXPECT_EQ(Environment(V_TERRAIN_LAYER_TOP).m_SkyID, 1u);
    EXPECT_TRUE(doc.m_SkyBox.IsEnabled());
    EXPECT_FALSE(doc.m_SkyDome.m_IsEnabled);
    EXPECT_EQ(doc.m_SkyBox.GetFaceTexture(SKYBOX_SIDE_FRONT), Loaded(kClouds));
    for (uint32_t side = SKYBOX_SIDE_RIGHT; side < SKYBOX_SIDE_TOTAL; ++side)
        EXPECT_EQ(doc.m_SkyBox.GetFaceTexture(side), Loaded(kScorch)) << side;

    // The layer's own box settings reach the box; the row stays the layer's.
    EnvironmentObjectStruct& environment = Environment(V_TERRAIN_LAYER_TOP);
    environment.m_SkyBoxOffsetPercent = V_Vector(0.25f, 1.5f, -0.5f);
    environment.m_SkyBoxScale = V_Vector(2.0f, 3.0f, 4.0f);
    environment.m_SkyBoxRotation.Set(0.0f, 0.0f, 0.70710677f, 0.70710677f);
    doc.ApplyEnvironmentSky();
    EXPECT_EQ(environment.m_SkyID, 1u);
    EXPECT_EQ(doc.m_SkyBox.GetOffsetPercent().x, 0.25f);
    EXPECT_EQ(doc.m_SkyBox.GetOffsetPercent().y, 1.0f);
    EXPECT_EQ(doc.m_SkyBox.GetOffsetPercent().z, 0.0f);
    EXPECT_EQ(doc.m_SkyBox.m_Scale.y, 3.0f);
    EXPECT_EQ(doc.m_SkyBox.m_Rotation.z, 0.70710677f);
}

TEST_F(ViewServices, ASkyIDTheTableDoesNotHoldShowsTheFirstUsableRowAndStaysAsStored)
{
    UseTestSkyTables();
    MakeNewLevel();
    CMedDoc& doc = Doc();
    // IDs of a level made with another database: past the table, on a row not in use, and the largest there is.
    for (const bool useBox : {true, false})
        for (const uint32_t stored : {3u, 0u, 250u, V_MAX_ULONG - 1})
        {
            Environment(V_TERRAIN_LAYER_TOP).m_UseSkyBox = useBox ? 1 : 0;
            Environment(V_TERRAIN_LAYER_TOP).m_SkyID = stored;
            doc.ApplyEnvironmentSky();
            EXPECT_EQ(Environment(V_TERRAIN_LAYER_TOP).m_SkyID, stored) << useBox;
            EXPECT_EQ(doc.m_SkyBox.IsEnabled(), useBox);
            EXPECT_EQ(doc.m_SkyDome.m_IsEnabled, !useBox);
            if (useBox)
                EXPECT_EQ(doc.m_SkyBox.GetFaceTexture(SKYBOX_SIDE_FRONT), Loaded(kClouds));
            else
                EXPECT_EQ(doc.m_SkyDome.GetCloudySkyTexture(), Loaded(kClouds));
        }
}

TEST_F(ViewServices, ADomeLayerTakesItsRowItsHumidityAndItsWind)
{
    UseTestSkyTables();
    MakeNewLevel();
    CMedDoc& doc = Doc();
    for (const uint32_t layer : {V_TERRAIN_LAYER_TOP, V_TERRAIN_LAYER_BOTTOM})
    {
        EnvironmentObjectStruct& environment = Environment(layer);
        environment.m_UseSkyBox = 0;
        environment.m_SkyID = 1;
        environment.m_Humidity = layer == V_TERRAIN_LAYER_TOP ? 35.0f : 80.0f;
        environment.m_WindSpeed = layer == V_TERRAIN_LAYER_TOP ? 12.0f : 3.0f;
        environment.m_WindDirection = layer == V_TERRAIN_LAYER_TOP ? V_Vector(1.0f, 0.0f, 0.0f)
                                                                   : V_Vector(0.0f, -1.0f, 0.0f);
    }
    doc.m_CurrentTerrainLayer = V_TERRAIN_LAYER_BOTTOM;
    doc.ApplyEnvironmentSky();
    // New made the dome with the archive's dome material, which blends the clouds in by the humidity.
    ASSERT_TRUE(doc.m_SkyDome.IsInitialized());
    const V_Material* pDomeMaterial = V_MaterialManager::GetMaterial(doc.m_SkyDome.GetMaterial());
    ASSERT_NE(pDomeMaterial, nullptr);
    EXPECT_EQ(pDomeMaterial->GetColorOp(1), static_cast<DWORD>(D3DTOP_BLENDFACTORALPHA));
    EXPECT_TRUE(doc.m_SkyDome.m_IsEnabled);
    EXPECT_FALSE(doc.m_SkyBox.IsEnabled());
    EXPECT_EQ(doc.m_SkyDome.m_Humidity, 80.0f);
    EXPECT_EQ(doc.m_SkyDome.m_WindSpeed, 3.0f);
    EXPECT_EQ(doc.m_SkyDome.m_WindDirection.y, -1.0f);
    EXPECT_EQ(doc.m_SkyDome.GetBaseSkyTexture(), Loaded(kTiledSky));
    EXPECT_EQ(doc.m_SkyDome.GetCloudySkyTexture(), Loaded(kClouds));

    doc.m_CurrentTerrainLayer = V_TERRAIN_LAYER_TOP;
    doc.ApplyEnvironmentSky();
    EXPECT_EQ(doc.m_SkyDome.m_Humidity, 35.0f);
    EXPECT_EQ(doc.m_SkyDome.m_WindSpeed, 12.0f);
    EXPECT_EQ(doc.m_SkyDome.m_WindDirection.x, 1.0f);

    // A dome layer must name its sky; without one it shows the first usable dome and keeps none.
    Environment(V_TERRAIN_LAYER_TOP).m_SkyID = V_MAX_ULONG;
    VorneTest::ExpectAssertion(kUnsetDomeSky);
    doc.ApplyEnvironmentSky();
    EXPECT_EQ(Environment(V_TERRAIN_LAYER_TOP).m_SkyID, V_MAX_ULONG);
    EXPECT_EQ(doc.m_SkyDome.GetBaseSkyTexture(), Loaded(kTiledSky));
}

TEST_F(ViewServices, WithoutAUsableSkyRowTheBoxKeepsItsOwnTextures)
{
    UseTestSkyTables();
    m_SkyBoxes.resize(1);
    Doc().m_NumEditorSkyBoxDatas = 1;
    // A new layer takes the first usable row; the table has none.
    VorneTest::ExpectAssertion(u"m_EnvironmentObjects[ terrainLayer ].m_SkyID != V_MAX_ULONG");
    MakeNewLevel();
    EXPECT_EQ(Environment(V_TERRAIN_LAYER_TOP).m_SkyID, V_MAX_ULONG);
    EXPECT_TRUE(Doc().m_SkyBox.IsEnabled());
    EXPECT_EQ(Doc().m_SkyBox.GetFaceTexture(SKYBOX_SIDE_TOP),
              Loaded(static_cast<uint32_t>(SkyBox::kDefaultFaceTextureID)));
}

namespace
{
// Waypoints need no device: the view is a frustum looking down the y axis from the origin.
class Waypoints : public DocumentFixture
{
protected:
    Editor_CameraPoint* AddWaypoint(const V_Vector& target, const V_Vector& eye)
    {
        auto* pWaypoint = V_NewObject<Editor_CameraPoint>(V_THIS_FILE, __LINE__);
        pWaypoint->SetPosition(target);
        pWaypoint->SetVector(eye);
        Doc().m_CameraWaypoints.AddTail(pWaypoint);
        return pWaypoint;
    }

    // Right angles across, from 1 to 100 ahead.
    static V_Frustum LookingDownY()
    {
        V_Matrix view;
        view.m[0] = 1.0f, view.m[4] = 0.0f, view.m[8] = 0.0f;
        view.m[1] = 0.0f, view.m[5] = 0.0f, view.m[9] = 1.0f;
        view.m[2] = 0.0f, view.m[6] = -1.0f, view.m[10] = 0.0f;
        V_Frustum frustum;
        frustum.Build(view, V_Vector(), 1.0f, 100.0f, 1.0f, 1.0f);
        return frustum;
    }

    std::vector<const Editor_CameraPoint*> Visible()
    {
        std::vector<const Editor_CameraPoint*> visible;
        for (auto* hNode = Doc().m_VisibleCameraWaypoints.GetHeadNode(); hNode; hNode = hNode->next)
            visible.push_back(hNode->element);
        return visible;
    }
};
} // namespace

TEST_F(Waypoints, AWaypointIsInViewWhenItsTargetOrElseItsEyeIs)
{
    const V_Vector ahead(0.0f, 10.0f, 0.0f), behind(0.0f, -10.0f, 0.0f), farAway(0.0f, 500.0f, 0.0f);
    Editor_CameraPoint* pBoth = AddWaypoint(ahead, ahead);
    Editor_CameraPoint* pTargetOnly = AddWaypoint(ahead, behind);
    Editor_CameraPoint* pEyeOnly = AddWaypoint(farAway, V_Vector(1.0f, 20.0f, 0.0f));
    Editor_CameraPoint* pNeither = AddWaypoint(behind, farAway);
    // Just outside the left side, but its sphere of 0.25 reaches in.
    Editor_CameraPoint* pGrazing = AddWaypoint(V_Vector(-5.2f, 5.0f, 0.0f), behind);
    CMedDoc& doc = Doc();
    doc.m_VisibleCameraWaypoints.AddTail(pNeither);

    doc.UpdateVisibleCameraWaypoints(LookingDownY());
    EXPECT_EQ(Visible(), (std::vector<const Editor_CameraPoint*>{pBoth, pTargetOnly, pEyeOnly, pGrazing}));
    EXPECT_TRUE(pTargetOnly->IsInView());
    EXPECT_FALSE(pNeither->IsInView());

    // The list follows the waypoints as they move.
    pBoth->SetPosition(behind);
    pBoth->SetVector(behind);
    pNeither->SetPosition(ahead);
    doc.UpdateVisibleCameraWaypoints(LookingDownY());
    EXPECT_EQ(Visible(), (std::vector<const Editor_CameraPoint*>{pTargetOnly, pEyeOnly, pNeither, pGrazing}));
    EXPECT_FALSE(pBoth->IsInView());
}

TEST(CameraPoint, StateColourIsWhiteUnderTheCursorThenMagentaWhenSelected)
{
    Editor_CameraPoint point;
    point.m_Color = V_COLOR_GREEN;
    EXPECT_EQ(point.GetStateColor(), V_COLOR_GREEN);
    point.SetSelected(true);
    EXPECT_EQ(point.GetStateColor(), V_COLOR_MAGENTA);
    point.SetHighlighted(true);
    EXPECT_EQ(point.GetStateColor(), V_COLOR_WHITE);
    EXPECT_EQ(Editor_CameraPoint().m_Color, V_COLOR_MAGENTA);
    EXPECT_EQ(Editor_CameraPoint().m_PickRadius, 0.25f);
}

namespace
{
// Frames of a new level as the 3D view draws them: the sky box first, the ground, then the document's overlays.
class ViewFrame : public ViewServices
{
protected:
    void SetUp() override
    {
        ViewServices::SetUp();
        MakeNewLevel();
        // The render utilities' shared buffers, as the 3D view's start-up makes them.
        ASSERT_TRUE(V_RUT::CreateBuffers());
    }

    // With extra, drawn after the document's overlays.
    std::vector<DWORD> DrawFrame(const char* pngName, const std::function<void()>& extra = nullptr)
    {
        CMedDoc& doc = Doc();
        V_Rasterizer::SetClearColor(V_Color(0xFF000000u));
        V_Rasterizer::SetViewDirection(V_Vector(32.0f, -20.0f, 40.0f), V_Vector(0.0f, 0.8f, -0.6f),
                                       V_Vector(0.0f, 0.0f, 1.0f));
        V_Rasterizer::ClearBuffers(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER);
        EXPECT_TRUE(V_Rasterizer::BeginScene());
        const bool lighting = V_Rasterizer::EnableLighting(false);
        const DWORD cull = V_Rasterizer::SetCullMode(D3DCULL_NONE);
        const bool zWrites = V_Rasterizer::EnableZWrites(false);
        doc.m_SkyBox.Draw();
        V_Rasterizer::EnableZWrites(true);
        V_TerrainManager::UpdateVisibility();
        V_TerrainManager::DrawAll();
        doc.DrawCameraBoundaries();
        doc.DrawHyperTerrainOutlines();
        doc.UpdateVisibleCameraWaypoints();
        doc.DrawVisibleCameraWaypoints();
        doc.m_CameraPathManager.BuildVisibleNodeList();
        doc.UpdateCameraPaths();
        doc.m_UnitMovementPathManager.BuildVisibleNodeList();
        doc.m_UnitMovementPathManager.Update();
        if (extra)
            extra();
        V_Rasterizer::EnableZWrites(zWrites);
        V_Rasterizer::SetCullMode(cull);
        V_Rasterizer::EnableLighting(lighting);
        V_Rasterizer::EndScene();
        std::vector<DWORD> frame = VorneTest::FrameBufferPixels(V_Rasterizer::GetDirect3DDevice(), m_Width, m_Height);
        VorneTest::SaveFramePng(pngName, m_Width, m_Height, reinterpret_cast<const uint8_t*>(frame.data()),
                                static_cast<size_t>(m_Width) * 4);
        return frame;
    }

    // Whether a pixel of the colour lies within two pixels of where the point is seen.
    bool ShowsNear(const std::vector<DWORD>& frame, const V_Vector& point, DWORD color) const
    {
        int32_t x = 0, y = 0;
        V_Rasterizer::GetScreenPosition(point, x, y);
        for (int32_t dy = -2; dy <= 2; ++dy)
            for (int32_t dx = -2; dx <= 2; ++dx)
            {
                const int32_t px = x + dx, py = y + dy;
                if (px >= 0 && py >= 0 && px < static_cast<int32_t>(m_Width) && py < static_cast<int32_t>(m_Height) &&
                    (frame[static_cast<size_t>(py) * m_Width + px] & 0xFFFFFFu) == (color & 0xFFFFFFu))
                    return true;
            }
        return false;
    }

    UINT m_Width = 0;
    UINT m_Height = 0;
};
} // namespace

TEST_F(ViewFrame, OverlaysShowTheCameraBoundaryThePatchOutlinesAndTheWaypoints)
{
    CMedDoc& doc = Doc();
    Editor_CameraBoundary* pBoundary = doc.m_CameraBoundaryManager.GetActiveBoundary(V_TERRAIN_LAYER_TOP);
    ASSERT_NE(pBoundary, nullptr);
    // Left, top, right and bottom margins in tiles.
    pBoundary->m_CameraRect[CAMERA_BOUNDARY_LEFT] = 8.0f;
    pBoundary->m_CameraRect[CAMERA_BOUNDARY_TOP] = 4.0f;
    pBoundary->m_CameraRect[CAMERA_BOUNDARY_RIGHT] = 12.0f;
    pBoundary->m_CameraRect[CAMERA_BOUNDARY_BOTTOM] = 6.0f;
    V_HyperTerrain2Layer* pPatches = doc.m_LevelSystem.m_TerrainObjects[V_TERRAIN_LAYER_TOP].m_pHyperTerrainLayer;
    ASSERT_NE(pPatches, nullptr);
    ASSERT_NE(pPatches->CreatePatch(16.0f, 16.0f, 8, 0.0f, 3, 40, V_HYPER_TERRAIN_NO_TEXTURE), nullptr);
    HVHYPERTERRAIN hRaised = pPatches->CreatePatch(40.0f, 24.0f, 8, 0.0f, 3, 40, V_HYPER_TERRAIN_NO_TEXTURE);
    ASSERT_NE(hRaised, nullptr);
    hRaised->element->SetHeight(44.0f, 24.0f, 3.0f);
    auto* pWaypoint = V_NewObject<Editor_CameraPoint>(V_THIS_FILE, __LINE__);
    pWaypoint->SetPosition(V_Vector(28.0f, 40.0f, 2.0f));
    pWaypoint->SetVector(V_Vector(24.0f, 34.0f, 8.0f));
    doc.m_CameraWaypoints.AddTail(pWaypoint);
    // A camera path of three nodes whose eyes curve over the map's far half, looking down at one point.
    auto* pTour = V_NewObject<Editor_CameraPath>(V_THIS_FILE, __LINE__);
    pTour->m_ScriptName = u"Tour";
    ASSERT_TRUE(doc.m_CameraPathManager.AddPath(pTour));
    const V_Vector tourTarget(36.0f, 50.0f, 0.0f);
    for (const V_Vector& eye : {V_Vector(20.0f, 40.0f, 6.0f), V_Vector(32.0f, 54.0f, 8.0f), V_Vector(44.0f, 44.0f, 6.0f)})
    {
        auto* pNode = V_NewObject<Editor_CameraPathNode>(V_THIS_FILE, __LINE__);
        pNode->m_ScriptName = pTour->m_NodeList.IsEmpty() ? u"Start" : pTour->m_NodeList.GetSize() == 1 ? u"Turn" : u"End";
        pNode->m_Eye = eye;
        pNode->m_Target = tourTarget;
        ASSERT_TRUE(doc.m_CameraPathManager.AddNode(pNode));
        pTour->m_NodeList.AddTail(pNode);
    }
    pTour->RebuildSplines(true);

    // Borders are off until the view asks for them.
    std::vector<DWORD> frame = DrawFrame("view_overlays_without_borders");
    const V_Terrain* pGround = doc.m_LevelSystem.GetTerrain(V_TERRAIN_LAYER_TOP);
    ASSERT_NE(pGround, nullptr);
    const auto onGround = [&](float x, float y) { return V_Vector(x, y, pGround->GetHeightAt(x, y)); };
    EXPECT_FALSE(ShowsNear(frame, onGround(16.0f, 20.0f), V_COLOR_ORANGE.GetPacked()));
    doc.m_ShowHyperTerrainBorders = true;
    frame = DrawFrame("view_overlays");

    // The boundary runs from column 8 to 52 and from row 6 to 60 of the 64 x 64 tiles.
    for (const V_Vector& point :
         {onGround(30.0f, 6.0f), onGround(52.0f, 30.0f), onGround(30.0f, 60.0f), onGround(8.0f, 30.0f)})
        EXPECT_TRUE(ShowsNear(frame, point, V_COLOR_RED.GetPacked())) << point.x << ", " << point.y;
    EXPECT_FALSE(ShowsNear(frame, onGround(30.0f, 20.0f), V_COLOR_RED.GetPacked()));
    // Each patch is outlined round its 8 x 8 units; the raised vertex lifts the outline with it.
    for (const V_Vector& point : {onGround(16.0f, 20.0f), onGround(20.0f, 24.0f), onGround(48.0f, 28.0f)})
        EXPECT_TRUE(ShowsNear(frame, point, V_COLOR_ORANGE.GetPacked())) << point.x << ", " << point.y;
    EXPECT_TRUE(ShowsNear(frame, V_Vector(44.0f, 24.0f, 3.0f), V_COLOR_ORANGE.GetPacked()));
    // The waypoint's target and eye, magenta, with the white line between them.
    EXPECT_TRUE(pWaypoint->IsInView());
    EXPECT_TRUE(ShowsNear(frame, pWaypoint->GetPosition(), V_COLOR_MAGENTA.GetPacked()));
    EXPECT_TRUE(ShowsNear(frame, pWaypoint->GetVector(), V_COLOR_MAGENTA.GetPacked()));
    EXPECT_TRUE(ShowsNear(frame, V_Vector(26.0f, 37.0f, 5.0f), V_COLOR_WHITE.GetPacked()));
    // The path: each node's eye in the path's eye colour and the target in its target colour.
    for (auto* hNode = doc.m_CameraPathManager.GetNodeList().GetHeadNode(); hNode; hNode = hNode->next)
        EXPECT_TRUE(ShowsNear(frame, hNode->element->m_Eye, pTour->m_EyeColor.GetPacked()));
    EXPECT_TRUE(ShowsNear(frame, tourTarget, pTour->m_TargetColor.GetPacked()));
}

namespace
{
// A unit movement path of the document through the points given, one node per point.
Editor_UnitMovementPath* AddDocUnitPath(CMedDoc& doc, const char16_t* name, std::initializer_list<V_Vector> points)
{
    auto* pPath = V_NewObject<Editor_UnitMovementPath>(V_THIS_FILE, __LINE__);
    pPath->m_ScriptName = name;
    EXPECT_TRUE(doc.m_UnitMovementPathManager.AddPath(pPath));
    for (const V_Vector& point : points)
    {
        auto* pNode = V_NewObject<Editor_UnitMovementPathNode>(V_THIS_FILE, __LINE__);
        pNode->m_ScriptName = V_String(u"%s %u", name, pPath->m_NodeList.GetSize());
        pNode->m_Position = point;
        EXPECT_TRUE(doc.m_UnitMovementPathManager.AddNode(pNode));
        pPath->m_NodeList.AddTail(pNode);
    }
    pPath->RebuildSplines(true);
    return pPath;
}
} // namespace

TEST_F(ViewFrame, UnitPathsShowTheirCurveAndNodesButNotWhenHidden)
{
    CMedDoc& doc = Doc();
    const V_Terrain* pGround = doc.m_LevelSystem.GetTerrain(V_TERRAIN_LAYER_TOP);
    ASSERT_NE(pGround, nullptr);
    const auto above = [&](float x, float y) { return V_Vector(x, y, pGround->GetHeightAt(x, y) + 1.0f); };
    Editor_UnitMovementPath* pPatrol =
        AddDocUnitPath(doc, u"Patrol", {above(16.0f, 36.0f), above(28.0f, 48.0f), above(44.0f, 40.0f)});
    pPatrol->m_Color = V_COLOR_GREEN;
    // One node only: its sphere, no curve.
    Editor_UnitMovementPath* pPost = AddDocUnitPath(doc, u"Post", {above(30.0f, 30.0f)});
    pPost->m_Color = V_COLOR_CYAN;
    Editor_UnitMovementPath* pHidden = AddDocUnitPath(doc, u"Hidden", {above(20.0f, 26.0f), above(40.0f, 26.0f)});
    pHidden->m_Color = V_COLOR_YELLOW;
    pHidden->m_IsHidden = true;

    std::vector<DWORD> frame = DrawFrame("view_unit_paths");
    for (auto* hNode = pPatrol->m_NodeList.GetHeadNode(); hNode; hNode = hNode->next)
        EXPECT_TRUE(ShowsNear(frame, hNode->element->m_Position, V_COLOR_GREEN.GetPacked()));
    // The curve between the first two nodes.
    V_Vector between;
    ASSERT_TRUE(pPatrol->m_PositionSpline.GetPoint(0.5f, between));
    EXPECT_TRUE(ShowsNear(frame, between, V_COLOR_GREEN.GetPacked()));
    EXPECT_TRUE(ShowsNear(frame, above(30.0f, 30.0f), V_COLOR_CYAN.GetPacked()));
    EXPECT_FALSE(ShowsNear(frame, above(30.0f, 26.0f), V_COLOR_YELLOW.GetPacked()));
    EXPECT_FALSE(ShowsNear(frame, above(20.0f, 26.0f), V_COLOR_YELLOW.GetPacked()));

    // Selected, the curve turns white; the node under the cursor is black.
    pPatrol->m_IsSelected = true;
    Editor_UnitMovementPathNode* pTurn = pPatrol->m_NodeList.GetHeadNode()->next->element;
    pTurn->m_IsUnderCursor = true;
    frame = DrawFrame("view_unit_paths_selected");
    EXPECT_TRUE(ShowsNear(frame, between, V_COLOR_WHITE.GetPacked()));
    EXPECT_TRUE(ShowsNear(frame, pTurn->m_Position, V_COLOR_BLACK.GetPacked()));
    EXPECT_FALSE(ShowsNear(frame, pTurn->m_Position, V_COLOR_GREEN.GetPacked()));
}

TEST_F(ViewFrame, AfterADeviceResetTheDocumentDrawsTheSameFrame)
{
    CMedDoc& doc = Doc();
    doc.m_ShowHyperTerrainBorders = true;
    V_HyperTerrain2Layer* pPatches = doc.m_LevelSystem.m_TerrainObjects[V_TERRAIN_LAYER_TOP].m_pHyperTerrainLayer;
    ASSERT_NE(pPatches, nullptr);
    ASSERT_NE(pPatches->CreatePatch(16.0f, 16.0f, 8, 0.0f, 3, 40, V_HYPER_TERRAIN_NO_TEXTURE), nullptr);
    const std::vector<DWORD> before = DrawFrame("view_before_reset");
    // The sky shows above the ground.
    EXPECT_NE(before[static_cast<size_t>(4) * m_Width + m_Width / 2] & 0xFFFFFFu, 0u);

    // The reset empties every default-pool buffer; New registered the document to fill its own again.
    ASSERT_TRUE(V_Rasterizer::RestoreLostDevice());
    const std::vector<DWORD> after = DrawFrame("view_after_reset");
    ASSERT_EQ(after.size(), before.size());
    size_t differing = 0;
    for (size_t i = 0; i < before.size(); ++i)
        differing += (before[i] & 0xFFFFFFu) != (after[i] & 0xFFFFFFu) ? 1 : 0;
    EXPECT_EQ(differing, 0u);
}

TEST_F(ViewFrame, APlainPointIsASolidSphereInsideAGreyWireSphereOfItsPickRadius)
{
    // Above the map's far half, seen from the south; a selected and a highlighted copy to its sides.
    Editor_CameraPointBase points[3];
    const float xs[3] = {22.0f, 32.0f, 42.0f};
    for (int i = 0; i < 3; ++i)
    {
        points[i].SetPosition(V_Vector(xs[i], 40.0f, 6.0f));
        points[i].m_PickRadius = 3.0f;
        points[i].m_Color = V_COLOR_GREEN;
    }
    points[1].SetSelected(true);
    points[2].SetHighlighted(true);
    // The offset stays out of the picture while the height is absolute.
    points[0].SetHeightOffset(20.0f);
    const std::vector<DWORD> frame = DrawFrame("camera_point_base",
                                               [&]
                                               {
                                                   for (Editor_CameraPointBase& point : points)
                                                       point.DrawPoint();
                                               });
    EXPECT_TRUE(ShowsNear(frame, points[0].GetPosition(), V_COLOR_GREEN.GetPacked()));
    EXPECT_TRUE(ShowsNear(frame, points[1].GetPosition(), V_COLOR_MAGENTA.GetPacked()));
    EXPECT_TRUE(ShowsNear(frame, points[2].GetPosition(), V_COLOR_WHITE.GetPacked()));
    // The wire sphere's top, 3 above the centre, and nothing at the height the offset would give.
    EXPECT_TRUE(ShowsNear(frame, V_Vector(22.0f, 40.0f, 9.0f), V_COLOR_GREY.GetPacked()));
    EXPECT_FALSE(ShowsNear(frame, V_Vector(22.0f, 40.0f, 26.0f), V_COLOR_GREEN.GetPacked()));
}
