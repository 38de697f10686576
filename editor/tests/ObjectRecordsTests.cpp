#include "LevelDocumentFixture.h"

#include "editor/lakes/Editor_Water.h"
#include "editor/lights/Editor_Light.h"
#include "editor/markup/Editor_Marker.h"
#include "editor/document/MedMissingData.h"
#include "editor/objects/Editor_Decal.h"
#include "editor/objects/Editor_Effect.h"
#include "editor/objects/Editor_Object.h"
#include "editor/objects/Editor_PlaceableObjectsManager.h"
#include "editor/objects/TransformObjectCmd.h"
#include "editor/shell/RasterView.h"
#include "editor/sounds/Editor_Sound.h"
#include "mfc/app/CFrameWnd.h"
#include "mfc/app/CView.h"
#include "sampledata/level/SampleLevel.h"
#include "SampleModelArchives.h"

#include "ExpectVector.h"
#include "V_Effects/V_Effect.h"
#include "TestFrame.h"
#include "TestPng.h"
#include "V_Rasterizer/tests/V_RasterizerTestDevice.h"
#include "V_Standard/system/V_MemoryManager.h"
#include "v_modelsystem/instance/V_Model.h"
#include "v_modelsystem/instance/V_ModelShadowGroup.h"
#include "game/GameConstants.h"

#include <cmath>
#include <map>
#include <string>
#include <vector>

using namespace MedTest;

namespace
{
class DocumentView : public CView
{
public:
    void OnDraw(CDC*) override {}
};

// Rows of the type tables the tests place from. The sample Models rows are 0 (default scale 1, 1, 1.25) and 1
// (0.5 each way); model event 0 offers them as variants 1 and 2.
enum ObjectRow : uint32_t
{
    kForestRow = 0,
    kRecordsRockRow = 1,
    kJumpLinkRow = 2,
    kMissingRow = 3,
};

EditorObjectData ObjectTypeRow(const char16_t* name, uint32_t modelID, uint32_t modelEventID)
{
    EditorObjectData row;
    row.m_Name = name;
    row.m_IsPresent = true;
    row.m_ModelID = modelID;
    row.m_ModelEventID = modelEventID;
    return row;
}

// A document shown by a main frame, with the rasterizer started headless for the models, the model manager and
// the lights started, and type tables of units, buildings and objects.
class ObjectTransfer : public LevelDocumentFixture
{
protected:
    void SetUp() override
    {
        LevelDocumentFixture::SetUp();
        StartRasterizer();
        StartEffects();
        CMedDoc& doc = Doc();
        m_View.m_pDocument = &doc;
        m_Frame.SetActiveView(&m_View, FALSE);
        AfxGetApp()->m_pMainWnd = &m_Frame;
        ASSERT_TRUE(doc.m_ModelMgr.Initialize());
        doc.m_LightManager.Init();
        ASSERT_TRUE(doc.m_EditorObjectManager.IsInitialised());

        EditorObjectData knight = ObjectTypeRow(u"Knight", 0, V_MAX_ULONG);
        knight.m_HasHealth = true;
        knight.m_MaxHealth = 300;
        Hub().m_UnitManager.SetTypeData({knight});
        Hub().m_BuildingManager.SetTypeData({ObjectTypeRow(u"Keep", 1, V_MAX_ULONG)});
        EditorObjectData rock = ObjectTypeRow(u"Rock", 1, V_MAX_ULONG);
        rock.m_ResourceCapacity = 500;
        EditorObjectData jumpLink = ObjectTypeRow(u"Ladder", 0, V_MAX_ULONG);
        jumpLink.m_IsJumpLink = true;
        jumpLink.m_JumpLinkPatherCategory = 0;
        EditorObjectData missing = ObjectTypeRow(u"Ruin", 0, V_MAX_ULONG);
        missing.m_IsPresent = false;
        Hub().m_ObjectManager.SetTypeData({ObjectTypeRow(u"Forest", V_MAX_ULONG, 0), rock, jumpLink, missing});
    }

    void TearDown() override
    {
        if (m_Doc)
            Hub().Reset();
        AfxGetApp()->m_pMainWnd = nullptr;
        m_Frame.SetActiveView(nullptr, FALSE);
        m_View.m_pDocument = nullptr;
        if (m_Doc)
            m_Doc->m_ModelMgr.Shutdown();
        Editor_ModelMgr::GetEffectModelManager().Reset();
        // The document's lakes give their textures back while the rasterizer still runs.
        if (m_Doc)
            m_Doc->m_LevelSystem.Shutdown();
        m_Doc.reset();
        LevelDocumentFixture::TearDown();
    }

    Editor_PlaceableObjectsManager& Hub() { return Doc().m_EditorObjectManager; }

    // A placed item of the type row, built as the import builds it and filed in the hub.
    Editor_Object* Place(uint32_t placeableType, uint32_t row, const char16_t* name, uint32_t guid,
                         const V_Vector& position = V_Vector(), uint32_t variant = 1)
    {
        ObjectData record;
        record.m_PlaceableType = placeableType;
        record.m_TypeIndex = row;
        record.m_ModelVariant = variant;
        record.m_Position = position;
        record.m_Scale = V_Vector(1, 1, 1);
        record.m_BaseScale = V_Vector(FLT_MAX, FLT_MAX, FLT_MAX);
        record.m_TerrainLayer = 0;
        record.m_GUID = guid;
        auto* pObject = V_NewObject<Editor_Object>(V_THIS_FILE, __LINE__);
        EXPECT_TRUE(Doc().DataToObject(nullptr, *pObject, record, false));
        V_String text;
        text = name;
        pObject->SetName(text);
        pObject->SetScale(V_Vector(1, 1, 1));
        Hub().AddObject(pObject);
        return pObject;
    }

    // The top layer's ground seen from 40 units above the centre, with the manager's decals drawn on it as the 3D
    // view draws the decals it marks for the frame (none: the bare ground); kept as a PNG of the name. The frame's
    // pixels and its width.
    std::pair<std::vector<DWORD>, UINT> DrawGround(const char* name, const V_Vector& centre, V_DecalManager& manager,
                                                   std::initializer_list<V_Decal*> decals)
    {
        V_Terrain& ground = *Doc().m_LevelSystem.GetTerrain(V_TERRAIN_LAYER_TOP);
        V_Rasterizer::SetAmbientLightColor(V_COLOR_WHITE);
        V_Rasterizer::SetAmbientLightIntensity(1.0f);
        V_Rasterizer::SetProjectionMatrix(V_ProjectionParameters());
        V_Rasterizer::SetViewMatrix(V_Vector(centre.x, centre.y, 40.0f), centre, V_Vector(0, 1, 0));
        ground.UpdateVisibility();
        V_Rasterizer::SetClearColor(V_COLOR_BLACK);
        EXPECT_TRUE(V_Rasterizer::BeginScene());
        V_Rasterizer::ClearBuffers(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER);
        ground.Draw();
        if (decals.size() != 0)
        {
            for (V_Decal* pDecal : decals)
                pDecal->m_IsDrawnThisFrame = true;
            manager.UpdateDecals(1000);
            manager.DrawDecals();
        }
        V_Rasterizer::EndScene();
        UINT width = 0, height = 0;
        std::vector<DWORD> pixels = VorneTest::FrameBufferPixels(V_Rasterizer::GetDirect3DDevice(), width, height);
        VorneTest::SaveFramePng(name, width, height, reinterpret_cast<const uint8_t*>(pixels.data()),
                                static_cast<size_t>(width) * 4);
        return {pixels, width};
    }

    static void Join(Editor_Object& a, Editor_Object& b, int32_t joint)
    {
        a.AddJoin({joint, b.GetGUID()});
        b.AddJoin({joint, a.GetGUID()});
    }

    // A new level of one 64 x 64 layer of ground, as New makes it.
    void NewLevel()
    {
        StartTerrains();
        m_NewLevel.m_Answer = true;
        AnswerTopLayerOnly(m_NewLevel, 1);
        Doc().SetNewLevelSource(&m_NewLevel);
        ASSERT_TRUE(Doc().OnNewDocument()); // the start-up New builds nothing
        ASSERT_TRUE(Doc().OnNewDocument());
        ASSERT_TRUE(Doc().m_IsLevelLoaded);
        Doc().m_LevelSystem.m_MapName = u"Transfer";
    }

    // Save (the export and the level file), then open it again (the file and the import).
    void SaveAndOpen()
    {
        const std::u16string path = DataFolder().Path(u"transfer.hvm");
        ASSERT_TRUE(Doc().OnSaveDocument(path.c_str()));
        ASSERT_TRUE(Doc().OnOpenDocument(path.c_str()));
    }

    static std::u16string NameOf(const Editor_Placeable& item)
    {
        V_String name;
        item.GetName(name);
        return Text(name);
    }

    // The placed items of a manager by name.
    static std::map<std::u16string, Editor_Object*> ByName(Editor_ObjectManager& manager)
    {
        std::map<std::u16string, Editor_Object*> items;
        for (auto* node = manager.GetItems().GetHeadNode(); node; node = node->next)
            items[NameOf(*node->element)] = static_cast<Editor_Object*>(node->element);
        return items;
    }

    CFrameWnd m_Frame;
    DocumentView m_View;
    ScriptedNewLevel m_NewLevel;
};

using VorneTest::ExpectVector;
} // namespace

