/*
 * Routes work on the items placed in a level to the manager that owns each kind, and keeps what
 * spans kinds: selection, clipboard, hovered item and placement preview. Init must run first,
 * because it gives the hub and its managers the document. GetPlaceableManager turns a kind into
 * its manager, and most methods loop over kinds through it, with the dungeon manager handled
 * beside them. Selection, clipboard and hover hold plain pointers to items the managers own, so
 * DeleteItem makes the hub forget an item before its manager deletes it. A click runs from
 * PickNearest, which sets the hovered item, to ClickSelect, which acts on it.
 */
#include "editor/objects/Editor_PlaceableObjectsManager.h"

#include "V_Effects/V_EffectManager.h"
#include "editor/document/CMedDoc.h"
#include "editor/dungeons/Editor_DungeonRoomCap.h"
#include "editor/lights/Editor_ActualLight.h"
#include "editor/lights/Editor_LightManager.h"
#include "editor/lights/Editor_LitObjectDrawer.h"
#include "editor/objects/DeleteDecalCmd.h"
#include "editor/objects/DeleteEffectCmd.h"
#include "editor/objects/DeleteObjectCmd.h"
#include "editor/objects/PlaceDecalCmd.h"
#include "editor/objects/PlaceEffectCmd.h"
#include "editor/objects/PlaceObjectCmd.h"
#include "v_decal/V_DecalManager.h"

#include "mfc/app/CWinApp.h"
#include "mfc/window/CWnd.h"
#include "win32/Win32MessageBox.h"
#include "win32/Win32Time.h"

#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_MemoryManager.h"
#include "V_Terrain/V_Terrain.h"
#include "v_modelsystem/instance/V_Model.h"

#include <algorithm>
#include <limits>

namespace
{
constexpr uint32_t kHubListBlockSize = 128;
// The placement preview's GUID, which no placed item has, and the animation state it plays.
constexpr uint32_t kTempObjectGUID = 0xFFFFFFFEu;
constexpr uint32_t kTempObjectAnimationState = 30;
constexpr float kTempObjectAlpha = 0.6f;
// The kinds whose managers the hub holds, in its order of starting, emptying and deleting.
constexpr uint32_t kHubKinds[] = {PLACEABLE_OBJECT_TYPE_UNIT, PLACEABLE_OBJECT_TYPE_BUILDING,
                                  PLACEABLE_OBJECT_TYPE_OBJECT, PLACEABLE_OBJECT_TYPE_EFFECT,
                                  PLACEABLE_OBJECT_TYPE_DECAL};
// The order in which a layer's items are deleted or lowered with it.
constexpr uint32_t kHubLayerOrder[] = {PLACEABLE_OBJECT_TYPE_BUILDING, PLACEABLE_OBJECT_TYPE_DECAL,
                                       PLACEABLE_OBJECT_TYPE_EFFECT, PLACEABLE_OBJECT_TYPE_OBJECT,
                                       PLACEABLE_OBJECT_TYPE_UNIT};

// A delete command run on the item outside the history, as a layer's clean-up runs it.
template <typename Command, typename Item> void HubRunDeleteOnce(CMedDoc& doc, Item* pItem)
{
    // The command is a local, so it is destroyed as soon as Execute returns and no undo step
    // refers to it. Init has to come first, since it hands the command its document and item.
    Command cmd;
    cmd.Init(&doc, pItem);
    cmd.Execute();
}
} // namespace

// The preview list is sized for one entry because DrawTempObject puts just the one preview in it
// for the length of a draw.
Editor_PlaceableObjectsManager::Editor_PlaceableObjectsManager()
{
    m_SelectedItems.Init(kHubListBlockSize, kHubListBlockSize);
    m_ClipboardItems.Init(kHubListBlockSize, kHubListBlockSize);
    m_PreviewList.Init(1, 1);
}

// The document pointer is stored before the initialised check, so a repeated call still takes over
// the new document here, but it neither resets the state below nor initialises the managers again.
// Both cases return true.
bool Editor_PlaceableObjectsManager::Init(CMedDoc* pDoc)
{
    V_ASSERT(pDoc);
    m_pDoc = pDoc;
    if (m_IsInitialised)
        return true;
    m_IsInitialised = true;
    m_CurrentType = V_MAX_ULONG;
    m_CurrentTypeIndex = V_MAX_ULONG;
    m_LastRemovedKind = V_MAX_ULONG;
    m_pHoveredItem = nullptr;
    // The Units, Buildings and Objects tables join their managers with the Objects mode's table loaders.
    for (uint32_t type : kHubKinds)
        GetPlaceableManager(type)->Initialize(pDoc);
    m_DungeonManager.Init(pDoc);
    return true;
}

// Undoes Init and returns false when there is nothing to undo. Reset has to run before the
// managers shut down, because dropping the preview and emptying the lists still calls into them.
bool Editor_PlaceableObjectsManager::Free()
{
    if (!m_IsInitialised)
        return false;
    Reset();
    for (uint32_t type : kHubKinds)
        GetPlaceableManager(type)->Shutdown();
    m_IsInitialised = false;
    return true;
}

// Deletes a preview only when the hub owns it. The comparison can still ask the two managers,
// because a destructor's body runs before the members are destroyed.
Editor_PlaceableObjectsManager::~Editor_PlaceableObjectsManager()
{
    // Effect and decal previews go with their managers.
    if (m_pTempObject != nullptr && m_pTempObject != m_EffectManager.GetTempEffect() &&
        m_pTempObject != m_DecalManager.GetTempDecal())
        V_DeleteObject(m_pTempObject);
}

// Empties the hub for another level while leaving it initialised. The preview goes first, while
// its owner can still be told apart. Selection, clipboard, hovered and last created item are
// cleared before the managers remove their items, so none of these pointers outlives what it
// points to.
void Editor_PlaceableObjectsManager::Reset()
{
    DropTempObject();
    m_pHoveredItem = nullptr;
    m_pLastCreatedItem = nullptr;
    m_SelectedItems.RemoveAll();
    m_ClipboardItems.RemoveAll();
    m_CurrentType = V_MAX_ULONG;
    m_CurrentTypeIndex = V_MAX_ULONG;
    m_LastRemovedKind = V_MAX_ULONG;
    // The preview's engine decal goes before the level's decal pool is started afresh.
    m_DecalManager.ReleaseTempDecal();
    for (uint32_t type : kHubKinds)
        GetPlaceableManager(type)->RemoveAll();
    m_DungeonManager.Clear();
}

// The preview has one of three owners, and the pointer itself tells which: the effect manager's
// temporary effect, the decal manager's temporary decal, or else an object that SetTempObject
// allocated and that is deleted here. The pointer is nulled in every case, so a second call does
// nothing.
void Editor_PlaceableObjectsManager::DropTempObject()
{
    if (m_pTempObject == nullptr)
        return;
    if (m_pTempObject == m_EffectManager.GetTempEffect())
        m_EffectManager.ReleaseTempEffect();
    else if (m_pTempObject == m_DecalManager.GetTempDecal())
        m_DecalManager.ReleaseTempDecal();
    else
        V_DeleteObject(m_pTempObject);
    m_pTempObject = nullptr;
}

