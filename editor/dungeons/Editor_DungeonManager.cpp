/*
 * Keeps the dungeons of a document, with their rooms, entrances, caps and cap objects, and finds,
 * picks, selects, draws and deletes them. The dungeon list and the cap object list hold what Clear
 * deletes, while the lists of rooms, entrances and caps, the visible and selected lists and the
 * hovered piece borrow pointers, so a piece has to leave them before it is deleted. Init supplies
 * the document, which deleting, cap creation and drawing need. For a frame, ClearVisibleLists runs
 * first, AddToVisibleList refills the lists, DrawOpaque sorts what they hold into draw classes,
 * and the other draw passes then use up their share.
 */
#include "editor/dungeons/Editor_DungeonManager.h"
#include "editor/dungeons/DeleteDungeonCmd.h"

#include "editor/database/MedTableLoader.h"

#include "editor/document/CMedDoc.h"
#include "editor/lights/Editor_LitObjectDrawer.h"
#include "editor/objects/Editor_Object.h"
#include "editor/objects/Editor_PlaceableObjectsManager.h"
#include "editor/placeables/Editor_PlaceableManager.h"
#include "editor/placeables/PlaceableGUIDList.h"
#include "game/WalkableMesh.h"

#include "V_Rasterizer/V_Rasterizer.h"
#include "V_Standard/files/V_LogFile.h"
#include "V_Standard/geometry/V_BBox.h"
#include "V_Standard/geometry/V_Frustum.h"
#include "V_Standard/geometry/V_Ray.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_MemoryManager.h"
#include "v_modelsystem/instance/V_Model.h"

#include <functional>
#include <limits>
#include <vector>

namespace
{
constexpr uint32_t kDungeonListBlockSize = 10;
// Rectangle selection tests a sphere of this radius around a piece's position and ignores its real
// size, so a large room is taken by its position and not by its outline.
constexpr float kPieceSelectRadius = 1.0f;
constexpr float kWalkableSearchDistance = 10000.0f;

// Turns the result of a node search into the element, or null when nothing was found. T has to be
// written out at the call, because it can't be deduced from a nested type such as Node.
template <typename T> T* FoundElement(typename V_PointerList<T>::Node* node)
{
    return node != nullptr ? node->element : nullptr;
}
} // namespace

Editor_DungeonManager::Editor_DungeonManager()
{
    m_Dungeons.Init(kDungeonListBlockSize, kDungeonListBlockSize);
    m_CapObjects.Init(kDungeonListBlockSize, kDungeonListBlockSize);
}

Editor_DungeonManager::~Editor_DungeonManager()
{
    // The dungeons and cap objects are deleted while the tables are still loaded; the tables
    // follow.
    Clear();
    MedTableLoader::Free(m_pEditorDungeonEntrancesData, m_NumEditorDungeonEntrancesDatas, false);
    MedTableLoader::Free(m_pEditorDungeonRoomObjectsData, m_NumEditorDungeonRoomObjectsDatas, false);
    MedTableLoader::Free(m_pEditorDungeonRoomVariantsData, m_NumEditorDungeonRoomVariantsDatas, false);
    MedTableLoader::Free(m_pEditorDungeonCapObjectsData, m_NumEditorDungeonCapObjectsDatas, false);
    delete[] m_pDungeonEntrancesTreeItemData;
    delete[] m_pDungeonRoomsTreeItemData;
}

// The tables load in this order and the first failure stops the rest. The document is stored only
// after full success, so after a failed first Init the manager acts as one without a document:
// TakeGUID gives V_MAX_ULONG and no cap object can be made.
bool Editor_DungeonManager::Init(CMedDoc* pDoc)
{
    if (!LoadDungeonEntrances() || !LoadDungeonRoomObjects() || !LoadDungeonRoomVariants() ||
        !LoadDungeonCapObjects())
        return false;
    m_pDoc = pDoc;
    return true;
}

uint32_t Editor_DungeonManager::TakeGUID() const
{
    return m_pDoc != nullptr ? m_pDoc->TakeNextGUID() : V_MAX_ULONG;
}

// Empties the borrowing lists before the owning ones, so that none of them is left holding a
// pointer to a deleted piece.
void Editor_DungeonManager::Clear()
{
    m_pHoveredPiece = nullptr;
    m_VisibleEntrances.RemoveAll();
    m_VisibleRooms.RemoveAll();
    m_VisibleCaps.RemoveAll();
    m_SelectedEntrances.RemoveAll();
    m_SelectedRooms.RemoveAll();
    m_OpaqueRooms.RemoveAll();
    for (uint32_t c = 0; c < kDrawClassCount; ++c)
    {
        m_RoomDrawLists[c].RemoveAll();
        m_CapDrawLists[c].RemoveAll();
    }
    // Caps go with their rooms and rooms with their dungeons; the lists only borrow them.
    m_AllCaps.RemoveAll();
    m_AllEntrances.RemoveAll();
    m_AllRooms.RemoveAll();
    // RemoveHead unlinks the dungeon before it is deleted, so the list doesn't hold a dead pointer
    // at any step.
    while (Editor_Dungeon* pDungeon = m_Dungeons.RemoveHead())
        V_DeleteObject(pDungeon);
    // Cap objects belong to this list and not to the caps that point at them. They go last, after
    // the rooms and caps that could still refer to them.
    while (Editor_Object* pObject = m_CapObjects.RemoveHead())
        V_DeleteObject(pObject);
}