// The populated round trip: every kind the transfer handles so far (markers, sounds and point lights still to
// join), export -> save -> open -> import.
TEST_F(ObjectTransfer, APopulatedLevelComesBackFromTheLevelFile)
{
    NewLevel();
    CMedDoc& doc = Doc();
    Editor_CameraScene scene;
    scene.m_SceneID = 9;
    scene.m_Name = u"Intro";
    doc.m_CameraPathManager.InsertScene(scene);
    auto* pWaypoint = V_NewObject<Editor_CameraPoint>(V_THIS_FILE, __LINE__);
    pWaypoint->SetName(V_String(u"Overlook"));
    pWaypoint->SetGUID(60);
    pWaypoint->SetPosition(V_Vector(5, 6, 7));
    pWaypoint->SetVector(V_Vector(0, 1, 0));
    doc.m_CameraWaypoints.AddTail(pWaypoint);
    Editor_GlobalLight& light = *doc.m_LightManager.GetGlobalLight(V_TERRAIN_LAYER_TOP);
    light.m_DawnTime = 0.3f;
    light.m_DayDuration = 900.0f;
    V_CopyList<Editor_LightKeyFrame>& sunKeys = light.GetSun()->GetKeyFrameList();
    sunKeys.Clear();
    for (float time : {0.0f, 0.5f})
    {
        Editor_LightKeyFrame key;
        key.m_Time = time;
        key.m_Color = V_Color(time == 0.0f ? 0xFF0000FFu : 0xFFFF0000u);
        sunKeys.AddTail(key);
    }

    Editor_Object* pKnight = Place(PLACEABLE_OBJECT_TYPE_UNIT, 0, u"Knight 0", 40, V_Vector(3, 4, 0));
    pKnight->SetPlayer(3);
    pKnight->SetHitpoints(250);
    pKnight->m_UnitObjectDrop = 2;
    pKnight->m_UnitOverrideParameters = 4;
    pKnight->m_UnitAttentionGetter = true;
    pKnight->SetRotation(0, 0, 45);
    Editor_Object* pKeep = Place(PLACEABLE_OBJECT_TYPE_BUILDING, 0, u"Keep 0", 41, V_Vector(8, 8, 0));
    pKeep->SetPlayer(3);
    // Joined objects: a tower with a flag at its joint 2, the flag the group's master.
    Editor_Object* pTower = Place(PLACEABLE_OBJECT_TYPE_OBJECT, kForestRow, u"Tower", 50, V_Vector(1, 2, 0), 2);
    Editor_Object* pFlag = Place(PLACEABLE_OBJECT_TYPE_OBJECT, kRecordsRockRow, u"Flag", 51, V_Vector(1, 2, 3));
    Join(*pTower, *pFlag, 2);
    pTower->SetGroupMaster(pFlag->GetGUID());
    Hub().ClearVisitMarks();
    pTower->SetPositionLocked(true);
    Hub().ClearVisitMarks();
    V_Quat turned(0, 1, 0, 0.5f);
    pFlag->SetHasQuaternionRotation(true);
    pFlag->V_BaseObject::SetRotation(turned);
    pFlag->SetScale(V_Vector(2, 3, 4));
    pFlag->SetHasBaseScale(true);
    pFlag->SetHeightOffset(1.5f);
    pFlag->SetLocked(true);
    pFlag->m_MissionSpecific = true;
    pFlag->m_TrapEntityGUID = 77;
    pFlag->m_ObjectValues[1] = 0xABCD;
    Editor_Object* pLadder = Place(PLACEABLE_OBJECT_TYPE_OBJECT, kJumpLinkRow, u"Ladder", 52);
    pLadder->SetJumpLinkTarget(V_String(u"tower"));
    EXPECT_EQ(pLadder->GetJumpLinkTarget(), 50u);
    // A camera path of two nodes and a lake over two vertices of the ground.
    auto* pTour = V_NewObject<Editor_CameraPath>(V_THIS_FILE, __LINE__);
    pTour->m_ScriptName = u"Tour";
    pTour->m_ID = 11;
    ASSERT_TRUE(doc.m_CameraPathManager.AddPath(pTour));
    for (const char16_t* nodeName : {u"Start", u"End"})
    {
        auto* pNode = V_NewObject<Editor_CameraPathNode>(V_THIS_FILE, __LINE__);
        pNode->m_ScriptName = nodeName;
        pNode->m_Eye = V_Vector(pTour->m_NodeList.IsEmpty() ? 0.0f : 20.0f, 0, 20);
        pNode->m_Target = V_Vector(10, 10, 0);
        ASSERT_TRUE(doc.m_CameraPathManager.AddNode(pNode));
        pTour->m_NodeList.AddTail(pNode);
    }
    pTour->RebuildSplines(true);
    Editor_Water* pLake = doc.m_WaterManager.CreateLakeWithID(9);
    ASSERT_NE(pLake, nullptr);
    pLake->SetTerrainLayer(V_TERRAIN_LAYER_TOP);
    pLake->m_Name = u"Black Mere";
    pLake->m_WaterLevel = -1.25f;
    V_Terrain& ground = *doc.m_LevelSystem.GetTerrain(V_TERRAIN_LAYER_TOP);
    for (uint32_t vertex : {10u, 11u})
    {
        uint32_t& flags = ground.GetVertex(vertex)->m_ApplicationFlags;
        flags = (flags & 0xFF00u) | (9u << LAKE_ID_SHIFT) | LAKE_STATE_EDGE;
    }
    doc.m_WaterManager.RebuildLakesFromTerrain(&doc);

    // An effect and a decal.
    auto* pEffect = static_cast<Editor_Effect*>(Hub().m_EffectManager.CreateItem(2, 70));
    pEffect->SetName(V_String(u"Campfire"));
    pEffect->SetTerrainLayer(0);
    pEffect->Editor_Placeable::SetPosition(V_Vector(9, 9, 1));
    pEffect->SetRotationAngles(0, 0, 30);
    pEffect->SetEffectScale(2.5f);
    pEffect->SetHeightOffset(1.0f);
    Editor_Decal* pDecal = Hub().m_DecalManager.CreateDecal(0, 71, 0);
    ASSERT_NE(pDecal, nullptr);
    EXPECT_EQ(NameOf(*pDecal), u"Scorch 0");
    pDecal->SetPosition(V_Vector(12, 14, 0));
    pDecal->SetScale(V_Vector(2, 3, 1));
    pDecal->SetRotationAngles(0, 0, 45);
    pDecal->SetOpacity(0.5f);
    pDecal->SetPriority(7);
    pDecal->m_DecalValue = 3;
    pDecal->m_DecalFlag = 1;
    pDecal->SetLocked(true);

    // A marker with its values, a sound with two nodes and a point light with a second key frame.
    Editor_Marker* pMarker = doc.m_MarkerManager.CreateMarker(1, 80);
    ASSERT_NE(pMarker, nullptr);
    pMarker->SetTerrainLayer(V_TERRAIN_LAYER_TOP);
    pMarker->SetPosition(V_Vector(4, 5, 0));
    ASSERT_EQ(pMarker->GetNumProperties(), 2u);
    pMarker->GetProperties()[0].m_FloatValue = 7.25f;
    pMarker->GetProperties()[1].m_IntValue = 3;
    auto* pSound = static_cast<Editor_Sound*>(doc.m_SoundManager.CreateItem(1, 90));
    ASSERT_NE(pSound, nullptr);
    pSound->SetTerrainLayer(V_TERRAIN_LAYER_TOP);
    pSound->AddNode(V_Vector(8, 5, 0), 92);
    pSound->AddNode(V_Vector(5, 5, 0), 91);
    pSound->SetVolume(0.7f);
    Editor_Light* pLamp = doc.m_LightManager.CreatePointLight(95, V_TERRAIN_LAYER_TOP);
    ASSERT_NE(pLamp, nullptr);
    Editor_LightKeyFrame* pDusk = pLamp->AddKeyFrame(0.5f, V_COLOR_BLACK, V_Color(0xFFFF0000u));
    pDusk->m_Radius = 12.0f;
    pLamp->SetPosition(V_Vector(6, 6, 3));
    // Two trans-level cylinders, the later identifier placed first.
    for (uint32_t id : {7u, 3u})
    {
        auto* pCylinder = V_NewObject<TransLevelCylinderStruct>(V_THIS_FILE, __LINE__);
        pCylinder->m_CylinderID = id;
        pCylinder->m_Position = V_Vector(float(id), 2, -4);
        pCylinder->m_Radius = 1.5f;
        pCylinder->m_Height = 6.0f;
        pCylinder->m_IsBase = id == 7 ? 0 : 1;
        doc.m_MarkerManager.AddCylinder(pCylinder);
    }

    SaveAndOpen();

    const V_PointerList<TransLevelCylinderStruct>& cylinders = doc.m_MarkerManager.GetCylinders();
    ASSERT_EQ(cylinders.GetSize(), 2u);
    const TransLevelCylinderStruct& firstCylinder = *cylinders.GetHeadNode()->element;
    const TransLevelCylinderStruct& secondCylinder = *cylinders.GetHeadNode()->next->element;
    EXPECT_EQ(firstCylinder.m_CylinderID, 3u);
    EXPECT_EQ(secondCylinder.m_CylinderID, 7u);
    ExpectVector(secondCylinder.m_Position, V_Vector(7, 2, -4));
    EXPECT_EQ(secondCylinder.m_Radius, 1.5f);
    EXPECT_EQ(secondCylinder.m_Height, 6.0f);
    EXPECT_EQ(secondCylinder.m_IsBase, 0);
    EXPECT_EQ(firstCylinder.m_IsBase, 1);
    EXPECT_EQ(doc.m_LevelSystem.m_pTransLevelCylinderData, nullptr);

    ASSERT_EQ(doc.m_CameraPathManager.GetScenes().size(), 1u);
    EXPECT_EQ(Text(doc.m_CameraPathManager.GetScenes()[0].m_Name), u"Intro");
    EXPECT_EQ(doc.m_CameraPathManager.GetScenes()[0].m_SceneID, 9u);
    ASSERT_EQ(doc.m_CameraWaypoints.GetSize(), 1u);
    EXPECT_EQ(NameOf(*doc.m_CameraWaypoints.GetHeadNode()->element), u"Overlook");
    ExpectVector(doc.m_CameraWaypoints.GetHeadNode()->element->GetPosition(), V_Vector(5, 6, 7));
    EXPECT_EQ(light.m_DawnTime, 0.3f);
    EXPECT_EQ(light.m_DayDuration, 900.0f);
    ASSERT_EQ(sunKeys.GetSize(), 2u);
    EXPECT_EQ(sunKeys.GetFirst()->m_Color.GetPacked(), 0xFF0000FFu);
    // Key frames come back with a fresh key frame's defaults.
    EXPECT_EQ(sunKeys.GetFirst()->m_KeyFrameFlag, 100);

    auto units = ByName(Hub().m_UnitManager);
    auto buildings = ByName(Hub().m_BuildingManager);
    auto objects = ByName(Hub().m_ObjectManager);
    ASSERT_EQ(units.size(), 1u);
    ASSERT_EQ(buildings.size(), 1u);
    ASSERT_EQ(objects.size(), 3u);
    EXPECT_EQ(Hub().m_UnitManager.GetPlayerCount(3), 1u);
    EXPECT_EQ(Hub().m_BuildingManager.GetPlayerCount(3), 1u);
    EXPECT_EQ(Hub().CountForPlayer(PLACEABLE_OBJECT_TYPE_BUILDING, 3), 1u);

    const Editor_Object& knight = *units.at(u"Knight 0");
    EXPECT_EQ(knight.GetGUID(), 40u);
    EXPECT_EQ(knight.GetPlayer(), 3);
    EXPECT_EQ(knight.GetHitpoints(), 250);
    EXPECT_EQ(knight.m_UnitObjectDrop, 2);
    EXPECT_EQ(knight.m_UnitOverrideParameters, 4);
    EXPECT_TRUE(knight.m_UnitAttentionGetter);
    ExpectVector(knight.GetPosition(), V_Vector(3, 4, 0));
    float x = 0, y = 0, z = 0;
    knight.GetRotationAngles(x, y, z);
    EXPECT_FLOAT_EQ(z, 45.0f);
    // A unit is its own master whatever was stored.
    EXPECT_EQ(knight.GetGroupMasterGUID(), 40u);
    EXPECT_TRUE(knight.IsMaster());
    EXPECT_NE(knight.GetModel(), nullptr);
    EXPECT_EQ(knight.GetModelID(), 0u);

    const Editor_Object& tower = *objects.at(u"Tower");
    const Editor_Object& flag = *objects.at(u"Flag");
    EXPECT_EQ(tower.GetVariant(), 2u);
    EXPECT_EQ(tower.GetNumVariants(), 2u);
    EXPECT_EQ(tower.GetModelID(), 1u);
    EXPECT_TRUE(tower.IsPositionLocked());
    EXPECT_TRUE(flag.IsPositionLocked());
    EXPECT_EQ(tower.GetGroupMasterGUID(), 51u);
    EXPECT_FALSE(tower.IsMaster());
    EXPECT_TRUE(flag.IsMaster());
    // Joins name their partners by GUID again.
    ASSERT_EQ(tower.GetJoins().GetSize(), 1u);
    EXPECT_EQ(tower.GetJoins().GetHeadNode()->element, (Editor_ObjectJoin{2, 51}));
    EXPECT_EQ(flag.GetJoins().GetHeadNode()->element, (Editor_ObjectJoin{2, 50}));
    EXPECT_TRUE(tower.IsJoined());
    EXPECT_FALSE(tower.HasUnresolvedJoins());

    EXPECT_TRUE(flag.HasQuaternionRotation());
    EXPECT_TRUE(flag.GetRotation().IsEqual(turned, 1e-6f));
    // The flag's model row has the default scale 0.5 it was saved with.
    ExpectVector(flag.GetScale(), V_Vector(2, 3, 4));
    ExpectVector(flag.GetSecondScale(), V_Vector(0.5f, 0.5f, 0.5f));
    ExpectVector(flag.GetModel()->GetScale(), V_Vector(1, 1.5f, 2));
    EXPECT_TRUE(flag.HasBaseScale());
    EXPECT_FLOAT_EQ(flag.GetHeightOffset(), 1.5f);
    EXPECT_TRUE(flag.IsLocked());
    EXPECT_TRUE(flag.m_MissionSpecific);
    EXPECT_EQ(flag.m_TrapEntityGUID, 77u);
    EXPECT_EQ(flag.m_ObjectValues[1], 0xABCDu);
    EXPECT_EQ(flag.GetTerrainLayer(), 0u);

    EXPECT_EQ(objects.at(u"Ladder")->GetJumpLinkTarget(), 50u);

    const Editor_CameraPath* pTourBack = doc.m_CameraPathManager.FindPathByName(PathText(u"Tour"));
    ASSERT_NE(pTourBack, nullptr);
    ASSERT_EQ(pTourBack->m_NodeList.GetSize(), 2u);
    EXPECT_EQ(Text(pTourBack->m_NodeList.GetHeadNode()->element->m_ScriptName), u"Start");
    const Editor_Water* pLakeBack = doc.m_WaterManager.FindLake(9);
    ASSERT_NE(pLakeBack, nullptr);
    EXPECT_EQ(Text(pLakeBack->m_Name), u"Black Mere");
    EXPECT_EQ(pLakeBack->m_WaterLevel, -1.25f);

    ASSERT_EQ(Hub().m_EffectManager.GetNumItems(), 1u);
    const auto& effect = *static_cast<const Editor_Effect*>(Hub().FindItem(70));
    EXPECT_EQ(NameOf(effect), u"Campfire");
    EXPECT_EQ(effect.GetPlaceableType(), PLACEABLE_OBJECT_TYPE_EFFECT);
    EXPECT_EQ(effect.m_EffectIndex, 2);
    EXPECT_EQ(effect.m_SecondEffectIndex, 2);
    EXPECT_EQ(effect.GetEffectScale(), 2.5f);
    EXPECT_FLOAT_EQ(effect.GetHeightOffset(), 1.0f);
    ExpectVector(effect.GetPosition(), V_Vector(9, 9, 1));
    effect.GetRotationAngles(x, y, z);
    EXPECT_FLOAT_EQ(z, 30.0f);
    // The engine effect is the stored row's, running where the effect stands at its scale.
    ASSERT_NE(effect.GetActualEffect(), nullptr);
    const V_Effect& engineEffect = *effect.GetActualEffect();
    EXPECT_TRUE(engineEffect.IsRunning());
    EXPECT_EQ(engineEffect.m_EffectDataResourceID, 2);
    ExpectVector(engineEffect.m_Position, V_Vector(9, 9, 1));
    EXPECT_EQ(engineEffect.m_SizeScale, 2.5f);
    EXPECT_EQ(doc.m_EffectManager.GetAllEffects().GetSize(), 1u);
    ASSERT_EQ(Hub().m_DecalManager.GetNumItems(), 1u);
    const auto& decal = *static_cast<const Editor_Decal*>(Hub().FindItem(71));
    EXPECT_EQ(NameOf(decal), u"Scorch 0");
    EXPECT_EQ(decal.GetTypeIndex(), 0u);
    ExpectVector(decal.GetPosition(), V_Vector(12, 14, 0));
    ExpectVector(decal.GetScale(), V_Vector(2, 3, 1));
    decal.GetRotationAngles(x, y, z);
    EXPECT_FLOAT_EQ(z, 45.0f);
    EXPECT_EQ(decal.GetOpacity(), 0.5f);
    EXPECT_EQ(decal.GetPriority(), 7);
    EXPECT_EQ(decal.m_DecalValue, 3u);
    EXPECT_EQ(decal.m_DecalFlag, 1);
    EXPECT_TRUE(decal.IsLocked());
    EXPECT_EQ(Doc().m_LevelSystem.m_pObjectData, nullptr);
    EXPECT_EQ(Doc().m_LevelSystem.m_NumObjects, 0u);

    const Editor_Marker* pMarkerBack = doc.m_MarkerManager.FindMarker(80);
    ASSERT_NE(pMarkerBack, nullptr);
    EXPECT_EQ(pMarkerBack->GetMarkerType(), 1u);
    ASSERT_EQ(pMarkerBack->GetNumProperties(), 2u);
    EXPECT_EQ(pMarkerBack->GetProperties()[0].m_FloatValue, 7.25f);
    EXPECT_EQ(pMarkerBack->GetProperties()[1].m_IntValue, 3);
    EXPECT_EQ(pMarkerBack->GetPosition().x, 4.0f);
    ASSERT_EQ(doc.m_SoundManager.GetNumItems(), 1u);
    const auto* pSoundBack = static_cast<const Editor_Sound*>(doc.m_SoundManager.FindItem(90));
    ASSERT_NE(pSoundBack, nullptr);
    EXPECT_EQ(pSoundBack->GetVolume(), 0.7f);
    ASSERT_EQ(pSoundBack->GetNumNodes(), 2u);
    EXPECT_EQ(pSoundBack->GetNodeList().GetHeadNode()->element.m_GUID, 91u);
    EXPECT_EQ(pSoundBack->GetNodeList().GetHeadNode()->next->element.m_Position.x, 8.0f);
    ASSERT_EQ(doc.m_LightManager.GetNumItems(), 1u);
    auto* pLampBack = static_cast<Editor_Light*>(doc.m_LightManager.FindItem(95));
    ASSERT_NE(pLampBack, nullptr);
    EXPECT_EQ(pLampBack->GetPosition().y, 6.0f);
    ASSERT_EQ(pLampBack->GetKeyFrameList().GetSize(), 2u);
    const Editor_LightKeyFrame& duskBack = pLampBack->GetKeyFrameList().GetHeadNode()->next->element;
    EXPECT_EQ(duskBack.m_Time, 0.5f);
    EXPECT_EQ(duskBack.m_Color, V_Color(0xFFFF0000u));
    EXPECT_EQ(duskBack.m_Radius, 12.0f);
}

