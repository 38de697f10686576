/*
 * Places items of several kinds in a document with up to two ground layers, runs whole-document
 * operations of CMedDoc on them and compares the result with heights, counts and text worked out
 * by hand. The operations are seating on the ground, deleting a layer, offsetting a layer, writing
 * statistics and copying the selection. The fixture fills the type tables first, because the Place
 * helpers name a type by its row index and fail without the row. The helpers give each item its
 * GUID, layer and position, so a test can tell from the GUID or the layer what should have
 * happened to it. State is shared through the one document, so steps within a test build on each
 * other and expected assertions and boxes are announced before the call that raises them.
 */
#include "MarkupFixture.h"

#include "editor/cameras/Editor_CameraBoundaryManager.h"
#include "editor/lakes/Editor_Water.h"
#include "editor/lakes/Editor_WaterManager.h"
#include "editor/lights/Editor_Light.h"
#include "editor/lights/Editor_LightManager.h"
#include "editor/markup/Editor_Marker.h"
#include "editor/markup/Editor_MarkerManager.h"
#include "editor/objects/Editor_Decal.h"
#include "editor/objects/Editor_Effect.h"
#include "editor/objects/Editor_Object.h"
#include "editor/objects/Editor_PlaceableObjectsManager.h"
#include "editor/placeables/Editor_ModelMgr.h"
#include "editor/sounds/Editor_Sound.h"
#include "editor/sounds/Editor_SoundManager.h"
#include "editor/terrain/Editor_TerrainManager.h"
#include "game/WalkableMesh.h"

#include "mfc/dialogs/AfxDialogAnswers.h"
#include "mfc/dialogs/CFileDialog.h"
#include "sampledata/models/MeshFileWriter.h"

#include "V_Effects/V_EffectManager.h"
#include "V_HyperTerrain/V_HyperTerrain2.h"
#include "V_Standard/files/V_File.h"
#include "V_Standard/system/V_MemoryManager.h"
#include "v_modelsystem/data/V_MeshData.h"

#include "Win32TestFolder.h"
#include "win32/Win32Path.h"

#include <cfloat>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace MedTest;

namespace
{
// Ground of the top layer rises with x; the bottom layer lies flat 30 below the origin.
float TopGround(float x, float)
{
    // Only x counts. The slope gives each x its own height, so an item seated at the wrong spot
    // shows up: x = 2 gives 2.0, x = 8 gives 5.0 and x = 13 gives 7.5.
    return 1.0f + 0.5f * x;
}
// Must match what GiveBothLayers builds: a height function of 0 on a terrain whose origin lies at
// this z.
constexpr float kBottomGround = -30.0f;

// Builds one row of a type table. A row with present set to false still takes up an index in the
// table, but the statistics leave it out.
EditorObjectData TypeRow(const char16_t* name, const char16_t* enumName, uint32_t modelID, bool present = true)
{
    EditorObjectData row;
    row.m_Name = name;
    row.m_EnumName = enumName;
    row.m_IsPresent = present;
    row.m_ModelID = modelID;
    row.m_ModelEventID = V_MAX_ULONG;
    return row;
}

// A document with ground on both layers and the placeable kinds of every manager ready to be placed.
class PlaceableServices : public MarkupFixture
{
protected:
    void SetUp() override
    {
        // The base class goes first, since the steps below work on the document through Doc() and
        // Hub().
        MarkupFixture::SetUp();
        // A removed layer's markers go through their delete commands, which the 3D view's document runs.
        GiveRasterView();
        // A failed assertion here leaves SetUp at once and GoogleTest skips the test body, but
        // TearDown still runs.
        ASSERT_TRUE(Hub().IsInitialised());
        // The effect system as the 3D view's first update starts it, and the decal managers of a new level.
        StartEffectSystem();
        Doc().InitDecalManagers();
        // The order of the rows is part of the contract with the tests, which pass row indices to
        // Place.
        Hub().m_UnitManager.SetTypeData({TypeRow(u"Knight", u"UNIT_KNIGHT", 0)});
        // Ruin is marked as not present and sits between the two others, so Tower keeps index 2.
        // The statistics test relies on this gap: it expects lines for Keep and Tower and none for
        // Ruin.
        Hub().m_BuildingManager.SetTypeData({TypeRow(u"Keep", u"BUILDING_KEEP", 1),
                                             TypeRow(u"Ruin", u"BUILDING_RUIN", 1, false),
                                             TypeRow(u"Tower", u"BUILDING_TOWER", 1)});
        Hub().m_ObjectManager.SetTypeData({TypeRow(u"Rock", u"OBJECT_ROCK", 1), TypeRow(u"Tree", u"OBJECT_TREE", 0)});
    }

    // Clears the placed items while the document still exists, then hands over to the base class.
    void TearDown() override
    {
        // TearDown also runs after a SetUp that stopped early, when there may be no document to
        // reset.
        if (m_Doc)
            Hub().Reset();
        // The answer set by a test captures that test's local variables by reference. They are
        // gone by now, so the callback must not stay installed for a later dialog.
        AfxSetFileDialogAnswer(nullptr);
        MarkupFixture::TearDown();
    }

    // Both layers get the same extent, so one x and y can be used on either. They differ in
    // height: the top slopes from 1 upwards, the bottom is level at kBottomGround.
    void GiveBothLayers()
    {
        GiveGround(V_TERRAIN_LAYER_TOP, 16.0f, TopGround);
        GiveGround(
            V_TERRAIN_LAYER_BOTTOM, 16.0f, [](float, float) { return 0.0f; }, V_Vector(0, 0, kBottomGround));
    }

