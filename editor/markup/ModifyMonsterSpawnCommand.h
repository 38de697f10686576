#pragma once
// Changing a spawn's name and charges (-1: infinite; 0 is stored as 1).

#include "editor/markup/MonsterSpawnCmd.h"

#include "V_Standard/text/V_String.h"

class ModifyMonsterSpawnCommand : public MonsterSpawnCmd
{
public:
    ModifyMonsterSpawnCommand();

    // The old name and charges are the spawn's now.
    void Init(CMedDoc* pDoc, uint32_t spawnGUID, const V_String& newName, uint32_t newCharges);
    // Whether running it would change the spawn: a command that changes nothing is not made a history step.
    bool ChangesAnything() const;
    // False (after the assertion "pSpawn") when the spawn is gone.
    bool Execute() override;
    bool UnExecute() override;
    uint32_t GetMemorySize() const override;

    uint32_t m_SpawnGUID = 0xFFFFFFFFu;
    V_String m_NewName;
    V_String m_OldName;
    uint32_t m_OldCharges = 0xFFFFFFFFu;
    uint32_t m_NewCharges = 0xFFFFFFFFu;

private:
    bool Apply(const V_String& from, const V_String& to, uint32_t charges);
};
