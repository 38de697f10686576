/*
 * Builds, files, draws, seats and deletes the editor's placed objects, on top of the item lists
 * kept by the base manager. Creation runs from a type row through BuildPlacedObject, which refuses
 * bad input before it allocates, to FileCreatedObject, which puts the object into the lists;
 * DeleteItem takes the same steps back. Drawing sorts the visible items into buckets of bare
 * pointers, and drawing a bucket empties it. The tables must be loaded before anything is created,
 * and creation needs the document, while many of the other methods test for it and do less without
 * one.
 */
#include "editor/objects/Editor_ObjectManager.h"

#include "editor/document/CMedDoc.h"
#include "editor/lights/Editor_LightManager.h"
#include "editor/lights/Editor_LitObjectDrawer.h"
#include "editor/objects/Editor_PlaceableObjectsManager.h"
#include "editor/objects/Editor_WalkableMeshManager.h"
#include "game/Level.h"
#include "game/WalkableMesh.h"

#include "V_Standard/geometry/V_Frustum.h"
#include "V_Standard/geometry/V_Ray.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_MemoryManager.h"
#include "V_Terrain/V_Terrain.h"
#include "mfc/app/CWinApp.h"
#include "win32/Win32Time.h"
#include "v_modelsystem/instance/V_Model.h"

#include <unordered_map>

namespace
{
// Walkable surfaces are looked for from this far above the ground, straight down.
constexpr float kWalkableProbeHeight = 200.0f;
// Both downward searches, in GetWalkableMeshAt and in SeatOnGround, pass this same value, so the
// second finds again the cell for which the first chose the mesh.
constexpr float kWalkableSearchHeight = 10000.0f;
} // namespace

namespace
{
constexpr uint32_t kDrawBucketBlockSize = 10;
} // namespace

// Each bucket gets its Init here, also kAlphaTestedBucket, which this class's BucketOf does not
// return; BucketOf is virtual, so an override can still choose it.
Editor_ObjectManager::Editor_ObjectManager()
{
    for (V_PointerList<Editor_Object>& bucket : m_Buckets)
        bucket.Init(kDrawBucketBlockSize, kDrawBucketBlockSize);
}

// The result does not tell of a failed load: each one raises its own assert, and control goes on
// to the next step.
bool Editor_ObjectManager::Initialize(CMedDoc* pDoc)
{
    Editor_PlaceableManager::Initialize(pDoc);
    if (!LoadObjectTable())
        V_Assert::RaiseAndBreak(u"result", V_THIS_FILE, __LINE__, u"");
    if (!LoadHierarchyTable())
        V_Assert::RaiseAndBreak(u"result", V_THIS_FILE, __LINE__, u"");
    return true;
}

bool Editor_ObjectManager::LoadObjectTable()
{
    return LoadTypeRows({u"Objects", PLACEABLE_OBJECT_TYPE_OBJECT, EditorObjectTypeLoader::ObjectColumns(), false, true});
}

bool Editor_ObjectManager::LoadHierarchyTable()
{
    return LoadHierarchyRows(u"Editor_ObjectHierarchies");
}

// One call fills both vectors, since GetObjectData and GetTreeItem are asked with the same row
// number.
bool Editor_ObjectManager::LoadTypeRows(const EditorObjectTypeLoader::Table& table)
{
    return EditorObjectTypeLoader::LoadTypes(table, m_TypeData, m_TreeItems);
}

bool Editor_ObjectManager::LoadHierarchyRows(const char16_t* tableName)
{
    return EditorObjectTypeLoader::LoadHierarchy(tableName, m_HierarchyData);
}

const EditorObjectHierarchyData* Editor_ObjectManager::GetHierarchyData(uint32_t row) const
{
    return row < m_HierarchyData.size() ? &m_HierarchyData[row] : nullptr;
}

const EditorObjectKey* Editor_ObjectManager::GetTreeItem(uint32_t row) const
{
    return row < m_TreeItems.size() ? &m_TreeItems[row] : nullptr;
}

