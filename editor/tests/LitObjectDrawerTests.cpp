// The lit-object drawer: which lights each item in view gets, and how lists of items are drawn batch by batch, on
// the headless device of eight lights with the editor's table of engine lights.

#include "DungeonFixture.h"
#include "PlacedItemsFixture.h"
#include "ScriptedMessageBoxes.h"

#include "editor/lights/Editor_ActualLightManager.h"
#include "editor/lights/Editor_LitObjectBatch.h"
#include "editor/lights/Editor_LitObjectDrawer.h"

#include "V_Cloth/V_ClothManager.h"
#include "V_Rasterizer/scene/V_ObjectSort.h"
#include "V_Rasterizer/tests/V_RasterizerTestDevice.h"
#include "v_modelsystem/instance/V_Model.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <set>
#include <vector>

using namespace MedTest;

namespace
{
using LightSet = std::set<uint16_t>;

LightSet ActiveLightIDs()
{
    V_LightHandleList active;
    active.Init(16, 16);
    V_LightManager::GetActiveLights(active);
    LightSet ids;
    for (auto* hNode = active.GetHeadNode(); hNode != nullptr; hNode = hNode->next)
        ids.insert(static_cast<Editor_ActualLight*>(hNode->element->element)->GetLightID());
    return ids;
}

LightSet LightsOf(const Editor_LitPlaceable& item)
{
    LightSet ids;
    for (auto* hNode = item.GetLightIDs().GetHeadNode(); hNode != nullptr; hNode = hNode->next)
        ids.insert(hNode->element);
    return ids;
}

// Every draw of a recording object, with the engine lights on at that moment.
struct DrawRecord
{
    const Editor_Object* pItem;
    LightSet lights;
};

// An object without a model that notes its draws.
class RecordingObject : public Editor_Object
{
public:
    explicit RecordingObject(std::vector<DrawRecord>& draws) : m_Draws(draws) {}
    void Draw() override { m_Draws.push_back({this, ActiveLightIDs()}); }

private:
    std::vector<DrawRecord>& m_Draws;
};

// Placed items and the engine's lights taken over by the editor's table, with the document's drawer started and
// installed as the 3D view's start-up does; over the placed-items fixture, or the dungeon one for rooms and caps.
template <class Placed>
class LitDrawing : public Placed
{
protected:
    using Placed::Doc;
    using Placed::Hub;

    void SetUp() override
    {
        Placed::SetUp();
        // The culler and light sorts point lights stand in, over a map of 256 units.
        Doc().m_VisibilityCuller.Init(256.0f, 256.0f, 4);
        for (V_ObjectSort& sort : Doc().m_ObjectSorts)
            sort.Init(256.0f, 256.0f, 5.0f, 512, 512);
        ASSERT_TRUE(Editor_ActualLightManager::Init());
        ASSERT_TRUE(Drawer().Init(&Doc()));
        Editor_LitPlaceable::SetLights(&Drawer());
        ASSERT_EQ(Drawer().GetMaxActiveLights(), 8u);
    }

    void TearDown() override
    {
        m_Recorded.clear();
        Editor_LitPlaceable::SetLights(nullptr);
        if (this->m_Doc)
        {
            Hub().Reset();
            Drawer().Shutdown();
        }
        Editor_ActualLightManager::Shutdown();
        Placed::TearDown();
    }

    Editor_LitObjectDrawer& Drawer() { return Doc().m_LitObjectDrawer; }

    // An enabled light of the table; a point light stands in view on its layer, as the culler files it.
    static Editor_ActualLight& Light(V_LIGHT_TYPE type, uint32_t sortKey = 0, const V_Vector& position = V_Vector(),
                                     float range = 0.0f, uint32_t layer = V_TERRAIN_LAYER_TOP)
    {
        const V_LightHandle hLight = Editor_ActualLightManager::CreateLight(type);
        EXPECT_NE(hLight, V_INVALID_HANDLE);
        auto& light = *static_cast<Editor_ActualLight*>(hLight->element);
        light.m_IsEnabled = true;
        light.m_SortKey = sortKey;
        if (type == V_LIGHT_TYPE_POINT)
        {
            light.SetTerrainLayer(layer);
            light.SetPosition(position);
            light.SetRange(range);
            Editor_ActualLightManager::m_VisibleLights.AddTail(&light);
        }
        return light;
    }