// Replaces the placement preview. Effects and decals are made and kept by their managers; other
// kinds become an Editor_Object that the hub owns. A kind or type of V_MAX_ULONG is refused before
// the old preview is dropped, so it survives that call, whereas a failure further down leaves no
// preview. The variant is taken by value: one picked by ChooseModel reaches the preview, not the
// caller.
bool Editor_PlaceableObjectsManager::SetTempObject(uint32_t placeableType, uint32_t typeIndex, uint32_t modelVariant)
{
    if (placeableType == V_MAX_ULONG || typeIndex == V_MAX_ULONG)
        return false;
    DropTempObject();
    if (placeableType == PLACEABLE_OBJECT_TYPE_EFFECT)
    {
        m_EffectManager.CreateTempEffect(typeIndex);
        m_pTempObject = m_EffectManager.GetTempEffect();
        return m_pTempObject != nullptr;
    }
    if (placeableType == PLACEABLE_OBJECT_TYPE_DECAL)
    {
        m_DecalManager.CreateTempDecal(typeIndex);
        m_pTempObject = m_DecalManager.GetTempDecal();
        return m_pTempObject != nullptr;
    }
    // A dungeon room shows the Objects row of its DungeonRoomObjects row, an entrance the Objects row of its layer;
    // the type index stays the dungeon row.
    uint32_t dataType = placeableType;
    // The pair of data type and data index says which table row supplies the model, while the
    // placeable type and type index keep saying what will be placed. They differ only for dungeon
    // pieces: room row 5 that names object row 40 ends with type index 5 and data index 40.
    uint32_t dataIndex = typeIndex;
    if (placeableType == PLACEABLE_OBJECT_TYPE_DUNGEON_ROOM)
    {
        const Editor_DungeonRoomObjectData* pRoomRow = m_DungeonManager.GetRoomObjectRow(typeIndex);
        dataType = PLACEABLE_OBJECT_TYPE_OBJECT;
        dataIndex = pRoomRow != nullptr ? pRoomRow->m_ObjectResourceID : V_MAX_ULONG;
    }
    else if (placeableType == PLACEABLE_OBJECT_TYPE_DUNGEON_ENTRANCE)
    {
        const Editor_DungeonEntranceData* pEntranceRow = m_DungeonManager.GetEntranceRow(typeIndex);
        dataType = PLACEABLE_OBJECT_TYPE_OBJECT;
        dataIndex = pEntranceRow == nullptr ? V_MAX_ULONG
                    : m_pDoc != nullptr && m_pDoc->m_CurrentTerrainLayer == V_TERRAIN_LAYER_TOP
                        ? pEntranceRow->m_AboveGroundObjectResourceID
                        : pEntranceRow->m_BelowGroundObjectResourceID;
    }
    // The manager is checked before the lookup because a kind without an object table has no row
    // to give. Such a kind, an unset document and an unknown row all end in the one assertion
    // below.
    const EditorObjectData* pRow = GetObjectTypeManager(dataType) != nullptr && m_pDoc != nullptr
                                       ? GetPlaceableData(dataIndex, dataType)
                                       : nullptr;
    if (pRow == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pObjectData", V_THIS_FILE, __LINE__, u"");
        return false;
    }
    // A row may name a model directly or through a model event, and one of them is enough. With
    // neither there is nothing to show, so the user is told through the main window when there is
    // one and through a box without a parent otherwise.
    if (pRow->m_ModelID == V_MAX_ULONG && pRow->m_ModelEventID == V_MAX_ULONG)
    {
        const char16_t* text = u"A valid model could not be found for the object you selected.";
        if (CWnd* pMainWnd = AfxGetApp() != nullptr ? AfxGetApp()->m_pMainWnd : nullptr)
            pMainWnd->MessageBox(text, u"ZYNEditor - Invalid Model", MB_ICONERROR);
        else
            MessageBoxW(nullptr, text, u"ZYNEditor - Invalid Model", MB_ICONERROR);
        return false;
    }
    uint32_t modelResourceID = V_MAX_ULONG;
    uint32_t numVariants = 1;
    if (!ChooseModel(*pRow, modelVariant, modelResourceID, numVariants))
        return false;

    // Until it is stored in m_pTempObject at the end, the object belongs to this method alone, so
    // an exit in between has to delete it, as the failed model load does.
    auto* pObject = V_NewObject<Editor_Object>(V_THIS_FILE, __LINE__);
    pObject->SetGUID(kTempObjectGUID);
    if (!pObject->RecreateModel(modelResourceID, m_pDoc))
    {
        V_DeleteObject(pObject);
        AfxMessageBox(u"Sorry, the model did not load.", MB_OK);
        return false;
    }
    // The index needs no check here, since ChooseModel returns true only for a resource ID below
    // the number of model rows.
    const EditorModelData& model = m_pDoc->m_pEditorModelData[modelResourceID];
    pObject->SetSecondScale(V_Vector(model.m_ScaleX, model.m_ScaleY, model.m_ScaleZ));
    V_Model* pModel = pObject->GetModel();
    PlayModelState(*pModel, kTempObjectAnimationState, GetTickCount());
    if (placeableType == PLACEABLE_OBJECT_TYPE_OBJECT)
        pModel->SetOpacity(0.0f, true);
    if (!m_pDoc->m_AnimateWorld)
        pModel->ResetAnimation(false);
    pObject->SetVariant(modelVariant);
    pObject->SetNumVariants(numVariants);
    pObject->SetModelID(modelResourceID);
    pObject->SetTypeData(pRow);
    pObject->SetHighlighted(true);
    pObject->SetPlaceableType(placeableType);
    // The type index is the caller's, so for a dungeon room or entrance it stays the dungeon row
    // even though the type data set above comes from the Objects table.
    pObject->SetTypeIndex(typeIndex);
    pObject->SetDataType(dataType, dataIndex);
    pObject->SetTerrainLayer(m_pDoc->m_CurrentTerrainLayer);
    m_pTempObject = pObject;
    return true;
}

// Returns the model event behind the preview, or null. Null without an assertion is an ordinary
// answer: no preview, one that is not an Editor_Object, or a type with a fixed model. An assertion
// marks broken data, such as an event index past the end of the table.
const EditorModelEventData* Editor_PlaceableObjectsManager::GetTempModelEvent() const
{
    const auto* pTemp = dynamic_cast<const Editor_Object*>(m_pTempObject);
    if (pTemp == nullptr || m_pDoc == nullptr)
        return nullptr;
    const EditorObjectData* pObjectData = pTemp->GetTypeData();
    if (pObjectData == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pObjectData", V_THIS_FILE, __LINE__, u"");
        return nullptr;
    }
    const uint32_t event = pObjectData->m_ModelEventID;
    if (event == V_MAX_ULONG)
        return nullptr;
    if (m_pDoc->m_pEditorModelEventData == nullptr || event >= m_pDoc->m_NumEditorModelEventDatas)
    {
        V_Assert::RaiseAndBreak(u"pModelEventData", V_THIS_FILE, __LINE__, u"");
        return nullptr;
    }
    return &m_pDoc->m_pEditorModelEventData[event];
}

// Swaps the preview's model for another variant of the event while keeping the same preview
// object, so its type, layer and other settings stay.
void Editor_PlaceableObjectsManager::LoadTempVariant(const EditorModelEventData& modelEvent, uint32_t variant)
{
    if (m_pTempObject == nullptr)
        return;
    // Variants count from 1 and the slots from 0, so variant 3 reads slot 2. Variant 0 or one
    // above kMaxModelResources would read outside the array and becomes V_MAX_ULONG instead.
    const uint32_t resource = variant >= 1 && variant <= EditorModelEventData::kMaxModelResources
                                  ? static_cast<uint32_t>(modelEvent.m_ModelResourceIDs[variant - 1])
                                  : V_MAX_ULONG;
    if (!m_pTempObject->RecreateModel(resource, m_pDoc))
        V_Assert::RaiseAndBreak(u"modelLoaded", V_THIS_FILE, __LINE__, u"");
    m_pTempObject->SetModelID(resource);
    m_pTempObject->SetVariant(variant);
}