// Every check on the arguments stands before V_NewObject, so a refusal there has nothing to free.
// The object returned is in no list yet: the caller either files it or keeps it as its own.
Editor_Object* Editor_ObjectManager::BuildPlacedObject(uint32_t placeableType, uint32_t typeIndex, uint32_t guid,
                                                       uint32_t modelVariant, uint32_t modelResourceID,
                                                       int32_t player)
{
    // V_MAX_ULONG means no type and is refused quietly; any other index past the table raises the
    // assert below.
    if (typeIndex == V_MAX_ULONG)
        return nullptr;
    const EditorObjectData* pObjectData = GetObjectData(typeIndex);
    if (pObjectData == nullptr || m_pDoc == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pObjectData", V_THIS_FILE, __LINE__, u"");
        return nullptr;
    }
    // A type names its model through an event row or directly by model ID, and one of the two is
    // enough.
    if (pObjectData->m_ModelEventID == V_MAX_ULONG && pObjectData->m_ModelID == V_MAX_ULONG)
    {
        V_Assert::RaiseAndBreak(u"pObjectData->m_ModelEventID != V_MAX_ULONG || pObjectData->m_ModelID != V_MAX_ULONG",
                                V_THIS_FILE, __LINE__, u"");
        return nullptr;
    }
    // A player past the last would index past the players' settings and team colours.
    if (player < 0 || static_cast<uint32_t>(player) >= MAX_PLAYERS)
    {
        V_Assert::RaiseAndBreak(u"playerID < MAX_PLAYERS", V_THIS_FILE, __LINE__, u"");
        return nullptr;
    }
    // Only a type with an event row has variants to count: a row with 3 model resources gives 3,
    // and a type with just a model ID stays at 0.
    uint32_t numVariants = 0;
    if (pObjectData->m_ModelEventID != V_MAX_ULONG)
    {
        if (pObjectData->m_ModelEventID >= m_pDoc->m_NumEditorModelEventDatas)
        {
            V_Assert::RaiseAndBreak(u"pModelEventData", V_THIS_FILE, __LINE__, u"");
            return nullptr;
        }
        numVariants = m_pDoc->m_pEditorModelEventData[pObjectData->m_ModelEventID].m_NumModelResources;
    }

    auto* pObject = V_NewObject<Editor_Object>(V_THIS_FILE, __LINE__);
    pObject->SetPlaceableType(placeableType);
    pObject->SetTypeIndex(typeIndex);
    pObject->SetDataType(placeableType, typeIndex);
    pObject->SetGUID(guid);
    // A resource the Models table lacks has no scale; its model does not load either, which the user is told.
    if (modelResourceID < m_pDoc->m_NumEditorModelDatas)
    {
        const EditorModelData& modelData = m_pDoc->m_pEditorModelData[modelResourceID];
        pObject->SetSecondScale(V_Vector(modelData.m_ScaleX, modelData.m_ScaleY, modelData.m_ScaleZ));
    }
    pObject->SetNumVariants(numVariants);
    pObject->SetModelID(modelResourceID);
    pObject->SetVariant(modelVariant);
    // The unique name is asked for further down, once the model can no longer fail, so deleting
    // the object here leaves no used name behind in the document.
    if (!pObject->RecreateModel(modelResourceID, m_pDoc))
    {
        V_DeleteObject(pObject);
        AfxMessageBox(u"Sorry, the model did not load.", MB_OK);
        return nullptr;
    }
    if (!m_pDoc->m_AnimateWorld)
        pObject->GetModel()->ResetAnimation(false);
    // This pointer leads into m_TypeData, so replacing that vector while objects are placed would
    // leave a kept pointer dangling.
    pObject->SetTypeData(pObjectData);
    pObject->SetHitpoints(-1);
    pObject->SetName(m_pDoc->MakeUniqueName(pObjectData->m_Name));
    pObject->SetPlayer(player);
    return pObject;
}

// The last created item is noted twice, in this manager and in the document's hub. The document is
// used without a test because BuildPlacedObject makes no object without one.
void Editor_ObjectManager::FileCreatedObject(Editor_Object* pObject)
{
    AddItem(pObject);
    m_pLastCreatedItem = pObject;
    m_pDoc->m_EditorObjectManager.SetLastCreatedItem(pObject);
}