    // The expected ground height, worked out from the formulas and not asked of the terrain
    // manager, so that an error in the terrain lookup cannot hide itself.
    static float Ground(uint32_t layer, float x, float y)
    {
        return layer == V_TERRAIN_LAYER_TOP ? TopGround(x, y) : kBottomGround;
    }

    Editor_PlaceableObjectsManager& Hub() { return Doc().m_EditorObjectManager; }

    // A unit, building or object of the row as the import builds it, named after its type and filed in the hub.
    Editor_Object* Place(uint32_t placeableType, uint32_t row, uint32_t guid, const V_Vector& position,
                         uint32_t layer = V_TERRAIN_LAYER_TOP, int32_t player = 0)
    {
        // Goes through the record and DataToObject instead of setting the object up by hand, so
        // the object passes the document's own conversion.
        ObjectData record;
        record.m_PlaceableType = placeableType;
        record.m_TypeIndex = row;
        record.m_ModelVariant = 1;
        record.m_Position = position;
        record.m_Scale = V_Vector(1, 1, 1);
        record.m_BaseScale = V_Vector(FLT_MAX, FLT_MAX, FLT_MAX);
        record.m_TerrainLayer = layer;
        record.m_GUID = guid;
        // The record holds the player unsigned, while the parameter is signed.
        record.m_Player = static_cast<uint32_t>(player);
        auto* pObject = V_NewObject<Editor_Object>(V_THIS_FILE, __LINE__);
        // EXPECT and not ASSERT, because GoogleTest's ASSERT macros return without a value and
        // cannot be used in a function that returns one. The same holds for the other Place
        // helpers.
        EXPECT_TRUE(Doc().DataToObject(nullptr, *pObject, record, false));
        // The name has to be registered as used, because the layer test checks that deleting the
        // item frees it. Units of row 0 become "Knight 0", "Knight 1" and so on in the order they
        // are placed.
        pObject->SetName(Doc().MakeUniqueName(Hub().GetPlaceableData(row, placeableType)->m_Name));
        Hub().AddObject(pObject);
        return pObject;
    }

    // Creates an effect of type 2, which the statistics list as EFFECT_FIREWORKS, the third row.
    Editor_Effect* PlaceEffect(uint32_t guid, const V_Vector& position, uint32_t layer)
    {
        auto* pEffect = static_cast<Editor_Effect*>(Hub().m_EffectManager.CreateItem(2, guid));
        pEffect->SetTerrainLayer(layer);
        // The qualified name calls the base class's SetPosition directly, without virtual dispatch
        // to a version in a derived class.
        pEffect->Editor_Placeable::SetPosition(position);
        return pEffect;
    }

    // Creates a decal of type 0, counted as DECAL_SCORCH in the statistics. The layer is handed
    // over at creation, unlike the effect, marker and sound, which get theirs afterwards.
    Editor_Decal* PlaceDecal(uint32_t guid, const V_Vector& position, uint32_t layer)
    {
        Editor_Decal* pDecal = Hub().m_DecalManager.CreateDecal(0, guid, layer);
        EXPECT_NE(pDecal, nullptr);
        pDecal->SetPosition(position);
        return pDecal;
    }

    Editor_Marker* PlaceMarker(uint32_t type, uint32_t guid, const V_Vector& position, uint32_t layer)
    {
        Editor_Marker* pMarker = Doc().m_MarkerManager.CreateMarker(type, guid);
        EXPECT_NE(pMarker, nullptr);
        pMarker->SetTerrainLayer(layer);
        pMarker->SetPosition(position);
        return pMarker;
    }

    // A sound of two nodes, the first at the position and the second two units further in x.
    Editor_Sound* PlaceSound(uint32_t guid, const V_Vector& position, uint32_t layer)
    {
        // One call uses up three GUIDs: guid for the sound, guid + 1 and guid + 2 for its nodes.
        // Callers that count GUIDs upwards must therefore advance by 3.
        auto* pSound = static_cast<Editor_Sound*>(Doc().m_SoundManager.CreateItem(1, guid));
        EXPECT_NE(pSound, nullptr);
        pSound->SetTerrainLayer(layer);
        pSound->AddNode(position, guid + 1);
        // The second node has a different x so that on the sloping top layer it needs another
        // height than the first, 1.0 higher. Seating both nodes at one height would be noticed.
        pSound->AddNode(V_Vector(position.x + 2.0f, position.y, position.z), guid + 2);
        pSound->SetPosition(position);
        return pSound;
    }

    Editor_Light* PlaceLight(uint32_t guid, const V_Vector& position, uint32_t layer)
    {
        Editor_Light* pLight = Doc().m_LightManager.CreatePointLight(guid, layer);
        EXPECT_NE(pLight, nullptr);
        pLight->SetPosition(position);
        return pLight;
    }


    bool NameInUse(const char16_t* name)
    {
        // Find demands a place for the index it found; only its return value matters here.
        uint32_t index = 0;
        return Doc().m_UsedNames.Find(PathText(name), index);
    }
};

// An item of one kind on a layer.
struct PlacedItem
{
    // Besides labelling failures, this decides whether pItem may be cast to Editor_Sound to reach
    // its nodes, so the text "sound" must be kept for sounds alone.
    const char* kind;
    // A borrowed pointer. It must not be used after the managers have been reset or the item's
    // layer deleted.
    Editor_Placeable* pItem;
    // The layer asked for when the item was placed, kept apart from the item so that the expected
    // value does not depend on what the item itself reports.
    uint32_t layer;
};

// Gives for example "unit on layer 0", to tell apart the items that share one loop of checks.
std::string Describe(const PlacedItem& item)
{
    return std::string(item.kind) + " on layer " + std::to_string(item.layer);
}
} // namespace

