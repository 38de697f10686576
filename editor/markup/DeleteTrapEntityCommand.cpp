/*
 * Takes one trap point out of its trap and builds it again on undo. Keep copies the point's state
 * into the command's members, first in Init and again at each Execute, and UnExecute builds a new
 * point from those copies. The trap and the tied object are looked up by GUID on each run, so no
 * pointer to them is held between runs. Execute runs its child commands last and UnExecute undoes
 * them first.
 */
#include "editor/markup/DeleteTrapEntityCommand.h"

#include "editor/document/CMedDoc.h"
#include "editor/markup/Editor_TrapManager.h"
#include "editor/objects/Editor_Object.h"

DeleteTrapEntityCommand::DeleteTrapEntityCommand() : TrapCmd(u"Delete Trap Entity") {}

void DeleteTrapEntityCommand::Init(CMedDoc* pDoc, uint32_t entityGUID)
{
    if (!StoreDocument(pDoc))
        return;
    m_EntityGUID = entityGUID;
    const Editor_TrapEntity* pEntity = FindEntity(entityGUID);
    if (Found(pEntity, u"pTrapEntity"))
        Keep(*pEntity);
}

// The owner is looked up before the first member is written, so a point without a trap leaves the
// values kept earlier as they were.
bool DeleteTrapEntityCommand::Keep(const Editor_TrapEntity& entity)
{
    const Editor_Trap* pOwner = Traps().FindOwnerTrap(entity);
    if (!Found(pOwner, u"pTrapOwner"))
        return false;
    m_TrapGUID = pOwner->GetGUID();
    m_FunctionMode = entity.GetFunctionMode();
    m_PlaceableType = entity.GetPlaceableType();
    m_Position = entity.GetPosition();
    entity.GetRotationAngles(m_RotationAngles[0], m_RotationAngles[1], m_RotationAngles[2]);
    m_Length = entity.GetLength();
    m_Width = entity.GetWidth();
    m_Radius = entity.GetRadius();
    m_EditorObjectGUID = entity.GetEditorObjectGUID();
    entity.GetName(m_EntityName);
    m_TerrainLayer = entity.GetTerrainLayer();
    return true;
}

bool DeleteTrapEntityCommand::Execute()
{
    if (!CheckDocument(false))
        return false;
    Editor_TrapEntity* pEntity = FindEntity(m_EntityGUID);
    // UnExecute builds the point from the kind of its placeable type, so a type whose kind is
    // negative is refused here, before anything changes.
    if (pEntity == nullptr || KindOfPlaceableType(pEntity->GetPlaceableType()) < 0)
        return false;
    // The point as it is now: a redo finds it as the first run left it, whatever Init saw.
    if (!Keep(*pEntity))
        return false;
    Editor_Trap* pOwner = RequireTrap(m_TrapGUID, u"pTrapOwner");
    if (pOwner == nullptr)
        return false;
    // A level may hold a point whose object is gone: the point goes all the same.
    if (m_FunctionMode == V_TRAP_ENTITY_FUNCTION_MODE_OBJECT)
        if (Editor_Object* pObject = FindObject(m_EditorObjectGUID))
            pObject->m_TrapEntityGUID = V_MAX_ULONG;
    DeleteEntity(pEntity, *pOwner);
    Refresh();
    return ExecuteChildren();
}

bool DeleteTrapEntityCommand::UnExecute()
{
    if (!UnExecuteChildren() || !CheckDocument(false))
        return false;
    const bool isObjectPoint = m_FunctionMode == V_TRAP_ENTITY_FUNCTION_MODE_OBJECT;
    Editor_Trap* pOwner = RequireTrap(m_TrapGUID, isObjectPoint ? u"pTrap" : u"pCurrentlySelectedTrap");
    if (pOwner == nullptr)
        return false;
    // The new point takes the old GUID, so that whatever names the point by GUID finds it again.
    // This fails before the trap or the object is touched.
    Editor_TrapEntity* pEntity = NewEntity(KindOfPlaceableType(m_PlaceableType), m_EntityGUID);
    if (pEntity == nullptr)
        return false;
    pEntity->SetPlaceableType(m_PlaceableType);
    pEntity->SetFunctionMode(m_FunctionMode);
    pEntity->SetEditorObjectGUID(m_EditorObjectGUID);
    pEntity->SetName(m_EntityName);
    Editor_Object* pObject = isObjectPoint ? FindObject(m_EditorObjectGUID) : nullptr;
    if (pObject != nullptr)
    {
        // The object may have moved since: the point stands where it stands, turned as it was.
        pEntity->SetTerrainLayer(pObject->GetTerrainLayer());
        pEntity->SetPositionFromObject(pObject->GetPosition());
        pEntity->SetRotationFromObject(m_RotationAngles[0], m_RotationAngles[1], m_RotationAngles[2]);
    }
    else
    {
        pEntity->SetTerrainLayer(m_TerrainLayer);
        // The tied object is missing: the point falls back to the kept position and layer, but
        // still goes through the object setters, as it would with its object.
        if (isObjectPoint)
        {
            pEntity->SetPositionFromObject(m_Position);
            pEntity->SetRotationFromObject(m_RotationAngles[0], m_RotationAngles[1], m_RotationAngles[2]);
        }
        else
        {
            pEntity->SetPosition(m_Position);
            pEntity->SetRotationAngles(m_RotationAngles[0], m_RotationAngles[1], m_RotationAngles[2]);
        }
    }
    pEntity->RestoreSizes(m_Radius, m_Length, m_Width);
    pEntity->SaveState();
    if (!FileEntity(pEntity, *pOwner))
        return false;
    // The object is tied after the point is filed in its trap, so a failed filing leaves no object
    // naming a point that was not restored.
    if (pObject != nullptr)
        pObject->m_TrapEntityGUID = m_EntityGUID;
    // Added to the selection, so that the undo of a deletion of several points selects them all again.
    Traps().SelectItem(pEntity);
    Refresh();
    return true;
}

uint32_t DeleteTrapEntityCommand::GetMemorySize() const
{
    return UndoableCmd::GetMemorySize() + 36;
}