// Fails without a change when the GUID is taken. Names are not compared, so two dungeons may share
// one. The new dungeon becomes the current one.
bool Editor_DungeonManager::CreateDungeon(uint32_t guid, const V_String& name)
{
    if (FindDungeon(guid) != nullptr)
        return false;
    auto* pDungeon = V_NewObject<Editor_Dungeon>(V_THIS_FILE, __LINE__);
    pDungeon->m_Name = name;
    pDungeon->m_DungeonGUID = guid;
    // The GUID has to be set before this insertion: the list is kept in GUID order, and
    // FindDungeon relies on that order.
    m_Dungeons.InsertSorted(pDungeon, true);
    m_CurrentDungeon = guid;
    return true;
}

// Takes over a dungeon built elsewhere. On true the manager owns it and will delete it; on false,
// for null or a GUID already present, it stays with the caller. Unlike CreateDungeon, this leaves
// the current dungeon as it was, and it doesn't enter the rooms in the list of all rooms, which
// AdoptImportedRoom does.
bool Editor_DungeonManager::AdoptDungeon(Editor_Dungeon* pDungeon)
{
    if (pDungeon == nullptr || FindDungeon(pDungeon->m_DungeonGUID) != nullptr)
        return false;
    m_Dungeons.InsertSorted(pDungeon, true);
    return true;
}

bool Editor_DungeonManager::DeleteDungeon(uint32_t guid)
{
    Editor_Dungeon* pDungeon = FindDungeon(guid);
    if (pDungeon == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pDungeon", V_THIS_FILE, __LINE__, u"");
        return false;
    }
    // The head is read anew on each pass because the delete unlinks that very node; a next pointer
    // saved beforehand could go stale. Rooms are emptied the same way below.
    while (auto* node = pDungeon->m_Entrances.GetHeadNode())
        DeleteEntrance(node->element->GetGUID());
    while (auto* node = pDungeon->m_Rooms.GetHeadNode())
        DeleteRoom(node->element->GetGUID());
    // By now the dungeon has no pieces left, so only the bare dungeon is unlinked and deleted. If
    // it was the current one, V_MAX_ULONG then stands for no current dungeon.
    m_Dungeons.RemovePtr(pDungeon);
    V_DeleteObject(pDungeon);
    if (m_CurrentDungeon == guid)
        m_CurrentDungeon = V_MAX_ULONG;
    return true;
}

// Relies on ascending GUIDs to stop early: with dungeons 3, 7 and 12, a search for 5 ends at 7 and
// returns null.
Editor_Dungeon* Editor_DungeonManager::FindDungeon(uint32_t guid) const
{
    for (auto* node = m_Dungeons.GetHeadNode(); node != nullptr && node->element->m_DungeonGUID <= guid;
         node = node->next)
        if (node->element->m_DungeonGUID == guid)
            return node->element;
    return nullptr;
}

// Names follow no order, so the whole list may be walked. When dungeons share a name, the one with
// the lowest GUID is returned.
Editor_Dungeon* Editor_DungeonManager::FindDungeonByName(const V_String& name) const
{
    for (auto* node = m_Dungeons.GetHeadNode(); node != nullptr; node = node->next)
        if (node->element->m_Name == name)
            return node->element;
    return nullptr;
}

// Asks the dungeons in turn, since the room isn't consulted about its owner. V_MAX_ULONG means
// that no dungeon lists it, as does the same answer from GetDungeonOfEntrance.
uint32_t Editor_DungeonManager::GetDungeonOfRoom(uint32_t roomGuid) const
{
    for (auto* node = m_Dungeons.GetHeadNode(); node != nullptr; node = node->next)
        if (node->element->ContainsRoom(roomGuid))
            return node->element->m_DungeonGUID;
    return V_MAX_ULONG;
}

uint32_t Editor_DungeonManager::GetDungeonOfEntrance(uint32_t entranceGuid) const
{
    for (auto* node = m_Dungeons.GetHeadNode(); node != nullptr; node = node->next)
        if (node->element->ContainsEntrance(entranceGuid))
            return node->element->m_DungeonGUID;
    return V_MAX_ULONG;
}

// Drops the borrowed pointers to a piece about to go. Only caps are taken out of their visible
// list here; DeleteRoom and DeleteEntrance do that for rooms and entrances. The type check is what
// makes the cast to a cap valid.
void Editor_DungeonManager::ForgetPiece(const Editor_Placeable* pPiece)
{
    if (m_pHoveredPiece == pPiece)
        m_pHoveredPiece = nullptr;
    if (pPiece != nullptr && pPiece->GetPlaceableType() == PLACEABLE_OBJECT_TYPE_DUNGEON_ROOM_CAP)
        if (auto* node = m_VisibleCaps.FindPtr(static_cast<const Editor_DungeonRoomCap*>(pPiece)))
            m_VisibleCaps.RemoveAt(node);
}