TEST_F(ObjectTransfer, RecordsThatCannotBeBuiltAsStoredAreRefusedOrMended)
{
    CMedDoc& doc = Doc();
    V_Pool<V_String> names(4, 4);
    for (const char16_t* text : {u"Tower", u"Wall"})
        names.Add(V_String(text), false);
    doc.m_LevelSystem.m_StringTable = names;
    uint32_t tower = 0;
    ASSERT_TRUE(doc.m_LevelSystem.m_StringTable.Find(V_String(u"Tower"), tower));
    doc.m_NextGUID = 100;

    struct Case
    {
        const char* what;
        uint32_t type, row, variant, guid, nameID, joints;
        const char16_t* message; // the box the import shows, or none
        bool built;
        const char16_t* name;
        uint32_t expectedVariant, expectedGUID;
    };
    const Case cases[] = {
        {"row past the table", 2, 9, 1, 5, tower, 0, u"The Tower does not exist anymore.", false, u"", 0, 5},
        {"row no longer usable", 2, kMissingRow, 1, 5, tower, 0, u"The TowerTower does not exist anymore.", false,
         u"", 0, 5},
        // Each further Tower takes the name's text once more, until it is free.
        {"variant past the event", 2, kForestRow, 7, 5, tower, 0,
         u"The Forest variant does not exist anymore - using default.", true, u"TowerTowerTower", 1, 5},
        {"GUID -1", 2, kRecordsRockRow, 1, V_MAX_ULONG, tower, 0, nullptr, true, u"TowerTowerTowerTower", 1, 101},
        {"name ID naming nothing", 2, kRecordsRockRow, 1, 6, 99, 0, nullptr, true, u"Rock 0", 1, 6},
        {"joined object", 2, kRecordsRockRow, 1, 7, tower, 1, nullptr, true, u"TowerTowerTowerTowerTower", 1, 7},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ObjectData record;
        record.m_PlaceableType = c.type;
        record.m_TypeIndex = c.row;
        record.m_ModelVariant = c.variant;
        record.m_GUID = c.guid;
        record.m_NameID = c.nameID;
        record.m_Scale = V_Vector(1, 1, 1);
        record.m_TerrainLayer = 0;
        // The stored master is taken only for an object with joins.
        record.m_IsGroupMaster = 0;
        record.m_GroupMasterGUID = 1234;
        record.AllocateJoints(c.joints);
        if (c.message != nullptr)
            VorneTest::ExpectBox(u"ZYNEditor", c.message, IDOK, MB_ICONSTOP);
        auto* pObject = V_NewObject<Editor_Object>(V_THIS_FILE, __LINE__);
        EXPECT_EQ(doc.DataToObject(nullptr, *pObject, record, true), c.built);
        if (c.built)
        {
            EXPECT_EQ(NameOf(*pObject), c.name);
            EXPECT_EQ(pObject->GetVariant(), c.expectedVariant);
            EXPECT_EQ(pObject->GetGUID(), c.expectedGUID);
            EXPECT_EQ(pObject->GetGroupMasterGUID(), c.joints > 0 ? 1234u : c.expectedGUID);
            EXPECT_EQ(pObject->IsMaster(), c.joints == 0);
            EXPECT_EQ(pObject->HasUnresolvedJoins(), c.joints > 0);
        }
        V_DeleteObject(pObject);
    }
}

