#pragma once
// The store of sound event data: a resource manager whose identifiers are the rows of the game database's
// SoundEvents table, with every event's data loaded at once from the SoundEvents archive and kept until shutdown.

#include "V_Sound/V_SoundEventData.h"
#include "V_Standard/containers/V_ResourceManager.h"
#include "V_Standard/files/V_File.h"

#include <cstdint>

using V_SoundEventDataHandle = V_ResourceManager<V_SoundEventData>::Handle;

class V_SoundEventDataManager
{
public:
    // count data objects over maxIDs identifiers; with an archive every identifier is loaded now (those that do not
    // load keep no data). A second Init shuts the first down.
    static void Init(uint32_t count, uint32_t maxIDs, V_ArkHandle hArchive);
    static void Shutdown();
    static bool PrepareSounds(uint32_t resourceID);

    // The loaded data of an identifier, with one more reference for the caller; null when it did not load.
    static V_SoundEventDataHandle AcquireData(uint32_t resourceID);
    static void ReleaseData(V_SoundEventDataHandle hData);
    static V_SoundEventData* GetData(V_SoundEventDataHandle hData);
    // An empty data object outside the identifier table (one reference), for events built from records.
    static V_SoundEventDataHandle CreateData();
    static uint32_t GetMaxResourceIDs();
};