// Detaches the room from whatever borrows it, then lets the dungeon that holds it give it up for
// deletion. An unknown GUID or a missing document raises an assertion, and nothing beyond the
// visible list has been touched by then.
void Editor_DungeonManager::DeleteRoom(uint32_t roomGuid)
{
    if (auto* node = FindPlaceableNode(m_VisibleRooms, roomGuid))
        m_VisibleRooms.RemoveAt(node);
    Editor_DungeonRoom* pRoom = FoundElement<Editor_DungeonRoom>(FindPlaceableNode(m_AllRooms, roomGuid));
    if (pRoom == nullptr || m_pDoc == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pRoomToDelete", V_THIS_FILE, __LINE__, u"");
        return;
    }
    m_pDoc->m_EditorObjectManager.ForgetItem(pRoom);
    if (auto* node = m_SelectedRooms.FindPtr(pRoom))
        m_SelectedRooms.RemoveAt(node);
    if (m_pHoveredPiece == pRoom)
        m_pHoveredPiece = nullptr;
    // The room's object takes its walkable surface with it when the room is deleted.
    Editor_Object* pRoomObject = pRoom->GetRoomObject();
    // The room and its object each have their own entry among the used names, so both are released
    // here, while the names can still be read from them.
    V_String name;
    pRoom->GetName(name);
    m_pDoc->m_UsedNames.Remove(name);
    if (pRoomObject != nullptr)
    {
        pRoomObject->GetName(name);
        m_pDoc->m_UsedNames.Remove(name);
        pRoomObject->ApplyImpassability(false, 0);
    }
    // The caps go while the room is still in the list of all rooms, where lookups such as
    // GetRoomCap start.
    pRoom->RemoveAllCaps();
    pRoom->RemoveFromCuller();
    RemovePlaceableByGUID(m_AllRooms, roomGuid);
    // RemoveRoom hands back the room from the dungeon that held it and null from the others, so it
    // is deleted once. A room held by no dungeon, such as the one inside an entrance, is merely
    // taken off the lists.
    for (auto* node = m_Dungeons.GetHeadNode(); node != nullptr; node = node->next)
        if (Editor_DungeonRoom* pRemoved = node->element->RemoveRoom(roomGuid))
            V_DeleteObject(pRemoved);
}

// Works like DeleteRoom, but the entrance also contains a room as a member, so that room has to be
// unlisted while the entrance still exists. The entrance leaves its dungeon last, because its
// pointer is used until then.
void Editor_DungeonManager::DeleteEntrance(uint32_t entranceGuid)
{
    if (auto* node = FindPlaceableNode(m_VisibleEntrances, entranceGuid))
        m_VisibleEntrances.RemoveAt(node);
    Editor_DungeonEntrance* pEntrance =
        FoundElement<Editor_DungeonEntrance>(FindPlaceableNode(m_AllEntrances, entranceGuid));
    if (pEntrance == nullptr || m_pDoc == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pEntranceToDelete", V_THIS_FILE, __LINE__, u"");
        return;
    }
    V_String name;
    pEntrance->GetName(name);
    m_pDoc->m_UsedNames.Remove(name);
    m_pDoc->m_EditorObjectManager.ForgetItem(pEntrance);
    if (auto* node = m_SelectedEntrances.FindPtr(pEntrance))
        m_SelectedEntrances.RemoveAt(node);
    if (m_pHoveredPiece == pEntrance)
        m_pHoveredPiece = nullptr;
    pEntrance->RemoveFromCuller();
    // The room underground is listed with all rooms but belongs to the entrance: it is released, not deleted.
    DeleteRoom(pEntrance->GetBelowGroundRoom().GetGUID());
    RemovePlaceableByGUID(m_AllEntrances, entranceGuid);
    for (auto* node = m_Dungeons.GetHeadNode(); node != nullptr; node = node->next)
        node->element->RemoveEntrance(entranceGuid);
}

// Takes away the object at a joint but leaves the cap itself in place. A joint with no cap or no
// object counts as success, since there is nothing to remove. The pointer is cleared whatever
// RemoveCapObject answers.
bool Editor_DungeonManager::RemoveCapObjectAt(uint32_t roomGuid, uint32_t joint)
{
    Editor_DungeonRoomCap* pCap = GetRoomCap(roomGuid, joint);
    if (pCap == nullptr || pCap->m_pCapObject == nullptr)
        return true;
    const bool removed = RemoveCapObject(pCap->m_pCapObject);
    pCap->m_pCapObject = nullptr;
    return removed;
}

Editor_DungeonRoom* Editor_DungeonManager::FindRoom(uint32_t guid) const
{
    return FoundElement<Editor_DungeonRoom>(FindPlaceableNode(m_AllRooms, guid));
}

Editor_DungeonRoomCap* Editor_DungeonManager::GetRoomCap(uint32_t roomGuid, uint32_t joint) const
{
    const Editor_DungeonRoom* pRoom = FindRoom(roomGuid);
    return pRoom != nullptr ? pRoom->GetCapAtJoint(joint) : nullptr;
}

// Finds the cap by which one room leads to another, seen from the first room; swapping the two
// GUIDs gives the cap on the other side. If several joints lead to the same room, the first in the
// cap list is returned.
Editor_DungeonRoomCap* Editor_DungeonManager::GetCapLinkedTo(uint32_t roomGuid, uint32_t linkedRoomGuid) const
{
    const Editor_DungeonRoom* pRoom = FindRoom(roomGuid);
    if (pRoom == nullptr)
        return nullptr;
    for (auto* node = pRoom->GetCaps().GetHeadNode(); node != nullptr; node = node->next)
        if (node->element->m_LinkedRoomGUID == linkedRoomGuid)
            return node->element;
    return nullptr;
}

// Looks among entrances first and then rooms. Caps are not searched, so a cap's GUID gives null
// unless an entrance or room has the same one.
Editor_Placeable* Editor_DungeonManager::FindItem(uint32_t guid) const
{
    if (Editor_DungeonEntrance* pEntrance = FoundElement<Editor_DungeonEntrance>(FindPlaceableNode(m_AllEntrances, guid)))
        return pEntrance;
    return FindRoom(guid);
}

// Changes nothing, neither the item nor a room: it just reports the room whose footprint holds the
// item's position, or null.
Editor_DungeonRoom* Editor_DungeonManager::AddItemToRoom(const Editor_Placeable& item) const
{
    return FindRoomAt(item.GetPosition());
}

