/*
 * Decides which lights reach each lit item in view and draws the items with just those lights on.
 * AssignLights gathers the items, clears their old lights and gives them the IDs of the
 * directional lights and of the point lights in range. DrawLitItems then turns the light lists
 * into combinations, makes one batch for each and lets the batch manager draw them. Without
 * batches it switches the lights per object instead. Both ways save the active device lights first
 * and put them back at the end, so AssignLights has to run before the drawing but leaves the
 * device alone.
 */
#include "editor/lights/Editor_LitObjectDrawer.h"

#include "editor/document/CMedDoc.h"
#include "editor/dungeons/Editor_DungeonManager.h"
#include "editor/dungeons/Editor_DungeonRoom.h"
#include "editor/dungeons/Editor_DungeonRoomCap.h"
#include "editor/lights/Editor_ActualLightManager.h"
#include "editor/lights/Editor_LitObjectBatch.h"
#include "editor/objects/Editor_Object.h"
#include "editor/objects/Editor_ObjectManager.h"
#include "editor/objects/Editor_PlaceableObjectsManager.h"

#include "V_Standard/geometry/V_BBox.h"
#include "V_Standard/system/V_Assert.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr uint32_t kLitObjectListSize = 128;
constexpr uint32_t kSavedLightListSize = 16;

// Only enabled lights of the kind light anything.
bool IsLitBy(const Editor_ActualLight* pLight, V_LIGHT_TYPE type)
{
    return pLight != nullptr && pLight->m_IsEnabled && pLight->m_Type == type;
}
} // namespace

Editor_LitObjectDrawer::Editor_LitObjectDrawer()
{
    m_Objects.Init(kLitObjectListSize, kLitObjectListSize);
    m_SavedLights.Init(kSavedLightListSize, kSavedLightListSize);
}

Editor_LitObjectDrawer::~Editor_LitObjectDrawer()
{
    Shutdown();
}

bool Editor_LitObjectDrawer::Init(CMedDoc* pDoc)
{
    if (pDoc == nullptr)
        V_Assert::RaiseAndBreak(u"pDoc", V_THIS_FILE, __LINE__, u"");
    m_pDoc = pDoc;
    // The flag stays down until each part has started. After a failure DrawLitItems still works,
    // one object at a time through DrawUnbatched.
    m_bBatchesReady = false;
    if (!Editor_LightCombinationManager::Init())
        return false;
    m_BatchSwitches.m_pDeactivateAllLightsFunc = Editor_LightCombinationManager::DeactivateLights;
    // ActivateLights is overloaded; the type of the function pointer being assigned selects which
    // of the two is taken.
    m_BatchSwitches.m_pActivateLightsFunc = &Editor_LightCombinationManager::ActivateLights;
    m_bBatchesReady = m_BatchManager.Init(&m_BatchSwitches);
    return m_bBatchesReady;
}

void Editor_LitObjectDrawer::Shutdown()
{
    m_bBatchesReady = false;
    // The batches hold handles of combinations, so they go before the combinations themselves.
    m_BatchManager.Shutdown();
    Editor_LightCombinationManager::Kill();
    m_Objects.RemoveAll();
    m_Candidates.clear();
    m_SavedLights.Clear();
}

V_Light* Editor_LitObjectDrawer::GetLight(uint16_t lightID)
{
    // The range is tested here, so an ID past the table gives null instead of reaching the lookup.
    if (!Editor_ActualLightManager::IsInitialized() || lightID >= Editor_ActualLightManager::GetMaxLights())
        return nullptr;
    return Editor_ActualLightManager::GetLight(lightID);
}

uint32_t Editor_LitObjectDrawer::GetMaxActiveLights()
{
    // Before the drawer is started the device says.
    return m_MaxLightsPerLeafNode != 0 ? m_MaxLightsPerLeafNode : Editor_LitPlaceableLights::GetMaxActiveLights();
}

void Editor_LitObjectDrawer::GetDirectionalLightIDs(V_CopyList<uint16_t>& lightIDs)
{
    lightIDs.Clear();
    for (auto* hNode = Editor_ActualLightManager::m_DirectionalLights.GetHeadNode(); hNode != nullptr;
         hNode = hNode->next)
        lightIDs.AddTail(hNode->element->GetLightID());
}

Editor_Object* Editor_LitObjectDrawer::GetLitTempObject() const
{
    // The document is used untested here; AssignLights checks it before calling.
    Editor_Placeable* pTemp = m_pDoc->m_EditorObjectManager.GetTempObject();
    if (pTemp == nullptr || pTemp->GetPlaceableType() == PLACEABLE_OBJECT_TYPE_EFFECT ||
        pTemp->GetPlaceableType() == PLACEABLE_OBJECT_TYPE_DECAL)
        return nullptr;
    return dynamic_cast<Editor_Object*>(pTemp);
}