// Each item starts at z = 50, far above both grounds, so a correct height can only come from the
// seating. Seating on the wrong layer would miss by more than 30.
TEST_F(PlaceableServices, DropSeatsEveryKindOnTheGroundOfItsOwnLayer)
{
    GiveBothLayers();
    CMedDoc& doc = Doc();
    std::vector<PlacedItem> items;
    uint32_t guid = 100;
    for (uint32_t layer : {V_TERRAIN_LAYER_TOP, V_TERRAIN_LAYER_BOTTOM})
    {
        // The rows of the two layers are one unit apart in y, 3 and 4, and the items of a row are
        // spread along x so that on the slope each kind has its own target height.
        const float y = 3.0f + static_cast<float>(layer);
        items.push_back({"unit", Place(PLACEABLE_OBJECT_TYPE_UNIT, 0, guid++, V_Vector(2, y, 50), layer), layer});
        items.push_back(
            {"building", Place(PLACEABLE_OBJECT_TYPE_BUILDING, 0, guid++, V_Vector(4, y, 50), layer), layer});
        items.push_back({"object", Place(PLACEABLE_OBJECT_TYPE_OBJECT, 0, guid++, V_Vector(6, y, 50), layer), layer});
        items.push_back({"effect", PlaceEffect(guid++, V_Vector(8, y, 50), layer), layer});
        items.push_back({"decal", PlaceDecal(guid++, V_Vector(10, y, 50), layer), layer});
        items.push_back({"light", PlaceLight(guid++, V_Vector(12, y, 50), layer), layer});
        items.push_back({"marker", PlaceMarker(1, guid++, V_Vector(13, y, 50), layer), layer});
        items.push_back({"sound", PlaceSound(guid, V_Vector(5, y + 4.0f, 50), layer), layer});
        // The sound took three GUIDs: itself and two nodes. With seven single items before it, a
        // layer uses ten, so the top layer takes 100 to 109 and the bottom 110 to 119.
        guid += 3;
    }
    // A building that stands a little above the ground keeps its offset.
    Editor_Object* pRaised = Place(PLACEABLE_OBJECT_TYPE_BUILDING, 2, guid++, V_Vector(7, 9, 50));
    pRaised->SetHeightOffset(1.5f);

    doc.DropAllPlaceablesToTerrain();

    for (const PlacedItem& item : items)
    {
        SCOPED_TRACE(Describe(item));
        const V_Vector& position = item.pItem->GetPosition();
        // The target is computed from the x and y the item has now. On the top layer the unit at x
        // = 2 must stand at 2.0 and the marker at x = 13 at 7.5; on the bottom every kind must
        // stand at -30.
        EXPECT_NEAR(position.z, Ground(item.layer, position.x, position.y), 1e-4f);
    }
    // The ground at x = 7 is 1 + 3.5 = 4.5, and the offset of 1.5 brings the building to 6.0.
    EXPECT_NEAR(pRaised->GetPosition().z, TopGround(7, 9) + 1.5f, 1e-4f);
    // Every node of a sound stands on the ground too.
    for (const PlacedItem& item : items)
        if (std::string(item.kind) == "sound")
            for (auto* node = static_cast<Editor_Sound*>(item.pItem)->GetNodeList().GetHeadNode(); node;
                 node = node->next)
                EXPECT_NEAR(node->element.m_Position.z,
                            Ground(item.layer, node->element.m_Position.x, node->element.m_Position.y), 1e-4f)
                    << Describe(item);
}

// A lock or a join exempts an item of the object kind from seating, but a lock does not exempt a
// unit. The different start heights 20 to 23 make it clear which item a failure belongs to.
TEST_F(PlaceableServices, JoinedAndLockedObjectsStayWhereTheyAreWhileUnitsAndBuildingsFollowTheGround)
{
    GiveBothLayers();
    Editor_Object* pLocked = Place(PLACEABLE_OBJECT_TYPE_OBJECT, 0, 10, V_Vector(2, 2, 20));
    pLocked->SetPositionLocked(true);
    Editor_Object* pParent = Place(PLACEABLE_OBJECT_TYPE_OBJECT, 0, 11, V_Vector(4, 2, 21));
    Editor_Object* pChild = Place(PLACEABLE_OBJECT_TYPE_OBJECT, 1, 12, V_Vector(4, 2, 22));
    // The join is entered on both partners, each naming the other's GUID, so that both count as
    // joined.
    pParent->AddJoin({1, pChild->GetGUID()});
    pChild->AddJoin({1, pParent->GetGUID()});
    // Units and buildings are re-seated whatever their locks.
    Editor_Object* pUnit = Place(PLACEABLE_OBJECT_TYPE_UNIT, 0, 13, V_Vector(6, 2, 23));
    pUnit->SetPositionLocked(true);

    Doc().DropAllPlaceablesToTerrain();

    // Exact comparison, because an exempt object must not be touched at all, whereas the unit's
    // height is computed and gets a tolerance. The ground would be 2.0 here, far from 20.
    EXPECT_EQ(pLocked->GetPosition().z, 20.0f);
    EXPECT_EQ(pParent->GetPosition().z, 21.0f);
    EXPECT_EQ(pChild->GetPosition().z, 22.0f);
    EXPECT_NEAR(pUnit->GetPosition().z, TopGround(6, 2), 1e-4f);
}