// Returns the first listed room whose footprint box contains the point. Layers are not compared,
// and where boxes overlap the list order decides. Rooms without an object have no footprint and
// are passed over.
Editor_DungeonRoom* Editor_DungeonManager::FindRoomAt(const V_Vector& position) const
{
    for (auto* node = m_AllRooms.GetHeadNode(); node != nullptr; node = node->next)
    {
        const Editor_Object* pObject = node->element->GetRoomObject();
        if (pObject == nullptr)
            continue;
        V_BBox footprint;
        pObject->GetFootprintBox(footprint);
        if (footprint.ContainsPoint(position))
            return node->element;
    }
    return nullptr;
}

// A highlighted room counts only if its object has a walkable mesh; otherwise the search goes on.
// Rooms out of view are not considered.
Editor_DungeonRoom* Editor_DungeonManager::GetHighlightedRoom() const
{
    for (auto* node = m_VisibleRooms.GetHeadNode(); node != nullptr; node = node->next)
        if (node->element->IsHighlighted() && node->element->GetRoomObject() != nullptr &&
            node->element->GetRoomObject()->GetWalkableMesh() != nullptr)
            return node->element;
    return nullptr;
}

namespace
{
// The room's walkable deck when it has a cell straight under the point.
WalkableMesh* DeckUnder(const Editor_DungeonRoom& room, const V_Vector& point)
{
    const Editor_Object* pObject = room.GetRoomObject();
    WalkableMesh* pMesh = pObject != nullptr ? pObject->GetWalkableMesh() : nullptr;
    V_Vector hit;
    // The ray points down the z axis, so a deck above the point is not found. The hit position is
    // needed for the call but not used. A mesh with no cell below gives null, and the callers then
    // try the next room.
    if (pMesh != nullptr &&
        pMesh->GetClosestCell(V_Ray(point, V_Vector(0.0f, 0.0f, -1.0f)), hit, kWalkableSearchDistance) != nullptr)
        return pMesh;
    return nullptr;
}
} // namespace

// Searches the rooms in view on any layer and returns the first deck found, not the nearest: with
// decks at heights 0 and 50 under a point at 100, the list order decides.
WalkableMesh* Editor_DungeonManager::GetWalkableMeshAt(const V_Vector& point) const
{
    for (auto* node = m_VisibleRooms.GetHeadNode(); node != nullptr; node = node->next)
        if (WalkableMesh* pMesh = DeckUnder(*node->element, point))
            return pMesh;
    return nullptr;
}

// Goes through all listed rooms and not just those in view, so the answer doesn't depend on the
// camera. The layer is compared first, which spares the ray test for rooms elsewhere.
WalkableMesh* Editor_DungeonManager::GetDeckOnLayerAt(const V_Vector& point, uint32_t terrainLayer) const
{
    for (auto* node = m_AllRooms.GetHeadNode(); node != nullptr; node = node->next)
        if (node->element->GetTerrainLayer() == terrainLayer)
            if (WalkableMesh* pMesh = DeckUnder(*node->element, point))
                return pMesh;
    return nullptr;
}

// Lists a finished room and its caps and puts them in the culler. It doesn't assign the room to a
// dungeon. False means a null room or one the GUID list refused; a refused cap is skipped and the
// room still counts as adopted.
bool Editor_DungeonManager::AdoptImportedRoom(Editor_DungeonRoom* pRoom)
{
    if (pRoom == nullptr || !InsertPlaceableByGUID(m_AllRooms, pRoom))
        return false;
    JoinCuller(*pRoom);
    for (auto* node = pRoom->GetCaps().GetHeadNode(); node != nullptr; node = node->next)
        if (InsertPlaceableByGUID(m_AllCaps, node->element))
            JoinCuller(*node->element);
    return true;
}

// Does nothing without a document, before the culler is initialised, or for a piece that already
// has a culler, so it can be called again for the same piece without adding it twice.
void Editor_DungeonManager::JoinCuller(Editor_Placeable& piece) const
{
    V_VisibilityCuller* pCuller = m_pDoc != nullptr ? &m_pDoc->m_VisibilityCuller : nullptr;
    if (pCuller != nullptr && pCuller->IsInitialised() && piece.GetCuller() == nullptr)
        piece.AddToCuller(pCuller);
}

// A dungeon's layer is read from its first room, so a dungeon without rooms belongs to no layer
// and is left alone.
void Editor_DungeonManager::DeleteDungeonsOnLayer(uint32_t terrainLayer)
{
    // The GUIDs are gathered before anything is deleted, because deleting a dungeon changes the
    // very list this loop walks.
    std::vector<uint32_t> doomed;
    for (auto* node = m_Dungeons.GetHeadNode(); node != nullptr; node = node->next)
    {
        const auto* pFirst = node->element->m_Rooms.GetHeadNode();
        if (pFirst != nullptr && pFirst->element->GetTerrainLayer() == terrainLayer)
            doomed.push_back(node->element->m_DungeonGUID);
    }
    // Each goes through its delete command, run once and discarded; the history, whose steps may name what went,
    // starts again.
    for (uint32_t guid : doomed)
    {
        Editor_Dungeon* pDungeon = FindDungeon(guid);
        auto* pCmd = V_NewObject<DeleteDungeonCmd>(V_THIS_FILE, __LINE__);
        // Without a document, or when the command can't be set up, the dungeon is deleted directly
        // instead.
        if (pDungeon != nullptr && m_pDoc != nullptr && pCmd->Init(m_pDoc, *pDungeon))
            pCmd->Execute();
        else
            DeleteDungeon(guid);
        V_DeleteObject(pCmd);
    }
    // A layer that had no dungeons leaves the history as it is.
    if (!doomed.empty() && m_pDoc != nullptr)
        m_pDoc->ResetHistory(false);
}