TEST_F(ObjectTransfer, AJoinToAnObjectThatHasGoneIsSavedWithoutAName)
{
    Editor_Object* pTower = Place(PLACEABLE_OBJECT_TYPE_OBJECT, kRecordsRockRow, u"Tower", 50);
    pTower->AddJoin({1, 999});
    V_Pool<V_String> names(4, 4);
    names.Add(V_String(u"Tower"), false);
    V_StringTable table;
    table = names;
    ObjectData record;
    VorneTest::ExpectAssertion(u"pObject");
    Doc().ObjectToData(*pTower, record, table);
    ASSERT_EQ(record.m_NumJoints, 1u);
    EXPECT_EQ(record.m_JointIndices[0], 1u);
    EXPECT_EQ(record.m_ScriptNameIDs[0], V_MAX_ULONG);
    EXPECT_EQ(record.m_NameID, 0u);
    EXPECT_EQ(record.m_ExtraID, V_MAX_ULONG);
}

TEST_F(ObjectTransfer, GroupOperationsReachEveryMemberOncePerTick)
{
    // A chain a - b - c and a cycle d - e - d.
    Editor_Object* a = Place(PLACEABLE_OBJECT_TYPE_OBJECT, kRecordsRockRow, u"a", 1, V_Vector(0, 0, 0));
    Editor_Object* b = Place(PLACEABLE_OBJECT_TYPE_OBJECT, kRecordsRockRow, u"b", 2, V_Vector(1, 0, 0));
    Editor_Object* c = Place(PLACEABLE_OBJECT_TYPE_OBJECT, kRecordsRockRow, u"c", 3, V_Vector(2, 0, 0));
    Join(*a, *b, 0);
    Join(*b, *c, 1);
    b->SetGroupMaster(b->GetGUID());
    Hub().ClearVisitMarks();
    for (const Editor_Object* member : {a, b, c})
    {
        EXPECT_EQ(member->GetGroupMasterGUID(), 2u);
        EXPECT_EQ(member->IsMaster(), member == b);
    }
    c->SetGroupMaster(V_MAX_ULONG);
    Hub().ClearVisitMarks();
    for (const Editor_Object* member : {a, b, c})
    {
        EXPECT_EQ(member->GetGroupMasterGUID(), member->GetGUID());
        EXPECT_FALSE(member->IsMaster());
    }

    a->Translate(V_Vector(1, 2, 3));
    ExpectVector(a->GetPosition(), V_Vector(1, 2, 3));
    ExpectVector(b->GetPosition(), V_Vector(2, 2, 3));
    ExpectVector(c->GetPosition(), V_Vector(3, 2, 3));
    // Translate leaves no marks: a second move in the same tick moves again.
    c->Translate(V_Vector(-1, 0, 0));
    ExpectVector(a->GetPosition(), V_Vector(0, 2, 3));

    // Within one tick a group is locked once; the second call finds its marks and changes nothing.
    a->SetPositionLocked(true);
    a->SetPositionLocked(false);
    for (const Editor_Object* member : {a, b, c})
        EXPECT_TRUE(member->IsPositionLocked());
    Hub().ClearVisitMarks();
    a->SetPositionLocked(false);
    EXPECT_FALSE(c->IsPositionLocked());

    // A join that names a GUID twice loses both entries; the last one gone clears the joined flag.
    b->AddJoin({3, 1});
    ASSERT_EQ(b->GetJoins().GetSize(), 3u);
    b->RemoveJoin(1);
    ASSERT_EQ(b->GetJoins().GetSize(), 1u);
    EXPECT_TRUE(b->IsJoined());
    b->RemoveJoin(3);
    EXPECT_FALSE(b->IsJoined());
}