namespace
{
// A walkable deck of two cells over the square [0, 4] x [0, 4] at the height, in world space.
WalkableMesh* MakeDeck(V_MeshData& meshData, Editor_Placeable& owner, float height)
{
    // The mesh is written to bytes and read back, so the deck goes through the real mesh reader
    // without a file on disk.
    MeshFileWriter writer;
    writer.vertexTotal = 4;
    // The corners are modelled at z = 0; the height comes in only through the position given to
    // Create. Each corner is stored as four floats, the last being 1.
    for (const V_Vector& p : {V_Vector(0, 0, 0), V_Vector(4, 0, 0), V_Vector(0, 4, 0), V_Vector(4, 4, 0)})
        writer.pools.positions.insert(writer.pools.positions.end(), {p.x, p.y, p.z, 1.0f});
    writer.vtp[0] = {0, 1, 2, 3};
    writer.DeriveRuns(0);
    // Two triangles that share the diagonal from corner 0 to corner 3 and together fill the
    // square. Both run counter-clockwise seen from above, so a change to the indices must keep the
    // same turning direction for both.
    writer.faces = {0, 1, 3, 0, 3, 2};
    // One value for each of the two triangles, so the list must grow with the faces.
    writer.faceValues = {1, 1};
    writer.primitives = {{4, 2, writer.faces}};
    writer.hasFaceData = true;
    const std::vector<uint8_t> bytes = writer.Build();
    V_File file;
    EXPECT_TRUE(file.OpenMemoryBytes(bytes.data(), static_cast<uint32_t>(bytes.size()), u"deck.vms"));
    EXPECT_TRUE(meshData.ReadFromFile(file));
    auto* pMesh = V_NewObject<WalkableMesh>(V_THIS_FILE, __LINE__);
    // The mesh is placed at the world origin and not at its owner's position. That is why the deck
    // covers x and y from 0 to 4 although the bridge itself is placed at (2, 2).
    EXPECT_TRUE(pMesh->Create(&meshData, &owner, V_Vector(0, 0, height), V_Quat()));
    return pMesh;
}
} // namespace

// A deck replaces the ground for what stands within its outline on the same layer. Three items
// probe this: one within the outline, one outside it and one within it but on the other layer.
TEST_F(PlaceableServices, UnitsAndBuildingsUnderABridgeStandOnItsDeck)
{
    GiveBothLayers();
    // The bridge is locked in place, so its own walkable deck stays where it was built.
    Editor_Object* pBridge = Place(PLACEABLE_OBJECT_TYPE_OBJECT, 0, 20, V_Vector(2, 2, 9));
    pBridge->SetPositionLocked(true);
    V_MeshData deckData;
    pBridge->SetWalkableMesh(MakeDeck(deckData, *pBridge, 9.0f));
    // (1, 3) lies within the deck's square, where the ground is only 1.5, so a height of 9 proves
    // that the deck was used. The building at x = 8 lies outside and must land on the ground at
    // 5.0.
    Editor_Object* pUnder = Place(PLACEABLE_OBJECT_TYPE_UNIT, 0, 21, V_Vector(1, 3, 40));
    Editor_Object* pBeside = Place(PLACEABLE_OBJECT_TYPE_BUILDING, 0, 22, V_Vector(8, 3, 40));
    // The bottom layer's units do not stand on the top layer's bridge.
    Editor_Object* pBelow = Place(PLACEABLE_OBJECT_TYPE_UNIT, 0, 23, V_Vector(1, 3, 40), V_TERRAIN_LAYER_BOTTOM);

    Doc().DropAllPlaceablesToTerrain();

    EXPECT_NEAR(pUnder->GetPosition().z, 9.0f, 1e-4f);
    EXPECT_NEAR(pBeside->GetPosition().z, TopGround(8, 3), 1e-4f);
    EXPECT_NEAR(pBelow->GetPosition().z, kBottomGround, 1e-4f);
    EXPECT_EQ(pBridge->GetPosition().z, 9.0f);
    // The third argument names an object to leave out of the search. With the bridge left out
    // nothing is found, and the same query without it returns the bridge's mesh, so the null
    // result is due to the exclusion.
    EXPECT_EQ(Hub().m_ObjectManager.GetWalkableMeshAt(V_Vector(1, 3, 50), V_TERRAIN_LAYER_TOP, pBridge), nullptr);
    EXPECT_EQ(Hub().m_ObjectManager.GetWalkableMeshAt(V_Vector(1, 3, 50), V_TERRAIN_LAYER_TOP),
              pBridge->GetWalkableMesh());
}