// Lowers whole dungeons by the same amount, so their rooms keep their positions relative to each
// other. A room at z 12 with a drop of 5 ends at 7, and a negative drop raises it. As in
// DeleteDungeonsOnLayer, the first room decides the layer for the whole dungeon.
void Editor_DungeonManager::ShiftDungeonsOnLayer(uint32_t terrainLayer, float drop)
{
    for (auto* node = m_Dungeons.GetHeadNode(); node != nullptr; node = node->next)
    {
        const auto* pFirst = node->element->m_Rooms.GetHeadNode();
        if (pFirst == nullptr || pFirst->element->GetTerrainLayer() != terrainLayer)
            continue;
        for (auto* roomNode = node->element->m_Rooms.GetHeadNode(); roomNode != nullptr; roomNode = roomNode->next)
        {
            Editor_DungeonRoom& room = *roomNode->element;
            V_Vector position = room.GetPosition();
            position.z -= drop;
            room.MoveTo(position);
            Editor_Object* pObject = room.GetRoomObject();
            // The walkable mesh is replaced after MoveTo, once the room has its new height. Rooms
            // whose object type is missing or not walkable skip this.
            if (m_pDoc != nullptr && pObject != nullptr && pObject->GetTypeData() != nullptr &&
                pObject->GetTypeData()->m_IsWalkable)
            {
                Editor_DungeonRoom::ReplaceWalkableMesh(*m_pDoc, *pObject);
            }
            for (auto* capNode = room.GetCaps().GetHeadNode(); capNode != nullptr; capNode = capNode->next)
            {
                // Caps have positions of their own, so each gets the same drop as its room and
                // keeps its distance from it.
                V_Vector capPosition = capNode->element->GetPosition();
                capPosition.z -= drop;
                capNode->element->MoveWithObject(capPosition);
            }
        }
    }
}

bool Editor_DungeonManager::IsPieceOnCurrentLayer(const Editor_Placeable& piece) const
{
    return m_pDoc != nullptr && piece.GetTerrainLayer() == m_pDoc->m_CurrentTerrainLayer;
}

// Applies only while room selection is disabled and the document is in a select mode other than 1.
// PickNearest then leaves out entrances and rooms but still offers caps.
bool Editor_DungeonManager::IsSelectSubModeBlocked() const
{
    return m_DisableRoomSelection && m_pDoc != nullptr && m_pDoc->m_PlaceSelectMode != 1;
}

// Finds the piece under the segment that is nearest to the eye and moves the highlight to it.
// Distance is measured to the piece's position, not to the point where the segment hits. Null is
// returned, and the old highlight dropped, when nothing is hit.
Editor_Placeable* Editor_DungeonManager::PickNearest(const V_Vector& segmentStart, const V_Vector& segmentEnd)
{
    const V_Vector eye = Editor_PlaceableManager::GetEyePosition();
    float bestDistance = std::numeric_limits<float>::max();
    Editor_Placeable* pBest = nullptr;
    // Compares one piece with the best so far. The captures are by reference, so entrances, rooms
    // and caps compete for a single winner. A piece that is missed, locked or farther away loses
    // its highlight at once.
    const auto consider = [&](Editor_Placeable& piece)
    {
        if (!piece.IntersectsSegment(segmentStart, segmentEnd) || piece.IsLocked())
        {
            piece.SetHighlighted(false);
            return;
        }
        const float distance = (piece.GetPosition() - eye).Magnitude();
        // A tie keeps the earlier piece: with distances 30, 20 and 20, the second replaces the
        // first and the third is turned down.
        if (pBest != nullptr && distance >= bestDistance)
        {
            piece.SetHighlighted(false);
            return;
        }
        // The piece being replaced may still be highlighted from the previous call.
        if (pBest != nullptr)
            pBest->SetHighlighted(false);
        pBest = &piece;
        bestDistance = distance;
    };
    if (!IsSelectSubModeBlocked())
    {
        // Entrances are offered without a layer check, since they have a piece both above ground
        // and underground; rooms and caps must be on the current layer.
        for (auto* node = m_VisibleEntrances.GetHeadNode(); node != nullptr; node = node->next)
            consider(*node->element);
        for (auto* node = m_VisibleRooms.GetHeadNode(); node != nullptr; node = node->next)
            if (IsPieceOnCurrentLayer(*node->element))
                consider(*node->element);
    }
    for (auto* node = m_VisibleCaps.GetHeadNode(); node != nullptr; node = node->next)
        if (IsPieceOnCurrentLayer(*node->element))
            consider(*node->element);
    // A piece hovered before in a pass now skipped lets go of its highlight too.
    if (m_pHoveredPiece != nullptr && m_pHoveredPiece != pBest)
        m_pHoveredPiece->SetHighlighted(false);
    if (pBest != nullptr)
        pBest->SetHighlighted(true);
    // This pointer is kept between calls, which is why DeleteRoom, DeleteEntrance, ForgetPiece and
    // Clear have to reset it.
    m_pHoveredPiece = pBest;
    return pBest;
}

void Editor_DungeonManager::AddSelectedEntrance(Editor_DungeonEntrance* pEntrance)
{
    SelectPlaceable(m_SelectedEntrances, pEntrance);
}

void Editor_DungeonManager::AddSelectedRoom(Editor_DungeonRoom* pRoom)
{
    SelectPlaceable(m_SelectedRooms, pRoom);
}