// Settles which model a row shows. A direct model ID wins over the model event and leaves the
// variant as it came. With an event, a variant of V_MAX_ULONG asks for a pick and receives the
// slot that was picked, while another value selects that slot. On true, the resource ID is a valid
// index into the document's model rows; callers index with it unchecked.
bool Editor_PlaceableObjectsManager::ChooseModel(const EditorObjectData& row, uint32_t& modelVariant,
                                                 uint32_t& modelResourceID, uint32_t& numVariants)
{
    if (row.m_ModelID != V_MAX_ULONG)
    {
        modelResourceID = row.m_ModelID;
        numVariants = 1;
    }
    else
    {
        if (row.m_ModelEventID >= m_pDoc->m_NumEditorModelEventDatas || m_pDoc->m_pEditorModelEventData == nullptr)
        {
            V_Assert::RaiseAndBreak(u"pModelEventData", V_THIS_FILE, __LINE__, u"");
            return false;
        }
        const EditorModelEventData& event = m_pDoc->m_pEditorModelEventData[row.m_ModelEventID];
        // The row's own count is data and may exceed the array, so the smaller of the two bounds
        // every slot read below.
        const uint32_t available = std::min(event.m_NumModelResources, EditorModelEventData::kMaxModelResources);
        if (modelVariant == V_MAX_ULONG)
        {
            const int32_t picked = m_pDoc->PickModelVariant(&event);
            // Turns the picked resource ID back into a variant number. The first slot holding it
            // wins if the event lists it twice: with IDs 7, 9, 9 and a pick of 9 the variant
            // becomes 2. A pick of -1 skips the search and leaves the variant unset.
            for (uint32_t slot = 0; slot < available && picked != -1; ++slot)
                if (event.m_ModelResourceIDs[slot] == picked)
                {
                    modelVariant = slot + 1;
                    break;
                }
            modelResourceID = static_cast<uint32_t>(picked);
        }
        // Variants count from 1, as the panel and the level file show them; a 0 is taken as the first.
        else if (modelVariant <= available && available > 0)
        {
            modelVariant = std::max(modelVariant, 1u);
            modelResourceID = static_cast<uint32_t>(event.m_ModelResourceIDs[modelVariant - 1]);
        }
        else
        {
            V_Assert::RaiseAndBreak(u"modelVariant <= pModelEventData->m_NumModelResources", V_THIS_FILE, __LINE__,
                                    u"");
            return false;
        }
        numVariants = event.m_NumModelResources;
    }
    // This also catches a failed pick, because -1 cast to an unsigned 32-bit value is 0xFFFFFFFF.
    // Empty slots holding -1 end here in the same way.
    if (modelResourceID == V_MAX_ULONG)
    {
        V_Assert::RaiseAndBreak(u"modelResourceID != V_MAX_ULONG", V_THIS_FILE, __LINE__, u"");
        return false;
    }
    if (modelResourceID >= m_pDoc->m_NumEditorModelDatas)
    {
        V_Assert::RaiseAndBreak(u"pModelData", V_THIS_FILE, __LINE__, u"");
        return false;
    }
    return true;
}

// Only units, buildings and objects have a manager with type rows and player counts. Null for the
// other kinds is how callers learn that a kind has neither.
Editor_ObjectManager* Editor_PlaceableObjectsManager::GetObjectTypeManager(uint32_t placeableType)
{
    switch (placeableType)
    {
    case PLACEABLE_OBJECT_TYPE_UNIT:
        return &m_UnitManager;
    case PLACEABLE_OBJECT_TYPE_BUILDING:
        return &m_BuildingManager;
    case PLACEABLE_OBJECT_TYPE_OBJECT:
        return &m_ObjectManager;
    default:
        return nullptr;
    }
}

// Extends GetObjectTypeManager with effects and decals. It returns a manager for every kind in
// kHubKinds and kHubLayerOrder, which is why the loops over those arrays use the result unchecked.
// Adding a kind to either array without a manager here would make them dereference null. Dungeon
// kinds give null, as their manager is handled apart.
Editor_PlaceableManager* Editor_PlaceableObjectsManager::GetPlaceableManager(uint32_t placeableType)
{
    if (placeableType == PLACEABLE_OBJECT_TYPE_EFFECT)
        return &m_EffectManager;
    if (placeableType == PLACEABLE_OBJECT_TYPE_DECAL)
        return &m_DecalManager;
    return GetObjectTypeManager(placeableType);
}

// Asks the kinds one after another and returns the first match, with the dungeon pieces last. The
// const_cast is needed only because GetPlaceableManager is not const.
Editor_Placeable* Editor_PlaceableObjectsManager::FindItem(uint32_t guid) const
{
    for (uint32_t type : {PLACEABLE_OBJECT_TYPE_OBJECT, PLACEABLE_OBJECT_TYPE_UNIT, PLACEABLE_OBJECT_TYPE_BUILDING,
                          PLACEABLE_OBJECT_TYPE_EFFECT, PLACEABLE_OBJECT_TYPE_DECAL})
        if (Editor_Placeable* pItem = const_cast<Editor_PlaceableObjectsManager*>(this)
                                          ->GetPlaceableManager(type)
                                          ->FindItem(guid))
            return pItem;
    return m_DungeonManager.FindItem(guid);
}

// Takes the item out of whichever manager knows the GUID and returns it to the caller instead of
// deleting it. Dungeon pieces are not searched, so their GUIDs give null.
Editor_Placeable* Editor_PlaceableObjectsManager::RemoveItem(uint32_t guid)
{
    for (uint32_t type : kHubKinds)
    {
        Editor_Placeable* pItem = GetPlaceableManager(type)->RemoveItem(guid);
        if (pItem == nullptr)
            continue;
        // Mirrors the count that AddObject raises. Units and buildings are the two kinds counted
        // per player, so a change to the kinds here must be made there too, or the tallies drift
        // apart.
        if (type == PLACEABLE_OBJECT_TYPE_UNIT || type == PLACEABLE_OBJECT_TYPE_BUILDING)
            GetObjectTypeManager(type)->ChangePlayerCount(static_cast<Editor_Object*>(pItem)->GetPlayer(), -1);
        return pItem;
    }
    return nullptr;
}

// The counterpart of RemoveItem: puts an existing item into the manager of its kind and counts it
// for its player. A kind without a manager, such as a dungeon piece, is left alone without an
// assertion.
void Editor_PlaceableObjectsManager::AddObject(Editor_Placeable* pItem)
{
    V_ASSERT(pItem);
    if (pItem == nullptr)
        return;
    const uint32_t type = pItem->GetPlaceableType();
    Editor_PlaceableManager* pManager = GetPlaceableManager(type);
    if (pManager == nullptr)
        return;
    if (type == PLACEABLE_OBJECT_TYPE_UNIT || type == PLACEABLE_OBJECT_TYPE_BUILDING)
        GetObjectTypeManager(type)->ChangePlayerCount(static_cast<Editor_Object*>(pItem)->GetPlayer(), 1);
    pManager->AddItem(pItem);
}

// Hands creation to the manager of the kind, with the GUID chosen by the caller. Not every
// argument matters to each kind: effects and decals ignore player, model and variant, and only
// objects and decals are given the layer here. Dungeon kinds and unset indices return null.
Editor_Placeable* Editor_PlaceableObjectsManager::CreateItem(uint32_t guid, uint32_t typeIndex, uint32_t placeableType,
                                                             int32_t player, uint32_t modelResourceID,
                                                             uint32_t modelVariant, uint32_t terrainLayer)
{
    if (typeIndex == V_MAX_ULONG || placeableType == V_MAX_ULONG)
        return nullptr;
    switch (placeableType)
    {
    case PLACEABLE_OBJECT_TYPE_UNIT:
        return m_UnitManager.CreateUnit(typeIndex, guid, modelVariant, modelResourceID, player);
    case PLACEABLE_OBJECT_TYPE_BUILDING:
        return m_BuildingManager.CreateBuilding(typeIndex, guid, modelVariant, modelResourceID,
                                                static_cast<uint32_t>(player));
    case PLACEABLE_OBJECT_TYPE_OBJECT:
        return m_ObjectManager.CreateObject(typeIndex, guid, modelVariant, modelResourceID, player, terrainLayer);
    case PLACEABLE_OBJECT_TYPE_EFFECT:
        return m_EffectManager.CreateItem(typeIndex, guid);
    case PLACEABLE_OBJECT_TYPE_DECAL:
        return m_DecalManager.CreateDecal(typeIndex, guid, terrainLayer);
    default:
        return nullptr;
    }
}