// Fills both layers with the same set of items, deletes the bottom one and then checks lists,
// counters, names, joins, selection and clipboard. The two sets share one position, so only the
// layer can tell them apart.
TEST_F(PlaceableServices, DeletingALayerRemovesEveryKindOnItAndKeepsTheOtherLayer)
{
    GiveBothLayers();
    CMedDoc& doc = Doc();
    for (uint32_t layer : {V_TERRAIN_LAYER_TOP, V_TERRAIN_LAYER_BOTTOM})
    {
        // GUIDs carry the layer: top items are 101 to 120 and bottom items 201 to 220. The checks
        // below can therefore name the survivors by number.
        const uint32_t base = 100 * (layer + 1);
        const V_Vector at(3, 3, 0);
        Place(PLACEABLE_OBJECT_TYPE_UNIT, 0, base + 1, at, layer, 2);
        Place(PLACEABLE_OBJECT_TYPE_BUILDING, 0, base + 2, at, layer, 2);
        Place(PLACEABLE_OBJECT_TYPE_OBJECT, 0, base + 3, at, layer);
        PlaceEffect(base + 4, at, layer);
        PlaceDecal(base + 5, at, layer);
        PlaceMarker(0, base + 6, at, layer);
        PlaceMarker(1, base + 7, at, layer);
        // The sound also takes base + 11 and base + 12 for its nodes, hence the gap before the
        // light at base + 20.
        PlaceSound(base + 10, at, layer);
        PlaceLight(base + 20, at, layer);
        Editor_Water* pLake = doc.m_WaterManager.CreateLake();
        ASSERT_NE(pLake, nullptr);
        pLake->SetTerrainLayer(layer);
    }
    doc.m_CameraBoundaryManager.AddBoundary(PathText(u"Top view"), V_TERRAIN_LAYER_TOP);
    doc.m_CameraBoundaryManager.AddBoundary(PathText(u"Cellar view"), V_TERRAIN_LAYER_BOTTOM);
    // A top object joined to one below lets go of it; the selection and the clipboard forget the deleted items.
    auto* pTopObject = static_cast<Editor_Object*>(Hub().FindItem(103));
    pTopObject->AddJoin({2, 203});
    static_cast<Editor_Object*>(Hub().FindItem(203))->AddJoin({2, 103});
    // One item from each layer is selected before the copy, so selection and clipboard both start
    // with an item that has to go and one that has to stay.
    Hub().SelectItem(Hub().FindItem(203));
    Hub().SelectItem(pTopObject);
    Hub().Copy();
    // The layer about to be deleted is made the current one, so that the document has to switch to
    // the other layer by itself.
    doc.m_CurrentTerrainLayer = V_TERRAIN_LAYER_BOTTOM;
    // Checks the starting point: player 2 has one unit on each layer, so the count of 1 after the
    // deletion is a real drop.
    ASSERT_EQ(Hub().CountForPlayer(PLACEABLE_OBJECT_TYPE_UNIT, 2), 2u);
    // The lakes show on the new current layer; these have no water surface before the 3D view starts the pool,
    // which the layer switch passes over without a report.
    ASSERT_EQ(Hub().m_UnitManager.GetPlayerCount(2), 2u);

    doc.DeleteTerrainLayer(V_TERRAIN_LAYER_BOTTOM);

    EXPECT_EQ(doc.m_CurrentTerrainLayer, V_TERRAIN_LAYER_TOP);
    EXPECT_EQ(doc.m_TerrainManager.GetEditorTerrain(V_TERRAIN_LAYER_BOTTOM), nullptr);
    EXPECT_EQ(doc.m_LevelSystem.GetTerrain(V_TERRAIN_LAYER_BOTTOM), nullptr);
    EXPECT_NE(doc.m_TerrainManager.GetEditorTerrain(V_TERRAIN_LAYER_TOP), nullptr);

    // Exactly the top layer's items are left, one list at a time.
    auto guidsOf = [](V_PointerList<Editor_Placeable>& list)
    {
        // Returns the GUIDs in list order and checks the layer of each item on the way, so a wrong
        // item is reported even if its number happens to fit.
        std::vector<uint32_t> guids;
        for (auto* node = list.GetHeadNode(); node; node = node->next)
        {
            EXPECT_EQ(node->element->GetTerrainLayer(), V_TERRAIN_LAYER_TOP);
            guids.push_back(node->element->GetGUID());
        }
        return guids;
    };
    using Guids = std::vector<uint32_t>;
    EXPECT_EQ(guidsOf(Hub().m_UnitManager.GetItems()), Guids{101});
    EXPECT_EQ(guidsOf(Hub().m_BuildingManager.GetItems()), Guids{102});
    EXPECT_EQ(guidsOf(Hub().m_ObjectManager.GetItems()), Guids{103});
    EXPECT_EQ(guidsOf(Hub().m_EffectManager.GetItems()), Guids{104});
    EXPECT_EQ(guidsOf(Hub().m_DecalManager.GetItems()), Guids{105});
    EXPECT_EQ(guidsOf(doc.m_MarkerManager.GetMarkerTypeManager(0)->GetItems()), Guids{106});
    EXPECT_EQ(guidsOf(doc.m_MarkerManager.GetMarkerTypeManager(1)->GetItems()), Guids{107});
    EXPECT_EQ(doc.m_MarkerManager.GetMarkerTypeData(0)->m_MarkerCount, 1u);
    EXPECT_EQ(doc.m_MarkerManager.GetMarkerTypeData(1)->m_MarkerCount, 1u);
    EXPECT_EQ(guidsOf(doc.m_SoundManager.GetItems()), Guids{110});
    EXPECT_EQ(guidsOf(doc.m_LightManager.GetItems()), Guids{120});
    // Counts the survivors over the IDs 1 and 2 of the two lakes. Exactly one may be left, and the
    // check inside the loop makes sure it is the top layer's.
    uint32_t lakesLeft = 0;
    for (uint32_t lakeID = 1; lakeID <= 2; ++lakeID)
        if (const Editor_Water* pLake = doc.m_WaterManager.FindLake(lakeID))
        {
            EXPECT_EQ(pLake->GetTerrainLayer(), V_TERRAIN_LAYER_TOP);
            ++lakesLeft;
        }
    EXPECT_EQ(lakesLeft, 1u);
    for (auto* node = doc.m_CameraBoundaryManager.GetBoundaries().GetHeadNode(); node; node = node->next)
        EXPECT_EQ(node->element->m_TerrainLayer, V_TERRAIN_LAYER_TOP)
            << VorneTest::ToUtf8(Text(node->element->GetName()));

    // What the delete commands also do: the names are free again, the unit count of the player drops, joins to
    // the deleted object go, and the selection and the clipboard keep only the top object.
    EXPECT_TRUE(NameInUse(u"Knight 0"));
    // The top layer was filled first and took the names ending in 0, so the names ending in 1
    // belonged to the deleted items and must be free again.
    EXPECT_FALSE(NameInUse(u"Knight 1"));
    EXPECT_FALSE(NameInUse(u"Campfire 1"));
    EXPECT_FALSE(NameInUse(u"Point Light 1"));
    EXPECT_EQ(Hub().m_UnitManager.GetPlayerCount(2), 1u);
    EXPECT_EQ(Hub().m_BuildingManager.GetPlayerCount(2), 1u);
    // The top object survives, but its join named object 203, which is gone. A join left behind
    // would point to a GUID that no longer exists.
    EXPECT_EQ(pTopObject->GetJoins().GetSize(), 0u);
    ASSERT_EQ(Hub().GetSelectedItems().GetSize(), 1u);
    EXPECT_EQ(Hub().GetSelectedItems().GetHeadNode()->element, pTopObject);
    ASSERT_EQ(Hub().GetClipboardItems().GetSize(), 1u);
    EXPECT_EQ(Hub().GetClipboardItems().GetHeadNode()->element, pTopObject);
}