// The count is raised last, when nothing can fail any more, and DeleteItem lowers it again for
// kinds other than PLACEABLE_OBJECT_TYPE_OBJECT. A new path that files units or buildings has to
// keep the two in step.
Editor_Object* Editor_ObjectManager::CreatePlayerObject(uint32_t placeableType, uint32_t typeIndex, uint32_t guid,
                                                        uint32_t modelVariant, uint32_t modelResourceID,
                                                        int32_t player)
{
    Editor_Object* pObject = BuildPlacedObject(placeableType, typeIndex, guid, modelVariant, modelResourceID, player);
    if (pObject == nullptr)
        return nullptr;
    pObject->UpdateTeamColor();
    FileCreatedObject(pObject);
    ChangePlayerCount(player, 1);
    return pObject;
}

// Filing is all this adds to BuildObject. An object made by BuildObject alone is not reached by
// RemoveAll, and DeleteItem frees only what it finds filed, so whoever asked for it must free it.
Editor_Object* Editor_ObjectManager::CreateObject(uint32_t typeIndex, uint32_t guid, uint32_t modelVariant,
                                                  uint32_t modelResourceID, int32_t player, uint32_t terrainLayer)
{
    Editor_Object* pObject = BuildObject(typeIndex, guid, modelVariant, modelResourceID, player, terrainLayer);
    if (pObject != nullptr)
        FileCreatedObject(pObject);
    return pObject;
}

// The layer serves here only to pick the global light whose shadow group the model joins; it is
// not written to the object in this method.
Editor_Object* Editor_ObjectManager::BuildObject(uint32_t typeIndex, uint32_t guid, uint32_t modelVariant,
                                                 uint32_t modelResourceID, int32_t player, uint32_t terrainLayer)
{
    Editor_Object* pObject =
        BuildPlacedObject(PLACEABLE_OBJECT_TYPE_OBJECT, typeIndex, guid, modelVariant, modelResourceID, player);
    if (pObject == nullptr)
        return nullptr;
    // A new object is the master of its own group.
    pObject->SetGroupMaster(guid);
    V_Model* pModel = pObject->GetModel();
    pModel->SetOpacity(0.0f, true);
    const EditorObjectData& type = *pObject->GetTypeData();
    Editor_GlobalLight* pGlobalLight = m_pDoc->m_LightManager.GetGlobalLight(terrainLayer);
    // A layer without a global light is reported, yet the object is still returned, just without a
    // shadow group. A light that has no shadow group is passed over quietly.
    if (pGlobalLight == nullptr)
        V_Assert::RaiseAndBreak(u"pGlobalLight", V_THIS_FILE, __LINE__, u"");
    else if (type.m_UsesStencilShadows && pGlobalLight->GetShadowGroup() != nullptr)
        pModel->SetShadowGroup(0, pGlobalLight->GetShadowGroup(), true);
    pObject->SetResourceQuantity(type.m_InitialResources);
    pObject->m_HasHealth = type.m_HasHealth;
    return pObject;
}

// Decals are released first, while the objects can still be reached through m_Items. The buckets
// hold bare pointers to the same objects, so they must be emptied too. An empty count vector reads
// as 0 for each player, and ChangePlayerCount sizes it again when needed.
void Editor_ObjectManager::RemoveAll()
{
    if (m_pDoc != nullptr)
        for (Node* node = m_Items.GetHeadNode(); node; node = node->next)
            static_cast<Editor_Object*>(node->element)->ReleaseDecal(*m_pDoc);
    Editor_PlaceableManager::RemoveAll();
    m_PlayerCounts.clear();
    for (V_PointerList<Editor_Object>& bucket : m_Buckets)
        bucket.RemoveAll();
}

// Two separate questions, blending and depth writes, give four outcomes. The locked tint counts as
// blending, so an object of an opaque type that shows it moves from kOpaqueBucket to
// kBlendedBucket, or from kNoZWriteBucket to kBlendedNoZWriteBucket.
Editor_ObjectManager::ObjectBucket Editor_ObjectManager::BucketOf(const Editor_Object& object) const
{
    const bool blends = object.UsesAlphaBlend() || (m_pDoc != nullptr && object.ShowsLockedTint(*m_pDoc));
    if (object.HasNoZWrites())
        return blends ? kBlendedNoZWriteBucket : kNoZWriteBucket;
    return blends ? kBlendedBucket : kOpaqueBucket;
}

