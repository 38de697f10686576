/*
 * Creates one entity under an existing owner and removes it on undo. The derived classes only
 * supply a command name, a placeable type and a name base; the type then decides what NewEntity
 * builds and how the owner is looked up. Init fixes GUID, name, layer and position, from which
 * each Execute builds the entity anew.
 */
#include "editor/markup/CreateMonsterSpawnEntityCommand.h"

#include "editor/document/CMedDoc.h"
#include "editor/markup/Editor_MonsterSpawnManager.h"

#include "V_Standard/system/V_MemoryManager.h"

// The name base is kept as a bare pointer, so it must outlive the command; the derived classes
// pass string literals.
CreateMonsterSpawnEntityCommand::CreateMonsterSpawnEntityCommand(const char16_t* name, uint32_t placeableType,
                                                                 const char16_t* nameBase)
    : MonsterSpawnCmd(name), m_PlaceableType(placeableType), m_NameBase(nameBase)
{
}

CreateMonsterSpawnTriggerCommand::CreateMonsterSpawnTriggerCommand()
    : CreateMonsterSpawnEntityCommand(u"Create Spawn Trigger", PLACEABLE_OBJECT_TYPE_MONSTER_SPAWN_TRIGGER,
                                      u"Spawn Trigger")
{
}

CreateMonsterSpawnPointCommand::CreateMonsterSpawnPointCommand()
    : CreateMonsterSpawnEntityCommand(u"Create Spawn Point", PLACEABLE_OBJECT_TYPE_MONSTER_SPAWN_POINT, u"Spawn Point")
{
}

CreateMonsterSpawnGuardPointCommand::CreateMonsterSpawnGuardPointCommand()
    : CreateMonsterSpawnEntityCommand(u"Create Spawn Guard Point", PLACEABLE_OBJECT_TYPE_MONSTER_SPAWN_GUARD_POINT,
                                      u"Spawn Guard Point")
{
}

void CreateMonsterSpawnEntityCommand::Init(CMedDoc* pDoc, uint32_t parentGUID, uint32_t terrainLayer,
                                           const V_Vector& position)
{
    if (!StoreDocument(pDoc))
        return;
    m_ParentGUID = parentGUID;
    m_TerrainLayer = terrainLayer;
    m_Position = position;
    m_EntityGUID = pDoc->TakeNextGUID();
    m_EntityName = NewName(m_NameBase);
}

bool CreateMonsterSpawnEntityCommand::Execute()
{
    // The owner may be gone by the time of a redo, so it is checked before anything is allocated.
    if (!CheckDocument(false) || !Spawns().HasOwner(m_PlaceableType, m_ParentGUID))
        return false;
    Editor_MonsterSpawnEntity* pEntity = Editor_MonsterSpawnManager::NewEntity(m_PlaceableType);
    pEntity->SetName(m_EntityName);
    pEntity->SetGUID(m_EntityGUID);
    pEntity->SetTerrainLayer(m_TerrainLayer);
    pEntity->SetPosition(m_Position);
    // The snapshot is taken once the position is set, so that it holds the place where the entity
    // was created.
    pEntity->SnapshotTransform();
    if (!Spawns().AttachEntity(m_ParentGUID, pEntity))
    {
        // The entity was not attached to an owner, so it is still this command's to free.
        V_DeleteObject(pEntity);
        return false;
    }
    Spawns().ClearSelection();
    pEntity->SetSelected(true);
    NotifyPanel();
    return ExecuteChildren();
}

bool CreateMonsterSpawnEntityCommand::UnExecute()
{
    if (!UnExecuteChildren() || !CheckDocument(false))
        return false;
    // Type, owner and entity GUID together find the entity. The detached object is deleted below,
    // so pointers to it must not be kept across an undo.
    Editor_MonsterSpawnEntity* pEntity = Spawns().DetachEntity(m_PlaceableType, m_ParentGUID, m_EntityGUID);
    if (pEntity == nullptr)
        return false;
    V_DeleteObject(pEntity);
    NotifyPanel(false);
    return true;
}

uint32_t CreateMonsterSpawnEntityCommand::GetMemorySize() const
{
    return UndoableCmd::GetMemorySize() + 28;
}