// Forgetting comes first because the manager's deletion may end the item's life, and the lists
// would then hold a pointer to nothing. The kind is read from the item before that deletion for
// the same reason.
void Editor_PlaceableObjectsManager::DeleteItem(Editor_Placeable* pItem)
{
    if (pItem == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pObjectToDelete", V_THIS_FILE, __LINE__, u"");
        return;
    }
    ForgetItem(pItem);
    if (Editor_PlaceableManager* pManager = GetPlaceableManager(pItem->GetPlaceableType()))
        pManager->DeleteItem(pItem);
}

// Clears the hub's references by comparing pointers. One removal per list is enough for lists
// built here, since SelectItem refuses an item already listed and Copy takes each selected item
// once. The item's own selected flag is not changed.
void Editor_PlaceableObjectsManager::ForgetItem(const Editor_Placeable* pItem)
{
    for (V_PointerList<Editor_Placeable>* pList : {&m_SelectedItems, &m_ClipboardItems})
        if (auto* node = pList->FindPtr(pItem))
            pList->RemoveAt(node);
    if (m_pHoveredItem == pItem)
        m_pHoveredItem = nullptr;
    if (m_pLastCreatedItem == pItem)
        m_pLastCreatedItem = nullptr;
}

// Builds an object from a row of the Objects table on the given layer and marks its impassable
// tiles. It returns null after an assertion when the row is missing or names neither a model nor a
// model event, and also when no model can be chosen or the build fails.
Editor_Object* Editor_PlaceableObjectsManager::BuildRowObject(uint32_t objectRow, uint32_t guid, int32_t player,
                                                              uint32_t terrainLayer)
{
    const EditorObjectData* pRow = m_pDoc != nullptr ? m_ObjectManager.GetObjectData(objectRow) : nullptr;
    if (pRow == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pObjectData", V_THIS_FILE, __LINE__, u"");
        return nullptr;
    }
    if (pRow->m_ModelEventID == V_MAX_ULONG && pRow->m_ModelID == V_MAX_ULONG)
    {
        V_Assert::RaiseAndBreak(u"pObjectData->m_ModelEventID != V_MAX_ULONG || pObjectData->m_ModelID != V_MAX_ULONG",
                                V_THIS_FILE, __LINE__, u"");
        return nullptr;
    }
    // Starting from 0 rather than V_MAX_ULONG matters: ChooseModel takes 0 as the first variant,
    // so an event row gives the same model each time, whereas V_MAX_ULONG would ask for a pick.
    uint32_t variant = 0;
    uint32_t modelResourceID = V_MAX_ULONG;
    uint32_t numVariants = 1;
    if (!ChooseModel(*pRow, variant, modelResourceID, numVariants))
        return nullptr;
    Editor_Object* pObject =
        m_ObjectManager.BuildObject(objectRow, guid, variant, modelResourceID, player, terrainLayer);
    if (pObject == nullptr)
        return nullptr;
    pObject->SetTerrainLayer(terrainLayer);
    // The layer has to be set before this call, because ApplyImpassability reads it to find both
    // the map and the terrain. Its result is ignored, as false is also the normal answer for a
    // type that creates no impassable tiles.
    pObject->ApplyImpassability(true, 0);
    return pObject;
}

bool Editor_PlaceableObjectsManager::CreateDungeon(uint32_t guid, const V_String& name)
{
    const bool success = m_DungeonManager.CreateDungeon(guid, name);
    if (!success)
        V_Assert::RaiseAndBreak(u"success", V_THIS_FILE, __LINE__, u"");
    return success;
}

bool Editor_PlaceableObjectsManager::DeleteDungeon(uint32_t guid)
{
    const bool success = m_DungeonManager.DeleteDungeon(guid);
    if (!success)
        V_Assert::RaiseAndBreak(u"success", V_THIS_FILE, __LINE__, u"");
    return success;
}

// Returns 0 when the dungeon cannot be made, 1 when the name is already taken and 2 when it was
// created, so the result must not be read as a plain success flag.
uint32_t Editor_PlaceableObjectsManager::AddDungeon(const V_String& name)
{
    if (name.IsEmpty() || m_pDoc == nullptr)
        return 0;
    // The name is checked before a GUID is taken, so a refused duplicate does not use one up.
    if (m_DungeonManager.FindDungeonByName(name) != nullptr)
        return 1;
    return AddDungeonWithGUID(m_pDoc->TakeNextGUID(), name);
}

// Uses the same result codes as AddDungeon but never answers 1, as it makes no name check of its
// own. A caller that needs unique names has to check first.
uint32_t Editor_PlaceableObjectsManager::AddDungeonWithGUID(uint32_t guid, const V_String& name)
{
    return CreateDungeon(guid, name) ? 2 : 0;
}

const EditorObjectData* Editor_PlaceableObjectsManager::GetPlaceableData(uint32_t typeIndex,
                                                                        uint32_t placeableType) const
{
    if (placeableType >= PLACEABLE_OBJECT_TYPE_TOTAL)
    {
        V_Assert::RaiseAndBreak(u"typeIndex < PLACEABLE_OBJECT_TYPE_TOTAL", V_THIS_FILE, __LINE__, u"");
        return nullptr;
    }
    const Editor_ObjectManager* pManager =
        const_cast<Editor_PlaceableObjectsManager*>(this)->GetObjectTypeManager(placeableType);
    return pManager != nullptr ? pManager->GetObjectData(typeIndex) : nullptr;
}

uint32_t Editor_PlaceableObjectsManager::GetNumObjectDatas(uint32_t placeableType) const
{
    const Editor_ObjectManager* pManager =
        const_cast<Editor_PlaceableObjectsManager*>(this)->GetObjectTypeManager(placeableType);
    return pManager != nullptr ? pManager->GetNumObjectDatas() : 0;
}

// An answer of -1 means that the item has no health to speak of: either there is no row, or it is
// an Objects row without m_HasHealth. That flag is not consulted for units and buildings, whose
// maximum is returned as it stands.
int32_t Editor_PlaceableObjectsManager::GetMaxHealth(uint32_t typeIndex, uint32_t placeableType) const
{
    const EditorObjectData* pData = GetPlaceableData(typeIndex, placeableType);
    if (pData == nullptr || (placeableType == PLACEABLE_OBJECT_TYPE_OBJECT && !pData->m_HasHealth))
        return -1;
    return static_cast<int32_t>(pData->m_MaxHealth);
}

// Walks the placed items and compares their owners instead of reading the tally kept through
// ChangePlayerCount, so the cost grows with the number of items. Kinds other than units and
// buildings count as 0.
uint32_t Editor_PlaceableObjectsManager::CountForPlayer(uint32_t kind, int32_t player) const
{
    if (kind != PLACEABLE_OBJECT_TYPE_UNIT && kind != PLACEABLE_OBJECT_TYPE_BUILDING)
        return 0;
    Editor_ObjectManager* pManager = const_cast<Editor_PlaceableObjectsManager*>(this)->GetObjectTypeManager(kind);
    uint32_t count = 0;
    for (auto* node = pManager->GetItems().GetHeadNode(); node; node = node->next)
        if (static_cast<const Editor_Object*>(node->element)->GetPlayer() == player)
            ++count;
    return count;
}