// Only the opaque bucket is emptied here; the others count on DrawBucket having emptied them since
// the last fill. Filling twice without drawing them in between would put the same object into its
// bucket twice.
void Editor_ObjectManager::FillBuckets()
{
    m_Buckets[kOpaqueBucket].RemoveAll();
    for (Node* node = m_VisibleItems.GetHeadNode(); node; node = node->next)
    {
        auto* pObject = static_cast<Editor_Object*>(node->element);
        // This comes before the layer test, so visible objects of other layers have their shadow
        // bounds updated as well.
        if (m_pDoc != nullptr)
            pObject->UpdateShadowBounds();
        if (IsOnCurrentLayer(pObject))
            m_Buckets[BucketOf(*pObject)].AddTail(pObject);
    }
}

void Editor_ObjectManager::CollectVisibleInBox(const V_BBox& box, uint32_t terrainLayer,
                                               V_PointerList<Editor_Object>& items) const
{
    for (Node* node = m_VisibleItems.GetHeadNode(); node; node = node->next)
    {
        auto* pObject = static_cast<Editor_Object*>(node->element);
        if (pObject->GetTerrainLayer() != terrainLayer)
            continue;
        V_BBox visibilityBox;
        pObject->GetVisibilityBox(visibilityBox);
        if (visibilityBox.IntersectsBBox(box))
            items.AddTail(pObject);
    }
}

void Editor_ObjectManager::DrawItems()
{
    FillBuckets();
    DrawBucket(kOpaqueBucket);
}

// Without a document each object draws its own model, all with one tick value, so they animate to
// the same moment. DeleteItem does not look into the buckets, so no object may be deleted between
// FillBuckets and the drawing of its bucket, or a dangling pointer would be drawn.
void Editor_ObjectManager::DrawBucket(ObjectBucket bucket)
{
    if (m_pDoc != nullptr)
        DrawLit(m_pDoc->m_LitObjectDrawer, m_Buckets[bucket]);
    else
    {
        const uint32_t now = GetTickCount();
        for (auto* node = m_Buckets[bucket].GetHeadNode(); node; node = node->next)
            node->element->DrawModel(now);
    }
    m_Buckets[bucket].RemoveAll();
}

void Editor_ObjectManager::DrawLit(Editor_LitObjectDrawer& drawer, V_PointerList<Editor_Object>& items)
{
    drawer.DrawLitObjects(items);
}

// The order matters: impassability is lifted while the object is still filed, then it leaves the
// list, then the count, the name and the decal are given back, and the memory goes last because
// those steps still read the object.
void Editor_ObjectManager::DeleteItem(Editor_Placeable* pItem)
{
    V_ASSERT(pItem);
    if (pItem == nullptr)
        return;
    auto* pObject = static_cast<Editor_Object*>(pItem);
    if (pObject->GetTypeData() != nullptr && m_pDoc != nullptr)
        pObject->ApplyImpassability(false, 0);
    // The object is freed only if the one filed under its GUID is this very object; otherwise it
    // is left to the caller.
    if (RemoveItem(pItem->GetGUID()) != pItem)
        return;
    // Units and buildings were counted for their player when they were filed.
    if (pItem->GetPlaceableType() != PLACEABLE_OBJECT_TYPE_OBJECT)
        ChangePlayerCount(pObject->GetPlayer(), -1);
    // Taking the name out of the used names lets a later object have it again.
    if (m_pDoc != nullptr)
    {
        V_String name;
        pItem->GetName(name);
        m_pDoc->m_UsedNames.Remove(name);
        static_cast<Editor_Object*>(pItem)->ReleaseDecal(*m_pDoc);
    }
    V_DeleteObject(pItem);
}

// The comparison also turns away V_MAX_ULONG, so "no type" needs no test of its own. With 3 rows,
// 0 to 2 give a record and 3 gives null. The pointer leads into the vector and is good only until
// the table is replaced.
const EditorObjectData* Editor_ObjectManager::GetObjectData(uint32_t typeIndex) const
{
    return typeIndex < m_TypeData.size() ? &m_TypeData[typeIndex] : nullptr;
}

