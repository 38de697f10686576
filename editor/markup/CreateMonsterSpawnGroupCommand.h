#pragma once
// Creating a group ("Spawn Group <n>") in a spawn: GUID and name taken once, so redo makes it again as it was.

#include "editor/markup/MonsterSpawnCmd.h"

#include "V_Standard/text/V_String.h"

class CreateMonsterSpawnGroupCommand : public MonsterSpawnCmd
{
public:
    CreateMonsterSpawnGroupCommand();

    void Init(CMedDoc* pDoc, uint32_t spawnGUID);
    // The new group, alone selected with its spawn; false (nothing made) without the spawn or with the GUID taken.
    bool Execute() override;
    bool UnExecute() override;
    uint32_t GetMemorySize() const override;

    uint32_t m_SpawnGUID = 0xFFFFFFFFu;
    uint32_t m_GroupGUID = 0xFFFFFFFFu;
    V_String m_GroupName;
};