// Covers the three object kinds only. Effects, decals and dungeon pieces are left out, so this is
// not the total number of placed items.
uint32_t Editor_PlaceableObjectsManager::GetNumPlacedObjects() const
{
    return m_UnitManager.GetNumItems() + m_BuildingManager.GetNumItems() + m_ObjectManager.GetNumItems();
}

// Entrances and rooms have to be answered before the manager lookup, because GetPlaceableManager
// gives null for them and the count would come out as 0.
uint32_t Editor_PlaceableObjectsManager::GetItemCount(uint32_t placeableType) const
{
    if (placeableType == PLACEABLE_OBJECT_TYPE_DUNGEON_ENTRANCE)
        return m_DungeonManager.GetAllEntrances().GetSize();
    if (placeableType == PLACEABLE_OBJECT_TYPE_DUNGEON_ROOM)
        return m_DungeonManager.GetAllRooms().GetSize();
    const Editor_PlaceableManager* pManager =
        const_cast<Editor_PlaceableObjectsManager*>(this)->GetPlaceableManager(placeableType);
    return pManager != nullptr ? pManager->GetNumItems() : 0;
}

// Hands out the manager's own list, not a copy, so changes made through the pointer change the
// manager. Dungeon kinds give null.
V_PointerList<Editor_Placeable>* Editor_PlaceableObjectsManager::GetItemList(uint32_t placeableType)
{
    Editor_PlaceableManager* pManager = GetPlaceableManager(placeableType);
    return pManager != nullptr ? &pManager->GetItems() : nullptr;
}

// Keeps two things in step: the item's selected flag and its place in the selection list. The list
// is sorted and is searched first, so selecting an item twice leaves a single entry. Adding to the
// list in another way would break the order that the search relies on.
void Editor_PlaceableObjectsManager::SelectItem(Editor_Placeable* pItem)
{
    if (pItem == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pObject", V_THIS_FILE, __LINE__, u"");
        return;
    }
    V_PointerList<Editor_Placeable>::Node* found = nullptr;
    if (m_SelectedItems.FindSorted(pItem, true, found))
        return;
    pItem->SetSelected(true);
    m_SelectedItems.InsertSorted(pItem, true);
}

// The flag is lowered only when the item is found in the list, so an item that is not selected is
// left untouched.
void Editor_PlaceableObjectsManager::DeselectItem(Editor_Placeable* pItem)
{
    if (pItem == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pObject", V_THIS_FILE, __LINE__, u"");
        return;
    }
    if (auto* node = m_SelectedItems.FindPtr(pItem))
    {
        pItem->SetSelected(false);
        m_SelectedItems.RemoveAt(node);
    }
}

// Finds the item under the ray and leaves it as the hovered item. Each manager offers its own
// closest candidate, and these are compared by the distance from the start to the item's position,
// not to the point the ray hits. The ray ends at start plus direction, so the length of the
// direction limits the reach for the managers in the loop.
Editor_Placeable* Editor_PlaceableObjectsManager::PickNearest(const V_Vector& start, const V_Vector& direction)
{
    m_pHoveredItem = nullptr;
    float bestDistance = std::numeric_limits<float>::max();
    const V_Vector end = start + direction;
    for (uint32_t type : kHubKinds)
    {
        Editor_Placeable* pCandidate = GetPlaceableManager(type)->PickClosest(start, end);
        if (pCandidate == nullptr)
            continue;
        const float distance = (pCandidate->GetPosition() - start).Magnitude();
        // The strict comparison lets the earlier kind keep a tie, and whichever loses has its
        // highlight lowered, so one candidate at most stays lit. With a unit at 12, a building at
        // 9 and an object at 9, the building replaces the unit and the object is turned down.
        if (distance < bestDistance)
        {
            if (m_pHoveredItem != nullptr)
                m_pHoveredItem->SetHighlighted(false);
            m_pHoveredItem = pCandidate;
            bestDistance = distance;
        }
        else
            pCandidate->SetHighlighted(false);
    }
    // The dungeon pieces are measured against the kinds above alike; an earlier kind keeps a tie.
    if (Editor_Placeable* pPiece = m_DungeonManager.PickNearest(start, direction))
    {
        const float distance = (pPiece->GetPosition() - start).Magnitude();
        if (distance < bestDistance)
        {
            if (m_pHoveredItem != nullptr)
                m_pHoveredItem->SetHighlighted(false);
            m_pHoveredItem = pPiece;
        }
        else
            pPiece->SetHighlighted(false);
    }
    return m_pHoveredItem;
}

// Applies a press to the item PickNearest left hovered, so that must run first. Ctrl adds to the
// selection, shift adds or takes away, and both together do nothing. A plain press on empty ground
// clears the selection. The result is true when an item was under the press, even if it was just
// deselected.
bool Editor_PlaceableObjectsManager::ClickSelect(bool ctrl, bool shift, bool axisKey)
{
    if (ctrl && shift)
        return false;
    // A plain press on an item already selected keeps the selection, so that a drag moves the whole group.
    if (!ctrl && !shift && (m_pHoveredItem == nullptr || !m_pHoveredItem->IsSelected()))
        ClearSelection();
    if (m_pHoveredItem == nullptr)
        return false;
    // With the axis key held, shift no longer takes a selected item away. The call goes to
    // SelectItem instead, which does nothing for an item already in the list.
    if (shift && !axisKey && m_pHoveredItem->IsSelected())
        DeselectItem(m_pHoveredItem);
    else
        SelectItem(m_pHoveredItem);
    return true;
}

V_Vector Editor_PlaceableObjectsManager::GetClipboardCenter() const
{
    V_Vector center(0.0f, 0.0f, 0.0f);
    Editor_PlaceableManager::GetItemsCenter(m_ClipboardItems, center);
    return center;
}

// Places a copy of each clipboard item around the pick point through the place commands. The
// clipboard points to the original items, so a copy takes the state they have now, not the one
// they had when Copy ran.
void Editor_PlaceableObjectsManager::Paste(const V_Vector& pickPoint)
{
    if (m_pDoc == nullptr)
    {
        V_Assert::RaiseAndBreak(u"m_pDoc", V_THIS_FILE, __LINE__, u"");
        return;
    }
    if (m_ClipboardItems.IsEmpty())
        return;
    ClearSelection();
    const V_Terrain* pTerrain = Editor_PlaceableManager::GetPasteTerrain(*m_pDoc);
    if (pTerrain == nullptr)
        return;
    // Taken once for the whole clipboard, so every copy is placed relative to the same centre and
    // the group can keep its arrangement.
    const V_Vector center = GetClipboardCenter();
    // Stays true until a command succeeds. With three items whose first copy fails, the join
    // argument is false, false and then true: the second copy opens the undo step and the third
    // joins it.
    bool isFirst = true;
    for (auto* node = m_ClipboardItems.GetHeadNode(); node; node = node->next)
    {
        const Editor_Placeable& item = *node->element;
        const uint32_t type = item.GetPlaceableType();
        // Dungeon rooms, entrances and caps are skipped, since none of the three place commands
        // below is made for them.
        if (type != PLACEABLE_OBJECT_TYPE_UNIT && type != PLACEABLE_OBJECT_TYPE_BUILDING &&
            type != PLACEABLE_OBJECT_TYPE_OBJECT && type != PLACEABLE_OBJECT_TYPE_EFFECT &&
            type != PLACEABLE_OBJECT_TYPE_DECAL)
            continue;
        const V_Vector position =
            Editor_PlaceableManager::GetPastePosition(*pTerrain, item.GetPosition(), center, pickPoint);
        UndoableCmd* pCmd = nullptr;
        if (type == PLACEABLE_OBJECT_TYPE_EFFECT)
        {
            auto* pPlace = V_NewObject<PlaceEffectCmd>(V_THIS_FILE, __LINE__);
            pPlace->InitWithType(m_pDoc, position, item.GetTypeIndex());
            pCmd = pPlace;
        }
        else if (type == PLACEABLE_OBJECT_TYPE_DECAL)
        {
            auto* pPlace = V_NewObject<PlaceDecalCmd>(V_THIS_FILE, __LINE__);
            pPlace->InitWithType(m_pDoc, position, item.GetTypeIndex());
            pCmd = pPlace;
        }
        else
        {
            // The cast holds because only units, buildings and objects get this far. Variant and
            // model are passed on with the type, so the command has the original's look to work
            // from and not just its row.
            const auto& object = static_cast<const Editor_Object&>(item);
            float angles[3] = {};
            object.GetRotationAngles(angles[0], angles[1], angles[2]);
            auto* pPlace = V_NewObject<PlaceObjectCmd>(V_THIS_FILE, __LINE__);
            pPlace->InitWithType(m_pDoc, position, angles[0], angles[1], angles[2], object.GetScale(),
                                 object.GetVariant(), object.GetModelID(), object.GetPlayer(), type,
                                 object.GetTypeIndex());
            pCmd = pPlace;
        }
        // A copy that cannot be made is not recorded; the first one made starts the step, the others join it.
        if (m_pDoc->ExecuteCommand(pCmd, !isFirst))
            isFirst = false;
    }
}