void Editor_ObjectManager::GetObjectsOfType(uint32_t typeIndex, V_PointerList<Editor_Object>& objects) const
{
    for (Node* node = m_Items.GetHeadNode(); node; node = node->next)
        if (node->element->GetTypeIndex() == typeIndex)
            objects.AddTail(static_cast<Editor_Object*>(node->element));
}

Editor_Object* Editor_ObjectManager::FindItemByName(const V_String& name) const
{
    for (Node* node = m_Items.GetHeadNode(); node; node = node->next)
    {
        V_String itemName;
        node->element->GetName(itemName);
        if (itemName.Compare(name, false) == 0)
            return static_cast<Editor_Object*>(node->element);
    }
    return nullptr;
}

void Editor_ObjectManager::CollectJumpLinks(V_PointerList<Editor_Object>& list, uint32_t pathingCategory)
{
    for (Node* node = m_Items.GetHeadNode(); node; node = node->next)
    {
        auto* pObject = static_cast<Editor_Object*>(node->element);
        const EditorObjectData* pType = pObject->GetTypeData();
        if (pType != nullptr && pType->m_IsJumpLink &&
            static_cast<uint32_t>(pType->m_JumpLinkPatherCategory) == pathingCategory)
            list.AddTail(pObject);
    }
}

// Until this runs, m_GUID of such a join holds a string ID of the level; afterwards it holds a
// GUID. If string 57 is "Gate 2" and the object of that name has GUID 1203, the join changes from
// 57 to 1203. All objects must be filed first, because a name not found now is lost to
// V_MAX_ULONG.
void Editor_ObjectManager::ResolveImportedJoins(const Level& level)
{
    for (Node* node = m_Items.GetHeadNode(); node; node = node->next)
    {
        auto* pObject = static_cast<Editor_Object*>(node->element);
        if (!pObject->HasUnresolvedJoins())
            continue;
        for (auto* join = pObject->GetJoins().GetHeadNode(); join; join = join->next)
        {
            const V_String* pName = level.GetString(join->element.m_GUID);
            const Editor_Object* pJoined = pName != nullptr ? FindItemByName(*pName) : nullptr;
            join->element.m_GUID = pJoined != nullptr ? pJoined->GetGUID() : V_MAX_ULONG;
        }
        // Clearing the flag keeps a second call from reading the new GUIDs as string IDs.
        pObject->SetHasUnresolvedJoins(false);
    }
}

// A depth-first walk in which meeting an object still on the current path means a loop. Take
// masters A, B and C, each its own group master, joined A to B, B to C and C to A: the path grows
// to A, B, C, then C's join meets A on the path, giving C as fromGUID and A as toGUID. Without a
// loop neither output is written.
bool Editor_ObjectManager::FindJoinLoop(uint32_t& fromGUID, uint32_t& toGUID) const
{
    enum : uint8_t
    {
        kUnseen,
        kOnPath,
        kDone
    };
    // Looking up a GUID for the first time inserts 0, so kUnseen has to stay the first enumerator.
    std::unordered_map<uint32_t, uint8_t> state;
    struct Step
    {
        const Editor_Object* pObject;
        const V_CopyList<Editor_ObjectJoin>::Node* pNextJoin;
    };
    // Depth first along the carries, without recursion: a file may hold a chain of any length.
    std::vector<Step> path;
    for (const Node* node = m_Items.GetHeadNode(); node; node = node->next)
    {
        const auto* pStart = static_cast<const Editor_Object*>(node->element);
        // Only a joined master carries others, so no other object can start a loop. Objects
        // already marked kDone are skipped, so each is walked through once, however many joins
        // lead to it.
        if (!pStart->IsJoined() || !pStart->IsMaster() || state[pStart->GetGUID()] != kUnseen)
            continue;
        state[pStart->GetGUID()] = kOnPath;
        path.push_back({pStart, pStart->GetJoins().GetHeadNode()});
        while (!path.empty())
        {
            Step& step = path.back();
            const Editor_Object& master = *step.pObject;
            // All joins of this object have been followed without meeting the path, so it can be
            // part of no loop and need not be entered again.
            if (step.pNextJoin == nullptr)
            {
                state[master.GetGUID()] = kDone;
                path.pop_back();
                continue;
            }
            const uint32_t guid = step.pNextJoin->element.m_GUID;
            // The step moves on before the push below: push_back may reallocate the path and leave
            // step dangling, and when the walk comes back to this object it must continue with the
            // next join.
            step.pNextJoin = step.pNextJoin->next;
            // What a move carries, as the transform command makes its children.
            if (guid == master.GetGroupMasterGUID() && guid != master.GetGUID())
                continue;
            const Editor_Object* pCarried = FindObject(guid);
            // A join that names no placed object, or one that is no joined master, carries nothing
            // further and ends the walk on this branch.
            if (pCarried == nullptr || !pCarried->IsJoined() || !pCarried->IsMaster())
                continue;
            uint8_t& seen = state[guid];
            // An object joined to itself is caught here too: its own GUID is already on the path,
            // so both outputs name the same object.
            if (seen == kOnPath)
            {
                fromGUID = master.GetGUID();
                toGUID = guid;
                path.clear();
                return true;
            }
            if (seen == kUnseen)
            {
                seen = kOnPath;
                path.push_back({pCarried, pCarried->GetJoins().GetHeadNode()});
            }
        }
    }
    return false;
}