namespace
{
// Makes the selection match the frustum for the visible pieces that takes accepts: those inside
// are selected and those outside deselected. Pieces it refuses, and pieces out of view, keep their
// state.
template <typename Piece>
void SelectPiecesInFrustum(V_PointerList<Piece>& visible, V_PointerList<Piece>& selected, const V_Frustum& frustum,
                           const std::function<bool(const Piece&)>& takes)
{
    for (auto* node = visible.GetHeadNode(); node != nullptr; node = node->next)
    {
        Piece& piece = *node->element;
        if (!takes(piece))
            continue;
        // The flag is cleared first, so the outcome rests on the test below and not on an earlier
        // selection.
        piece.SetSelected(false);
        bool isFullyInside = false;
        if (frustum.TestSphere(piece.GetPosition(), kPieceSelectRadius, isFullyInside))
            SelectPlaceable(selected, &piece);
        else
            DeselectPlaceable(selected, &piece);
    }
}
} // namespace

void Editor_DungeonManager::SelectEntrancesInFrustum(const RECT& rect)
{
    V_Frustum frustum;
    V_Rasterizer::GetSelectionFrustum(rect, frustum);
    // The piece type is spelled out because it can't be deduced from a lambda passed as a
    // std::function. The filter accepts every entrance, whatever the current layer.
    SelectPiecesInFrustum<Editor_DungeonEntrance>(m_VisibleEntrances, m_SelectedEntrances, frustum,
                                                  [](const Editor_DungeonEntrance&) { return true; });
}

void Editor_DungeonManager::SelectRoomsInFrustum(const RECT& rect)
{
    V_Frustum frustum;
    V_Rasterizer::GetSelectionFrustum(rect, frustum);
    // Rooms on other layers are refused by the filter, so a selection made there survives a
    // rectangle drawn on this one.
    SelectPiecesInFrustum<Editor_DungeonRoom>(m_VisibleRooms, m_SelectedRooms, frustum,
                                              [this](const Editor_DungeonRoom& room)
                                              { return IsPieceOnCurrentLayer(room); });
}

// Leaves the selection and the hovered piece alone, as both outlast the lists of a single view.
void Editor_DungeonManager::ClearVisibleLists()
{
    m_VisibleEntrances.RemoveAll();
    m_VisibleRooms.RemoveAll();
    m_VisibleCaps.RemoveAll();
}

// The type of the piece picks the list and makes the cast valid; other types are ignored.
// Duplicates are not looked for, so ClearVisibleLists has to run before the lists are filled
// again.
void Editor_DungeonManager::AddToVisibleList(Editor_Placeable* pPiece)
{
    if (pPiece == nullptr)
        return;
    switch (pPiece->GetPlaceableType())
    {
    case PLACEABLE_OBJECT_TYPE_DUNGEON_ENTRANCE:
        m_VisibleEntrances.AddTail(static_cast<Editor_DungeonEntrance*>(pPiece));
        break;
    case PLACEABLE_OBJECT_TYPE_DUNGEON_ROOM:
        m_VisibleRooms.AddTail(static_cast<Editor_DungeonRoom*>(pPiece));
        break;
    case PLACEABLE_OBJECT_TYPE_DUNGEON_ROOM_CAP:
        // A linked pair shares one object: only the owner lists it.
        if (static_cast<Editor_DungeonRoomCap*>(pPiece)->m_OwnsCapObject)
            m_VisibleCaps.AddTail(static_cast<Editor_DungeonRoomCap*>(pPiece));
        break;
    default:
        break;
    }
}

// Two independent properties, blending and leaving out depth writes, give four classes. A blending
// object that still writes depth, for example, lands in kBlendedClass.
Editor_DungeonManager::DrawClass Editor_DungeonManager::ClassOf(const Editor_Object& object)
{
    const bool blends = object.UsesAlphaBlend();
    if (object.HasNoZWrites())
        return blends ? kBlendedNoZWriteClass : kNoZWriteClass;
    return blends ? kBlendedClass : kOpaqueClass;
}

// Has to run before the other passes of a frame, because it also fills their lists. Only the
// opaque lists are cleared here; the other classes are emptied by their own passes, so each of
// those should run before the next call, or its objects would be listed twice.
void Editor_DungeonManager::DrawOpaque()
{
    m_RoomDrawLists[kOpaqueClass].RemoveAll();
    m_CapDrawLists[kOpaqueClass].RemoveAll();
    m_OpaqueRooms.RemoveAll();
    for (auto* node = m_VisibleRooms.GetHeadNode(); node != nullptr; node = node->next)
    {
        Editor_Object* pObject = node->element->GetRoomObject();
        if (pObject == nullptr || !IsPieceOnCurrentLayer(*node->element))
            continue;
        const DrawClass drawClass = ClassOf(*pObject);
        m_RoomDrawLists[drawClass].AddTail(pObject);
        // The draw lists hold just the objects, so the rooms themselves are noted here for the
        // joint spheres drawn afterwards.
        if (drawClass == kOpaqueClass)
            m_OpaqueRooms.AddTail(node->element);
    }
    for (auto* node = m_VisibleCaps.GetHeadNode(); node != nullptr; node = node->next)
    {
        Editor_Object* pObject = node->element->m_pCapObject;
        if (pObject != nullptr && IsPieceOnCurrentLayer(*node->element))
            m_CapDrawLists[ClassOf(*pObject)].AddTail(pObject);
    }
    DrawClassLists(kOpaqueClass);
    // The joint spheres of the rooms go with their opaque pass.
    for (auto* node = m_OpaqueRooms.GetHeadNode(); node != nullptr; node = node->next)
        node->element->DrawJointSpheres();
}