// Gives a new object its place and then whatever depends on it. Layer, position, rotation and
// scale are set before the bounds, the decal, the walkable mesh and the clouds, because the later
// steps work from them. Without a document the placement itself is still done and only the steps
// that need one are skipped.
void Editor_PlaceableObjectsManager::SetUpPlacedItem(Editor_Object& object, uint32_t terrainLayer,
                                                     const V_Vector& position, const float angles[3],
                                                     const V_Vector& scale, const V_Quat* pRotation)
{
    object.SetTerrainLayer(terrainLayer);
    object.SetPosition(position);
    object.SetSavedPosition2(position);
    object.SetHasQuaternionRotation(pRotation != nullptr);
    // A joint's rotation is taken whole: angles of 0 would undo it.
    if (pRotation != nullptr)
        object.SetRotation(*pRotation);
    else
        object.SetRotation(angles[0], angles[1], angles[2]);
    object.SetScale(scale);
    object.UpdateBounds();
    if (m_pDoc == nullptr)
        return;
    object.LayTypeDecal(*m_pDoc);
    if (object.GetTypeData() != nullptr && object.GetTypeData()->m_IsWalkable)
        object.BuildWalkableMesh(*m_pDoc);
    // Comes after the placement because the cloud coordinates are worked out from the object's
    // layer, position and rotation and from its model's scale. Run earlier, it would map the
    // clouds of other ground.
    object.ApplyTypeCloudMapping(*m_pDoc);
}

// The flags are lowered while the list can still reach the items. Emptying it first would leave
// them marked as selected with nothing to undo it.
void Editor_PlaceableObjectsManager::ClearSelection()
{
    for (auto* node = m_SelectedItems.GetHeadNode(); node; node = node->next)
        node->element->SetSelected(false);
    m_SelectedItems.RemoveAll();
}

// Stores pointers to the selected items and duplicates nothing; the copies are made in Paste.
// Copying with an empty selection therefore empties the clipboard.
void Editor_PlaceableObjectsManager::Copy()
{
    m_ClipboardItems.RemoveAll();
    for (auto* node = m_SelectedItems.GetHeadNode(); node; node = node->next)
        m_ClipboardItems.AddTail(node->element);
}

void Editor_PlaceableObjectsManager::ClearVisibleLists()
{
    for (uint32_t type : kHubKinds)
        GetPlaceableManager(type)->ClearVisibleItems();
    m_DungeonManager.ClearVisibleLists();
}

// Appends the item without looking whether it is already listed, so the lists have to be emptied
// with ClearVisibleLists before they are filled again. Dungeon kinds go to their own manager, room
// caps included.
void Editor_PlaceableObjectsManager::AddToVisibleList(Editor_Placeable* pItem)
{
    if (pItem == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pEditorPlaceable", V_THIS_FILE, __LINE__, u"");
        return;
    }
    const uint32_t type = pItem->GetPlaceableType();
    if (type == PLACEABLE_OBJECT_TYPE_DUNGEON_ENTRANCE || type == PLACEABLE_OBJECT_TYPE_DUNGEON_ROOM ||
        type == PLACEABLE_OBJECT_TYPE_DUNGEON_ROOM_CAP)
        m_DungeonManager.AddToVisibleList(pItem);
    else if (Editor_PlaceableManager* pManager = GetPlaceableManager(type))
        pManager->GetVisibleItems().AddTail(pItem);
}

void Editor_PlaceableObjectsManager::ClearVisitMarks()
{
    m_UnitManager.ClearVisitMarks();
    m_BuildingManager.ClearVisitMarks();
    m_ObjectManager.ClearVisitMarks();
}

// A placement is free only if all five managers agree, and the first refusal ends the check.
// Dungeon pieces are not asked, and a null item counts as not free.
bool Editor_PlaceableObjectsManager::IsPlacementFree(const Editor_Placeable* pItem)
{
    if (pItem == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pObjectToCheck", V_THIS_FILE, __LINE__, u"");
        return false;
    }
    return m_UnitManager.IsPlacementFree(pItem) && m_BuildingManager.IsPlacementFree(pItem) &&
           m_ObjectManager.IsPlacementFree(pItem) && m_DecalManager.IsPlacementFree(pItem) &&
           m_EffectManager.IsPlacementFree(pItem);
}

// The first flag stops the selection only together with the additive one; alone it has no effect.
// The dungeon calls are not told whether the selection is additive, and room selection can be
// switched off, which leaves out entrances as well.
void Editor_PlaceableObjectsManager::SelectInFrustum(bool skip, const RECT& rect, bool additive)
{
    if (skip && additive)
        return;
    m_UnitManager.SelectInRect(rect, additive);
    m_BuildingManager.SelectInRect(rect, additive);
    m_ObjectManager.SelectInRect(rect, additive);
    m_EffectManager.SelectInRect(rect, additive);
    m_DecalManager.SelectInRect(rect, additive);
    if (!m_DungeonManager.m_DisableRoomSelection)
    {
        m_DungeonManager.SelectEntrancesInFrustum(rect);
        m_DungeonManager.SelectRoomsInFrustum(rect);
    }
}

// The preview appears only in the place submode of the Objects mode, but the placed effects and
// decals below are drawn whatever the mode. The cast to Editor_Object holds because SetTempObject
// builds one for each kind that is neither an effect nor a decal.
void Editor_PlaceableObjectsManager::DrawPlacementPreview()
{
    if (m_pDoc == nullptr)
        return;
    if (m_pDoc->m_ShowObjectModels && m_pTempObject != nullptr && m_pDoc->m_EditMode == EDITMODE_OBJECTS &&
        m_pDoc->m_PlaceSelectMode == PLACEABLE_PLACE_SUBMODE)
    {
        const uint32_t kind = m_pTempObject->GetPlaceableType();
        if (kind == PLACEABLE_OBJECT_TYPE_DECAL)
            static_cast<Editor_Decal*>(m_pTempObject)->DrawInEditor();
        else if (kind != PLACEABLE_OBJECT_TYPE_EFFECT)
            DrawTempObject(*static_cast<Editor_Object*>(m_pTempObject));
    }
    if (m_pDoc->m_ShowEffects)
        m_EffectManager.DrawItems();
    m_DecalManager.DrawItems();
}