    // A banner in view: its box is a unit cube whose bottom is the position.
    Editor_Object* Banner(uint32_t guid, const V_Vector& position, uint32_t layer = V_TERRAIN_LAYER_TOP,
                          uint32_t placeableType = PLACEABLE_OBJECT_TYPE_OBJECT)
    {
        const uint32_t row = placeableType == PLACEABLE_OBJECT_TYPE_OBJECT ? uint32_t{kBannerRow} : 0u;
        Editor_Object* pObject = this->PlaceObject(placeableType, row, guid, position, layer);
        Hub().AddToVisibleList(pObject);
        return pObject;
    }

    // A model-less object that notes its draws, with the lights given.
    RecordingObject& Recorded(std::initializer_list<uint16_t> lights)
    {
        m_Recorded.push_back(std::make_unique<RecordingObject>(m_Draws));
        RecordingObject& item = *m_Recorded.back();
        item.ClearLights();
        for (uint16_t light : lights)
            item.AddLight(light);
        return item;
    }

    std::vector<DrawRecord> m_Draws;
    std::vector<std::unique_ptr<RecordingObject>> m_Recorded;
};

using LitObjectDrawing = LitDrawing<PlacedItemsFixture>;
using LitDungeonDrawing = LitDrawing<DungeonFixture>;

V_PointerList<Editor_Object> ListOf(std::initializer_list<Editor_Object*> items)
{
    V_PointerList<Editor_Object> list;
    list.Init(8, 8);
    for (Editor_Object* pItem : items)
        list.AddTail(pItem);
    return list;
}
} // namespace