void Editor_LitObjectDrawer::AssignLights()
{
    if (m_pDoc == nullptr)
        return;
    Editor_PlaceableObjectsManager& hub = m_pDoc->m_EditorObjectManager;
    Editor_ObjectManager* const managers[] = {&hub.m_UnitManager, &hub.m_ObjectManager, &hub.m_BuildingManager};
    Editor_Object* const pTemp = GetLitTempObject();

    // Units, objects, buildings, then the dungeon rooms and caps in view.
    m_Candidates.clear();
    // AddCandidate only ever raises this value, so it starts from zero for each gathering. A
    // radius left from an earlier view would widen each search for nothing.
    m_MaxCandidateRadius = 0.0f;
    for (Editor_ObjectManager* pManager : managers)
        for (auto* hNode = pManager->GetVisibleItems().GetHeadNode(); hNode != nullptr; hNode = hNode->next)
        {
            auto* pObject = static_cast<Editor_Object*>(hNode->element);
            AddCandidate(pObject, pObject->GetTerrainLayer(), nullptr, nullptr);
        }
    const Editor_DungeonManager& dungeons = hub.m_DungeonManager;
    for (auto* hNode = dungeons.GetVisibleRooms().GetHeadNode(); hNode != nullptr; hNode = hNode->next)
        AddCandidate(hNode->element->GetRoomObject(), hNode->element->GetTerrainLayer(), hNode->element, nullptr);
    for (auto* hNode = dungeons.GetVisibleCaps().GetHeadNode(); hNode != nullptr; hNode = hNode->next)
        AddCandidate(hNode->element->m_pCapObject, hNode->element->GetTerrainLayer(), nullptr, hNode->element);
    // The order in which items are searched decides nothing: each item is offered the lights in the lights' order.
    std::sort(m_Candidates.begin(), m_Candidates.end(), [](const LitCandidate& a, const LitCandidate& b) {
        // LightItemsInRange searches by this same key, the x of the box centre, and its binary
        // search is valid only while the two agree.
        return a.box.m_Centre.x < b.box.m_Centre.x;
    });
    // The item being placed is not put among the candidates here, so AddCandidate does not clear
    // its lights and this line does.
    if (pTemp != nullptr)
        pTemp->ClearLights();

    // Directional lights reach every item, whatever its layer.
    for (auto* hLight = Editor_ActualLightManager::m_DirectionalLights.GetHeadNode(); hLight != nullptr;
         hLight = hLight->next)
    {
        if (!IsLitBy(hLight->element, V_LIGHT_TYPE_DIRECTIONAL))
            continue;
        const uint16_t lightID = hLight->element->GetLightID();
        for (const LitCandidate& candidate : m_Candidates)
            candidate.pObject->AddLight(lightID);
        if (pTemp != nullptr)
            pTemp->AddLight(lightID);
    }

    // A point light reaches the items in view on its own layer that its range meets; the item being placed
    // whatever its layer.
    for (auto* hLight = Editor_ActualLightManager::m_VisibleLights.GetHeadNode(); hLight != nullptr;
         hLight = hLight->next)
    {
        const Editor_ActualLight* pLight = hLight->element;
        if (!IsLitBy(pLight, V_LIGHT_TYPE_POINT))
            continue;
        PointLightSearch search;
        search.m_Position = pLight->V_Light::m_Position;
        search.m_Range = pLight->m_Range;
        search.m_LightID = pLight->GetLightID();
        const uint32_t terrainLayer = pLight->GetTerrainLayer();
        if (terrainLayer == V_TERRAIN_LAYER_INVALID)
        {
            V_Assert::RaiseAndBreak(u"terrainLayer != V_TERRAIN_LAYER_INVALID", V_THIS_FILE, __LINE__, u"");
            continue;
        }
        // Written as a negation so that a NaN range is skipped along with a negative one, since a
        // NaN fails the comparison. A range of 0 goes on.
        if (!(search.m_Range >= 0.0f))
            continue;
        V_BBox queryBox;
        queryBox.Reset();
        queryBox.SetCenter(search.m_Position);
        // The cube around the light encloses its whole sphere. It serves as the coarse test, and
        // the sphere itself is tested later in PointLightObjectCallback.
        queryBox.SetHalfDims(V_Vector(search.m_Range, search.m_Range, search.m_Range));
        LightItemsInRange(queryBox, terrainLayer, search);
        // The item being placed skips the search, and with it the layer test, and goes straight to
        // the exact test.
        if (pTemp != nullptr)
            PointLightObjectCallback(&search, pTemp);
    }
}