void Editor_PlaceableObjectsManager::DrawTempObject(Editor_Object& temp)
{
    V_Model* pModel = temp.GetModel();
    if (pModel == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pModel", V_THIS_FILE, __LINE__, u"");
        return;
    }
    // The tint is saved because the fade is written into the preview itself. Only its alpha
    // changes for the draw, and the saved tint goes back right after, so repeated draws always
    // start from the same colour.
    const V_Color tint = temp.GetTint();
    V_Color faded = tint;
    faded.SetAlpha(kTempObjectAlpha);
    temp.SetTint(faded);
    m_PreviewList.RemoveAll();
    m_PreviewList.AddTail(&temp);
    // Under exactly its own lights, whatever the batches of the placed items hold.
    m_pDoc->m_LitObjectDrawer.DrawUnbatched(m_PreviewList);
    // Emptied at once so that the list never keeps a pointer to a preview that DropTempObject may
    // delete before the next draw.
    m_PreviewList.RemoveAll();
    temp.SetTint(tint);

    const uint32_t kind = temp.GetPlaceableType();
    if (kind != PLACEABLE_OBJECT_TYPE_DUNGEON_ENTRANCE && kind != PLACEABLE_OBJECT_TYPE_DUNGEON_ROOM)
        return;
    // Marks the connection joints of a dungeon piece: the one the room snap has chosen in green
    // and the others in red. Joints without the connection flag are not drawn.
    for (uint32_t joint = 0; joint < pModel->GetJointCount(); ++joint)
        if ((pModel->GetJointFlags(joint) & DUNGEON_CONNECTION_JOINT_FLAG) != 0)
            temp.DrawJoint(joint, joint == m_pDoc->m_RoomSnap.m_TempJoint ? V_COLOR_GREEN : V_COLOR_RED);
}

// The first of the object passes, split by how a model is blended and whether it writes depth.
// Each pass returns at once while object models are hidden, and a new pass needs the same check.
void Editor_PlaceableObjectsManager::DrawOpaqueObjects()
{
    if (m_pDoc == nullptr || !m_pDoc->m_ShowObjectModels)
        return;
    m_UnitManager.DrawItems();
    m_BuildingManager.DrawItems();
    m_ObjectManager.DrawItems();
    m_DungeonManager.DrawOpaque();
}

void Editor_PlaceableObjectsManager::DrawNoZWriteObjects()
{
    if (m_pDoc == nullptr || !m_pDoc->m_ShowObjectModels)
        return;
    m_ObjectManager.DrawBucket(Editor_ObjectManager::kNoZWriteBucket);
    m_DungeonManager.DrawNoZWrite();
}

// Buildings and objects keep their blended models in a bucket, whereas units have a method of
// their own, so the three cannot be drawn in one loop.
void Editor_PlaceableObjectsManager::DrawBlendedObjects()
{
    if (m_pDoc == nullptr || !m_pDoc->m_ShowObjectModels)
        return;
    m_UnitManager.DrawBlendedUnits();
    m_BuildingManager.DrawBucket(Editor_ObjectManager::kBlendedBucket);
    m_ObjectManager.DrawBucket(Editor_ObjectManager::kBlendedBucket);
    m_DungeonManager.DrawAlphaBlended();
}

void Editor_PlaceableObjectsManager::DrawAlphaTestedUnits()
{
    if (m_pDoc != nullptr && m_pDoc->m_ShowObjectModels)
        m_UnitManager.DrawAlphaTestedUnits();
}

void Editor_PlaceableObjectsManager::DrawBlendedNoZWriteObjects()
{
    if (m_pDoc == nullptr || !m_pDoc->m_ShowObjectModels)
        return;
    m_ObjectManager.DrawBucket(Editor_ObjectManager::kBlendedNoZWriteBucket);
    m_DungeonManager.DrawAlphaBlendedNoZWrite();
}

// Marks the visible objects lit by the effects in the selection. An object is marked when it is on
// the effect's layer and holds one of its lights. UpdateCollidingLights answers the opposite
// question, from a selected object to the effects.
void Editor_PlaceableObjectsManager::UpdateCollidingObjects()
{
    if (m_pDoc == nullptr)
    {
        V_Assert::RaiseAndBreak(u"m_pDoc", V_THIS_FILE, __LINE__, u"");
        return;
    }
    if (!m_pDoc->m_ShowCollidingObjects)
        return;
    Editor_ObjectManager* const managers[] = {&m_UnitManager, &m_ObjectManager, &m_BuildingManager};
    // The marks are lowered first because the loops below only raise them. Without this, an object
    // would stay marked after the effect that lit it was deselected.
    for (Editor_ObjectManager* pManager : managers)
        for (auto* node = pManager->GetVisibleItems().GetHeadNode(); node; node = node->next)
            static_cast<Editor_Object*>(node->element)->m_IsColliding = false;
    V_CopyList<V_Light*> lights;
    lights.Init(8, 8);
    for (auto* selected = m_SelectedItems.GetHeadNode(); selected; selected = selected->next)
    {
        if (selected->element->GetPlaceableType() != PLACEABLE_OBJECT_TYPE_EFFECT)
            continue;
        const auto* pEffect = static_cast<const Editor_Effect*>(selected->element);
        pEffect->CollectLights(lights);
        for (auto* light = lights.GetHeadNode(); light; light = light->next)
        {
            const uint16_t lightID = static_cast<const Editor_ActualLight*>(light->element)->GetLightID();
            for (Editor_ObjectManager* pManager : managers)
                for (auto* node = pManager->GetVisibleItems().GetHeadNode(); node; node = node->next)
                {
                    auto* pObject = static_cast<Editor_Object*>(node->element);
                    if (pObject->GetTerrainLayer() == pEffect->GetTerrainLayer() && pObject->HasLight(lightID))
                        pObject->m_IsColliding = true;
                }
        }
    }
}

void Editor_PlaceableObjectsManager::UpdateCollidingLights()
{
    if (m_pDoc == nullptr)
    {
        V_Assert::RaiseAndBreak(u"m_pDoc", V_THIS_FILE, __LINE__, u"");
        return;
    }
    if (!m_pDoc->m_ShowCollidingLights)
        return;
    V_PointerList<Editor_Placeable>& effects = m_EffectManager.GetVisibleItems();
    // Lowered before the selection is looked at, so that an empty selection, or one led by an
    // effect or a decal, leaves no visible effect marked.
    for (auto* node = effects.GetHeadNode(); node; node = node->next)
        static_cast<Editor_Effect*>(node->element)->m_LightsSelected = false;
    // Only the head of the selection list is examined. As SelectItem keeps that list sorted, the
    // head need not be the item selected first.
    auto* pFirst = m_SelectedItems.GetHeadNode();
    if (pFirst == nullptr)
        return;
    const uint32_t kind = pFirst->element->GetPlaceableType();
    if (kind == PLACEABLE_OBJECT_TYPE_EFFECT || kind == PLACEABLE_OBJECT_TYPE_DECAL)
        return;
    const auto* pChosen = dynamic_cast<const Editor_LitPlaceable*>(pFirst->element);
    if (pChosen == nullptr)
        return;
    V_CopyList<V_Light*> lights;
    lights.Init(8, 8);
    for (auto* node = effects.GetHeadNode(); node; node = node->next)
    {
        auto* pEffect = static_cast<Editor_Effect*>(node->element);
        pEffect->CollectLights(lights);
        // Stops at the first light the chosen item holds, since one is enough to mark the effect
        // and a later light must not overwrite the result.
        for (auto* light = lights.GetHeadNode(); light && !pEffect->m_LightsSelected; light = light->next)
        {
            if (light->element == nullptr)
            {
                V_Assert::RaiseAndBreak(u"pActualLight", V_THIS_FILE, __LINE__, u"");
                continue;
            }
            pEffect->m_LightsSelected =
                pChosen->HasLight(static_cast<const Editor_ActualLight*>(light->element)->GetLightID());
        }
    }
}