// A move carries a master's joined objects, and each master among them its own but its parent. Joins read from a
// file that would carry round a loop (two masters joined to each other, a master joined to itself, the end of a
// chain joined back to its top) are taken apart at the join that closes the loop, with one message; a chain as the
// editor joins it is left alone, and a move of any of them ends.
TEST_F(ObjectTransfer, JoinLoopsReadFromAFileAreTakenApartOnImport)
{
    NewLevel();
    CMedDoc& doc = Doc();
    struct Stored
    {
        const char16_t* name;
        uint32_t guid;
        bool master;
        uint32_t parent; // the stored group master
        std::vector<uint32_t> joins;
        std::vector<uint32_t> joinsAfter;
    };
    const Stored stored[] = {
        // Two masters, each its own group's, joined to each other.
        {u"Gate", 1, true, 1, {2}, {}},
        {u"Arch", 2, true, 2, {1}, {}},
        // A master joined to itself.
        {u"Mast", 3, true, 3, {3}, {}},
        // A chain as the editor joins it: the top, a master hung below it, and a leaf below that.
        {u"Crane", 7, true, 7, {8}, {8}},
        {u"Boom", 8, true, 7, {7, 9}, {7, 9}},
        {u"Hook", 9, false, 8, {8}, {8}},
        // The same chain whose end is a master joined back to the top.
        {u"Tower", 10, true, 10, {11, 12}, {11}},
        {u"Beam", 11, true, 10, {10, 12}, {10, 12}},
        {u"Flag", 12, true, 11, {11, 10}, {11}},
    };
    V_Pool<V_String> names(16, 16);
    for (const Stored& object : stored)
        names.Add(V_String(object.name), false);
    Level& level = doc.m_LevelSystem;
    level.m_StringTable = names;
    const auto nameID = [&](uint32_t guid)
    {
        uint32_t index = V_MAX_ULONG;
        for (const Stored& object : stored)
            if (object.guid == guid)
                EXPECT_TRUE(level.m_StringTable.Find(V_String(object.name), index));
        return index;
    };
    level.m_NumObjects = std::size(stored);
    level.m_pObjectData = V_NewArray<ObjectData>(level.m_NumObjects, V_THIS_FILE, __LINE__);
    for (uint32_t i = 0; i < level.m_NumObjects; ++i)
    {
        ObjectData& record = level.m_pObjectData[i];
        record.m_PlaceableType = PLACEABLE_OBJECT_TYPE_OBJECT;
        record.m_TypeIndex = kRecordsRockRow;
        record.m_ModelVariant = 1;
        record.m_GUID = stored[i].guid;
        record.m_NameID = nameID(stored[i].guid);
        record.m_Position = V_Vector(10.0f + 2.0f * static_cast<float>(i), 20.0f, 0.0f);
        record.m_Scale = V_Vector(1, 1, 1);
        record.m_TerrainLayer = V_TERRAIN_LAYER_TOP;
        record.m_IsGroupMaster = stored[i].master ? 1 : 0;
        record.m_GroupMasterGUID = stored[i].parent;
        record.AllocateJoints(static_cast<uint32_t>(stored[i].joins.size()));
        for (uint32_t j = 0; j < record.m_NumJoints; ++j)
        {
            // At the parent's origin: the type's model has no joints.
            record.m_JointIndices[j] = V_MAX_ULONG;
            record.m_ScriptNameIDs[j] = nameID(stored[i].joins[j]);
        }
    }
    VorneTest::ExpectBox(u"ZYNEditor", u"were taken apart; the objects stay where they are:\nArch and Gate\nMast and itself"
                                       u"\nFlag and Tower", IDOK, MB_ICONEXCLAMATION);
    doc.ImportObjectData();
    EXPECT_EQ(VorneTest::CountBoxes(u"ZYNEditor"), 1u);

    for (const Stored& object : stored)
    {
        SCOPED_TRACE(object.guid);
        Editor_Object* pObject = Hub().m_ObjectManager.FindObject(object.guid);
        ASSERT_NE(pObject, nullptr);
        std::vector<uint32_t> joins;
        for (auto* node = pObject->GetJoins().GetHeadNode(); node; node = node->next)
            joins.push_back(node->element.m_GUID);
        EXPECT_EQ(joins, object.joinsAfter);
        EXPECT_EQ(pObject->IsJoined(), !object.joinsAfter.empty());
        if (object.joinsAfter.empty())
        {
            EXPECT_TRUE(pObject->IsMaster());
            EXPECT_EQ(pObject->GetGroupMasterGUID(), object.guid);
        }
    }

    // Every top moves with what hangs below it, and the move ends (commands need a 3D view to tell).
    CRasterView view;
    doc.m_pRasterView = &view;
    for (const uint32_t top : {1u, 3u, 7u, 10u})
    {
        Editor_Object* pTop = Hub().m_ObjectManager.FindObject(top);
        pTop->SetSavedPosition(pTop->GetPosition());
        pTop->SetSavedScale(pTop->GetScale());
        pTop->SetPosition(pTop->GetPosition() + V_Vector(0, 4, 0));
        auto* pMove = V_NewObject<TransformObjectCmd>(V_THIS_FILE, __LINE__);
        pMove->Init(pTop, &doc);
        EXPECT_TRUE(doc.ExecuteCommand(pMove, false));
    }
    EXPECT_EQ(Hub().m_ObjectManager.FindObject(9)->GetPosition().y, 24.0f) << "the hook went with the crane";
    EXPECT_EQ(Hub().m_ObjectManager.FindObject(12)->GetPosition().y, 24.0f) << "the flag went with the tower";
    doc.ResetHistory(true);
    doc.m_pRasterView = nullptr;
}

TEST_F(ObjectTransfer, PropertiesFollowTheirTypeRows)
{
    Editor_Object* pRock = Place(PLACEABLE_OBJECT_TYPE_OBJECT, kRecordsRockRow, u"Rock", 1);
    pRock->SetResourceQuantity(900);
    EXPECT_EQ(pRock->GetResourceQuantity(), 500u);
    pRock->SetResourceQuantity(20);
    EXPECT_EQ(pRock->GetResourceQuantity(), 20u);
    // Without a type row the value stands.
    Editor_Object loose;
    loose.SetResourceQuantity(900);
    EXPECT_EQ(loose.GetResourceQuantity(), 900u);

    // A jump-link GUID on a type that is no jump link is not a target.
    pRock->SetJumpLinkTargetGUID(7);
    EXPECT_EQ(pRock->GetJumpLinkTarget(), V_MAX_ULONG);
    Editor_Object* pLadder = Place(PLACEABLE_OBJECT_TYPE_OBJECT, kJumpLinkRow, u"Ladder", 2);
    pLadder->SetJumpLinkTarget(V_String(u"nothing"));
    EXPECT_EQ(pLadder->GetJumpLinkTarget(), V_MAX_ULONG);

    Editor_Object* pKnight = Place(PLACEABLE_OBJECT_TYPE_UNIT, 0, u"Knight", 3);
    pKnight->SetHitpoints(1000);
    EXPECT_EQ(pKnight->GetHitpoints(), 300);
    pKnight->SetHitpoints(-1);
    EXPECT_EQ(pKnight->GetHitpoints(), -1);

    Editor_Object turning;
    turning.RotateByAngles(0, 15, 90, false);
    float x = 0, y = 0, z = 0;
    turning.GetRotationAngles(x, y, z);
    EXPECT_NEAR(x, 0.0f, 1e-3f);
    EXPECT_FLOAT_EQ(y, 15.0f);
    EXPECT_NEAR(z, 90.0f, 1e-3f);

    // The sample model's one box stands half a unit each way around (0, 0, 1); the boxes fall back to it.
    pRock->SetPosition(V_Vector(5, 6, 0));
    V_BBox box;
    pRock->GetFootprintBox(box);
    ExpectVector(box.m_Centre, V_Vector(5, 6, 0.5f));
    EXPECT_TRUE(pRock->IntersectsSegment(V_Vector(5, 6, 10), V_Vector(0, 0, -1)));
    EXPECT_FALSE(pRock->IntersectsSegment(V_Vector(7, 6, 10), V_Vector(0, 0, -1)));
}

TEST_F(ObjectTransfer, TheHubFilesFindsAndDeletesByKind)
{
    Editor_Object* pKnight = Place(PLACEABLE_OBJECT_TYPE_UNIT, 0, u"Knight", 7);
    pKnight->SetPlayer(2);
    Editor_Object* pRock = Place(PLACEABLE_OBJECT_TYPE_OBJECT, kRecordsRockRow, u"Rock", 7);
    // The object manager is searched first.
    EXPECT_EQ(Hub().FindItem(7), pRock);
    EXPECT_EQ(Hub().GetNumPlacedObjects(), 2u);
    EXPECT_EQ(Hub().GetPlaceableData(kRecordsRockRow, PLACEABLE_OBJECT_TYPE_OBJECT)->m_ResourceCapacity, 500u);
    EXPECT_EQ(Hub().GetPlaceableData(9, PLACEABLE_OBJECT_TYPE_OBJECT), nullptr);
    EXPECT_EQ(Hub().GetPlaceableData(0, PLACEABLE_OBJECT_TYPE_EFFECT), nullptr);
    EXPECT_EQ(Hub().GetMaxHealth(0, PLACEABLE_OBJECT_TYPE_UNIT), 300);
    EXPECT_EQ(Hub().GetMaxHealth(kRecordsRockRow, PLACEABLE_OBJECT_TYPE_OBJECT), -1);

    // The unit was counted for its player as filed (player 0) and leaves that count when taken out.
    EXPECT_EQ(Hub().m_UnitManager.GetPlayerCount(0), 1u);
    EXPECT_EQ(Hub().RemoveItem(7), pKnight);
    EXPECT_EQ(Hub().m_UnitManager.GetPlayerCount(2), 0u);
    Hub().AddObject(pKnight);
    EXPECT_EQ(Hub().m_UnitManager.GetPlayerCount(2), 1u);
    EXPECT_EQ(Hub().CountForPlayer(PLACEABLE_OBJECT_TYPE_UNIT, 2), 1u);
    EXPECT_EQ(Hub().CountForPlayer(PLACEABLE_OBJECT_TYPE_OBJECT, 2), 0u);

    // One selection and clipboard for every kind; a deleted item leaves both.
    Editor_Object* pBush = Place(PLACEABLE_OBJECT_TYPE_OBJECT, kRecordsRockRow, u"Bush", 9);
    Hub().SelectItem(pRock);
    Hub().SelectItem(pBush);
    Hub().Copy();
    Hub().DeleteItem(pRock);
    ASSERT_EQ(Hub().GetSelectedItems().GetSize(), 1u);
    EXPECT_EQ(Hub().GetSelectedItems().GetHeadNode()->element, pBush);
    ASSERT_EQ(Hub().GetClipboardItems().GetSize(), 1u);
    EXPECT_EQ(Hub().m_ObjectManager.GetNumItems(), 1u);
}