// Moves only the items of the given layer and leaves its ground alone. The shift is cut to a whole
// number towards zero, not rounded.
TEST_F(PlaceableServices, OffsetMovesTheLayersItemsByTheWholeUnitsOfTheDifference)
{
    GiveBothLayers();
    CMedDoc& doc = Doc();
    const struct
    {
        // With -2.7 the shift is -2, where rounding down would give -3, and with 0.5 it is 0. The
        // whole value -1.0 passes through unchanged.
        float newHeight;
        float expectedShift; // z after minus z before
    } cases[] = {{-2.7f, -2.0f}, {2.7f, 2.0f}, {0.5f, 0.0f}, {-1.0f, -1.0f}};
    // Runs on through all cases, so no GUID is used twice even though the items are removed
    // between them.
    uint32_t guid = 1000;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.newHeight);
        std::vector<PlacedItem> items;
        for (uint32_t layer : {V_TERRAIN_LAYER_TOP, V_TERRAIN_LAYER_BOTTOM})
        {
            // z = 10 is well off the ground, which is 3.0 at x = 4 on the top layer, so an item
            // that was seated instead of shifted would fail the check.
            const V_Vector at(4, 4, 10);
            items.push_back({"unit", Place(PLACEABLE_OBJECT_TYPE_UNIT, 0, guid++, at, layer), layer});
            items.push_back({"building", Place(PLACEABLE_OBJECT_TYPE_BUILDING, 0, guid++, at, layer), layer});
            items.push_back({"object", Place(PLACEABLE_OBJECT_TYPE_OBJECT, 0, guid++, at, layer), layer});
            items.push_back({"effect", PlaceEffect(guid++, at, layer), layer});
            items.push_back({"decal", PlaceDecal(guid++, at, layer), layer});
            items.push_back({"marker", PlaceMarker(1, guid++, at, layer), layer});
            items.push_back({"light", PlaceLight(guid++, at, layer), layer});
            items.push_back({"sound", PlaceSound(guid, at, layer), layer});
            guid += 3;
        }

        doc.OffsetLayerHeight(V_TERRAIN_LAYER_TOP, c.newHeight);

        for (const PlacedItem& item : items)
        {
            SCOPED_TRACE(Describe(item));
            const float shift = item.layer == V_TERRAIN_LAYER_TOP ? c.expectedShift : 0.0f;
            // For the four cases the top items must end at 8, 12, 10 and 9, while the bottom items
            // stay at 10 in each.
            EXPECT_FLOAT_EQ(item.pItem->GetPosition().z, 10.0f + shift);
            if (std::string(item.kind) == "sound")
                for (auto* node = static_cast<Editor_Sound*>(item.pItem)->GetNodeList().GetHeadNode(); node;
                     node = node->next)
                    EXPECT_FLOAT_EQ(node->element.m_Position.z, 10.0f + shift);
        }
        // The ground itself stays where it is.
        EXPECT_FLOAT_EQ(doc.m_TerrainManager.GetHeight(V_TERRAIN_LAYER_TOP, 4, 4), TopGround(4, 4));
        // Each case must start without items from the one before. The hub covers units, buildings,
        // objects, effects and decals; markers, sounds and lights have managers of their own. The
        // pointers in items are not to be used after this.
        Hub().Reset();
        doc.m_MarkerManager.Clear();
        doc.m_SoundManager.RemoveAll();
        doc.m_LightManager.RemoveAll();
    }
}

// Only the top layer has ground here, while the unit is filed on the bottom layer. The call must
// report the absent terrain and leave the unit exactly where it was.
TEST_F(PlaceableServices, OffsetOfALayerWithoutGroundChangesNothing)
{
    GiveGround(V_TERRAIN_LAYER_TOP, 16.0f, TopGround);
    Editor_Object* pUnit = Place(PLACEABLE_OBJECT_TYPE_UNIT, 0, 5, V_Vector(1, 1, 7), V_TERRAIN_LAYER_BOTTOM);
    // Has to be announced before the call, since the assertion is raised inside it.
    VorneTest::ExpectAssertion(u"pActualTerrain");
    Doc().OffsetLayerHeight(V_TERRAIN_LAYER_BOTTOM, 12.0f);
    EXPECT_EQ(pUnit->GetPosition().z, 7.0f);
}