// Draws the rooms of a class, then its caps, and empties both lists, so that no borrowed object
// pointer is left behind for the next frame.
void Editor_DungeonManager::DrawClassLists(DrawClass drawClass)
{
    if (m_pDoc == nullptr)
        return;
    m_pDoc->m_LitObjectDrawer.DrawLitDungeonRooms(m_RoomDrawLists[drawClass]);
    m_pDoc->m_LitObjectDrawer.DrawLitDungeonRoomCaps(m_CapDrawLists[drawClass]);
    m_RoomDrawLists[drawClass].RemoveAll();
    m_CapDrawLists[drawClass].RemoveAll();
}

// Like the two passes below, draws what the last DrawOpaque sorted into its class; a second call
// in the same frame finds empty lists.
void Editor_DungeonManager::DrawAlphaBlended()
{
    DrawClassLists(kBlendedClass);
}

void Editor_DungeonManager::DrawNoZWrite()
{
    DrawClassLists(kNoZWriteClass);
}

void Editor_DungeonManager::DrawAlphaBlendedNoZWrite()
{
    DrawClassLists(kBlendedNoZWriteClass);
}

// Appends to outList without clearing it, so results can be gathered over several calls. The layer
// is the one passed in, which need not be the current one.
void Editor_DungeonManager::CollectVisibleRooms(const V_BBox& box, uint32_t terrainLayer,
                                                V_PointerList<Editor_Object>& outList) const
{
    for (auto* node = m_VisibleRooms.GetHeadNode(); node != nullptr; node = node->next)
    {
        Editor_Object* pObject = node->element->GetRoomObject();
        if (pObject == nullptr || node->element->GetTerrainLayer() != terrainLayer)
            continue;
        V_BBox visibility;
        pObject->GetVisibilityBox(visibility);
        if (visibility.IntersectsBBox(box))
            outList.AddTail(pObject);
    }
}

// An object shared by a linked pair is added once, because AddToVisibleList lists only the cap
// that owns it.
void Editor_DungeonManager::CollectVisibleCaps(const V_BBox& box, uint32_t terrainLayer,
                                               V_PointerList<Editor_Object>& outList) const
{
    for (auto* node = m_VisibleCaps.GetHeadNode(); node != nullptr; node = node->next)
    {
        Editor_Object* pObject = node->element->m_pCapObject;
        if (pObject == nullptr || node->element->GetTerrainLayer() != terrainLayer)
            continue;
        V_BBox visibility;
        pObject->GetVisibilityBox(visibility);
        if (visibility.IntersectsBBox(box))
            outList.AddTail(pObject);
    }
}

// Counts pieces per table row. A room leads to its row through its variant: if two variants use
// object row 4 and have 3 and 2 rooms, row 4 shows 5.
void Editor_DungeonManager::WriteStats(V_LogFile& log) const
{
    std::vector<uint32_t> roomCounts(m_NumEditorDungeonRoomObjectsDatas, 0);
    for (auto* node = m_AllRooms.GetHeadNode(); node != nullptr; node = node->next)
    {
        const Editor_DungeonRoomVariantData* pVariant = GetVariantRow(node->element->m_DungeonRoomVariantResourceID);
        // A room whose variant or object row is unknown raises an assertion and is left out; the
        // check also keeps the index below within roomCounts.
        if (pVariant == nullptr || pVariant->m_DungeonRoomObject >= m_NumEditorDungeonRoomObjectsDatas)
            V_Assert::RaiseAndBreak(u"dungeonRoomObjectResourceID < m_NumEditorDungeonRoomObjectsDatas", V_THIS_FILE,
                                    __LINE__, u"");
        else
            ++roomCounts[pVariant->m_DungeonRoomObject];
    }
    std::vector<PlaceableStatsRow> roomRows(m_NumEditorDungeonRoomObjectsDatas);
    // Rows and counts share the table's index and size. The names are pointers into the table, not
    // copies, so they hold only as long as it stays loaded.
    for (uint32_t row = 0; row < m_NumEditorDungeonRoomObjectsDatas; ++row)
        roomRows[row] = {m_pEditorDungeonRoomObjectsData[row].m_IsLoaded,
                         &m_pEditorDungeonRoomObjectsData[row].m_EnumName};
    Editor_PlaceableManager::WriteStatsLines(log, u"Dungeon Rooms", roomRows, roomCounts);

    // A cap stores its table row directly. Caps are counted and not their objects, so a linked
    // pair counts twice when both sides have a valid row; other values are skipped.
    std::vector<uint32_t> capCounts(m_NumEditorDungeonCapObjectsDatas, 0);
    for (auto* node = m_AllCaps.GetHeadNode(); node != nullptr; node = node->next)
        if (node->element->m_DungeonCapResourceID < m_NumEditorDungeonCapObjectsDatas)
            ++capCounts[node->element->m_DungeonCapResourceID];
    std::vector<PlaceableStatsRow> capRows(m_NumEditorDungeonCapObjectsDatas);
    for (uint32_t row = 0; row < m_NumEditorDungeonCapObjectsDatas; ++row)
        capRows[row] = {m_pEditorDungeonCapObjectsData[row].m_IsLoaded, &m_pEditorDungeonCapObjectsData[row].m_EnumName};
    Editor_PlaceableManager::WriteStatsLines(log, u"Dungeon Room Caps", capRows, capCounts);
}