TEST_F(ObjectTransfer, DecalRecordsOfNoDecalTypeAreKeptAsReadAndDecalsKeepTheirDefaults)
{
    NewLevel();
    CMedDoc& doc = Doc();
    Level& level = doc.m_LevelSystem;
    V_Pool<V_String> names(4, 4);
    names.Add(V_String(u"Path"), false);
    level.m_StringTable = names;
    level.m_NumDecals = 3;
    level.m_pDecalData = V_NewArray<DecalData>(3, V_THIS_FILE, __LINE__);
    const uint32_t types[] = {V_MAX_ULONG, 1, 9};
    for (uint32_t i = 0; i < 3; ++i)
    {
        level.m_pDecalData[i].m_TypeIndex = types[i];
        level.m_pDecalData[i].m_GUID = 80 + i;
        level.m_pDecalData[i].m_Scale = V_Vector(1, 1, 1);
        level.m_pDecalData[i].m_TerrainLayer = 0;
    }
    // Row 1 is a decal the editor does not place, but it is a decal: it comes back. The others are kept as read.
    doc.ImportDecalData();
    EXPECT_EQ(Hub().m_DecalManager.GetNumItems(), 1u);
    const std::vector<MedKeptRecord<DecalData>>& kept = doc.m_KeptRecords.Get<DecalData>();
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].m_Record.m_GUID, 80u);
    EXPECT_EQ(kept[1].m_Record.m_TypeIndex, 9u);
    auto* pDecal = static_cast<Editor_Decal*>(Hub().FindItem(81));
    ASSERT_NE(pDecal, nullptr);
    EXPECT_EQ(NameOf(*pDecal), u"Path");
    // The default name it was made with is free again.
    EXPECT_EQ(Text(doc.MakeUniqueName(V_String(u"Spot Shadow"))), u"Spot Shadow 0");
    EXPECT_EQ(level.m_pDecalData, nullptr);
    EXPECT_EQ(level.m_NumDecals, 0u);

    // A new decal: opacity 0, priority 50, white and not additive; a reset restores them.
    Editor_Decal decal;
    EXPECT_EQ(decal.GetOpacity(), 0.0f);
    EXPECT_EQ(decal.GetPriority(), 50);
    EXPECT_EQ(decal.GetColor().GetPacked(), V_COLOR_WHITE.GetPacked());
    EXPECT_FALSE(decal.IsAdditive());
    decal.SetOpacity(1.5f);
    decal.SetPriority(9);
    decal.SetAdditive(true);
    Editor_Decal copy;
    copy.CopyFrom(decal);
    EXPECT_EQ(copy.GetOpacity(), 1.5f);
    EXPECT_FALSE(copy.IsAdditive());
    decal.Reset();
    EXPECT_EQ(decal.GetOpacity(), 0.0f);
    EXPECT_EQ(decal.GetPriority(), 50);
    EXPECT_FALSE(decal.IsAdditive());
}

// Stored effects start their engine effects where they stand; one stored without effect data, or with data that
// does not load, keeps none. Deleting, clearing and switching layers give back or stop what they started.
TEST_F(ObjectTransfer, StoredEffectsRunTheirEngineEffectsUntilTheyAreRemoved)
{
    CMedDoc& doc = Doc();
    Level& level = doc.m_LevelSystem;
    const struct
    {
        uint32_t dataID;
        uint32_t layer;
        V_Vector position;
        bool hasEngineEffect;
    } cases[] = {
        {0, V_TERRAIN_LAYER_TOP, V_Vector(5, 6, 1), true},
        {1, V_TERRAIN_LAYER_BOTTOM, V_Vector(7, 8, 0), true},
        {V_MAX_ULONG, V_TERRAIN_LAYER_TOP, V_Vector(1, 2, 3), false},
        {99, V_TERRAIN_LAYER_TOP, V_Vector(4, 4, 4), false},
    };
    level.m_NumEffects = std::size(cases);
    level.m_pEffectData = V_NewArray<EffectData>(level.m_NumEffects, V_THIS_FILE, __LINE__);
    for (uint32_t i = 0; i < level.m_NumEffects; ++i)
    {
        EffectData& record = level.m_pEffectData[i];
        record.m_EffectDataID = cases[i].dataID;
        record.m_TerrainLayer = cases[i].layer;
        record.m_Position = cases[i].position;
        record.m_Scale = V_Vector(1, 1, 1);
        record.m_GUID = 40 + i;
    }
    doc.ImportEffectData();
    // Data the archive lacks is noted for the open's one message, not asserted.
    EXPECT_EQ(doc.m_MissingData.GetUses(MedMissingData::kEffectData, 99), 1u);
    ASSERT_EQ(Hub().m_EffectManager.GetNumItems(), std::size(cases));
    EXPECT_EQ(level.m_pEffectData, nullptr);
    for (uint32_t i = 0; i < std::size(cases); ++i)
    {
        const auto& effect = *static_cast<const Editor_Effect*>(Hub().FindItem(40 + i));
        SCOPED_TRACE(i);
        ExpectVector(effect.GetPosition(), cases[i].position);
        ASSERT_EQ(effect.GetActualEffect() != nullptr, cases[i].hasEngineEffect);
        if (!cases[i].hasEngineEffect)
            continue;
        EXPECT_TRUE(effect.GetActualEffect()->IsRunning());
        EXPECT_EQ(effect.GetActualEffect()->m_EffectDataResourceID, static_cast<int32_t>(cases[i].dataID));
        ExpectVector(effect.GetActualEffect()->m_Position, cases[i].position);
    }
    EXPECT_EQ(doc.m_EffectManager.GetAllEffects().GetSize(), 2u);
    EXPECT_EQ(V_EffectDataManager::GetNumUsed(), 2u);

    // After the open only the edited layer's effects run; switching layers stops the one and restarts the other.
    auto* pTop = static_cast<Editor_Effect*>(Hub().FindItem(40));
    auto* pBottom = static_cast<Editor_Effect*>(Hub().FindItem(41));
    doc.m_CurrentTerrainLayer = V_TERRAIN_LAYER_TOP;
    Hub().OnTerrainLayerChanged();
    EXPECT_TRUE(pTop->GetActualEffect()->IsRunning());
    EXPECT_FALSE(pBottom->GetActualEffect()->IsRunning());
    EXPECT_FALSE(pBottom->GetActualEffect()->m_IsEnabled);
    doc.m_CurrentTerrainLayer = V_TERRAIN_LAYER_BOTTOM;
    Hub().OnTerrainLayerChanged();
    EXPECT_FALSE(pTop->GetActualEffect()->IsRunning());
    EXPECT_TRUE(pBottom->GetActualEffect()->IsRunning());
    EXPECT_TRUE(pBottom->GetActualEffect()->m_IsEnabled);
    doc.m_CurrentTerrainLayer = V_TERRAIN_LAYER_TOP;

    // A deleted effect gives its engine effect and its hold on the effect data back; so does the document's clear.
    Hub().DeleteItem(pBottom);
    EXPECT_EQ(doc.m_EffectManager.GetAllEffects().GetSize(), 1u);
    EXPECT_EQ(V_EffectDataManager::GetNumUsed(), 1u);
    Hub().DeleteItem(Hub().FindItem(42));
    EXPECT_EQ(Hub().m_EffectManager.GetNumItems(), 2u);
    Hub().Reset();
    EXPECT_EQ(doc.m_EffectManager.GetAllEffects().GetSize(), 0u);
    EXPECT_EQ(V_EffectDataManager::GetNumUsed(), 0u);

    // A document closed with effects still placed gives them back before the effect data goes.
    level.m_NumEffects = 1;
    level.m_pEffectData = V_NewArray<EffectData>(1, V_THIS_FILE, __LINE__);
    level.m_pEffectData[0].m_EffectDataID = 2;
    level.m_pEffectData[0].m_GUID = 50;
    doc.ImportEffectData();
    EXPECT_EQ(doc.m_EffectManager.GetLiveEffects().GetSize(), 1u);
    AfxGetApp()->m_pMainWnd = nullptr;
    m_Frame.SetActiveView(nullptr, FALSE);
    m_View.m_pDocument = nullptr;
    m_Doc->m_ModelMgr.Shutdown();
    m_Doc->m_LevelSystem.Shutdown();
    m_Doc.reset();
}