// Directional lights reach everything; a point light reaches what its range meets on its own layer, and the item
// being placed on any layer.
TEST_F(LitObjectDrawing, DirectionalLightsReachEveryItemPointLightsTheirOwnLayer)
{
    GiveFlatGround(); // for the decal
    const uint16_t sun = Light(V_LIGHT_TYPE_DIRECTIONAL).GetLightID();
    Editor_ActualLight& off = Light(V_LIGHT_TYPE_DIRECTIONAL);
    off.m_IsEnabled = false;
    const uint16_t lamp = Light(V_LIGHT_TYPE_POINT, 0, V_Vector(8, 8, 4), 3.0f).GetLightID();
    Editor_ActualLight& spot = Light(V_LIGHT_TYPE_POINT, 0, V_Vector(8, 8, 4), 3.0f);
    spot.SetType(V_LIGHT_TYPE_SPOT);
    spot.m_IsEnabled = true;
    Editor_ActualLight& dark = Light(V_LIGHT_TYPE_POINT, 0, V_Vector(8, 8, 4), 3.0f);
    dark.m_IsEnabled = false;

    Editor_Object* pNear = Banner(1, V_Vector(8, 8, 2));
    Editor_Object* pBelow = Banner(2, V_Vector(8, 8, 2), V_TERRAIN_LAYER_BOTTOM);
    Editor_Object* pFar = Banner(3, V_Vector(40, 40, 2));
    Editor_Object* pUnit = Banner(4, V_Vector(9, 8, 2), V_TERRAIN_LAYER_TOP, PLACEABLE_OBJECT_TYPE_UNIT);
    Editor_Object* pKeep = Banner(5, V_Vector(7, 8, 2), V_TERRAIN_LAYER_TOP, PLACEABLE_OBJECT_TYPE_BUILDING);
    ASSERT_TRUE(Hub().SetTempObject(PLACEABLE_OBJECT_TYPE_OBJECT, kBannerRow, 1));
    auto* pTemp = dynamic_cast<Editor_Object*>(Hub().GetTempObject());
    ASSERT_NE(pTemp, nullptr);
    pTemp->SetTerrainLayer(V_TERRAIN_LAYER_BOTTOM);
    pTemp->SetPosition(V_Vector(8, 9, 2));
    // Last frame's lights go.
    pFar->AddLight(lamp);

    Drawer().AssignLights();
    const struct
    {
        const char* what;
        Editor_Object* pItem;
        LightSet lights;
    } cases[] = {
        {"in range on the light's layer", pNear, {sun, lamp}},
        {"on the other layer", pBelow, {sun}},
        {"out of range", pFar, {sun}},
        {"a unit", pUnit, {sun, lamp}},
        {"a building", pKeep, {sun, lamp}},
        {"the item being placed, on the other layer", pTemp, {sun, lamp}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(LightsOf(*c.pItem), c.lights);
        EXPECT_EQ(c.pItem->GetLightCombination(), V_INVALID_HANDLE);
    }

    // A decal being placed takes no lights, and the items in view are lit as before.
    ASSERT_TRUE(Hub().SetTempObject(PLACEABLE_OBJECT_TYPE_DECAL, 0, 0));
    Drawer().AssignLights();
    EXPECT_EQ(LightsOf(*pNear), (LightSet{sun, lamp}));
    EXPECT_EQ(LightsOf(*pBelow), LightSet{sun});
}

// The exact test is the light's range against the object's turned box: a sphere that just touches it counts. In a
// frame the light must also be in view on the object's layer and near its visibility box.
TEST_F(LitObjectDrawing, APointLightReachesAnItemWhenItsRangeTouchesTheTurnedBox)
{
    Editor_Object* pBanner = Banner(1, V_Vector(8, 8, 2));
    V_BBox box;
    pBanner->GetCollisionBox(box);
    ASSERT_EQ(box.m_HalfDims.x, 0.5f);
    ASSERT_EQ(box.m_Centre.x, 8.0f);
    const uint16_t lamp = Light(V_LIGHT_TYPE_POINT, 0, V_Vector(9.0f, 8.0f, box.m_Centre.z), 1.0f).GetLightID();
    // The face looking along x is at 8.5; the light is level with the box's centre.
    const struct
    {
        float turn; // degrees about z
        float lightX;
        float range;
        bool lit;
    } cases[] = {
        {0.0f, 10.5f, 2.0f, true},    // touches the face
        {0.0f, 10.5f, 1.999f, false}, // stops short of it
        {0.0f, 30.0f, 2.0f, false},   // far away
        {0.0f, 8.25f, 0.01f, true},   // inside the box
        {45.0f, 10.5f, 1.9f, true},   // the turned corner reaches out to 8.707
        {45.0f, 10.5f, 1.75f, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "turned " << c.turn << ", light at " << c.lightX << " range " << c.range);
        // Turned exactly: the angle setters' own rounding would move the touching face.
        V_Quat turn;
        turn.SetAxisAngleDegrees(V_Vector(0.0f, 0.0f, 1.0f), c.turn);
        pBanner->SetRotation(turn);
        pBanner->ClearLights();
        PointLightSearch search;
        search.m_Position = V_Vector(c.lightX, 8.0f, box.m_Centre.z);
        search.m_Range = c.range;
        search.m_LightID = lamp;
        Editor_LitObjectDrawer::PointLightObjectCallback(&search, pBanner);
        EXPECT_EQ(pBanner->HasLight(lamp), c.lit);
    }

    // The frame's search: the light at 9 with range 1 reaches the turned box; moved off by its range it does not.
    Drawer().AssignLights();
    EXPECT_TRUE(pBanner->HasLight(lamp));
    Editor_ActualLightManager::GetLight(lamp)->SetPosition(V_Vector(10.0f, 8.0f, box.m_Centre.z));
    Drawer().AssignLights();
    EXPECT_FALSE(pBanner->HasLight(lamp));
}

// More lights than the device lights at once: the directional ones and then the most important point lights stay,
// whatever order they come in.
TEST_F(LitObjectDrawing, AnItemKeepsTheHighestRankedLightsUpToTheDeviceMaximum)
{
    Editor_Object* pBanner = Banner(1, V_Vector(8, 8, 2));
    LightSet kept;
    for (uint32_t sortKey : {3u, 9u, 1u, 7u, 5u, 2u, 8u, 4u, 6u})
    {
        const uint16_t id = Light(V_LIGHT_TYPE_POINT, sortKey, V_Vector(8, 8, 3), 5.0f).GetLightID();
        if (sortKey >= 4)
            kept.insert(id);
    }
    kept.insert(Light(V_LIGHT_TYPE_DIRECTIONAL, 0).GetLightID());
    kept.insert(Light(V_LIGHT_TYPE_DIRECTIONAL, 0).GetLightID());
    Drawer().AssignLights();
    EXPECT_EQ(LightsOf(*pBanner), kept);
    EXPECT_EQ(pBanner->GetLightIDs().GetSize(), 8u);
}

// Batches: every item once, under exactly its own lights (a light turned on for another item would light it too,
// however far), the lights switched once per batch; the items without lights last with every light off; the
// lights on before are on again after.
TEST_F(LitObjectDrawing, ListsAreDrawnBatchByBatchAndTheLightsComeBack)
{
    std::vector<uint16_t> ids;
    for (int i = 0; i < 12; ++i)
        ids.push_back(Light(V_LIGHT_TYPE_POINT, 0, V_Vector(), 1.0f).GetLightID());
    auto& low = Recorded({ids[0], ids[1], ids[2], ids[3], ids[4], ids[5]});
    auto& high = Recorded({ids[6], ids[7], ids[8], ids[9], ids[10], ids[11]});
    auto& lowAgain = Recorded({ids[0], ids[1], ids[2], ids[3], ids[4], ids[5]});
    auto& mixed = Recorded({ids[0], ids[6]});
    auto& unlit = Recorded({});
    V_LightManager::DeactivateAllLights();
    V_LightManager::ActivateLight(V_LightManager::GetUsedLights().FindPtr(Editor_ActualLightManager::GetLight(ids[3])));
    V_LightManager::ActivateLight(V_LightManager::GetUsedLights().FindPtr(Editor_ActualLightManager::GetLight(ids[9])));
    const LightSet before = ActiveLightIDs();
    ASSERT_EQ(before.size(), 2u);

    V_PointerList<Editor_Object> items = ListOf({&unlit, &low, &high, &lowAgain, &mixed});
    Drawer().DrawLitObjects(items);

    ASSERT_EQ(m_Draws.size(), 5u);
    EXPECT_EQ(items.GetSize(), 5u) << "the caller's list stays";
    std::set<const Editor_Object*> drawn;
    for (const DrawRecord& draw : m_Draws)
    {
        EXPECT_TRUE(drawn.insert(draw.pItem).second) << "drawn once";
        EXPECT_EQ(draw.lights, LightsOf(*draw.pItem));
    }
    EXPECT_EQ(m_Draws.back().pItem, &unlit);
    EXPECT_TRUE(m_Draws.back().lights.empty());
    EXPECT_EQ(unlit.GetLightCombination(), V_INVALID_HANDLE);
    EXPECT_EQ(low.GetLightCombination(), lowAgain.GetLightCombination());
    // A batch per combination; the two items of one combination come together.
    EXPECT_EQ(Drawer().GetBatchManager().GetNumBatches(), 3u);
    uint32_t runs = 0;
    for (size_t i = 0; i + 1 < m_Draws.size(); ++i)
        if (i == 0 || m_Draws[i].lights != m_Draws[i - 1].lights)
            ++runs;
    EXPECT_EQ(runs, 3u);
    EXPECT_EQ(ActiveLightIDs(), before);

    // An empty list leaves the lights alone, even lights no call saved.
    V_LightManager::ActivateLight(V_LightManager::GetUsedLights().FindPtr(Editor_ActualLightManager::GetLight(ids[0])));
    const LightSet lit = ActiveLightIDs();
    V_PointerList<Editor_Object> none = ListOf({});
    m_Draws.clear();
    Drawer().DrawLitUnits(none);
    EXPECT_TRUE(m_Draws.empty());
    EXPECT_EQ(ActiveLightIDs(), lit);
}

// Unbatched, as the item being placed is drawn: each item under exactly its own lights.
TEST_F(LitObjectDrawing, WithoutBatchDrawingEachItemHasExactlyItsOwnLights)
{
    std::vector<uint16_t> ids;
    for (int i = 0; i < 4; ++i)
        ids.push_back(Light(V_LIGHT_TYPE_POINT, 0, V_Vector(), 1.0f).GetLightID());
    auto& a = Recorded({ids[0], ids[1]});
    auto& b = Recorded({ids[1], ids[2]});
    auto& c = Recorded({});
    V_LightManager::DeactivateAllLights();
    V_LightManager::ActivateLight(V_LightManager::GetUsedLights().FindPtr(Editor_ActualLightManager::GetLight(ids[3])));

    Drawer().m_bBatchDrawing = false;
    V_PointerList<Editor_Object> items = ListOf({&a, &b, &c});
    Drawer().DrawLitObjects(items);
    Drawer().m_bBatchDrawing = true;

    ASSERT_EQ(m_Draws.size(), 3u);
    EXPECT_EQ(m_Draws[0].pItem, &a);
    EXPECT_EQ(m_Draws[0].lights, (LightSet{ids[0], ids[1]}));
    EXPECT_EQ(m_Draws[1].lights, (LightSet{ids[1], ids[2]}));
    EXPECT_TRUE(m_Draws[2].lights.empty());
    EXPECT_EQ(ActiveLightIDs(), LightSet{ids[3]});
}

// A batch draws the objects it serves and takes them off the list, so two batches serving one combination draw
// its objects once; an object without a combination stays.
TEST_F(LitObjectDrawing, TheFirstBatchThatServesAnObjectDrawsIt)
{
    const uint16_t lamp = Light(V_LIGHT_TYPE_POINT, 0, V_Vector(), 1.0f).GetLightID();
    auto& lit = Recorded({lamp});
    auto& unlit = Recorded({});
    ASSERT_TRUE(lit.UpdateLightCombination());
    ASSERT_TRUE(unlit.UpdateLightCombination());
    Editor_LitObjectBatchManager& batches = Drawer().GetBatchManager();
    batches.FreeAllBatches();
    for (int i = 0; i < 2; ++i)
    {
        V_LitLeafNodeBatch* pBatch = batches.GetBatch(batches.CreateBatch());
        ASSERT_NE(pBatch, nullptr);
        pBatch->AddLight(lamp);
        pBatch->AddLightCombination(lit.GetLightCombination());
        EXPECT_TRUE(Editor_LitObjectBatch(*pBatch).Contains(&lit));
        EXPECT_FALSE(Editor_LitObjectBatch(*pBatch).Contains(&unlit));
    }
    V_PointerList<Editor_Object> items = ListOf({&unlit, &lit});
    batches.DrawBatches(items, &Doc());
    ASSERT_EQ(m_Draws.size(), 1u);
    EXPECT_EQ(m_Draws[0].pItem, &lit);
    EXPECT_EQ(m_Draws[0].lights, LightSet{lamp});
    ASSERT_EQ(items.GetSize(), 1u);
    EXPECT_EQ(items.GetHeadNode()->element, &unlit);
}

// What the drawn models queued is flushed after each batch while object models are shown, and only then.
TEST_F(LitObjectDrawing, TheMeshDrawerIsFlushedOnlyWhileObjectModelsAreShown)
{
    Light(V_LIGHT_TYPE_DIRECTIONAL);
    Editor_Object* pBanner = Banner(1, V_Vector(8, 8, 2));
    Editor_Object* pOther = Banner(2, V_Vector(9, 8, 2));
    Drawer().AssignLights();
    V_MeshDrawer& meshes = Doc().m_ModelMgr.GetMeshDrawer();
    for (const bool batched : {true, false})
        for (const bool shown : {true, false})
        {
            SCOPED_TRACE(testing::Message() << (batched ? "batched" : "unbatched") << (shown ? ", shown" : ""));
            Doc().m_ShowObjectModels = shown;
            Drawer().m_bBatchDrawing = batched;
            V_PointerList<Editor_Object> items = ListOf({pBanner, pOther});
            ASSERT_TRUE(V_Rasterizer::BeginScene());
            Drawer().DrawLitObjects(items);
            EXPECT_EQ(meshes.GetNumDrawings() == 0, shown);
            Doc().m_ModelMgr.FlushDrawer();
            V_Rasterizer::EndScene();
        }
    Doc().m_ShowObjectModels = true;
    Drawer().m_bBatchDrawing = true;
}

// The pool keeps its batches: the batch freed last is made first again, and a seventeenth batch alive at once takes
// a second block of sixteen.
// The cloths queued while the objects were drawn are drawn with them only while both models and cloth are shown;
// otherwise they stay queued.
TEST_F(LitObjectDrawing, QueuedClothIsDrawnOnlyWhileObjectModelsAndClothAreShown)
{
    const bool started = !V_ClothManager::IsInitialized();
    if (started)
        V_ClothManager::Init(V_INVALID_HANDLE, V_INVALID_HANDLE);
    V_ClothCreationProperties grid;
    grid.m_ClothColumns = 3;
    grid.m_ClothRows = 3;
    V_ClothClass* pCloth = V_ClothManager::CreateCloth(grid);
    ASSERT_NE(pCloth, nullptr);
    Light(V_LIGHT_TYPE_DIRECTIONAL);
    Editor_Object* pBanner = Banner(1, V_Vector(8, 8, 2));
    Drawer().AssignLights();
    for (const bool batched : {true, false})
        for (const bool models : {true, false})
            for (const bool cloth : {true, false})
            {
                SCOPED_TRACE(testing::Message() << (batched ? "batched" : "unbatched") << (models ? ", models" : "")
                                                << (cloth ? ", cloth" : ""));
                Doc().m_ShowObjectModels = models;
                Doc().m_ShowCloth = cloth;
                Drawer().m_bBatchDrawing = batched;
                V_ClothManager::QueueCloth(pCloth);
                V_PointerList<Editor_Object> items = ListOf({pBanner});
                ASSERT_TRUE(V_Rasterizer::BeginScene());
                Drawer().DrawLitObjects(items);
                EXPECT_EQ(V_ClothManager::GetQueuedCount(), models && cloth ? 0u : 1u);
                Doc().m_ModelMgr.FlushDrawer();
                V_Rasterizer::EndScene();
                // Empties the queue for the next case.
                V_ClothManager::EnableDrawing(false);
                V_ClothManager::EnableDrawing(true);
            }
    Doc().m_ShowObjectModels = true;
    Doc().m_ShowCloth = true;
    Drawer().m_bBatchDrawing = true;
    V_ClothManager::DestroyCloth(pCloth);
    if (started)
        V_ClothManager::Shutdown();
}

TEST(LitObjectBatchPool, FreedBatchesAreReusedAndTheSeventeenthTakesASecondBlock)
{
    V_LitLeafNodeDrawer switches;
    Editor_LitObjectBatchManager batches;
    ASSERT_TRUE(batches.Init(&switches));
    std::vector<Editor_LitObjectBatchHandle> made;
    for (int i = 0; i < 3; ++i)
    {
        made.push_back(batches.CreateBatch());
        batches.GetBatch(made.back())->AddLight(static_cast<uint16_t>(i));
    }
    EXPECT_EQ(batches.m_Batches.GetHeadNode(), made[0]) << "in the order made";
    batches.FreeAllBatches();
    EXPECT_EQ(batches.GetNumBatches(), 0u);
    const Editor_LitObjectBatchHandle again = batches.CreateBatch();
    EXPECT_EQ(again, made[2]);
    EXPECT_EQ(batches.GetBatch(again)->m_LightIDs.GetSize(), 0u) << "a reused batch starts empty";

    batches.FreeAllBatches();
    for (int i = 0; i < 16; ++i)
        batches.CreateBatch();
    EXPECT_EQ(batches.m_Batches.GetNumBlocks(), 1u);
    batches.CreateBatch();
    EXPECT_EQ(batches.m_Batches.GetNumBlocks(), 2u);
    EXPECT_EQ(batches.GetNumBatches(), 17u);
    batches.Shutdown();
}

// Two banners seen from above under a dim white sun; a red point light of the top layer stands over the first. The
// second, on the other layer, is as near to it but gets only the sun.
TEST_F(LitObjectDrawing, ARedPointLightReddensOnlyTheBannerOfItsLayer)
{
    Editor_ActualLight& sun = Light(V_LIGHT_TYPE_DIRECTIONAL);
    sun.SetDirection(V_Vector(0.0f, 0.0f, -1.0f));
    sun.m_Diffuse = V_Color(0.45f, 0.45f, 0.45f, 1.0f);
    Editor_ActualLight& lamp = Light(V_LIGHT_TYPE_POINT, 0, V_Vector(6.5f, 8.0f, 5.0f), 8.0f);
    lamp.m_Diffuse = V_Color(1.0f, 0.0f, 0.0f, 1.0f);
    lamp.m_Attenuation0 = 1.0f;
    Editor_Object* pAbove = Banner(1, V_Vector(6, 8, 2));
    Editor_Object* pBelow = Banner(2, V_Vector(10, 8, 2), V_TERRAIN_LAYER_BOTTOM);
    // The sample mesh has no colours of its own: white ones, so that the lights' colours show.
    for (Editor_Object* pBanner : {pAbove, pBelow})
    {
        pBanner->GetModel()->CreateDiffuseBuffers(-1, true);
        pBanner->GetModel()->SetColor(1, V_ColorFloat(1.0f, 1.0f, 1.0f, 1.0f), true);
    }
    Drawer().AssignLights();
    ASSERT_TRUE(pAbove->HasLight(lamp.GetLightID()));
    ASSERT_FALSE(pBelow->HasLight(lamp.GetLightID()));

    LookDownAt(V_Vector(8, 8, 2), 12.0f);
    V_Rasterizer::SetClearColor(V_COLOR_BLACK);
    ASSERT_TRUE(V_Rasterizer::BeginScene());
    V_Rasterizer::ClearBuffers(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER);
    V_Rasterizer::EnableLighting(true);
    V_Rasterizer::EnableZBuffer(true);
    V_Rasterizer::EnableZWrites(true);
    V_Rasterizer::EnableAlphaBlend(false);
    V_Rasterizer::EnableAlphaTest(false);
    V_Rasterizer::SetDefaultMaterial();
    V_LightManager::DeactivateAllLights();
    V_PointerList<Editor_Object> items = ListOf({pAbove, pBelow});
    Drawer().DrawLitObjects(items);
    V_Rasterizer::EndScene();
    DrawnFrame frame;
    frame.pixels = VorneTest::FrameBufferPixels(V_Rasterizer::GetDirect3DDevice(), frame.width, frame.height);
    VorneTest::SaveFramePng("lit-objects-red-point-light", frame.width, frame.height,
                            reinterpret_cast<const uint8_t*>(frame.pixels.data()), static_cast<size_t>(frame.width) * 4);

    // The top faces' middles, in B, G, R, A order.
    const auto colourAt = [&frame](const V_Vector& point) {
        int32_t x = 0, y = 0;
        V_Rasterizer::GetScreenPosition(point, x, y);
        EXPECT_TRUE(frame.Holds(x, y));
        return frame.Holds(x, y) ? frame.At(x, y) : DWORD{0};
    };
    const DWORD above = colourAt(V_Vector(6, 8, 3.5f));
    const DWORD below = colourAt(V_Vector(10, 8, 3.5f));
    const auto red = [](DWORD c) { return int((c >> 16) & 0xFF); };
    const auto green = [](DWORD c) { return int((c >> 8) & 0xFF); };
    EXPECT_GT(red(above), green(above) + 60) << std::hex << above;
    EXPECT_GT(green(below), 20) << std::hex << below;
    EXPECT_LT(std::abs(red(below) - green(below)), 12) << std::hex << below;
}

// The object managers' search of their items in view: on the layer asked for, with a visibility box that meets the
// box given.
TEST_F(LitObjectDrawing, AManagerCollectsItsItemsInViewThatMeetABoxOnTheLayer)
{
    Editor_Object* pNear = Banner(1, V_Vector(8, 8, 2));
    Banner(2, V_Vector(20, 8, 2));
    Editor_Object* pBelow = Banner(3, V_Vector(8, 8, 2), V_TERRAIN_LAYER_BOTTOM);
    PlaceObject(PLACEABLE_OBJECT_TYPE_OBJECT, kBannerRow, 4, V_Vector(9, 8, 2)); // placed, not in view
    V_BBox query;
    query.Reset();
    query.SetCenter(V_Vector(9.0f, 8, 3));
    query.SetHalfDims(V_Vector(1, 1, 1));
    const struct
    {
        uint32_t layer;
        Editor_Object* pFound;
    } cases[] = {{V_TERRAIN_LAYER_TOP, pNear}, {V_TERRAIN_LAYER_BOTTOM, pBelow}};
    for (const auto& c : cases)
    {
        V_PointerList<Editor_Object> found = ListOf({});
        Hub().m_ObjectManager.CollectVisibleInBox(query, c.layer, found);
        ASSERT_EQ(found.GetSize(), 1u) << c.layer;
        EXPECT_EQ(found.GetHeadNode()->element, c.pFound);
    }
}

// Rooms and caps in view are lit through the objects they show, as units and objects are: every directional light,
// and a point light of their own layer whose range meets them.
TEST_F(LitDungeonDrawing, RoomsAndCapsInViewTakeTheLightsThatReachThem)
{
    const uint16_t sun = Light(V_LIGHT_TYPE_DIRECTIONAL).GetLightID();
    const uint16_t lamp = Light(V_LIGHT_TYPE_POINT, 0, V_Vector(8, 8, 4), 3.0f).GetLightID();
    Editor_DungeonRoom* pNear = AddRoom(101, V_Vector(8, 8, 2));
    Editor_DungeonRoom* pBelow =
        AddRoom(102, V_Vector(8, 8, 2), 0.0f, kOtherDungeon, kCryptHallVariant, V_TERRAIN_LAYER_BOTTOM);
    Editor_DungeonRoom* pFar = AddRoom(103, V_Vector(200, 200, 2), 0.0f, kOtherDungeon);
    ASSERT_TRUE(pNear != nullptr && pBelow != nullptr && pFar != nullptr);
    Editor_DungeonRoomCap& nearCap = Cap(*pNear, kEastJoint);
    Editor_DungeonRoomCap& farCap = Cap(*pFar, kEastJoint);
    ASSERT_TRUE(nearCap.m_pCapObject != nullptr && farCap.m_pCapObject != nullptr);
    for (Editor_Placeable* pPiece : std::initializer_list<Editor_Placeable*>{pNear, pBelow, pFar, &nearCap, &farCap})
        Dungeons().AddToVisibleList(pPiece);
    // Last frame's lights go.
    pFar->GetRoomObject()->AddLight(lamp);

    Drawer().AssignLights();
    const struct
    {
        const char* what;
        Editor_Object* pItem;
        LightSet lights;
    } cases[] = {
        {"a room in range on the light's layer", pNear->GetRoomObject(), {sun, lamp}},
        {"a room on the other layer", pBelow->GetRoomObject(), {sun}},
        {"a room out of range", pFar->GetRoomObject(), {sun}},
        {"a cap in range", nearCap.m_pCapObject, {sun, lamp}},
        {"a cap out of range", farCap.m_pCapObject, {sun}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(LightsOf(*c.pItem), c.lights);
    }
}
