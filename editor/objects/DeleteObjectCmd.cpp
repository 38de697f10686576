#include "editor/objects/DeleteObjectCmd.h"

#include "editor/document/CMedDoc.h"
#include "editor/markup/Editor_TrapManager.h"
#include "editor/objects/Editor_PlaceableObjectsManager.h"
#include "v_decal/V_DecalManager.h"

#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_MemoryManager.h"

namespace
{
constexpr int32_t kDeleteObjectIcon = 11;
// The 32-bit layout the history's limit counts, with the copy of the object.
constexpr uint32_t kDeleteObjectFixedSize = 1321;
} // namespace

DeleteObjectCmd::DeleteObjectCmd()
{
    m_Name = u"Delete Objects";
    m_IconIndex = kDeleteObjectIcon;
}

DeleteObjectCmd::~DeleteObjectCmd()
{
    if (m_pObject != nullptr)
        V_DeleteObject(m_pObject);
}

void DeleteObjectCmd::Init(CMedDoc* pDoc, Editor_Object* pObject)
{
    if (!Found(pDoc, u"pDoc") || !Found(pDoc->m_pRasterView, u"pDoc->m_pRasterView") || !Found(pObject, u"pObject"))
        return;
    m_pDoc = pDoc;
    if (m_pObject != nullptr)
        V_DeleteObject(m_pObject);
    m_pObject = V_NewObject<Editor_Object>(V_THIS_FILE, __LINE__);
    m_pObject->CopyFrom(*pObject);
}

bool DeleteObjectCmd::Execute()
{
    if (!CheckDocument(true) || !Found(m_pObject, u"m_pObject"))
        return false;
    Editor_PlaceableObjectsManager& hub = m_pDoc->m_EditorObjectManager;
    const uint32_t guid = m_pObject->GetGUID();
    auto* pObject = dynamic_cast<Editor_Object*>(hub.FindItem(guid));
    if (pObject == nullptr)
        return false;
    // Units and buildings carry no trap point.
    m_TrapEntityDeleted = false;
    const uint32_t tiedEntity = pObject->m_TrapEntityGUID;
    if (pObject->GetPlaceableType() == PLACEABLE_OBJECT_TYPE_OBJECT && tiedEntity != V_MAX_ULONG &&
        m_pDoc->m_TrapManager.FindEntityForObject(tiedEntity) != nullptr)
    {
        m_DeleteTrapEntityCmd.Init(m_pDoc, tiedEntity);
        m_TrapEntityDeleted = m_DeleteTrapEntityCmd.Execute();
    }
    hub.m_LastRemovedKind = pObject->GetPlaceableType();
    for (auto* join = pObject->GetJoins().GetHeadNode(); join; join = join->next)
        if (auto* pPartner = dynamic_cast<Editor_Object*>(hub.FindItem(join->element.m_GUID)))
            if (pPartner != pObject)
                pPartner->RemoveJoin(guid);
    // Without its type the object still goes, only its impassability cannot be given back.
    Found(pObject->GetTypeData(), u"pObjectData");
    // The level's walkable surfaces let go of the object's before it goes.
    pObject->FreeWalkableMesh();
    hub.DeleteItem(pObject);
    NotifyViews(PLACEABLE_HINT_DELETED, PLACEABLE_CODE_OBJECT_REMOVED);
    return ExecuteChildren();
}

bool DeleteObjectCmd::UnExecute()
{
    if (!UnExecuteChildren())
        return false;
    if (!CheckDocument(true) || !Found(m_pObject, u"m_pObject"))
        return false;
    Editor_PlaceableObjectsManager& hub = m_pDoc->m_EditorObjectManager;
    const EditorObjectData* pObjectData =
        hub.GetPlaceableData(m_pObject->GetDataIndex(), m_pObject->GetDataPlaceableType());
    HVDECAL hObjectDecal = nullptr;
    if (pObjectData != nullptr && pObjectData->m_DecalID != V_MAX_ULONG)
        hObjectDecal = m_pDoc->m_ObjectDecalManager.CreateDecal(0);
    // Without its type, or without the ground decal its type has, the object would come back other than it went:
    // the undo does not happen, and the deletions undone with it are done again.
    if (!Found(pObjectData, u"pObjectData") ||
        (pObjectData->m_DecalID != V_MAX_ULONG && !Found(hObjectDecal, u"hDecal")))
    {
        ExecuteChildren();
        return false;
    }

    auto* pNewObject = V_NewObject<Editor_Object>(V_THIS_FILE, __LINE__);
    pNewObject->CopyFrom(*m_pObject);
    // The copy's handle is the one given back when the object went.
    pNewObject->SetObjectDecal(hObjectDecal);
    const uint32_t guid = pNewObject->GetGUID();
    for (auto* join = pNewObject->GetJoins().GetHeadNode(); join; join = join->next)
        if (auto* pPartner = dynamic_cast<Editor_Object*>(hub.FindItem(join->element.m_GUID)))
            pPartner->AddJoin({join->element.m_JointIndex, guid});
    V_String name;
    pNewObject->GetName(name);
    m_pDoc->m_UsedNames.Add(name, false);
    pNewObject->ApplyImpassability(true, 0);
    if (hObjectDecal != nullptr)
        pNewObject->SetupDecal(*m_pDoc);
    const uint32_t kind = pNewObject->GetPlaceableType();
    if (kind == PLACEABLE_OBJECT_TYPE_UNIT || kind == PLACEABLE_OBJECT_TYPE_BUILDING)
        pNewObject->UpdateTeamColor();
    hub.AddObject(pNewObject);
    // The point comes back once its object is filed, tied to it again.
    if (m_TrapEntityDeleted)
        m_DeleteTrapEntityCmd.UnExecute();
    hub.SelectItem(pNewObject);
    pNewObject->UpdateBounds();
    NotifyViews(PLACEABLE_HINT_DELETED, PLACEABLE_CODE_OBJECT_REMOVED);
    return true;
}

uint32_t DeleteObjectCmd::GetMemorySize() const
{
    return kDeleteObjectFixedSize + 4 * m_ChildCmds.GetSize();
}