// The search starts afresh after each break, since taking a join apart changes what is carried,
// and it ends because every round removes a join. For masters A and B joined to each other with A
// first in the list, the search gives B and A, both joins go, the pair B, A is appended, and each
// object becomes its own master again.
void Editor_ObjectManager::BreakJoinLoops(std::vector<std::pair<V_String, V_String>>& broken)
{
    uint32_t fromGUID = V_MAX_ULONG;
    uint32_t toGUID = V_MAX_ULONG;
    while (FindJoinLoop(fromGUID, toGUID))
    {
        // Neither lookup is tested for null: FindJoinLoop took both GUIDs from placed objects, and
        // nothing is deleted in between.
        Editor_Object* pFrom = FindObject(fromGUID);
        Editor_Object* pTo = FindObject(toGUID);
        V_String fromName;
        V_String toName;
        pFrom->GetName(fromName);
        pTo->GetName(toName);
        broken.emplace_back(fromName, toName);
        pFrom->RemoveJoin(toGUID);
        pTo->RemoveJoin(fromGUID);
        // An object that still has other joins keeps its group master and its master flag.
        for (Editor_Object* pObject : {pFrom, pTo})
            if (!pObject->IsJoined())
            {
                pObject->SetGroupMasterGUID(pObject->GetGUID());
                pObject->SetMaster(true);
            }
    }
}

void Editor_ObjectManager::ClearVisitMarks()
{
    for (Node* node = m_Items.GetHeadNode(); node; node = node->next)
        static_cast<Editor_Object*>(node->element)->ClearVisitMark();
}

void Editor_ObjectManager::SetEffectAttachmentsEnabled(bool on)
{
    const uint32_t now = GetTickCount();
    for (Node* node = m_Items.GetHeadNode(); node; node = node->next)
    {
        auto* pObject = static_cast<Editor_Object*>(node->element);
        V_Model* pModel = pObject->GetModel();
        if (pModel == nullptr)
        {
            V_Assert::RaiseAndBreak(u"pModel", V_THIS_FILE, __LINE__, u"");
            continue;
        }
        // Items of other layers are switched off explicitly, so one call after a change of layer
        // stops the old layer's effects and starts those of the new one. Without a document all of
        // them go off.
        const bool enabled = on && m_pDoc != nullptr && pObject->GetTerrainLayer() == m_pDoc->m_CurrentTerrainLayer;
        pModel->SetEffectAttachmentsEnabled(true, enabled);
        // The effects start or stop where the object stands: an update at the origin would set them off there.
        V_Matrix world;
        world.SetRotationAndTranslation(pObject->GetRotation(), pObject->GetPosition());
        pModel->UpdateEx(now, world, false);
    }
}

