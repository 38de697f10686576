#pragma once
// Deleting a spawn's trigger or a group's spawn point or guard point. The command keeps a copy of the entity as it
// was when deleted, from which undo builds it again under the same GUID and name, unselected. The three kinds differ
// only in what they keep and where it belongs.

#include "editor/markup/MonsterSpawnCmd.h"

class Editor_MonsterSpawnEntity;

class DeleteMonsterSpawnEntityCommand : public MonsterSpawnCmd
{
public:
    ~DeleteMonsterSpawnEntityCommand() override;

    void Init(CMedDoc* pDoc, const Editor_MonsterSpawnEntity* pEntity);
    // False (after the assertion of the missing object) when the owner or the entity is gone.
    bool Execute() override;
    bool UnExecute() override;
    uint32_t GetMemorySize() const override;

    uint32_t m_ParentGUID = 0xFFFFFFFFu;
    uint32_t m_EntityGUID = 0xFFFFFFFFu;

protected:
    DeleteMonsterSpawnEntityCommand(const char16_t* name, uint32_t placeableType, uint32_t keptSize);

private:
    // The owner of the kind, after its assertion when it is missing.
    bool FindOwner() const;

    uint32_t m_PlaceableType;
    uint32_t m_KeptSize;
    // The deleted entity as it was, of the entity's own class.
    Editor_MonsterSpawnEntity* m_pDeleted = nullptr;
};

class DeleteMonsterSpawnTriggerCommand : public DeleteMonsterSpawnEntityCommand
{
public:
    DeleteMonsterSpawnTriggerCommand();
};

class DeleteMonsterSpawnPointCommand : public DeleteMonsterSpawnEntityCommand
{
public:
    DeleteMonsterSpawnPointCommand();
};

class DeleteMonsterSpawnGuardPointCommand : public DeleteMonsterSpawnEntityCommand
{
public:
    DeleteMonsterSpawnGuardPointCommand();
};