// Uses the first cap row of the style whose wall flag fits the state: DUNGEON_CAP_CLOSED asks for
// a wall, any other valid state for a row that is not one. With no match it returns null and
// leaves outRow untouched, but outRow is set on a match even if building the object then fails.
Editor_Object* Editor_DungeonManager::CreateCapObjectForStyle(uint32_t style, uint32_t connectionState,
                                                              int32_t player, uint32_t guid, uint32_t terrainLayer,
                                                              uint32_t& outRow)
{
    if (m_pDoc == nullptr || connectionState == V_MAX_ULONG)
    {
        V_Assert::RaiseAndBreak(m_pDoc == nullptr ? u"pDoc" : u"connectionState != V_MAX_ULONG", V_THIS_FILE,
                                __LINE__, u"");
        return nullptr;
    }
    const bool wantsWall = connectionState == DUNGEON_CAP_CLOSED;
    for (uint32_t row = 0; row < m_NumEditorDungeonCapObjectsDatas; ++row)
    {
        const Editor_DungeonCapObjectData& cap = m_pEditorDungeonCapObjectsData[row];
        if (cap.m_DungeonStyleVariant != style || cap.m_IsWall != wantsWall)
            continue;
        outRow = row;
        return CreateCapObject(guid, cap.m_ObjectResourceID, player, terrainLayer);
    }
    return nullptr;
}

// Builds the object for a cap row that is already known, such as one returned through outRow,
// without matching style or state. An unknown row gives null.
Editor_Object* Editor_DungeonManager::CreateCapObjectForRow(uint32_t row, int32_t player, uint32_t guid,
                                                            uint32_t terrainLayer)
{
    if (m_pDoc == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pDoc", V_THIS_FILE, __LINE__, u"");
        return nullptr;
    }
    const Editor_DungeonCapObjectData* pRow = GetCapRow(row);
    return pRow != nullptr ? CreateCapObject(guid, pRow->m_ObjectResourceID, player, terrainLayer) : nullptr;
}

// The row here belongs to the object table, not the cap table. The new object is owned by the cap
// object list, so callers should dispose of it through RemoveCapObject and not delete it
// themselves.
Editor_Object* Editor_DungeonManager::CreateCapObject(uint32_t guid, uint32_t objectRow, int32_t player,
                                                      uint32_t terrainLayer)
{
    if (m_pDoc == nullptr)
        return nullptr;
    Editor_Object* pObject = m_pDoc->m_EditorObjectManager.BuildRowObject(objectRow, guid, player, terrainLayer);
    if (pObject != nullptr)
        m_CapObjects.InsertSorted(pObject, true);
    return pObject;
}

// Deletes the object only if the cap object list owns it; any other object is left as it was and
// the result is false. Its name and impassability are released first, as both need the object
// alive. Caps that point to it are not updated here.
bool Editor_DungeonManager::RemoveCapObject(Editor_Object* pObject)
{
    if (pObject == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pDungeonCapToRemove", V_THIS_FILE, __LINE__, u"");
        return false;
    }
    auto* node = m_CapObjects.FindPtr(pObject);
    if (node == nullptr)
        return false;
    m_CapObjects.RemoveAt(node);
    if (m_pDoc != nullptr)
    {
        V_String name;
        pObject->GetName(name);
        m_pDoc->m_UsedNames.Remove(name);
        pObject->ApplyImpassability(false, 0);
    }
    V_DeleteObject(pObject);
    return true;
}

// Hands an object built elsewhere to the cap object list, which then owns it. The search keeps it
// from being listed twice, since Clear would otherwise delete it twice.
void Editor_DungeonManager::AdoptCapObject(Editor_Object* pObject)
{
    if (pObject != nullptr && m_CapObjects.FindPtr(pObject) == nullptr)
        m_CapObjects.InsertSorted(pObject, true);
}

// Gives the side of a link that doesn't own the cap object a pointer to its partner's. The rooms
// have to be listed first, because the partner is looked up through them. Owners and unlinked caps
// are left alone, and a repeated call simply resolves the pointers again.
void Editor_DungeonManager::ShareLinkedCapObjects()
{
    for (auto* node = m_AllCaps.GetHeadNode(); node != nullptr; node = node->next)
    {
        Editor_DungeonRoomCap& cap = *node->element;
        if (cap.m_OwnsCapObject || !cap.IsLinked())
            continue;
        // The GUIDs are swapped to look back from the other side: for a cap in room 10 linked to
        // room 20, this searches room 20 for the cap linked to 10. If there is none, or it doesn't
        // own its object, the pointer becomes null.
        const Editor_DungeonRoomCap* pPartner = GetCapLinkedTo(cap.m_LinkedRoomGUID, cap.m_RoomGUID);
        cap.m_pCapObject = pPartner != nullptr && pPartner->m_OwnsCapObject ? pPartner->m_pCapObject : nullptr;
    }
}

// Gives a joint's place in the world from the model's original pose, not an animated one, and from
// the object's position and rotation.
void Editor_DungeonManager::GetJointTransform(const Editor_Object& object, V_Matrix& out, uint32_t joint)
{
    V_Vector translation;
    V_Quat rotation;
    if (const V_Model* pModel = object.GetModel())
    {
        pModel->GetJointOriginalTranslation(joint, translation, false);
        pModel->GetJointOriginalRotation(joint, rotation);
    }
    const V_Matrix inModel(translation, rotation);
    const V_Matrix placed(object.GetPosition(), object.GetRotation());
    // The joint's transform comes first and the object's placement second, so the offset turns
    // with the object. Take an object at (100, 0, 0) turned a quarter about z, with an unrotated
    // joint at (5, 0, 0): the joint ends 5 units from the object along y, while the reverse order
    // would put it at (105, 0, 0).
    out.Multiply(inModel, placed);
}

V_Vector Editor_DungeonManager::GetJointPosition(const Editor_Object& object, uint32_t joint)
{
    V_Matrix world;
    GetJointTransform(object, world, joint);
    V_Vector position;
    world.GetTranslation(position);
    return position;
}