void Editor_PlaceableObjectsManager::ShowDecalsOfCurrentLayer()
{
    m_DecalManager.ShowCurrentLayer();
}

void Editor_PlaceableObjectsManager::UpdateTeamColors()
{
    // The casts give both entries the same pointer type, without which the braced list has no type
    // the loop can deduce. Objects are left out, so their colours do not follow a team change.
    for (Editor_ObjectManager* pManager : {static_cast<Editor_ObjectManager*>(&m_UnitManager),
                                           static_cast<Editor_ObjectManager*>(&m_BuildingManager)})
        for (auto* node = pManager->GetItems().GetHeadNode(); node; node = node->next)
            static_cast<Editor_Object*>(node->element)->UpdateTeamColor();
}

// Runs the action on the model of each unit, building and object and then on the preview, which no
// manager lists. Items without a model are skipped. The template is defined in this source file,
// so only code here can use it; a call from elsewhere would compile against the header and fail to
// link.
template <typename Action> void Editor_PlaceableObjectsManager::ForEachObjectModel(const Action& action)
{
    for (Editor_ObjectManager* pManager :
         {static_cast<Editor_ObjectManager*>(&m_UnitManager), static_cast<Editor_ObjectManager*>(&m_BuildingManager),
          &m_ObjectManager})
        for (auto* node = pManager->GetItems().GetHeadNode(); node; node = node->next)
            if (V_Model* pModel = node->element->GetModel())
                action(*pModel);
    if (m_pTempObject != nullptr)
        if (V_Model* pModel = m_pTempObject->GetModel())
            action(*pModel);
}

void Editor_PlaceableObjectsManager::PauseAnimations()
{
    ForEachObjectModel([](V_Model& model) { model.Pause(false); });
}

void Editor_PlaceableObjectsManager::ResumeAnimations(uint32_t time)
{
    ForEachObjectModel([time](V_Model& model) { model.Resume(time, false); });
}

// Visibility and effect attachments are switched separately, because hiding a model through
// SetVisible is not relied on to stop the effects attached to it.
void Editor_PlaceableObjectsManager::ShowObjectModels(bool show)
{
    ForEachObjectModel([show](V_Model& model) { model.SetVisible(show); });
    m_ObjectManager.SetEffectAttachmentsEnabled(show);
    m_BuildingManager.SetEffectAttachmentsEnabled(show);
    m_UnitManager.SetEffectAttachmentsEnabled(show);
    // The managers' switches above do not reach the preview, so it is handled by hand. An effect
    // or decal preview has no object model to switch and ends the method here.
    if (m_pTempObject == nullptr || m_pTempObject->GetPlaceableType() == PLACEABLE_OBJECT_TYPE_EFFECT ||
        m_pTempObject->GetPlaceableType() == PLACEABLE_OBJECT_TYPE_DECAL)
        return;
    if (V_Model* pModel = m_pTempObject->GetModel())
    {
        pModel->SetEffectAttachmentsEnabled(true, show);
        pModel->UpdateEx(GetTickCount(), V_Matrix(), false);
    }
}

// Returns a new model that the caller has to own and delete, or null when there is no document or
// the model cannot be started. A missing light for the layer only raises an assertion, and the
// model is returned all the same.
V_Model* Editor_PlaceableObjectsManager::CreateModel(uint32_t modelResourceID, bool lit, uint32_t terrainLayer)
{
    if (m_pDoc == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pDoc", V_THIS_FILE, __LINE__, u"");
        return nullptr;
    }
    V_Model* pModel = V_NewObject<V_Model>(V_THIS_FILE, __LINE__);
    if (!StartModel(*pModel, modelResourceID, *m_pDoc))
    {
        // A model that failed to start is still torn down with Destroy before its memory is
        // released.
        pModel->Destroy();
        V_DeleteObject(pModel);
        return nullptr;
    }
    pModel->SetOpacity(0.0f, true);
    if (!m_pDoc->m_AnimateWorld)
        pModel->ResetAnimation(false);
    // The sun's shadow group joins with the light mode's shadows; the layer's light must exist all the same.
    if (lit && m_pDoc->m_LightManager.GetGlobalLight(terrainLayer) == nullptr)
        V_Assert::RaiseAndBreak(u"pGlobalLight", V_THIS_FILE, __LINE__, u"");
    return pModel;
}

// Removes the dungeons of a layer and then the other items, kind by kind. The delete commands run
// outside the history, so nothing removed here can be brought back with undo.
void Editor_PlaceableObjectsManager::DeleteAllOnLayer(uint32_t terrainLayer)
{
    if (m_pDoc == nullptr)
        return;
    m_DungeonManager.DeleteDungeonsOnLayer(terrainLayer);
    for (uint32_t type : kHubLayerOrder)
    {
        auto* node = GetPlaceableManager(type)->GetItems().GetHeadNode();
        while (node != nullptr)
        {
            // The command deletes only the item of the node, so the next one stays.
            auto* next = node->next;
            Editor_Placeable* pItem = node->element;
            if (pItem->GetTerrainLayer() == terrainLayer)
            {
                if (type == PLACEABLE_OBJECT_TYPE_EFFECT)
                    HubRunDeleteOnce<DeleteEffectCmd>(*m_pDoc, static_cast<Editor_Effect*>(pItem));
                else if (type == PLACEABLE_OBJECT_TYPE_DECAL)
                    HubRunDeleteOnce<DeleteDecalCmd>(*m_pDoc, static_cast<Editor_Decal*>(pItem));
                else
                    HubRunDeleteOnce<DeleteObjectCmd>(*m_pDoc, static_cast<Editor_Object*>(pItem));
            }
            node = next;
        }
    }
}

// Passes the same height to each manager, with the dungeons last, so that everything on the layer
// moves by one amount and keeps its relative position.
void Editor_PlaceableObjectsManager::LowerAllOnLayer(uint32_t terrainLayer, float height)
{
    for (uint32_t type : kHubLayerOrder)
        GetPlaceableManager(type)->OffsetLayerHeight(terrainLayer, height);
    m_DungeonManager.ShiftDungeonsOnLayer(terrainLayer, height);
}

// Covers the five kinds with managers of their own; dungeon pieces are not dropped and keep their
// height.
void Editor_PlaceableObjectsManager::DropAllToTerrain()
{
    m_ObjectManager.DropAllToTerrain();
    m_BuildingManager.DropAllToTerrain();
    m_UnitManager.DropAllToTerrain();
    m_DecalManager.DropAllToTerrain();
    m_EffectManager.DropAllToTerrain();
}

void Editor_PlaceableObjectsManager::WriteStats(V_LogFile& log)
{
    m_UnitManager.WriteStats(log, u"Units");
    m_BuildingManager.WriteStats(log, u"Buildings");
    m_ObjectManager.WriteStats(log, u"Objects");
    // The Effects table joins the effect manager with its loader; until then the block lists no rows.
    m_EffectManager.WriteStats(log);
    m_DecalManager.WriteStats(log);
    m_DungeonManager.WriteStats(log);
}

// Must run after the document's current layer has been changed, because the effects to show are
// chosen by reading that layer here.
void Editor_PlaceableObjectsManager::OnTerrainLayerChanged()
{
    if (m_pDoc == nullptr)
        return;
    m_EffectManager.ShowCurrentLayer(m_pDoc->m_CurrentTerrainLayer, GetTickCount());
    // Models hidden by Show Object Models keep their effects off on every layer.
    const bool on = m_pDoc->m_ShowObjectModels;
    m_UnitManager.SetEffectAttachmentsEnabled(on);
    m_ObjectManager.SetEffectAttachmentsEnabled(on);
    m_BuildingManager.SetEffectAttachmentsEnabled(on);
}
