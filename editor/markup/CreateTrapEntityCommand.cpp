/*
 * Puts a new point into a trap, at a stored position or on a placed object, and takes it out
 * again. Init records what every run needs, so Execute can be repeated after an undo. The function
 * mode picks one of two builders, and each hands back the point only once it is filed with the
 * trap; selection, refresh and child commands follow after that. UnExecute goes the other way:
 * child commands first, then the point itself, then the object's link.
 */
#include "editor/markup/CreateTrapEntityCommand.h"

#include "editor/document/CMedDoc.h"
#include "editor/markup/Editor_TrapManager.h"
#include "editor/objects/Editor_Object.h"

CreateTrapEntityCommand::CreateTrapEntityCommand() : TrapCmd(u"Create Trap Entity") {}

void CreateTrapEntityCommand::Init(CMedDoc* pDoc, const V_Vector& position, uint32_t trapGUID, int32_t functionMode,
                                   int32_t entityKind, uint32_t editorObjectGUID)
{
    if (!StoreDocument(pDoc))
        return;
    m_Position = position;
    m_TrapGUID = trapGUID;
    m_FunctionMode = functionMode;
    m_EntityKind = entityKind;
    m_EditorObjectGUID = editorObjectGUID;
    // Only a point made at a position uses this layer. An object point takes the layer its object
    // has when the command runs.
    m_TerrainLayer = pDoc->m_CurrentTerrainLayer;
    m_EntityGUID = pDoc->TakeNextGUID();
}

bool CreateTrapEntityCommand::Execute()
{
    if (!CheckDocument(false))
        return false;
    const bool isObjectPoint = m_FunctionMode == V_TRAP_ENTITY_FUNCTION_MODE_OBJECT;
    Editor_Trap* pTrap = RequireTrap(m_TrapGUID, isObjectPoint ? u"pTrap" : u"pCurrentlySelectedTrap");
    if (pTrap == nullptr)
        return false;
    Editor_TrapEntity* pEntity = nullptr;
    if (isObjectPoint)
    {
        Editor_Object* pObject = FindObject(m_EditorObjectGUID);
        if (!Found(pObject, u"pObject"))
            return false;
        pEntity = BuildObjectEntity(*pTrap, *pObject);
    }
    else
        pEntity = BuildPointEntity(*pTrap);
    if (pEntity == nullptr)
        return false;
    // The old selection is dropped only now, with the new point filed, so a run that fails leaves
    // the designer's selection alone.
    Traps().ClearSelection();
    Traps().SelectItem(pEntity);
    Refresh();
    return ExecuteChildren();
}

Editor_TrapEntity* CreateTrapEntityCommand::BuildPointEntity(Editor_Trap& trap)
{
    // With a mode outside these three no entity is made, and the null result makes Execute return
    // false.
    const bool isPointMode = m_FunctionMode == V_TRAP_ENTITY_FUNCTION_MODE_POINT_RADIUS ||
                             m_FunctionMode == V_TRAP_ENTITY_FUNCTION_MODE_BOUNDING_BOX ||
                             m_FunctionMode == V_TRAP_ENTITY_FUNCTION_MODE_POINT_ORIENTATION;
    Editor_TrapEntity* pEntity = isPointMode ? NewEntity(m_EntityKind, m_EntityGUID) : nullptr;
    if (pEntity == nullptr)
        return nullptr;
    pEntity->SetFunctionMode(m_FunctionMode);
    pEntity->SetName(EntityName(&trap, m_EntityKind, m_EntityGUID));
    pEntity->SetTerrainLayer(m_TerrainLayer);
    pEntity->SetPosition(m_Position);
    pEntity->SaveState();
    return FileEntity(pEntity, trap) ? pEntity : nullptr;
}

Editor_TrapEntity* CreateTrapEntityCommand::BuildObjectEntity(Editor_Trap& trap, Editor_Object& object)
{
    // The kind is looked at before the object lets go of its old point: a command that makes nothing changes
    // nothing.
    Editor_TrapEntity* pEntity = NewEntity(m_EntityKind, m_EntityGUID);
    if (pEntity == nullptr)
        return nullptr;
    // Cleared on each run, because a redo may find the object without an earlier point and undo
    // must not act on the answer of the run before.
    m_ReplacesLink = false;
    const uint32_t linked = object.m_TrapEntityGUID;
    // The object may still hold the GUID of a point that is gone. Then there is nothing to delete
    // and nothing for undo to bring back.
    if (linked != V_MAX_ULONG && FindEntity(linked) != nullptr)
    {
        m_DeleteLinkedEntityCmd.Init(m_pDoc, linked);
        m_ReplacesLink = m_DeleteLinkedEntityCmd.Execute();
    }
    pEntity->SetEditorObjectGUID(object.GetGUID());
    pEntity->SetFunctionMode(V_TRAP_ENTITY_FUNCTION_MODE_OBJECT);
    pEntity->SetName(EntityName(nullptr, m_EntityKind, m_EntityGUID));
    pEntity->SetTerrainLayer(object.GetTerrainLayer());
    pEntity->SetPositionFromObject(object.GetPosition());
    float x = 0.0f, y = 0.0f, z = 0.0f;
    object.GetRotationAngles(x, y, z);
    pEntity->SetRotationFromObject(x, y, z);
    pEntity->SaveState();
    if (!FileEntity(pEntity, trap))
    {
        // The earlier point is already deleted here, so it has to come back before the failure is
        // reported.
        if (m_ReplacesLink)
            m_DeleteLinkedEntityCmd.UnExecute();
        m_ReplacesLink = false;
        return nullptr;
    }
    // Written after filing has succeeded, so the object is never tied to a point the trap did not
    // take.
    object.m_TrapEntityGUID = m_EntityGUID;
    return pEntity;
}

bool CreateTrapEntityCommand::UnExecute()
{
    if (!UnExecuteChildren() || !CheckDocument(false))
        return false;
    Editor_TrapEntity* pEntity = FindEntity(m_EntityGUID);
    if (!Found(pEntity, u"pTrapEntity"))
        return false;
    Editor_Trap* pTrap = RequireTrap(m_TrapGUID, u"pTrapOwner");
    if (pTrap == nullptr)
        return false;
    DeleteEntity(pEntity, *pTrap);
    if (m_EditorObjectGUID != V_MAX_ULONG)
    {
        Editor_Object* pObject = FindObject(m_EditorObjectGUID);
        // Cleared before the earlier point is restored below. In the opposite order this line
        // would wipe the link that the restore had just made.
        if (Found(pObject, u"pObject"))
            pObject->m_TrapEntityGUID = V_MAX_ULONG;
    }
    // The object is tied to its earlier point again.
    if (m_ReplacesLink)
        m_DeleteLinkedEntityCmd.UnExecute();
    Refresh();
    return true;
}

uint32_t CreateTrapEntityCommand::GetMemorySize() const
{
    return UndoableCmd::GetMemorySize() + 309;
}