void Editor_LitObjectDrawer::LightItemsInRange(const V_BBox& queryBox, uint32_t terrainLayer,
                                               const PointLightSearch& search)
{
    // A box whose sphere stays clear of the query box on some axis cannot meet it: only the rest take the box test.
    const float reach = search.m_Range + m_MaxCandidateRadius;
    const float x = search.m_Position.x;
    auto candidate = std::lower_bound(m_Candidates.begin(), m_Candidates.end(), x - reach,
                                      [](const LitCandidate& c, float left) { return c.box.m_Centre.x < left; });
    for (; candidate != m_Candidates.end() && candidate->box.m_Centre.x <= x + reach; ++candidate)
    {
        if (candidate->terrainLayer != terrainLayer)
            continue;
        // Now the item's own radius counts. With a range of 10 and a radius of 1 the limit is 11,
        // so a centre 12 away on one axis is dropped. The radius is never less than a half
        // dimension of the box, so nothing that meets the query box is lost.
        const float limit = search.m_Range + candidate->radius;
        const V_Vector offset = candidate->box.m_Centre - search.m_Position;
        if (std::fabs(offset.x) > limit || std::fabs(offset.y) > limit || std::fabs(offset.z) > limit)
            continue;
        if (!candidate->box.IntersectsBBox(queryBox))
            continue;
        // Room and cap candidates carry an object pointer too, so they are asked for first and the
        // plain object is what remains.
        if (candidate->pRoom != nullptr)
            PointLightRoomCallback(&search, candidate->pRoom);
        else if (candidate->pCap != nullptr)
            PointLightRoomCapCallback(&search, candidate->pCap);
        else
            PointLightObjectCallback(&search, candidate->pObject);
    }
}

void Editor_LitObjectDrawer::AddCandidate(Editor_Object* pObject, uint32_t terrainLayer, Editor_DungeonRoom* pRoom,
                                          Editor_DungeonRoomCap* pCap)
{
    // A room or cap may have no object to light; it is left out, so the searches can use pObject
    // without a test.
    if (pObject == nullptr)
        return;
    LitCandidate candidate;
    candidate.pObject = pObject;
    candidate.pRoom = pRoom;
    candidate.pCap = pCap;
    // The old lights are cleared while gathering, before AssignLights hands out the first new one.
    // Clearing any later would lose lights already given.
    pObject->ClearLights();
    pObject->GetVisibilityBox(candidate.box);
    // Half the diagonal of the box, the radius of the sphere around it. Half dimensions of 3, 4
    // and 12 give 13.
    candidate.radius = candidate.box.m_HalfDims.Magnitude();
    candidate.terrainLayer = terrainLayer;
    m_MaxCandidateRadius = std::max(m_MaxCandidateRadius, candidate.radius);
    m_Candidates.push_back(candidate);
}

void Editor_LitObjectDrawer::PointLightRoomCallback(const PointLightSearch* pSearchStruct,
                                                    Editor_DungeonRoom* pDungeonRoom)
{
    if (pDungeonRoom == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pDungeonRoom", V_THIS_FILE, __LINE__, u"");
        return;
    }
    PointLightObjectCallback(pSearchStruct, pDungeonRoom->GetRoomObject());
}

void Editor_LitObjectDrawer::PointLightRoomCapCallback(const PointLightSearch* pSearchStruct,
                                                       Editor_DungeonRoomCap* pDungeonRoomCap)
{
    if (pDungeonRoomCap == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pDungeonRoomCap", V_THIS_FILE, __LINE__, u"");
        return;
    }
    PointLightObjectCallback(pSearchStruct, pDungeonRoomCap->m_pCapObject);
}

void Editor_LitObjectDrawer::PointLightObjectCallback(const PointLightSearch* pSearchStruct,
                                                      Editor_Object* pEditorObject)
{
    if (pEditorObject == nullptr)
        V_Assert::RaiseAndBreak(u"pEditorObject", V_THIS_FILE, __LINE__, u"");
    if (pSearchStruct == nullptr)
        V_Assert::RaiseAndBreak(u"pSearchStruct", V_THIS_FILE, __LINE__, u"");
    // The assertions above do not leave the method, so null is turned away here before either
    // pointer is used.
    if (pEditorObject == nullptr || pSearchStruct == nullptr)
        return;
    const PointLightSearch& search = *pSearchStruct;
    // The box of the object as it stands (a point where it stands without a model box).
    V_BBox box;
    // The candidates were searched by their visibility box, but the collision box decides whether
    // the light reaches the object.
    pEditorObject->GetCollisionBox(box);
    // Quick rejection, from the box's own centre so that a box set off its object is never missed; a NaN does
    // not reject.
    const V_Vector toLight = search.m_Position - box.m_Centre;
    const float reach = box.m_HalfDims.Magnitude() + search.m_Range;
    // Both sides are squared, which saves a root. With a box radius of 5 and a range of 10 the
    // reach is 15: a light 16 away is rejected, as 225 is less than 256. One 14 away goes on to
    // the box test, which settles the corners.
    if (reach * reach < toLight.Dot(toLight))
        return;
    if (box.IntersectsSphere(search.m_Position, search.m_Range, true))
        pEditorObject->AddLight(search.m_LightID);
}