// A stored decal shows an engine decal filled from its row and kept in step with it; one on a layer without ground
// is kept as read. Deleting and clearing give the engine decals back.
TEST_F(ObjectTransfer, StoredDecalsShowTheirEngineDecalsUntilTheyAreRemoved)
{
    NewLevel();
    CMedDoc& doc = Doc();
    Level& level = doc.m_LevelSystem;
    level.m_NumDecals = 3;
    level.m_pDecalData = V_NewArray<DecalData>(3, V_THIS_FILE, __LINE__);
    const struct
    {
        uint32_t type;
        uint32_t layer;
        V_Vector scale;
        float opacity;
    } records[] = {
        {0, V_TERRAIN_LAYER_TOP, V_Vector(2, 3, 1), 1.5f},
        {1, V_TERRAIN_LAYER_TOP, V_Vector(0, 0, 0), -0.2f},
        {0, V_TERRAIN_LAYER_BOTTOM, V_Vector(1, 1, 1), 0.5f},
    };
    for (uint32_t i = 0; i < 3; ++i)
    {
        DecalData& record = level.m_pDecalData[i];
        record.m_TypeIndex = records[i].type;
        record.m_TerrainLayer = records[i].layer;
        record.m_Position = V_Vector(10.0f + i, 20, 0);
        record.m_Scale = records[i].scale;
        record.m_RotationAngles[2] = 90.0f;
        record.m_Opacity = records[i].opacity;
        record.m_Priority = 9;
        record.m_GUID = 30 + i;
    }
    doc.ImportDecalData();
    ASSERT_EQ(Hub().m_DecalManager.GetNumItems(), 2u);
    ASSERT_EQ(doc.m_KeptRecords.GetCount<DecalData>(), 1u);
    EXPECT_EQ(doc.m_KeptRecords.Get<DecalData>()[0].m_Record.m_GUID, 32u);
    EXPECT_EQ(doc.m_DecalManager.GetNumUsedDecals(), 2u);
    const V_Terrain* pGround = doc.m_LevelSystem.GetTerrain(V_TERRAIN_LAYER_TOP);

    // The scorch: the row's material and texture, its sizes, and the record's transform; the opacity is clamped.
    const auto& scorch = *static_cast<const Editor_Decal*>(Hub().FindItem(30));
    ASSERT_NE(scorch.GetActualDecal(), nullptr);
    const V_Decal& scorchDecal = *scorch.GetActualDecal();
    EXPECT_EQ(scorchDecal.m_pTerrain, pGround);
    EXPECT_TRUE(scorchDecal.m_IsAlwaysDrawn);
    EXPECT_NE(scorchDecal.m_hLoadedMaterial, nullptr);
    EXPECT_NE(scorchDecal.GetStageTexture(0), nullptr);
    EXPECT_EQ(scorchDecal.m_pTexCoordGenerators[0], &V_Decal::ProjectTextureCoordinates);
    EXPECT_EQ(scorchDecal.m_pPreBuildCallback, nullptr);
    EXPECT_EQ(scorchDecal.m_EndSize[0], 6.0f);
    EXPECT_EQ(scorchDecal.m_FadeOutStart, V_DECAL_NEVER);
    ExpectVector(scorchDecal.m_Position, V_Vector(10, 20, 0));
    EXPECT_EQ(scorchDecal.m_Scale.x, 2.0f);
    EXPECT_EQ(scorchDecal.m_Scale.y, 3.0f);
    EXPECT_FLOAT_EQ(scorchDecal.m_Rotation, 90.0f * PLACEABLE_DEGREES_TO_RADIANS);
    EXPECT_EQ(scorch.GetOpacity(), 1.5f);
    EXPECT_EQ(scorchDecal.m_Alpha, 1.0f);
    EXPECT_EQ(scorchDecal.m_Priority, 9);

    // The spot shadow: a material of its own and the ground's cloud stage; a stored scale of 0 stays the
    // placeable's.
    const auto& shadow = *static_cast<const Editor_Decal*>(Hub().FindItem(31));
    ASSERT_NE(shadow.GetActualDecal(), nullptr);
    const V_Decal& shadowDecal = *shadow.GetActualDecal();
    EXPECT_EQ(shadowDecal.m_hLoadedMaterial, nullptr);
    EXPECT_NE(shadowDecal.m_hMaterial, nullptr);
    EXPECT_EQ(shadowDecal.m_pPreBuildCallback, &Editor_DecalManager::SetCloudTexturePan);
    EXPECT_EQ(shadowDecal.GetStageTexture(1), level.GetCloudTexture(V_TERRAIN_LAYER_TOP));
    ExpectVector(shadow.GetScale(), V_Vector(0, 0, 0));
    EXPECT_EQ(shadowDecal.m_Scale.x, 1.0f);
    EXPECT_EQ(shadowDecal.m_Alpha, 0.0f);

    // Changes through the editor decal reach the engine decal.
    auto& moved = *static_cast<Editor_Decal*>(Hub().FindItem(30));
    moved.Translate(V_Vector(1, 1, 0));
    moved.SetColor(V_COLOR_RED);
    moved.SetAdditive(true);
    ExpectVector(scorchDecal.m_Position, V_Vector(11, 21, 0));
    EXPECT_EQ(scorchDecal.m_DiffuseColor.GetPacked(), V_COLOR_RED.GetPacked());
    EXPECT_TRUE(scorchDecal.m_IsAdditive);

    Hub().DeleteItem(&moved);
    EXPECT_EQ(doc.m_DecalManager.GetNumUsedDecals(), 1u);
    Hub().Reset();
    EXPECT_EQ(doc.m_DecalManager.GetNumUsedDecals(), 0u);
    EXPECT_EQ(doc.m_DecalManager.GetNumFreeDecals(), doc.m_DecalManager.GetMaxDecals());
}

// Stored decals drawn as the 3D view draws the document's decal layer: each row's picture lies on the ground where
// its record put it.
TEST_F(ObjectTransfer, StoredDecalsLieOnTheGroundOfTheirLayer)
{
    NewLevel();
    CMedDoc& doc = Doc();
    Level& level = doc.m_LevelSystem;
    level.m_NumDecals = 2;
    level.m_pDecalData = V_NewArray<DecalData>(2, V_THIS_FILE, __LINE__);
    const V_Vector places[] = {V_Vector(20, 34, 0), V_Vector(44, 34, 0)};
    for (uint32_t i = 0; i < 2; ++i)
    {
        DecalData& record = level.m_pDecalData[i];
        record.m_TypeIndex = i;
        record.m_TerrainLayer = V_TERRAIN_LAYER_TOP;
        record.m_Position = places[i];
        record.m_Scale = V_Vector(2, 2, 1);
        record.m_RotationAngles[2] = 30.0f;
        record.m_Opacity = 1.0f;
        record.m_Priority = 5;
        record.m_GUID = 60 + i;
    }
    doc.ImportDecalData();
    ASSERT_EQ(doc.m_DecalManager.GetNumUsedDecals(), 2u);

    V_Terrain& ground = *level.GetTerrain(V_TERRAIN_LAYER_TOP);
    const V_Vector centre(32.0f, 34.0f, 0.0f);
    const auto [bare, width] = DrawGround("decals_bare_ground", centre, doc.m_DecalManager, {});
    const auto [drawn, drawnWidth] =
        DrawGround("decals_imported_on_ground", centre, doc.m_DecalManager,
                   {static_cast<Editor_Decal*>(Hub().FindItem(60))->GetActualDecal(),
                    static_cast<Editor_Decal*>(Hub().FindItem(61))->GetActualDecal()});
    ASSERT_EQ(bare.size(), drawn.size());
    // Each decal changes the ground under its middle; the ground halfway between them stays bare.
    for (const V_Vector& place : {places[0], places[1], V_Vector(32, 34, 0)})
    {
        int32_t x = 0, y = 0;
        V_Rasterizer::GetScreenPosition(V_Vector(place.x, place.y, ground.GetHeightAt(place.x, place.y)), x, y);
        ASSERT_TRUE(x >= 0 && y >= 0 && size_t(y) * width + size_t(x) < drawn.size());
        const size_t at = size_t(y) * width + size_t(x);
        EXPECT_EQ(drawn[at] != bare[at], place.x != 32.0f) << place.x;
    }
}

namespace
{
// A shadow group that takes no shadows: what the import hands a model is all that is asked here.
class NoShadows : public V_ModelShadowGroup
{
public:
    V_ModelShadow* AddShadow(V_Model&, uint32_t, const V_ModelShadow*) override { return nullptr; }
    void RemoveShadow(V_ModelShadow*) override {}
    void SetVisible(V_ModelShadow*, bool) override {}
    bool IsVisible(const V_ModelShadow*) const override { return false; }
    void SetCast(V_ModelShadow*, bool) override {}
    bool IsCast(const V_ModelShadow*) const override { return false; }
    void SetLength(V_ModelShadow*, float) override {}
    float GetLength(const V_ModelShadow*) const override { return 0.0f; }
    void SetScale(V_ModelShadow*, const V_Vector&) override {}
    void SetPlacement(V_ModelShadow*, const V_Vector&, const V_Quat&) override {}
};
} // namespace

