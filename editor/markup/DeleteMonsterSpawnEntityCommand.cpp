/*
 * Deletes a single trigger, spawn point or guard point and rebuilds it from a copy. The derived
 * classes only supply a name, a placeable type and a size; the type then decides which class the
 * copy has and where the owner is looked up. Init notes the GUIDs and makes an empty holder,
 * Execute fills the holder from the detached entity, and UnExecute attaches a new entity made from
 * it.
 */
#include "editor/markup/DeleteMonsterSpawnEntityCommand.h"

#include "editor/document/CMedDoc.h"
#include "editor/markup/Editor_MonsterSpawnManager.h"

#include "V_Standard/system/V_MemoryManager.h"

DeleteMonsterSpawnEntityCommand::DeleteMonsterSpawnEntityCommand(const char16_t* name, uint32_t placeableType,
                                                                 uint32_t keptSize)
    : MonsterSpawnCmd(name), m_PlaceableType(placeableType), m_KeptSize(keptSize)
{
}

// The sizes the history counts for the kept copy and the command's own fields.
DeleteMonsterSpawnTriggerCommand::DeleteMonsterSpawnTriggerCommand()
    : DeleteMonsterSpawnEntityCommand(u"Delete Spawn Trigger", PLACEABLE_OBJECT_TYPE_MONSTER_SPAWN_TRIGGER, 408)
{
}

DeleteMonsterSpawnPointCommand::DeleteMonsterSpawnPointCommand()
    : DeleteMonsterSpawnEntityCommand(u"Delete Spawn Point", PLACEABLE_OBJECT_TYPE_MONSTER_SPAWN_POINT, 452)
{
}

DeleteMonsterSpawnGuardPointCommand::DeleteMonsterSpawnGuardPointCommand()
    : DeleteMonsterSpawnEntityCommand(u"Delete Spawn Guard Point", PLACEABLE_OBJECT_TYPE_MONSTER_SPAWN_GUARD_POINT, 404)
{
}

DeleteMonsterSpawnEntityCommand::~DeleteMonsterSpawnEntityCommand()
{
    if (m_pDeleted != nullptr)
        V_DeleteObject(m_pDeleted);
}

void DeleteMonsterSpawnEntityCommand::Init(CMedDoc* pDoc, const Editor_MonsterSpawnEntity* pEntity)
{
    if (!StoreDocument(pDoc) || !Found(pEntity, u"pEntity"))
        return;
    if (m_pDeleted != nullptr)
        V_DeleteObject(m_pDeleted);
    // Only an object of the right class is made here. Its contents come in Execute, so edits made
    // between Init and the deletion are kept too.
    m_pDeleted = Editor_MonsterSpawnManager::NewEntity(m_PlaceableType);
    m_EntityGUID = pEntity->GetGUID();
    m_ParentGUID = Editor_MonsterSpawnManager::GetOwnerGUID(*pEntity);
}

bool DeleteMonsterSpawnEntityCommand::FindOwner() const
{
    if (Spawns().HasOwner(m_PlaceableType, m_ParentGUID))
        return true;
    // Passing null is deliberate: it raises the assertion under the name of the missing owner and
    // gives false. A trigger belongs to a spawn, the other two kinds to a group.
    return Found(nullptr, m_PlaceableType == PLACEABLE_OBJECT_TYPE_MONSTER_SPAWN_TRIGGER ? u"pSpawnParent"
                                                                                         : u"pSpawnGroupParent");
}

bool DeleteMonsterSpawnEntityCommand::Execute()
{
    if (!CheckDocument(false) || !Found(m_pDeleted, u"m_pDeleted") || !FindOwner())
        return false;
    // Detaching hands the entity over to this command, which copies it and then deletes it.
    Editor_MonsterSpawnEntity* pEntity = Spawns().DetachEntity(m_PlaceableType, m_ParentGUID, m_EntityGUID);
    if (!Found(pEntity, u"pSpawnEntity"))
        return false;
    m_pDeleted->CopyFrom(*pEntity);
    V_DeleteObject(pEntity);
    NotifyPanel();
    return ExecuteChildren();
}

bool DeleteMonsterSpawnEntityCommand::UnExecute()
{
    if (!UnExecuteChildren() || !CheckDocument(false) || !Found(m_pDeleted, u"m_pDeleted") || !FindOwner())
        return false;
    // A new entity is made for each undo, so the kept copy stays with the command and can serve
    // again.
    Editor_MonsterSpawnEntity* pEntity = Editor_MonsterSpawnManager::NewEntity(m_PlaceableType);
    pEntity->CopyFrom(*m_pDeleted);
    // The GUID comes from the command's own field, so a redo and other commands that refer to this
    // entity find it again.
    pEntity->SetGUID(m_EntityGUID);
    // Back unselected and not under the cursor; the owners are not told, they keep their own selection.
    pEntity->Editor_Placeable::SetSelected(false);
    pEntity->SetHighlighted(false);
    pEntity->SnapshotTransform();
    if (!Spawns().AttachEntity(m_ParentGUID, pEntity))
    {
        // An entity the owner did not accept still belongs to this command.
        V_DeleteObject(pEntity);
        return false;
    }
    NotifyPanel();
    return true;
}

uint32_t DeleteMonsterSpawnEntityCommand::GetMemorySize() const
{
    // The amount is fixed by the kind, not measured: a trigger's command adds 408 to the base
    // size.
    return UndoableCmd::GetMemorySize() + m_KeptSize;
}