void Editor_LitObjectDrawer::DrawLitItems(V_PointerList<Editor_Object>& items)
{
    if (items.IsEmpty())
        return;
    if (!m_bBatchDrawing || !m_bBatchesReady)
    {
        DrawUnbatched(items);
        return;
    }
    // Combinations are made afresh for each list. UpdateLightCombination below asks for them
    // again, so the clearing must come before the first item.
    Editor_LightCombinationManager::Clear();
    m_Objects.RemoveAll();
    for (auto* hNode = items.GetHeadNode(); hNode != nullptr; hNode = hNode->next)
    {
        const bool success = hNode->element->UpdateLightCombination();
        if (!success)
            V_Assert::RaiseAndBreak(u"success", V_THIS_FILE, __LINE__, u"");
        // The batches take objects off the list they draw, so they work on this copy and the
        // caller's list stays whole. An item whose update failed is added as well, so it is not
        // dropped from the drawing.
        m_Objects.AddTail(hNode->element);
    }
    BuildBatchPerCombination();
    // Saved before the first batch, because each batch turns every light off before switching on
    // its own.
    V_LightManager::GetActiveLights(m_SavedLights);
    m_BatchManager.DrawBatches(m_Objects, m_pDoc);
    // What no batch served (no lights, or a combination left out) is drawn with every light off, and flushed
    // before the lights come back so that they do not light it after all.
    V_LightManager::DeactivateAllLights();
    if (!m_Objects.IsEmpty())
    {
        for (auto* hNode = m_Objects.GetHeadNode(); hNode != nullptr; hNode = hNode->next)
            hNode->element->Draw();
        m_Objects.RemoveAll();
        Editor_LitObjectBatch::FlushDrawn(m_pDoc);
    }
    V_LightManager::SetActiveLights(m_SavedLights);
}

void Editor_LitObjectDrawer::BuildBatchPerCombination()
{
    m_BatchManager.FreeAllBatches();
    V_LightCombinationHandle hCombination = nullptr;
    // GetHead and GetNextNode move the handle along with the pointer, so in the loop hCombination
    // names the combination being read, and that handle is what the batch is given.
    for (V_LightCombination* pCombination = m_LightCombinations.GetHead(hCombination); pCombination != nullptr;
         pCombination = m_LightCombinations.GetNextNode(hCombination))
    {
        V_LitLeafNodeBatch* pBatch = m_BatchManager.GetBatch(m_BatchManager.CreateBatch());
        // The combinations not reached yet stay without a batch, and DrawLitItems draws their
        // objects with the lights off.
        if (pBatch == nullptr)
            return;
        // Each batch takes the lights of a single combination, so its objects get exactly their
        // own. Combinations 1, 2 and 1, 2, 5 make two batches, and light 5 never falls on the
        // objects of the first.
        for (uint32_t i = 0; i < pCombination->GetNumLights(); ++i)
            pBatch->AddLight(pCombination->GetLightID(i));
        pBatch->AddLightCombination(hCombination);
    }
}

void Editor_LitObjectDrawer::DrawUnbatched(V_PointerList<Editor_Object>& items)
{
    if (items.IsEmpty())
        return;
    // The saved list is shared with DrawLitItems, which returns right after calling this method
    // and has saved nothing by then, so neither overwrites the other's lights.
    V_LightManager::GetActiveLights(m_SavedLights);
    for (auto* hNode = items.GetHeadNode(); hNode != nullptr; hNode = hNode->next)
    {
        Editor_Object* pObject = hNode->element;
        Editor_LightCombinationManager::ActivateLights(pObject->GetLightIDs());
        pObject->Draw();
        // Flushed per object, because the next one switches the lights and the queued meshes would
        // be drawn under those.
        Editor_LitObjectBatch::FlushDrawn(m_pDoc);
    }
    V_LightManager::SetActiveLights(m_SavedLights);
}