// An imported object of a type with a ground decal lies on it, one of a type that casts shadows joins the sun's
// shadow group, and units and buildings wear their player's team colour; deleting and clearing give the decals
// back.
TEST_F(ObjectTransfer, ImportedObjectsLieOnTheirGroundDecalsJoinTheSunsShadowsAndWearTheirTeamColours)
{
    NewLevel();
    CMedDoc& doc = Doc();
    // Types of the banner model, whose mesh shows the colours.
    const uint32_t banner = SampleModelArchives::kBannerModelID;
    EditorObjectData knight = ObjectTypeRow(u"Knight", banner, V_MAX_ULONG);
    knight.m_DecalID = 1; // the spot shadow: no material row, so one of its own
    knight.m_SpotShadowWidth = 3.0f;
    knight.m_UsesStencilShadows = true;
    Hub().m_UnitManager.SetTypeData({knight});
    EditorObjectData keep = ObjectTypeRow(u"Keep", banner, V_MAX_ULONG);
    keep.m_DecalID = 0; // the scorch, with its material row
    Hub().m_BuildingManager.SetTypeData({keep});
    Hub().m_ObjectManager.SetTypeData({ObjectTypeRow(u"Pennant", banner, V_MAX_ULONG)});
    NoShadows sunShadows;
    doc.m_LightManager.GetGlobalLight(V_TERRAIN_LAYER_TOP)->SetShadowGroup(&sunShadows);
    ASSERT_EQ(doc.m_NumEditorTeamColorDatas, 10u);
    doc.m_Players[3].m_Color = 2;
    // Past the table: the last row, which the game's eight team colours do not reach.
    doc.m_Players[4].m_Color = 42;

    Level& level = doc.m_LevelSystem;
    const struct
    {
        uint32_t type, row, player, guid;
        V_Vector position;
    } stored[] = {
        {PLACEABLE_OBJECT_TYPE_UNIT, 0, 3, 40, V_Vector(20, 30, 0)},
        {PLACEABLE_OBJECT_TYPE_BUILDING, 0, 4, 41, V_Vector(44, 30, 0)},
        {PLACEABLE_OBJECT_TYPE_OBJECT, 0, 3, 42, V_Vector(32, 20, 0)},
    };
    level.m_NumObjects = std::size(stored);
    level.m_pObjectData = V_NewArray<ObjectData>(level.m_NumObjects, V_THIS_FILE, __LINE__);
    for (uint32_t i = 0; i < level.m_NumObjects; ++i)
    {
        ObjectData& record = level.m_pObjectData[i];
        record.m_PlaceableType = stored[i].type;
        record.m_TypeIndex = stored[i].row;
        record.m_ModelVariant = 1;
        record.m_Player = stored[i].player;
        record.m_GUID = stored[i].guid;
        record.m_Position = stored[i].position;
        record.m_Scale = V_Vector(2, 2, 2);
        record.m_BaseScale = V_Vector(FLT_MAX, FLT_MAX, FLT_MAX);
        record.m_RotationAngles[2] = 90.0f;
        record.m_TerrainLayer = V_TERRAIN_LAYER_TOP;
    }
    doc.ImportObjectData();
    ASSERT_EQ(Hub().GetNumPlacedObjects(), 3u);
    EXPECT_EQ(doc.m_ObjectDecalManager.GetNumUsedDecals(), 2u);

    Editor_Object& unit = *Hub().m_UnitManager.FindObject(40);
    Editor_Object& building = *Hub().m_BuildingManager.FindObject(41);
    Editor_Object& rock = *Hub().m_ObjectManager.FindObject(42);
    ASSERT_NE(unit.GetObjectDecal(), nullptr);
    const V_Decal& shadow = *doc.m_ObjectDecalManager.GetDecal(unit.GetObjectDecal());
    EXPECT_EQ(shadow.m_hLoadedMaterial, nullptr);
    EXPECT_NE(shadow.m_hMaterial, nullptr);
    // The type's spot-shadow width takes the place of the row's end width; the height stays the row's.
    EXPECT_EQ(shadow.m_EndSize[0], 3.0f);
    EXPECT_EQ(shadow.m_EndSize[1], 2.0f);
    EXPECT_EQ(shadow.m_DiffuseColor.GetPacked(), V_COLOR_BLACK.GetPacked());
    EXPECT_EQ(shadow.m_SpecularColor.GetPacked(), V_COLOR_BLACK.GetPacked());
    EXPECT_EQ(shadow.m_Alpha, 0.5f);
    ExpectVector(shadow.m_Position, unit.GetPosition());
    EXPECT_FLOAT_EQ(shadow.m_Rotation, -90.0f * PLACEABLE_DEGREES_TO_RADIANS);
    EXPECT_EQ(shadow.m_Scale.x, unit.GetScale().x);
    EXPECT_EQ(shadow.m_Scale.y, unit.GetScale().y);
    ASSERT_NE(building.GetObjectDecal(), nullptr);
    const V_Decal& scorch = *doc.m_ObjectDecalManager.GetDecal(building.GetObjectDecal());
    EXPECT_NE(scorch.m_hLoadedMaterial, nullptr);
    EXPECT_EQ(scorch.m_EndSize[0], 6.0f);
    EXPECT_GE(scorch.m_Alpha, 0.7f);
    EXPECT_LE(scorch.m_Alpha, 0.9f);
    EXPECT_EQ(rock.GetObjectDecal(), nullptr);

    EXPECT_EQ(unit.GetModel()->GetShadowGroup(0), &sunShadows);
    EXPECT_EQ(building.GetModel()->GetShadowGroup(0), nullptr);

    const auto tint = [](const Editor_Object& object) { return object.GetModel()->GetColorData(0)->m_TintColor; };
    EXPECT_EQ(tint(unit).GetPacked(), GetTeamColor(2).GetPacked());
    EXPECT_EQ(tint(building).GetPacked(), GetTeamColor(9).GetPacked());
    // An object wears no team colour (only the opacity it starts with).
    EXPECT_EQ(tint(rock).GetPacked() & 0xFFFFFFu, V_COLOR_WHITE.GetPacked() & 0xFFFFFFu);

    // The unit's shadow changes the ground under it; the ground beside it stays as it was.
    V_Terrain& ground = *level.GetTerrain(V_TERRAIN_LAYER_TOP);
    const V_Vector centre(32.0f, 30.0f, 0.0f);
    const auto [bare, width] = DrawGround("object_decals_bare_ground", centre, doc.m_ObjectDecalManager, {});
    const auto [drawn, drawnWidth] =
        DrawGround("object_decals_under_unit_and_building", centre, doc.m_ObjectDecalManager,
                   {doc.m_ObjectDecalManager.GetDecal(unit.GetObjectDecal()),
                    doc.m_ObjectDecalManager.GetDecal(building.GetObjectDecal())});
    ASSERT_EQ(bare.size(), drawn.size());
    for (const V_Vector& place : {stored[0].position, V_Vector(32, 40, 0)})
    {
        int32_t x = 0, y = 0;
        V_Rasterizer::GetScreenPosition(V_Vector(place.x, place.y, ground.GetHeightAt(place.x, place.y)), x, y);
        ASSERT_TRUE(x >= 0 && y >= 0 && size_t(y) * width + size_t(x) < drawn.size());
        const size_t at = size_t(y) * width + size_t(x);
        EXPECT_EQ(drawn[at] != bare[at], place.x == stored[0].position.x) << place.x;
    }

    Hub().DeleteItem(&unit);
    EXPECT_EQ(doc.m_ObjectDecalManager.GetNumUsedDecals(), 1u);
    Hub().Reset();
    EXPECT_EQ(doc.m_ObjectDecalManager.GetNumUsedDecals(), 0u);
    doc.m_LightManager.GetGlobalLight(V_TERRAIN_LAYER_TOP)->SetShadowGroup(nullptr);
}

// Of two cylinders stored with one identifier the first is the marker manager's and the other is kept as read; the
// level's records are consumed, and a save writes both again.
TEST_F(ObjectTransfer, StoredCylindersOfOneIdentifierComeBackAsTheFirst)
{
    Level& level = Doc().m_LevelSystem;
    level.m_NumTransLevelCylinders = 3;
    level.m_pTransLevelCylinderData = V_NewArray<TransLevelCylinderData>(3, V_THIS_FILE, __LINE__);
    const uint32_t ids[] = {5, 2, 5};
    for (uint32_t i = 0; i < 3; ++i)
    {
        level.m_pTransLevelCylinderData[i].m_CylinderID = ids[i];
        level.m_pTransLevelCylinderData[i].m_Radius = 1.0f + float(i);
    }
    Doc().ImportTransLevelCylinders();
    const V_PointerList<TransLevelCylinderStruct>& cylinders = Doc().m_MarkerManager.GetCylinders();
    ASSERT_EQ(cylinders.GetSize(), 2u);
    EXPECT_EQ(cylinders.GetHeadNode()->element->m_CylinderID, 2u);
    EXPECT_EQ(cylinders.GetHeadNode()->next->element->m_Radius, 1.0f);
    EXPECT_EQ(level.m_pTransLevelCylinderData, nullptr);
    EXPECT_EQ(level.m_NumTransLevelCylinders, 0u);
    ASSERT_EQ(Doc().m_KeptRecords.GetCount<TransLevelCylinderData>(), 1u);

    Doc().ExportTransLevelCylinders();
    ASSERT_EQ(level.m_NumTransLevelCylinders, 3u);
    std::vector<std::pair<uint32_t, float>> stored;
    for (uint32_t i = 0; i < 3; ++i)
        stored.emplace_back(level.m_pTransLevelCylinderData[i].m_CylinderID,
                            level.m_pTransLevelCylinderData[i].m_Radius);
    EXPECT_EQ(stored, (std::vector<std::pair<uint32_t, float>>{{2, 2.0f}, {5, 1.0f}, {5, 3.0f}}));

    // Without cylinders nothing is stored.
    Doc().m_MarkerManager.Clear();
    Doc().m_KeptRecords.Clear();
    Doc().ExportTransLevelCylinders();
    EXPECT_EQ(level.m_pTransLevelCylinderData, nullptr);
    EXPECT_EQ(level.m_NumTransLevelCylinders, 0u);
}
