#pragma once
// Creating a spawn's trigger or a group's spawn point or guard point where the designer clicked: GUID and name
// ("Spawn Trigger <n>", "Spawn Point <n>", "Spawn Guard Point <n>") are taken once, so redo makes it again as it was.
// The three kinds differ only in what they create and where it belongs.

#include "editor/markup/MonsterSpawnCmd.h"

#include "V_Standard/math/V_Vector.h"
#include "V_Standard/text/V_String.h"

class CreateMonsterSpawnEntityCommand : public MonsterSpawnCmd
{
public:
    // The owner is the spawn of a trigger, the group of a point.
    void Init(CMedDoc* pDoc, uint32_t parentGUID, uint32_t terrainLayer, const V_Vector& position);
    // The new entity, alone selected with its owners; false (nothing made) without the owner or with the GUID taken.
    bool Execute() override;
    bool UnExecute() override;
    uint32_t GetMemorySize() const override;

    uint32_t m_TerrainLayer = 0xFFFFFFFFu;
    V_Vector m_Position;
    uint32_t m_ParentGUID = 0xFFFFFFFFu;
    uint32_t m_EntityGUID = 0xFFFFFFFFu;
    V_String m_EntityName;

protected:
    CreateMonsterSpawnEntityCommand(const char16_t* name, uint32_t placeableType, const char16_t* nameBase);

private:
    uint32_t m_PlaceableType;
    const char16_t* m_NameBase;
};

class CreateMonsterSpawnTriggerCommand : public CreateMonsterSpawnEntityCommand
{
public:
    CreateMonsterSpawnTriggerCommand();
};

class CreateMonsterSpawnPointCommand : public CreateMonsterSpawnEntityCommand
{
public:
    CreateMonsterSpawnPointCommand();
};

class CreateMonsterSpawnGuardPointCommand : public CreateMonsterSpawnEntityCommand
{
public:
    CreateMonsterSpawnGuardPointCommand();
};
