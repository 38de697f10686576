#pragma once
// The document's lit-object drawer. Each frame, after the culling, it gives every unit, object and building in view
// (and the item being placed) the lights that reach it: every enabled directional light, and the enabled point
// lights in view whose range meets the item's box on the light's own layer, keeping the most important ones the
// device can light at once. Each list it is then handed is drawn batch by batch, the lights switched once per batch;
// the items without lights come last with every light off. It is also the lights the lit objects and the lit ground
// ask for, which the 3D view installs when it starts.

#include "editor/lights/Editor_LightCombinationManager.h"
#include "editor/lights/Editor_LitObjectBatchManager.h"
#include "editor/placeables/Editor_LitPlaceable.h"

#include "V_Rasterizer/scene/V_LightManager.h"
#include "V_Standard/containers/V_PointerList.h"
#include "V_Standard/geometry/V_BBox.h"
#include "V_Standard/math/V_Vector.h"
#include "V_Terrain/lit/V_LitLeafNodeDrawer.h"

#include <cstdint>
#include <vector>

class CMedDoc;
class Editor_DungeonRoom;
class Editor_DungeonRoomCap;
class Editor_Object;
class Editor_ObjectManager;

// One point light while its items are searched.
struct PointLightSearch
{
    V_Vector m_Position;
    float m_Range = 0.0f;
    uint16_t m_LightID = 0;
};

class Editor_LitObjectDrawer : public Editor_LightCombinationManager, public Editor_LitPlaceableLights
{
public:
    Editor_LitObjectDrawer();
    ~Editor_LitObjectDrawer() override;
    Editor_LitObjectDrawer(const Editor_LitObjectDrawer&) = delete;
    Editor_LitObjectDrawer& operator=(const Editor_LitObjectDrawer&) = delete;

    // The combinations, then the batches; false when the device lights nothing, and the drawer then draws every
    // item unbatched.
    bool Init(CMedDoc* pDoc);
    void Shutdown();
    Editor_LitObjectBatchManager& GetBatchManager() { return m_BatchManager; }

    // Once per frame, after the culling has filled the screen lists and the lights in view.
    void AssignLights();
    // The draw operations of the managers: alike, they differ in what they are given. An empty list does nothing.
    void DrawLitUnits(V_PointerList<Editor_Object>& units) { DrawLitItems(units); }
    void DrawLitObjects(V_PointerList<Editor_Object>& objects) { DrawLitItems(objects); }
    void DrawLitDungeonRooms(V_PointerList<Editor_Object>& roomObjects) { DrawLitItems(roomObjects); }
    void DrawLitDungeonRoomCaps(V_PointerList<Editor_Object>& capObjects) { DrawLitItems(capObjects); }
    // Each item under exactly its own lights, one at a time; the lights on before are on again afterwards.
    void DrawUnbatched(V_PointerList<Editor_Object>& items);
    // Gives the light to the item when its range reaches the item's box as it stands.
    static void PointLightObjectCallback(const PointLightSearch* pSearchStruct, Editor_Object* pEditorObject);
    // A room and a cap are lit through the object each of them shows.
    static void PointLightRoomCallback(const PointLightSearch* pSearchStruct, Editor_DungeonRoom* pDungeonRoom);
    static void PointLightRoomCapCallback(const PointLightSearch* pSearchStruct, Editor_DungeonRoomCap* pDungeonRoomCap);

    V_Light* GetLight(uint16_t lightID) override;
    V_LightCombinationHandle AddLightCombination(const V_LightCombinationData& data) override
    {
        return Editor_LightCombinationManager::AddLightCombination(data);
    }
    uint32_t GetMaxActiveLights() override;
    void GetDirectionalLightIDs(V_CopyList<uint16_t>& lightIDs) override;

    // False: every item is drawn with its own lights, one at a time (the item being placed is drawn so).
    bool m_bBatchDrawing = true;

private:
    void DrawLitItems(V_PointerList<Editor_Object>& items);
    // The device here has no light range: a light a batch turns on lights every object the batch draws, however
    // far. So each batch serves the objects of one combination, under exactly their own lights, rather than the
    // several combinations that one set of device lights could hold.
    void BuildBatchPerCombination();
    // The item being placed when it takes lights (not an effect or a decal); null otherwise.
    Editor_Object* GetLitTempObject() const;
    // The items in view on the layer whose visibility boxes meet the light's query box get the light's exact test.
    void LightItemsInRange(const V_BBox& queryBox, uint32_t terrainLayer, const PointLightSearch& search);
    void AddCandidate(Editor_Object* pObject, uint32_t terrainLayer, Editor_DungeonRoom* pRoom,
                      Editor_DungeonRoomCap* pCap);

    // An item in view as the point lights search it, taken once a frame: the object lit and drawn, the room or
    // cap it shows (if any), its visibility box, the radius of the sphere round that box and its layer.
    struct LitCandidate
    {
        Editor_Object* pObject = nullptr;
        Editor_DungeonRoom* pRoom = nullptr;
        Editor_DungeonRoomCap* pCap = nullptr;
        V_BBox box;
        float radius = 0.0f;
        uint32_t terrainLayer = 0;
    };

    CMedDoc* m_pDoc = nullptr;
    // What the batches switch their lights through.
    V_LitLeafNodeDrawer m_BatchSwitches;
    Editor_LitObjectBatchManager m_BatchManager;
    // The items of the current draw call still to draw.
    V_PointerList<Editor_Object> m_Objects;
    // The frame's items in view by the x of their boxes' centres, so that a light looks only at those near it.
    std::vector<LitCandidate> m_Candidates;
    float m_MaxCandidateRadius = 0.0f;
    V_LightHandleList m_SavedLights;
    bool m_bBatchesReady = false;
};
