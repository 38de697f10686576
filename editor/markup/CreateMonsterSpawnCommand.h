#pragma once
// Creating a spawn ("Spawn <n>"): its GUID and name are taken once, so redo makes it again as it was.

#include "editor/markup/MonsterSpawnCmd.h"

#include "V_Standard/text/V_String.h"

class CreateMonsterSpawnCommand : public MonsterSpawnCmd
{
public:
    CreateMonsterSpawnCommand();

    void Init(CMedDoc* pDoc);
    // The new spawn, alone selected; false (nothing made) when its GUID is taken.
    bool Execute() override;
    bool UnExecute() override;
    uint32_t GetMemorySize() const override;

    uint32_t m_SpawnGUID = 0xFFFFFFFFu;
    V_String m_SpawnName;
};
