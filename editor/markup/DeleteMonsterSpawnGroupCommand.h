#pragma once
// Deleting a spawn group with its spawn points and guard points, each through a delete command of its own that this
// command runs and keeps. Undo builds the group again with its settings (hidden and tethered flags included), then
// its points through their commands, all unselected.

#include "editor/markup/DeleteMonsterSpawnEntityCommand.h"
#include "editor/markup/MonsterSpawnCmd.h"

#include "V_Standard/containers/V_PointerList.h"
#include "V_Standard/text/V_String.h"

class Editor_MonsterSpawnGroup;

class DeleteMonsterSpawnGroupCommand : public MonsterSpawnCmd
{
public:
    DeleteMonsterSpawnGroupCommand();
    ~DeleteMonsterSpawnGroupCommand() override;

    void Init(CMedDoc* pDoc, const Editor_MonsterSpawnGroup* pGroup);
    // False (after the assertion of the missing object) when the group or its spawn is gone.
    bool Execute() override;
    bool UnExecute() override;
    uint32_t GetMemorySize() const override;

    uint32_t m_GroupGUID = 0xFFFFFFFFu;
    V_String m_GroupName;
    uint32_t m_SpawnGUID = 0xFFFFFFFFu;
    uint32_t m_SpawnDelay = 0;
    uint32_t m_Priority = 100;
    uint8_t m_IsHidden = 0;
    uint32_t m_IsTethered = 0;

private:
    // What the group is now, kept for undo.
    void KeepSettings(const Editor_MonsterSpawnGroup& group);

    // The commands of the last Execute; undo runs and empties them.
    V_PointerList<DeleteMonsterSpawnPointCommand> m_DeleteSpawnPointCmds;
    V_PointerList<DeleteMonsterSpawnGuardPointCommand> m_DeleteGuardPointCmds;
};