// No item counts as not free. The walk does not stop at the first overlap, because the colliding
// mark of every visible object on the layer has to be brought up to date.
bool Editor_ObjectManager::IsPlacementFree(const Editor_Placeable* pItem)
{
    if (pItem == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pItemToCheck", V_THIS_FILE, __LINE__, u"");
        return false;
    }
    const uint32_t type = pItem->GetPlaceableType();
    const auto* pObject = dynamic_cast<const Editor_Object*>(pItem);
    if (type == PLACEABLE_OBJECT_TYPE_DECAL || type == PLACEABLE_OBJECT_TYPE_EFFECT || pObject == nullptr)
        return true;
    V_BBox footprint;
    pObject->GetFootprintBox(footprint);
    bool isFree = true;
    for (Node* node = m_VisibleItems.GetHeadNode(); node; node = node->next)
    {
        auto* pOther = static_cast<Editor_Object*>(node->element);
        if (pOther->GetTerrainLayer() != pItem->GetTerrainLayer())
            continue;
        V_BBox otherFootprint;
        pOther->GetFootprintBox(otherFootprint);
        // The item, when it is in the visible list, overlaps its own footprint; the GUID test in
        // the next branch keeps it from being marked or from blocking itself.
        if (!footprint.IntersectsBBox2D(otherFootprint))
            pOther->m_IsColliding = false;
        else if (pOther->GetGUID() != pItem->GetGUID())
        {
            pOther->m_IsColliding = true;
            isFree = false;
        }
    }
    return isFree;
}

// The inherited SelectMeetingInRect picks the candidates, and the lambda answers only whether one
// of them meets the frustum. Its cast relies on this manager filing nothing but Editor_Objects.
void Editor_ObjectManager::SelectInRect(const RECT& rect, bool additive)
{
    SelectMeetingInRect(rect, additive,
                        [](const Editor_Placeable& item, const V_Frustum& frustum)
                        {
                            V_BBox box;
                            static_cast<const Editor_Object&>(item).GetFootprintBox(box);
                            return frustum.IntersectsBBox(box);
                        });
}

void Editor_ObjectManager::ChangePlayerCount(int32_t player, int32_t change)
{
    if (player < 0 || static_cast<uint32_t>(player) >= MAX_PLAYERS)
    {
        V_Assert::RaiseAndBreak(u"playerID < MAX_PLAYERS", V_THIS_FILE, __LINE__, u"");
        return;
    }
    // The vector stays empty until the first change and is then sized for all players at once.
    if (m_PlayerCounts.empty())
        m_PlayerCounts.assign(MAX_PLAYERS, 0);
    uint32_t& count = m_PlayerCounts[static_cast<uint32_t>(player)];
    // The count is unsigned, so lowering it at 0 would wrap to a huge number; callers lower it by
    // one at a time.
    if (change < 0 && count == 0)
        return;
    // The sum relies on unsigned wrap-around: -1 becomes 4294967295, and 3 plus that gives 2.
    count += static_cast<uint32_t>(change);
}

uint32_t Editor_ObjectManager::GetPlayerCount(int32_t player) const
{
    // Comparing with the vector's size rather than MAX_PLAYERS also covers the empty vector,
    // before the first change and after RemoveAll.
    if (player < 0 || static_cast<uint32_t>(player) >= m_PlayerCounts.size())
        return 0;
    return m_PlayerCounts[static_cast<uint32_t>(player)];
}

// The ray goes down from the point, so a surface above it is not found and callers must start high
// enough. Where surfaces lie over each other, the first object in the list wins, not the highest
// surface.
WalkableMesh* Editor_ObjectManager::GetWalkableMeshAt(const V_Vector& point, uint32_t terrainLayer,
                                                      const Editor_Placeable* pExcluded) const
{
    const V_Ray down(point, V_Vector(0.0f, 0.0f, -1.0f));
    for (Node* node = m_Items.GetHeadNode(); node; node = node->next)
    {
        const Editor_Placeable* pItem = node->element;
        WalkableMesh* pMesh = pItem->GetWalkableMesh();
        if (pItem == pExcluded || pMesh == nullptr || pItem->GetTerrainLayer() != terrainLayer)
            continue;
        V_Vector hit;
        if (pMesh->GetClosestCell(down, hit, kWalkableSearchHeight) != nullptr)
            return pMesh;
    }
    return nullptr;
}