namespace
{
// Returns an empty string when the file cannot be opened, which the cancelled dialog's check
// relies on.
std::string ReadFile(const std::string& nativePath)
{
    // Binary mode keeps the "\r\n" line ends as they are on any platform, so they can be compared
    // with the expected text.
    std::ifstream in(nativePath, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}
} // namespace

TEST_F(PlaceableServices, ObjectStatisticsCountEveryPresentTypeRowOfEachKind)
{
    GiveGround(V_TERRAIN_LAYER_TOP, 16.0f, TopGround);
    Place(PLACEABLE_OBJECT_TYPE_UNIT, 0, 1, V_Vector(1, 1, 0));
    Place(PLACEABLE_OBJECT_TYPE_UNIT, 0, 2, V_Vector(2, 1, 0));
    Place(PLACEABLE_OBJECT_TYPE_BUILDING, 2, 3, V_Vector(3, 1, 0));
    Place(PLACEABLE_OBJECT_TYPE_OBJECT, 1, 4, V_Vector(4, 1, 0));
    PlaceEffect(5, V_Vector(5, 1, 0), V_TERRAIN_LAYER_TOP);
    PlaceDecal(6, V_Vector(6, 1, 0), V_TERRAIN_LAYER_TOP);
    PlaceDecal(7, V_Vector(7, 1, 0), V_TERRAIN_LAYER_TOP);
    // An object whose row the table no longer holds is not counted.
    Place(PLACEABLE_OBJECT_TYPE_OBJECT, 0, 8, V_Vector(8, 1, 0))->SetTypeIndex(9);

    Win32TestFolder folder;
    const std::u16string path = folder.Path(u"stats.txt");
    VorneTest::ExpectAssertion(u"itemIndex < m_NumAvailableObjectDatas");
    ASSERT_TRUE(Doc().WriteObjectStats(PathText(path)));

    const std::string dashes(40, '-');
    // The whole text is compared, so the order of blocks and rows, the line ends and the rows with
    // a count of 0 all matter. A present type without items still gets its line, as BUILDING_KEEP
    // does.
    const std::string expected = "Units\r\n" + dashes +
                                 "\r\n2 UNIT_KNIGHT\r\n\r\n"
                                 "Buildings\r\n" +
                                 dashes +
                                 "\r\n0 BUILDING_KEEP\r\n1 BUILDING_TOWER\r\n\r\n"
                                 "Objects\r\n" +
                                 dashes +
                                 "\r\n0 OBJECT_ROCK\r\n1 OBJECT_TREE\r\n\r\n"
                                 "Effects\r\n" +
                                 dashes +
                                 "\r\n0 EFFECT_CAMPFIRE\r\n0 EFFECT_LIGHTNING\r\n1 EFFECT_FIREWORKS\r\n\r\n"
                                 "Decals\r\n" +
                                 dashes + "\r\n2 DECAL_SCORCH\r\n0 DECAL_SPOT_SHADOW\r\n\r\n";
    // The dungeon blocks follow: a 0 line for each row of the sample dungeon tables while no dungeon is built.
    const std::string dungeons = "Dungeon Rooms\r\n" + dashes +
                                 "\r\n0 DUNGEON_ROOM_OBJECT_CRYPT_HALL\r\n0 DUNGEON_ROOM_OBJECT_CRYPT_STAIRWELL\r\n\r\n"
                                 "Dungeon Room Caps\r\n" +
                                 dashes +
                                 "\r\n0 DUNGEON_CAP_OBJECT_CRYPT_WALL\r\n0 DUNGEON_CAP_OBJECT_CRYPT_ARCH\r\n"
                                 "0 DUNGEON_CAP_OBJECT_CRYPT_DOOR\r\n0 DUNGEON_CAP_OBJECT_RUIN_WALL\r\n"
                                 "0 DUNGEON_CAP_OBJECT_RUIN_ARCH\r\n\r\n";
    EXPECT_EQ(ReadFile(Win32ToNativePath(path)), expected + dungeons);
}

// Only a dot in the last path component starts an extension, and both kinds of slash end a
// component, even mixed. So "/home/my.maps/bay" stays whole, "bay.v2.hvm" loses only ".hvm", and
// ".hvm" becomes empty.
TEST(CMedDoc, ProposedStatisticsNameIsThePathWithoutTheExtensionOfItsFile)
{
    const struct
    {
        const char16_t* path;
        const char16_t* stem;
    } cases[] = {
        {u"C:\\maps\\bay.hvm", u"C:\\maps\\bay"},
        {u"/home/maps/bay.hvm", u"/home/maps/bay"},
        {u"/home/my.maps/bay", u"/home/my.maps/bay"},
        {u"C:\\my.maps\\bay", u"C:\\my.maps\\bay"},
        {u"C:\\maps/bay.v2.hvm", u"C:\\maps/bay.v2"},
        {u"/maps\\bay.hvm", u"/maps\\bay"},
        {u"bay.", u"bay"},
        {u".hvm", u""},
        {u"/maps/.hvm", u"/maps/"},
        {u"", u""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Text(CMedDoc::WithoutExtension(PathText(c.path))), c.stem) << VorneTest::ToUtf8(c.path);
}

TEST_F(PlaceableServices, SaveObjectStatsProposesTheLevelsNameAndWritesTheChosenFile)
{
    GiveGround(V_TERRAIN_LAYER_TOP, 16.0f, TopGround);
    Place(PLACEABLE_OBJECT_TYPE_UNIT, 0, 1, V_Vector(1, 1, 0));
    Win32TestFolder folder;
    // The name has two dots, so the proposal must keep ".v2" and drop only the level's own
    // extension.
    Doc().m_FilePath = PathText(folder.Path(u"bay.v2.hvm"));
    const std::string chosen = Win32ToNativePath(folder.Path(u"counts.txt"));
    AfxFileDialogRequest asked;
    bool answer = false;
    // The callback stands in for the user. It records the request and returns answer, which it
    // holds by reference, so changing the variable later turns a cancel into a confirmation
    // without installing a new callback.
    AfxSetFileDialogAnswer(
        [&](const AfxFileDialogRequest& request, std::string& nativePath)
        {
            asked = request;
            nativePath = chosen;
            return answer;
        });

    // Cancel writes nothing.
    Doc().SaveObjectStats();
    EXPECT_FALSE(asked.open);
    EXPECT_EQ(asked.fileName, folder.Path(u"bay.v2"));
    EXPECT_EQ(asked.filter, u"Text Files(*.txt)|*.txt|All Files (*.*)|*.*||");
    EXPECT_EQ(asked.defaultExtension, u"txt");
    EXPECT_NE(asked.flags & OFN_OVERWRITEPROMPT, 0u);
    // The callback filled in a path even though it returned false, so an empty result shows that
    // the return value decided and not the path.
    EXPECT_TRUE(ReadFile(chosen).empty());

    answer = true;
    Doc().SaveObjectStats();
    // rfind with start position 0 can match only at the very beginning, so this checks that the
    // file starts with the Units block.
    EXPECT_EQ(ReadFile(chosen).rfind("Units\r\n", 0), 0u);
    EXPECT_NE(ReadFile(chosen).find("1 UNIT_KNIGHT\r\n"), std::string::npos);

    // A file that cannot be written is reported, not passed over in silence.
    VorneTest::ExpectBox(u"ZYNEditor", u"The object statistics could not be written to ", IDOK, MB_ICONSTOP);
    // The directories in this path do not exist and it ends in a backslash, so no file can be
    // opened there. The caller must get false in addition to the box.
    EXPECT_FALSE(Doc().WriteObjectStats(PathText(folder.Path(u"missing\\deeper\\") + u"\\")));
}

// Something is selected in each of four managers at once, and the edit mode decides which
// selection is copied. What other modes copied before stays in place.
TEST_F(PlaceableServices, CopyKeepsTheSelectionOfTheCurrentModeOnly)
{
    V_Terrain& ground = GiveGround(V_TERRAIN_LAYER_TOP, 16.0f, TopGround);
    CMedDoc& doc = Doc();
    Editor_Object* pRock = Place(PLACEABLE_OBJECT_TYPE_OBJECT, 0, 1, V_Vector(1, 1, 0));
    Hub().SelectItem(pRock);
    Editor_Sound* pSound = PlaceSound(10, V_Vector(2, 2, 0), V_TERRAIN_LAYER_TOP);
    doc.m_SoundManager.SelectItem(pSound);
    Editor_Light* pLight = PlaceLight(20, V_Vector(3, 3, 0), V_TERRAIN_LAYER_TOP);
    doc.m_LightManager.SelectItem(pLight);
    V_HyperTerrain2 patch;
    ASSERT_TRUE(patch.Create(nullptr, &ground, 0.0f, 0.0f, 2, 0.5f, 3, 0, 0));
    // The document only borrows the patch, which is a local variable here, so the pointer must not
    // be used beyond this test.
    doc.m_pSelectedPatch = &patch;

    struct Copied
    {
        uint32_t objects, sounds, lights;
        // -1 means that no patch has been copied; the patch created above yields 3.
        int32_t patchType;
    };
    auto copied = [&]()
    {
        return Copied{Hub().GetClipboardItems().GetSize(), doc.m_SoundManager.GetCopiedItems().GetSize(),
                      doc.m_LightManager.GetCopiedItems().GetSize(), doc.m_TerrainManager.GetCopiedPatchType()};
    };
    // The cases build on each other and their order matters. Markers and traps copy none of the
    // four; after that each mode adds its own entry to what is already there, until terrain adds
    // the patch and the row reads 1, 1, 1, 3.
    const struct
    {
        EditMode mode;
        Copied after;
    } cases[] = {
        {EDITMODE_MARKERS, {0, 0, 0, -1}}, {EDITMODE_TRAPS, {0, 0, 0, -1}},  {EDITMODE_OBJECTS, {1, 0, 0, -1}},
        {EDITMODE_SOUNDS, {1, 1, 0, -1}},  {EDITMODE_LIGHTS, {1, 1, 1, -1}}, {EDITMODE_TERRAIN, {1, 1, 1, 3}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(static_cast<uint32_t>(c.mode));
        doc.m_EditMode = c.mode;
        doc.CopySelection();
        const Copied now = copied();
        EXPECT_EQ(now.objects, c.after.objects);
        EXPECT_EQ(now.sounds, c.after.sounds);
        EXPECT_EQ(now.lights, c.after.lights);
        EXPECT_EQ(now.patchType, c.after.patchType);
    }
    EXPECT_EQ(doc.m_TerrainManager.GetCopiedPatchSize(), 2u);
    // Copying twice keeps each item once; without a selected patch the copied one stays.
    doc.m_EditMode = EDITMODE_SOUNDS;
    // The sound is still selected and already copied, so a copy that appended instead of replacing
    // would give 2.
    doc.CopySelection();
    EXPECT_EQ(doc.m_SoundManager.GetCopiedItems().GetSize(), 1u);
    // With no patch selected, copying in terrain mode must keep the earlier one instead of
    // clearing it back to -1.
    doc.m_pSelectedPatch = nullptr;
    doc.m_EditMode = EDITMODE_TERRAIN;
    doc.CopySelection();
    EXPECT_EQ(doc.m_TerrainManager.GetCopiedPatchType(), 3);
}
