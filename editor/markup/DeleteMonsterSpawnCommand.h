#pragma once
// Deleting a spawn with its triggers and groups, each through a delete command of its own that this command runs
// and keeps. Undo builds the spawn again with its name, charges and hidden flag, then its triggers and groups through
// their commands, all unselected.

#include "editor/markup/DeleteMonsterSpawnEntityCommand.h"
#include "editor/markup/DeleteMonsterSpawnGroupCommand.h"
#include "editor/markup/MonsterSpawnCmd.h"

#include "V_Standard/containers/V_PointerList.h"
#include "V_Standard/text/V_String.h"

class Editor_MonsterSpawn;

class DeleteMonsterSpawnCommand : public MonsterSpawnCmd
{
public:
    DeleteMonsterSpawnCommand();
    ~DeleteMonsterSpawnCommand() override;

    void Init(CMedDoc* pDoc, const Editor_MonsterSpawn* pSpawn);
    // False (after the assertion "pSpawn") when the spawn is gone.
    bool Execute() override;
    bool UnExecute() override;
    uint32_t GetMemorySize() const override;

    uint32_t m_SpawnGUID = 0xFFFFFFFFu;
    V_String m_SpawnName;
    uint32_t m_Charges = 0xFFFFFFFFu;
    uint8_t m_IsHidden = 0;

private:
    void KeepSettings(const Editor_MonsterSpawn& spawn);

    V_PointerList<DeleteMonsterSpawnTriggerCommand> m_DeleteTriggerCmds;
    V_PointerList<DeleteMonsterSpawnGroupCommand> m_DeleteGroupCmds;
};