// The height is settled in stages: the terrain first, then a walkable surface in its place, then
// the object's own seat height if it does not follow the terrain. With terrain at 50 the probe
// starts at 250: a deck at 80 is found and gives 80, while a deck at 300 lies above the probe and
// the object stays at 50.
void Editor_ObjectManager::SeatOnGround(Editor_Object& object, bool byTranslation)
{
    const V_Terrain* pTerrain = object.GetGroundTerrain();
    if (pTerrain == nullptr)
        return;
    V_Vector position = object.GetPosition();
    float height = pTerrain->GetHeightAt(position.x, position.y);
    // Bridges and platforms carry what stands on them; the object's own surface would lift it a little more at
    // every re-seat.
    const V_Vector probe(position.x, position.y, height + kWalkableProbeHeight);
    // The floors of dungeon rooms carry them too.
    const WalkableMesh* pMesh = nullptr;
    if (m_pDoc != nullptr)
    {
        // The hub's object manager is asked, not this one, because managers of other kinds may run
        // this method and the carrying surfaces belong to placed objects. Dungeon decks are asked
        // only when no object carries the point.
        Editor_PlaceableObjectsManager& hub = m_pDoc->m_EditorObjectManager;
        pMesh = hub.m_ObjectManager.GetWalkableMeshAt(probe, object.GetTerrainLayer(), &object);
        if (pMesh == nullptr)
            pMesh = hub.m_DungeonManager.GetDeckOnLayerAt(probe, object.GetTerrainLayer());
    }
    // The search above returned only a mesh, so the ray is cast again for the cell and the height
    // at the hit. If it misses, the terrain height stands.
    if (pMesh != nullptr)
    {
        V_Vector hit;
        if (const MeshCell* pCell =
                pMesh->GetClosestCell(V_Ray(probe, V_Vector(0.0f, 0.0f, -1.0f)), hit, kWalkableSearchHeight))
            height = pCell->GetHeightAt(hit);
    }
    // An object with a height offset keeps it above the ground, whatever carries it.
    if (!object.FollowsTerrain())
        height = object.GetSeatHeight(*pTerrain);
    // An object already at its height is left alone, which also spares the rebuilding of its
    // walkable mesh.
    if (Editor_Placeable::IsSeatedAt(position.z, height))
        return;
    if (byTranslation)
        object.Translate(V_Vector(0.0f, 0.0f, height - position.z));
    else
    {
        position.z = height;
        object.SetPosition(position);
    }
    // The mesh belongs to the place where the object stood, so it is rebuilt after the move. The
    // pointer is set to null before the new mesh is made, so the object does not hold freed memory
    // meanwhile; if none can be made, the assert is raised and it stays null.
    if (WalkableMesh* pOld = object.GetWalkableMesh())
    {
        pOld->Free();
        V_DeleteObject(pOld);
        object.SetWalkableMesh(nullptr);
        WalkableMesh* pNew = m_pDoc != nullptr ? m_pDoc->m_WalkableMeshManager.CreateWalkableMeshes(object) : nullptr;
        if (pNew == nullptr)
            V_Assert::RaiseAndBreak(u"pWalkableMesh", V_THIS_FILE, __LINE__, u"");
        object.SetWalkableMesh(pNew);
    }
}

void Editor_ObjectManager::DropAllToTerrain()
{
    for (Node* node = m_Items.GetHeadNode(); node; node = node->next)
    {
        auto* pObject = static_cast<Editor_Object*>(node->element);
        // A joined group keeps its members where the joints hold them.
        if (pObject->IsMaster() && !pObject->IsPositionLocked() && !pObject->IsJoined())
            SeatOnGround(*pObject, true);
    }
}

void Editor_ObjectManager::SeatEveryItemOnGround()
{
    for (Node* node = m_Items.GetHeadNode(); node; node = node->next)
        SeatOnGround(*static_cast<Editor_Object*>(node->element), false);
}

void Editor_ObjectManager::WriteStats(V_LogFile& log, const char16_t* title) const
{
    // Row n here stands for type row n. Each entry points at the name inside m_TypeData, so the
    // rows are good only while that table is unchanged.
    std::vector<PlaceableStatsRow> rows(m_TypeData.size());
    for (uint32_t row = 0; row < m_TypeData.size(); ++row)
        rows[row] = {m_TypeData[row].m_IsPresent, &m_TypeData[row].m_EnumName};
    WriteStatsBlock(log, title, rows, u"itemIndex < m_NumAvailableObjectDatas");
}
