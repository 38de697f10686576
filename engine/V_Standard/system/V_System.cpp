/*
 * Maps source file names to named engine systems and keeps one on/off switch per system. Init
 * fills two fixed-size tables, systems and file-name hashes, from the library lists; lookups then
 * reduce a path to its file part, hash it, find the system ID and from there the name or the
 * switch. All of it lives in one static registry whose tables and counts are plain fields, so Init
 * has to be complete before other threads ask, and Shutdown has to wait until they have stopped.
 * Lookups keep small caches of recent results; a file that is not listed falls to
 * V_UNKNOWN_SYSTEM.
 */
#include "V_Standard/system/V_System.h"

#include "V_Standard/system/V_Assert.h"
#include "V_Standard/text/V_WideChar.h"

#include <atomic>

namespace
{
constexpr uint32_t kFreeSystemID = 0xFFFF;
constexpr uint32_t kFreeHash = 0xFFFFFFFFu;
constexpr uint32_t kFileCacheSlots = 5;
constexpr uint32_t kNameCacheSlots = 3;

// A registered system's ID is also its index in the table. The name is the caller's pointer, not a
// copy, so it must outlive the registry; the lists below pass string literals.
struct SystemEntry
{
    uint32_t id = kFreeSystemID;
    const char16_t* name = nullptr;
};

// Keeps the hash of a file name rather than the name, so the string passed to RegisterFile is not
// needed after the call, and two names with the same hash cannot be told apart.
struct ModuleMapping
{
    uint32_t moduleHash = kFreeHash;
    uint32_t systemID = kFreeSystemID;
};

// One bit per trackable system, rounded up to whole words: 96 systems need (96 + 31) / 32 = 3
// words, 97 need 4.
constexpr uint32_t kSwitchWords = (V_MAX_VORNE_SYSTEMS_TO_TRACK + 31) / 32;

// The caches are written by every successful lookup from any thread without a lock; a slot stored twice only costs
// a later scan, so relaxed atomics are all they need.
struct ModuleRegistryState
{
    // Set last by Init and cleared first by Shutdown. Lookups and switches test it; RegisterSystem
    // and RegisterFile test the table pointers instead, because they run while it is still false.
    bool initialised = false;
    SystemEntry* systems = nullptr;
    uint32_t systemCount = 0;
    ModuleMapping* moduleMapping = nullptr;
    uint32_t fileCount = 0;
    std::atomic<const ModuleMapping*> fileCache[kFileCacheSlots] = {};
    std::atomic<uint32_t> nextFileSlot{0};
    std::atomic<const SystemEntry*> nameCache[kNameCacheSlots] = {};
    std::atomic<uint32_t> nextNameSlot{0};
    // The trace switches: set from the user interface while other threads' trace lines read them.
    std::atomic<uint32_t> enabled[kSwitchWords] = {};
};

ModuleRegistryState s_ModuleRegistry;

void SetAllSwitches(bool on)
{
    for (auto& word : s_ModuleRegistry.enabled)
        word.store(on ? ~0u : 0u, std::memory_order_relaxed);
}

// Empties both caches and restarts their slots at 0. FindCached stops at the first empty slot,
// which is only right while slots fill from 0 upwards, so the positions have to be reset together
// with the slots.
void ClearCaches()
{
    for (auto& slot : s_ModuleRegistry.fileCache)
        slot.store(nullptr, std::memory_order_relaxed);
    for (auto& slot : s_ModuleRegistry.nameCache)
        slot.store(nullptr, std::memory_order_relaxed);
    s_ModuleRegistry.nextFileSlot.store(0, std::memory_order_relaxed);
    s_ModuleRegistry.nextNameSlot.store(0, std::memory_order_relaxed);
}

// Looks through the recently found entries, then scans the table; a found entry takes the next cache slot in turn.
template <typename Entry, size_t Slots, typename Matches>
const Entry* FindCached(std::atomic<const Entry*> (&cache)[Slots], std::atomic<uint32_t>& nextSlot,
                        const Entry* entries, uint32_t count, Matches matches)
{
    // A hit here leaves the cache as it is: slots are replaced in turn, not by last use.
    for (const auto& slot : cache)
    {
        const Entry* cached = slot.load(std::memory_order_relaxed);
        // Slots fill in order from 0, so an empty one means no later slot holds anything; at
        // worst, while another thread is storing, the break costs one scan.
        if (!cached)
            break;
        if (matches(*cached))
            return cached;
    }
    // The scan runs from the front, so of two entries that both match, the one registered first is
    // returned, and only that one can enter the cache.
    for (uint32_t i = 0; i < count; ++i)
    {
        if (!matches(entries[i]))
            continue;
        // The position is read and written back as two steps, so two threads may pick the same
        // slot and one entry displaces the other. With five slots the positions run 0, 1, 2, 3, 4,
        // 0.
        const uint32_t slot = nextSlot.load(std::memory_order_relaxed);
        cache[slot].store(&entries[i], std::memory_order_relaxed);
        nextSlot.store((slot + 1) % Slots, std::memory_order_relaxed);
        return &entries[i];
    }
    // Misses are not remembered, so every lookup of an unlisted name scans the full table again.
    return nullptr;
}
} // namespace

// Builds the registry once; further calls return at the first test until Shutdown has run. The
// order counts: the tables must exist before anything registers, the caches must not hold pointers
// from an earlier run, and the flag is raised last so that lookups answer with their defaults
// until the lists are complete.
void V_System::Init()
{
    if (s_ModuleRegistry.initialised)
        return;
    // Allocated at full capacity and never grown, so the entry pointers kept in the caches stay
    // valid until Shutdown. Default initialisers mark every slot free.
    s_ModuleRegistry.systems = new SystemEntry[V_MAX_VORNE_SYSTEMS_TO_TRACK];
    s_ModuleRegistry.moduleMapping = new ModuleMapping[V_MAX_VORNE_FILES_TO_TRACK];
    s_ModuleRegistry.systemCount = 0;
    s_ModuleRegistry.fileCount = 0;
    ClearCaches();
    // Has to be the first registration: it takes ID 0, and GetSystemName reads its fallback name
    // from index V_UNKNOWN_SYSTEM, which therefore has to be 0 as well.
    RegisterSystem(u"Unknown System");
    RegisterAllLibraries();
    SetAllSwitches(true);
    s_ModuleRegistry.initialised = true;
}

// Undoes Init and leaves the registry ready for another one. The flag goes down before anything is
// freed, so later calls get their defaults: V_UNKNOWN_SYSTEM from the file lookups, null from
// GetSystemName, false from IsSystemEnabled. Does nothing when the registry is not up.
void V_System::Shutdown()
{
    if (!s_ModuleRegistry.initialised)
        return;
    s_ModuleRegistry.initialised = false;
    SetAllSwitches(false);
    // Before the deletes, because the cached pointers lead into these tables.
    ClearCaches();
    delete[] s_ModuleRegistry.systems;
    delete[] s_ModuleRegistry.moduleMapping;
    s_ModuleRegistry.systems = nullptr;
    s_ModuleRegistry.moduleMapping = nullptr;
    s_ModuleRegistry.systemCount = 0;
    s_ModuleRegistry.fileCount = 0;
}

bool V_System::IsInitialised()
{
    return s_ModuleRegistry.initialised;
}

// Appends one system and returns its ID, which is the count before the call: the first gets 0, the
// second 1. Names are not checked for duplicates, so registering one twice gives two IDs with
// separate switches. Refused calls return V_UNKNOWN_SYSTEM, so files registered under that ID
// still resolve, to the unknown system.
uint32_t V_System::RegisterSystem(const char16_t* name)
{
    // The fixed tables stay far below their limits; a registration beyond them is refused rather than written
    // past the table.
    if (!s_ModuleRegistry.systems || s_ModuleRegistry.systemCount >= V_MAX_VORNE_SYSTEMS_TO_TRACK)
    {
        V_ASSERT(s_ModuleRegistry.systemCount < V_MAX_VORNE_SYSTEMS_TO_TRACK);
        return V_UNKNOWN_SYSTEM;
    }
    const uint32_t id = s_ModuleRegistry.systemCount++;
    s_ModuleRegistry.systems[id] = SystemEntry{id, name};
    return id;
}

// Files one name under a system by its hash, after comparing with every entry so far; n files cost
// n(n - 1) / 2 comparisons, 4 files 6, all while the lists are registered. Pass the bare file name
// as GetFilePart returns it: folders would change the hash and the entry would not be found. The
// system ID is returned unchanged, also when the table is full.
uint32_t V_System::RegisterFile(const char16_t* fileName, uint32_t systemID)
{
    if (!s_ModuleRegistry.moduleMapping || s_ModuleRegistry.fileCount >= V_MAX_VORNE_FILES_TO_TRACK)
    {
        V_ASSERT(s_ModuleRegistry.fileCount < V_MAX_VORNE_FILES_TO_TRACK);
        return systemID;
    }
    const uint32_t moduleHash = HashFileName(fileName);
    // Only entries in use can collide: a free entry's marker is not a file.
    for (uint32_t moduleMapIndex = 0; moduleMapIndex < s_ModuleRegistry.fileCount; ++moduleMapIndex)
    {
        // Equal hashes mean either the same name registered twice or two names that hash alike.
        // The entry is still added if the report returns, but lookups take the earlier one, so
        // both names then resolve to the first file's system.
        if (moduleHash == s_ModuleRegistry.moduleMapping[moduleMapIndex].moduleHash)
            V_Assert::RaiseAndBreak(u"moduleHash != m_ModuleMapping[ moduleMapIndex ].moduleHash", u"V_System", 69,
                                    u"String Hashing Value Collision In V_System. Debugging Information may report "
                                    u"incorrect system associations.");
    }
    s_ModuleRegistry.moduleMapping[s_ModuleRegistry.fileCount++] = ModuleMapping{moduleHash, systemID};
    return systemID;
}

// Resolves a bare file name. Only hashes are compared, so case does not matter (HashFileName
// lower-cases) and the result rests on registered names having distinct hashes. Null, empty and
// unlisted names, and any call while the registry is down, give V_UNKNOWN_SYSTEM.
uint32_t V_System::GetSystemIDFromFile(const char16_t* fileName)
{
    // The empty name has to be turned away here: HashFileName starts its loop at the second
    // character, which an empty string does not have.
    if (!s_ModuleRegistry.initialised || !fileName || !*fileName)
        return V_UNKNOWN_SYSTEM;
    const uint32_t moduleHash = HashFileName(fileName);
    const ModuleMapping* entry =
        FindCached(s_ModuleRegistry.fileCache, s_ModuleRegistry.nextFileSlot, s_ModuleRegistry.moduleMapping, s_ModuleRegistry.fileCount,
                   [moduleHash](const ModuleMapping& e) { return e.moduleHash == moduleHash; });
    return entry ? entry->systemID : V_UNKNOWN_SYSTEM;
}

// Accepts a full path, with either kind of separator, or a bare name: src/V_Fog.cpp and
// D:\src\V_Fog.cpp both look up V_Fog.cpp and give the ID of V_Rasterizer::Common.
uint32_t V_System::GetSystemIDFromPath(const char16_t* sourcePath)
{
    return sourcePath ? GetSystemIDFromFile(GetFilePart(sourcePath)) : V_UNKNOWN_SYSTEM;
}

// Moves part past each separator it meets, so it ends up after the last one: a\b/c.cpp gives
// c.cpp. The result points into path and lives as long as it does. A path ending in a separator
// gives an empty string, which GetSystemIDFromFile answers with V_UNKNOWN_SYSTEM; null gives an
// empty literal.
const char16_t* V_System::GetFilePart(const char16_t* path)
{
    // Source paths come Windows-shaped or, from the compiler here, with '/'.
    const char16_t* part = path ? path : u"";
    for (const char16_t* c = part; *c; ++c)
        if (*c == u'\\' || *c == u'/')
            part = c + 1;
    return part;
}

// Gives the display name for an ID, or null while the registry is down, so callers that print it
// must check. An ID nobody registered gives the fallback name: with the lists below, 80 is V_Video
// and 81 is Unknown System. The pointer is the one passed to RegisterSystem and is not the
// caller's to free.
const char16_t* V_System::GetSystemName(uint32_t systemID)
{
    if (!s_ModuleRegistry.initialised)
        return nullptr;
    // Only registered entries take part, so the free marker 0xFFFF is an unknown ID like any other.
    const SystemEntry* entry =
        FindCached(s_ModuleRegistry.nameCache, s_ModuleRegistry.nextNameSlot, s_ModuleRegistry.systems, s_ModuleRegistry.systemCount,
                   [systemID](const SystemEntry& e) { return e.id == systemID; });
    return entry ? entry->name : s_ModuleRegistry.systems[V_UNKNOWN_SYSTEM].name;
}

// Case-blind hash: start with the first character, then multiply by 33 and add the next one,
// modulo 2^32. For ab that is 97 * 33 + 98 = 3299, and AB gives the same. The name must be
// non-null with at least one character, since the loop begins at the second.
uint32_t V_System::HashFileName(const char16_t* name)
{
    uint32_t hash = V_towlower(name[0]);
    // Different names can meet: aa gives 97 * 33 + 97 = 3298 and b@ gives 98 * 33 + 64 = 3298,
    // which is why RegisterFile checks every new hash.
    for (const char16_t* c = name + 1; *c; ++c)
        hash = hash * 33 + V_towlower(*c);
    return hash;
}

// Sets or clears one system's switch, bit systemID % 32 of word systemID / 32: ID 37 is bit 5 of
// word 1, mask 0x20. IDs below the capacity are accepted whether registered or not, anything above
// is ignored, and so is every call while the registry is down.
void V_System::SetSystemEnabled(uint32_t systemID, bool enabled)
{
    if (!s_ModuleRegistry.initialised || systemID >= V_MAX_VORNE_SYSTEMS_TO_TRACK)
        return;
    const uint32_t bit = 1u << (systemID % 32);
    // Up to 32 systems share a word, so the bit is changed with an atomic or/and; a plain read and
    // write back could lose a switch another thread sets at the same moment.
    if (enabled)
        s_ModuleRegistry.enabled[systemID / 32].fetch_or(bit, std::memory_order_relaxed);
    else
        s_ModuleRegistry.enabled[systemID / 32].fetch_and(~bit, std::memory_order_relaxed);
}

// False for all systems while the registry is down and for IDs beyond the capacity. The range test
// must stand before the load, because it keeps systemID / 32 inside the array.
bool V_System::IsSystemEnabled(uint32_t systemID)
{
    return s_ModuleRegistry.initialised && systemID < V_MAX_VORNE_SYSTEMS_TO_TRACK &&
           (s_ModuleRegistry.enabled[systemID / 32].load(std::memory_order_relaxed) & (1u << (systemID % 32))) != 0;
}

// Runs the whole chain from path to switch: file part, hash, system, bit. Unlisted files all share
// the switch of V_UNKNOWN_SYSTEM, so they turn on and off together.
bool V_System::IsFileEnabled(const char16_t* sourcePath)
{
    return IsSystemEnabled(GetSystemIDFromPath(sourcePath));
}

// Counts the tables at full capacity, since that is what Init allocates, however few entries are
// used. The static registry is included even before Init; the name strings are not.
uint32_t V_System::GetMemoryUsage()
{
    uint32_t size = sizeof(s_ModuleRegistry);
    if (s_ModuleRegistry.systems)
        size += V_MAX_VORNE_SYSTEMS_TO_TRACK * sizeof(SystemEntry);
    if (s_ModuleRegistry.moduleMapping)
        size += V_MAX_VORNE_FILES_TO_TRACK * sizeof(ModuleMapping);
    return size;
}

// The order of these calls fixes the system IDs, since RegisterSystem counts up from the 0 that
// Init gave Unknown System: V_Cloth is 1, V_DecalSystem 2, the effect systems 3 to 12, and so on
// to V_Video at 80. Moving a call or adding a system in the middle shifts the IDs after it, so IDs
// must not be stored or written as numbers.
void V_System::RegisterAllLibraries()
{
    RegisterClothLibrary();
    RegisterDecalLibrary();
    RegisterEffectLibrary();
    RegisterOnlineServiceLibrary();
    RegisterInputLibrary();
    RegisterInterfaceLibrary();
    RegisterMFCControlsLibrary();
    RegisterModelSystemLibrary();
    RegisterNetworkLibrary();
    RegisterProjectileLibrary();
    RegisterRasterizerLibrary();
    RegisterResourceLibrary();
    RegisterRoomLibrary();
    RegisterRUTLibrary();
    RegisterShadowLibrary();
    RegisterSoundLibrary();
    RegisterSourceSafeLibrary();
    RegisterStandardLibrary();
    RegisterTerrainLibrary();
    RegisterToolScriptLibrary();
    RegisterVideoLibrary();
}

// Every library follows this pattern: register a system, then file its sources under the ID that
// returns. Names have to match the source files exactly apart from case, since a renamed file is
// not found under its old hash and falls to V_UNKNOWN_SYSTEM. The rigid body sources belong to
// this system too, whereas V_ModelRigidBody.cpp is filed under V_ModelSystem::Bounding Objects.
void V_System::RegisterClothLibrary()
{
    const uint32_t system = RegisterSystem(u"V_Cloth");
    RegisterFile(u"V_ClothClass.cpp", system);
    RegisterFile(u"V_ClothClass_FileIO.cpp", system);
    RegisterFile(u"V_ClothManager.cpp", system);
    RegisterFile(u"V_ClothPCH.cpp", system);
    RegisterFile(u"V_RigidBodyManager.cpp", system);
    RegisterFile(u"V_RigidBody.cpp", system);
    RegisterFile(u"V_RigidBox.cpp", system);
    RegisterFile(u"V_RigidCapsule.cpp", system);
    RegisterFile(u"V_RigidCylinder.cpp", system);
    RegisterFile(u"V_RigidPlane.cpp", system);
    RegisterFile(u"V_RigidSphere.cpp", system);
}

// V_Decal.cpp and V_Decal.inl are two entries because the extension is part of the hash; code in
// an included file can report that file's own name, which then needs its own line.
// V_DecalResource.cpp and V_DecalKeyFrameData.cpp are listed under V_ModelSystem instead.
void V_System::RegisterDecalLibrary()
{
    const uint32_t system = RegisterSystem(u"V_DecalSystem");
    RegisterFile(u"V_Decal.cpp", system);
    RegisterFile(u"V_Decal.inl", system);
    RegisterFile(u"V_DecalDrawer.cpp", system);
    RegisterFile(u"V_DecalDrawingData.cpp", system);
    RegisterFile(u"V_DecalManager.cpp", system);
}

// The variable is reassigned at each RegisterSystem, and a file goes to whichever system was
// registered last above it, so a line moved across such a call changes its system. Yields ten
// systems, IDs 3 to 12.
void V_System::RegisterEffectLibrary()
{
    uint32_t system = RegisterSystem(u"V_Effect::Common");
    RegisterFile(u"V_Effect.cpp", system);
    RegisterFile(u"V_EffectData.cpp", system);
    RegisterFile(u"V_EffectDataManager.cpp", system);
    RegisterFile(u"V_EffectDrawer.cpp", system);
    RegisterFile(u"V_EffectManager.cpp", system);
    RegisterFile(u"V_EffectModelManager.cpp", system);
    RegisterFile(u"V_EffectRandom.cpp", system);
    RegisterFile(u"V_EffectUpdater.cpp", system);
    // The part before the :: is only text. The systems are unrelated entries, so switching off
    // V_Effect::Common leaves this one on.
    system = RegisterSystem(u"V_Effect::Movement");
    RegisterFile(u"V_EffectFlightPath.cpp", system);
    RegisterFile(u"V_EffectFlightPathData.cpp", system);
    RegisterFile(u"V_EffectFlightPathKeyFrame.cpp", system);
    RegisterFile(u"V_EffectKeyFramedMovement.cpp", system);
    RegisterFile(u"V_EffectKeyFramedMovementKeyFrame.cpp", system);
    system = RegisterSystem(u"V_Effect::Emitters");
    RegisterFile(u"V_EffectEmitter.cpp", system);
    RegisterFile(u"V_EffectEmitterData.cpp", system);
    RegisterFile(u"V_EffectEmitterKeyFrame.cpp", system);
    RegisterFile(u"V_EffectEmitterManager.cpp", system);
    RegisterFile(u"V_EffectKeyFramedEmitter.cpp", system);
    RegisterFile(u"V_EffectKeyFramedEmitterData.cpp", system);
    RegisterFile(u"V_EffectLaunchedEmitter.cpp", system);
    RegisterFile(u"V_EffectLaunchedEmitterData.cpp", system);
    system = RegisterSystem(u"V_Effect::Objects");
    RegisterFile(u"V_EffectObject.cpp", system);
    RegisterFile(u"V_EffectObjectData.cpp", system);
    RegisterFile(u"V_EffectObjectManager.cpp", system);
    system = RegisterSystem(u"V_Effect::Particle");
    RegisterFile(u"V_Particle.cpp", system);
    RegisterFile(u"V_ParticleData.cpp", system);
    RegisterFile(u"V_ParticleDataKeyFrame.cpp", system);
    system = RegisterSystem(u"V_Effect::Beams");
    RegisterFile(u"V_Beam.cpp", system);
    RegisterFile(u"V_BeamData.cpp", system);
    RegisterFile(u"V_BeamDataKeyFrame.cpp", system);
    RegisterFile(u"V_BeamNode.cpp", system);
    RegisterFile(u"V_BeamNodeData.cpp", system);
    RegisterFile(u"V_BeamNodeDataKeyFrame.cpp", system);
    system = RegisterSystem(u"V_Effect::Lights");
    RegisterFile(u"V_EffectLight.cpp", system);
    RegisterFile(u"V_EffectLightData.cpp", system);
    RegisterFile(u"V_EffectLightDataKeyFrame.cpp", system);
    system = RegisterSystem(u"V_Effect::UV Animations");
    RegisterFile(u"V_UVAnimation.cpp", system);
    RegisterFile(u"V_UVAnimationData.cpp", system);
    RegisterFile(u"V_UVAnimationDataManager.cpp", system);
    system = RegisterSystem(u"V_Effect::Texture Animations");
    RegisterFile(u"V_TextureAnimation.cpp", system);
    RegisterFile(u"V_TextureAnimationData.cpp", system);
    RegisterFile(u"V_TextureAnimationDataManager.cpp", system);
    // The IO sources of the effect parts are gathered here rather than beside their part:
    // switching off V_Effect::Emitters leaves V_EffectEmitterDataIO.cpp on, under this system's
    // switch.
    system = RegisterSystem(u"V_Effect::Save/Load");
    RegisterFile(u"V_BeamDataIO.cpp", system);
    RegisterFile(u"V_BeamDataKeyFrameIO.cpp", system);
    RegisterFile(u"V_BeamNodeDataIO.cpp", system);
    RegisterFile(u"V_BeamNodeDataKeyFrameIO.cpp", system);
    RegisterFile(u"V_EffectDataIO.cpp", system);
    RegisterFile(u"V_EffectEmitterDataIO.cpp", system);
    RegisterFile(u"V_EffectEmitterKeyFrameIO.cpp", system);
    RegisterFile(u"V_EffectFlightPathDataIO.cpp", system);
    RegisterFile(u"V_EffectFlightPathKeyFrameIO.cpp", system);
    RegisterFile(u"V_EffectKeyFramedEmitterDataIO.cpp", system);
    RegisterFile(u"V_EffectKeyFramedMovementIO.cpp", system);
    RegisterFile(u"V_EffectKeyFramedMovementKeyFrameIO.cpp", system);
    RegisterFile(u"V_EffectLaunchedEmitterDataIO.cpp", system);
    RegisterFile(u"V_EffectLightDataIO.cpp", system);
    RegisterFile(u"V_EffectObjectDataIO.cpp", system);
    RegisterFile(u"V_ParticleDataIO.cpp", system);
    RegisterFile(u"V_ParticleDataKeyFrameIO.cpp", system);
    RegisterFile(u"V_TextureAnimationDataIO.cpp", system);
    RegisterFile(u"V_UVAnimationDataIO.cpp", system);
}

void V_System::RegisterOnlineServiceLibrary()
{
    const uint32_t system = RegisterSystem(u"V_OnlineService");
    RegisterFile(u"V_OnlineService.cpp", system);
    RegisterFile(u"V_OnlineService_Callbacks.cpp", system);
}

// ID 14. A library with one system keeps its ID in a const, so a second group added later has to
// drop the const, as the effect and interface lists do.
void V_System::RegisterInputLibrary()
{
    const uint32_t system = RegisterSystem(u"V_Input::Common");
    RegisterFile(u"V_Input.cpp", system);
    RegisterFile(u"V_InputGroup.cpp", system);
    RegisterFile(u"V_InputKeyboard.cpp", system);
    RegisterFile(u"V_InputMouse.cpp", system);
    RegisterFile(u"V_InputJoystick.cpp", system);
}

// Six systems, IDs 15 to 20. Unlike in the effect list, the IO sources stay with what they belong
// to: V_ScreenDataIO.cpp under Screen Management, V_FontIO.cpp under Font System.
void V_System::RegisterInterfaceLibrary()
{
    uint32_t system = RegisterSystem(u"V_Interface::Global");
    RegisterFile(u"V_Interface.cpp", system);
    RegisterFile(u"V_InterfaceDrawer.cpp", system);
    system = RegisterSystem(u"V_Interface::Screen Management");
    RegisterFile(u"V_Screen.cpp", system);
    RegisterFile(u"V_ScreenData.cpp", system);
    RegisterFile(u"V_ScreenDataIO.cpp", system);
    RegisterFile(u"V_ScreenDataManager.cpp", system);
    RegisterFile(u"V_ScreenManager.cpp", system);
    system = RegisterSystem(u"V_Interface::Screen Elements");
    RegisterFile(u"V_Control.cpp", system);
    RegisterFile(u"V_ControlData.cpp", system);
    RegisterFile(u"V_ControlDataIO.cpp", system);
    RegisterFile(u"V_ControlEvent.cpp", system);
    RegisterFile(u"V_ControlEventIO.cpp", system);
    RegisterFile(u"V_ControlKeyFrame.cpp", system);
    RegisterFile(u"V_Blit.cpp", system);
    RegisterFile(u"V_BlitData.cpp", system);
    RegisterFile(u"V_BlitIO.cpp", system);
    RegisterFile(u"V_BlitKeyFrame.cpp", system);
    RegisterFile(u"V_Button.cpp", system);
    RegisterFile(u"V_ButtonData.cpp", system);
    RegisterFile(u"V_ButtonIO.cpp", system);
    RegisterFile(u"V_ButtonKeyFrame.cpp", system);
    RegisterFile(u"V_CheckBox.cpp", system);
    RegisterFile(u"V_CheckBoxData.cpp", system);
    RegisterFile(u"V_CheckBoxIO.cpp", system);
    RegisterFile(u"V_CheckBoxKeyFrame.cpp", system);
    RegisterFile(u"V_RadioButton.cpp", system);
    RegisterFile(u"V_RadioButtonData.cpp", system);
    RegisterFile(u"V_RadioButtonIO.cpp", system);
    RegisterFile(u"V_RadioButtonKeyFrame.cpp", system);
    RegisterFile(u"V_TextBox.cpp", system);
    RegisterFile(u"V_TextBoxData.cpp", system);
    RegisterFile(u"V_TextBoxIO.cpp", system);
    RegisterFile(u"V_TextBoxKeyFrame.cpp", system);
    RegisterFile(u"V_EditBox.cpp", system);
    RegisterFile(u"V_EditBoxData.cpp", system);
    RegisterFile(u"V_EditBoxIO.cpp", system);
    RegisterFile(u"V_EditBoxKeyFrame.cpp", system);
    RegisterFile(u"V_ListBox.cpp", system);
    RegisterFile(u"V_ListBoxData.cpp", system);
    RegisterFile(u"V_ListBoxIO.cpp", system);
    RegisterFile(u"V_ListBoxKeyFrame.cpp", system);
    RegisterFile(u"V_ListTable.cpp", system);
    RegisterFile(u"V_ListTableData.cpp", system);
    RegisterFile(u"V_ListTableIO.cpp", system);
    RegisterFile(u"V_ListTableKeyFrame.cpp", system);
    RegisterFile(u"V_DropBox.cpp", system);
    RegisterFile(u"V_DropBoxData.cpp", system);
    RegisterFile(u"V_DropBoxIO.cpp", system);
    RegisterFile(u"V_DropBoxKeyFrame.cpp", system);
    RegisterFile(u"V_ProgressBar.cpp", system);
    RegisterFile(u"V_ProgressBarData.cpp", system);
    RegisterFile(u"V_ProgressBarIO.cpp", system);
    RegisterFile(u"V_ProgressBarKeyFrame.cpp", system);
    RegisterFile(u"V_Slider.cpp", system);
    RegisterFile(u"V_SliderData.cpp", system);
    RegisterFile(u"V_SliderIO.cpp", system);
    RegisterFile(u"V_SliderKeyFrame.cpp", system);
    RegisterFile(u"V_ScrollBar.cpp", system);
    RegisterFile(u"V_ScrollBarData.cpp", system);
    RegisterFile(u"V_ScrollBarIO.cpp", system);
    RegisterFile(u"V_ScrollBarKeyFrame.cpp", system);
    RegisterFile(u"V_ModelControl.cpp", system);
    RegisterFile(u"V_ModelControlData.cpp", system);
    RegisterFile(u"V_ModelControlIO.cpp", system);
    RegisterFile(u"V_ModelControlKeyFrame.cpp", system);
    RegisterFile(u"V_EffectControl.cpp", system);
    RegisterFile(u"V_EffectControlData.cpp", system);
    RegisterFile(u"V_EffectControlDataIO.cpp", system);
    RegisterFile(u"V_EffectControlKeyFrame.cpp", system);
    RegisterFile(u"V_ControlGraphic2D.cpp", system);
    RegisterFile(u"V_ControlModel3D.cpp", system);
    RegisterFile(u"V_InterfaceEffect.cpp", system);
    RegisterFile(u"V_ToolTip.cpp", system);
    RegisterFile(u"V_ToolTipData.cpp", system);
    RegisterFile(u"V_ToolTipDataIO.cpp", system);
    RegisterFile(u"V_ControlGroup.cpp", system);
    RegisterFile(u"V_ControlGroupIO.cpp", system);
    RegisterFile(u"V_Marker.cpp", system);
    RegisterFile(u"V_MarkerIO.cpp", system);
    RegisterFile(u"V_Action.cpp", system);
    RegisterFile(u"V_ActionIO.cpp", system);
    system = RegisterSystem(u"V_Interface::Text System");
    RegisterFile(u"V_Text.cpp", system);
    system = RegisterSystem(u"V_Interface::Font System");
    RegisterFile(u"V_Font.cpp", system);
    RegisterFile(u"V_FontIO.cpp", system);
    RegisterFile(u"V_FontManager.cpp", system);
    system = RegisterSystem(u"V_Interface::Cursor System");
    RegisterFile(u"V_Cursor.cpp", system);
    RegisterFile(u"V_CursorData.cpp", system);
    RegisterFile(u"V_CursorDataIO.cpp", system);
    RegisterFile(u"V_CursorDataManager.cpp", system);
    RegisterFile(u"V_CursorManager.cpp", system);
}

// ID 21. The system name needs no V_ prefix, as no code here looks a system up by name; only the
// file names have to match real sources.
void V_System::RegisterMFCControlsLibrary()
{
    const uint32_t system = RegisterSystem(u"MFC Controls");
    RegisterFile(u"V_MFC_CircleSlider.cpp", system);
    RegisterFile(u"V_MFC_ColorComboBox.cpp", system);
    RegisterFile(u"V_MFC_ColorListBox.cpp", system);
    RegisterFile(u"V_MFC_ColorStatic.cpp", system);
    RegisterFile(u"V_MFC_Controls.cpp", system);
    RegisterFile(u"V_MFC_DirectoryDialog.cpp", system);
    RegisterFile(u"V_MFC_Edit.cpp", system);
    RegisterFile(u"V_MFC_FileDialog.cpp", system);
    RegisterFile(u"V_MFC_HorizontalScrollListBox.cpp", system);
    RegisterFile(u"V_MFC_KeyTimer.cpp", system);
    RegisterFile(u"V_MFC_MultiTreeCtrl.cpp", system);
    RegisterFile(u"V_MFC_MultiTreeCtrlView.cpp", system);
    RegisterFile(u"V_MFC_PageSwapper.cpp", system);
    RegisterFile(u"V_MFC_ProgressBar.cpp", system);
    RegisterFile(u"V_MFC_RollupControl.cpp", system);
    RegisterFile(u"V_MFC_ScrollDialog.cpp", system);
    RegisterFile(u"V_MFC_SpinSlider.cpp", system);
    RegisterFile(u"V_MFC_VarianceSlider.cpp", system);
}

// Eleven systems, IDs 22 to 32, so the library's switches straddle two words: Internal Keyframing
// at 31 is bit 31 of word 0, and External Scripts and Events at 32 is bit 0 of word 1.
void V_System::RegisterModelSystemLibrary()
{
    uint32_t system = RegisterSystem(u"V_ModelSystem::Common");
    RegisterFile(u"V_ModelIndexGroup.cpp", system);
    RegisterFile(u"V_ModelKeyFrameTimer.cpp", system);
    RegisterFile(u"V_ModelSystemPCH.cpp", system);
    system = RegisterSystem(u"V_ModelSystem::Models");
    RegisterFile(u"V_Model.cpp", system);
    RegisterFile(u"V_Model.inl", system);
    RegisterFile(u"V_ModelData.cpp", system);
    RegisterFile(u"V_ModelData.inl", system);
    RegisterFile(u"V_ModelDataFileIO.cpp", system);
    RegisterFile(u"V_ModelDataListObject.cpp", system);
    RegisterFile(u"V_ModelDataManager.cpp", system);
    RegisterFile(u"V_ModelManager.cpp", system);
    system = RegisterSystem(u"V_ModelSystem::Skeletons");
    RegisterFile(u"V_Joint.cpp", system);
    RegisterFile(u"V_JointDataAnimation.cpp", system);
    RegisterFile(u"V_JointGroup.cpp", system);
    RegisterFile(u"V_JointProperties.cpp", system);
    RegisterFile(u"V_Skeleton.cpp", system);
    RegisterFile(u"V_SkeletonData.cpp", system);
    RegisterFile(u"V_SkeletonData.inl", system);
    RegisterFile(u"V_SkeletonDataAnimation.cpp", system);
    RegisterFile(u"V_SkeletonDataListObject.cpp", system);
    RegisterFile(u"V_SkeletonDataManager.cpp", system);
    system = RegisterSystem(u"V_ModelSystem::Meshes");
    RegisterFile(u"V_Mesh.cpp", system);
    RegisterFile(u"V_Mesh.inl", system);
    RegisterFile(u"V_MeshData.cpp", system);
    RegisterFile(u"V_MeshDataAnimation.cpp", system);
    RegisterFile(u"V_MeshDataFrame.cpp", system);
    RegisterFile(u"V_MeshDataListObject.cpp", system);
    RegisterFile(u"V_MeshDataManager.cpp", system);
    RegisterFile(u"V_MeshFaceData.cpp", system);
    system = RegisterSystem(u"V_ModelSystem::Weights");
    RegisterFile(u"V_Weight.cpp", system);
    RegisterFile(u"V_WeightData.cpp", system);
    RegisterFile(u"V_WeightDataListObject.cpp", system);
    RegisterFile(u"V_WeightDataManager.cpp", system);
    // The decal resource is filed here, not under V_DecalSystem: the list decides, and nothing is
    // derived from the file name.
    system = RegisterSystem(u"V_ModelSystem::Resources");
    RegisterFile(u"V_DecalResource.cpp", system);
    RegisterFile(u"V_MaterialResource.cpp", system);
    RegisterFile(u"V_MeshResource.cpp", system);
    RegisterFile(u"V_ModelAssetResource.cpp", system);
    RegisterFile(u"V_TextureResource.cpp", system);
    system = RegisterSystem(u"V_ModelSystem::Animations");
    RegisterFile(u"V_AnimationData.cpp", system);
    RegisterFile(u"V_AnimationState.cpp", system);
    RegisterFile(u"V_AnimationState.inl", system);
    system = RegisterSystem(u"V_ModelSystem::Attachments");
    RegisterFile(u"V_ClothAttachment.cpp", system);
    RegisterFile(u"V_EffectAttachment.cpp", system);
    RegisterFile(u"V_ModelAssetAttachment.cpp", system);
    RegisterFile(u"V_ModelAssetAttachment.inl", system);
    RegisterFile(u"V_ModelAttachment.cpp", system);
    RegisterFile(u"V_ModelAttachment.inl", system);
    system = RegisterSystem(u"V_ModelSystem::Bounding Objects");
    RegisterFile(u"V_BBoxLayerSet.cpp", system);
    RegisterFile(u"V_ModelBBox.cpp", system);
    RegisterFile(u"V_ModelRigidBody.cpp", system);
    RegisterFile(u"V_ModelRigidBodyData.cpp", system);
    RegisterFile(u"V_ModelRigidBodyGroup.cpp", system);
    system = RegisterSystem(u"V_ModelSystem::Internal Keyframing");
    RegisterFile(u"V_ClothAttachmentKeyFrameData.cpp", system);
    RegisterFile(u"V_DecalKeyFrameData.cpp", system);
    RegisterFile(u"V_EffectAttachmentKeyFrameData.cpp", system);
    RegisterFile(u"V_MaterialKeyFrameData.cpp", system);
    RegisterFile(u"V_MeshKeyFrameData.cpp", system);
    RegisterFile(u"V_ModelAttachmentKeyFrameData.cpp", system);
    RegisterFile(u"V_TextureKeyFrameData.cpp", system);
    RegisterFile(u"V_ColorDataBlock.cpp", system);
    RegisterFile(u"V_DetachAssetDataBlock.cpp", system);
    RegisterFile(u"V_EffectSettingsDataBlock.cpp", system);
    RegisterFile(u"V_EnableAssetDataBlock.cpp", system);
    RegisterFile(u"V_SetResourceDataBlock.cpp", system);
    RegisterFile(u"V_SetTextureDataBlock.cpp", system);
    system = RegisterSystem(u"V_ModelSystem::External Scripts and Events");
    RegisterFile(u"V_EventMarker.cpp", system);
    RegisterFile(u"V_ToolScriptEvent.cpp", system);
}

// Five systems, IDs 33 to 37. V_NetworkDynamicBuffer.h is listed like any source: the lookup goes
// by the name reported, whatever its extension.
void V_System::RegisterNetworkLibrary()
{
    uint32_t system = RegisterSystem(u"V_Network::Common");
    RegisterFile(u"V_MessagePool.cpp", system);
    RegisterFile(u"V_NetworkDynamicBuffer.h", system);
    RegisterFile(u"V_PlayerPeerToPeer.cpp", system);
    system = RegisterSystem(u"V_Network::DataGram");
    RegisterFile(u"V_DataGram_Address.cpp", system);
    RegisterFile(u"V_DataGram_Callback.cpp", system);
    RegisterFile(u"V_DataGram_Socket.cpp", system);
    RegisterFile(u"V_DataGram_Settings.cpp", system);
    RegisterFile(u"V_DataGram_SocketStats.cpp", system);
    RegisterFile(u"V_DataGram_Winsock.cpp", system);
    system = RegisterSystem(u"V_Network::Pumper");
    RegisterFile(u"V_Pumper.cpp", system);
    RegisterFile(u"V_Pumper_Bandwidth.cpp", system);
    RegisterFile(u"V_Pumper_Connection.cpp", system);
    RegisterFile(u"V_Pumper_ConnectionDispatch.cpp", system);
    RegisterFile(u"V_Pumper_ConnectionSend.cpp", system);
    RegisterFile(u"V_Pumper_ConnectionSettings.cpp", system);
    RegisterFile(u"V_Pumper_ConnectionStats.cpp", system);
    RegisterFile(u"V_Pumper_Dispatch.cpp", system);
    RegisterFile(u"V_Pumper_Events.cpp", system);
    RegisterFile(u"V_Pumper_KeepAlive.cpp", system);
    RegisterFile(u"V_Pumper_Latency.cpp", system);
    RegisterFile(u"V_Pumper_RoundTripTimer.cpp", system);
    RegisterFile(u"V_Pumper_Send.cpp", system);
    RegisterFile(u"V_Pumper_Settings.cpp", system);
    RegisterFile(u"V_Pumper_Stats.cpp", system);
    RegisterFile(u"V_Pumper_Throttle.cpp", system);
    RegisterFile(u"V_Pumper_Window.cpp", system);
    system = RegisterSystem(u"V_Network::Session");
    RegisterFile(u"V_Session_Events.cpp", system);
    RegisterFile(u"V_Session_PeerToPeer.cpp", system);
    RegisterFile(u"V_Session_PeerToPeer_Dispatch.cpp", system);
    RegisterFile(u"V_Session_PeerToPeer_Host.cpp", system);
    RegisterFile(u"V_Session_PeerToPeer_Join.cpp", system);
    RegisterFile(u"V_Session_PeerToPeer_NatNeg.cpp", system);
    RegisterFile(u"V_Session_PeerToPeer_Options.cpp", system);
    RegisterFile(u"V_Session_PeerToPeer_Send.cpp", system);
    system = RegisterSystem(u"V_Network::Sync");
    RegisterFile(u"V_SyncCheck.cpp", system);
}

// ID 38, bit 6 of word 1 in the switch array, shared by all files listed here, events and frames
// included.
void V_System::RegisterProjectileLibrary()
{
    const uint32_t system = RegisterSystem(u"V_Projectile");
    RegisterFile(u"V_Projectile.cpp", system);
    RegisterFile(u"V_ProjectileCallback.cpp", system);
    RegisterFile(u"V_ProjectileData.cpp", system);
    RegisterFile(u"V_ProjectileData.inl", system);
    RegisterFile(u"V_ProjectileDataEvents.cpp", system);
    RegisterFile(u"V_ProjectileDataFrames.cpp", system);
    RegisterFile(u"V_ProjectileEvents.cpp", system);
    RegisterFile(u"V_ProjectileFrames.cpp", system);
}

void V_System::RegisterRasterizerLibrary()
{
    uint32_t system = RegisterSystem(u"V_Rasterizer::Common");
    RegisterFile(u"V_DrawPrimitive.cpp", system);
    RegisterFile(u"V_Fog.cpp", system);
    RegisterFile(u"V_Rasterizer.cpp", system);
    RegisterFile(u"V_RasterizerDevice.cpp", system);
    RegisterFile(u"V_RasterizerErrors.cpp", system);
    RegisterFile(u"V_RasterizerStates.cpp", system);
    RegisterFile(u"V_RasterizerTypes.cpp", system);
    RegisterFile(u"V_ViewingParameters.cpp", system);
    system = RegisterSystem(u"V_Rasterizer::Lights");
    RegisterFile(u"V_Light.cpp", system);
    RegisterFile(u"V_LightManager.cpp", system);
    system = RegisterSystem(u"V_Rasterizer::Materials");
    RegisterFile(u"V_LoadedMaterialManager.cpp", system);
    RegisterFile(u"V_Material.cpp", system);
    RegisterFile(u"V_MaterialIO.cpp", system);
    RegisterFile(u"V_MaterialManager.cpp", system);
    system = RegisterSystem(u"V_Rasterizer::Textures");
    RegisterFile(u"V_Texture.cpp", system);
    RegisterFile(u"V_TextureDDS.cpp", system);
    RegisterFile(u"V_TextureManager.cpp", system);
    RegisterFile(u"V_TextureTGA.cpp", system);
    system = RegisterSystem(u"V_Rasterizer::Vertex Buffers");
    RegisterFile(u"V_VertexBuffer.cpp", system);
    RegisterFile(u"V_VertexBufferManager.cpp", system);
    RegisterFile(u"V_VertexHelper.cpp", system);
    RegisterFile(u"V_VertexHelper.inl", system);
    system = RegisterSystem(u"V_Rasterizer::Index Buffers");
    RegisterFile(u"V_IndexBuffer.cpp", system);
    RegisterFile(u"V_IndexBufferManager.cpp", system);
    system = RegisterSystem(u"V_Rasterizer::Vertex Declarations");
    RegisterFile(u"V_VertexDeclaration.cpp", system);
    RegisterFile(u"V_VertexDeclarationManager.cpp", system);
    system = RegisterSystem(u"V_Rasterizer::Swap Chain");
    RegisterFile(u"V_SwapChain.cpp", system);
    RegisterFile(u"V_SwapChainManager.cpp", system);
    system = RegisterSystem(u"V_Rasterizer::Cameras");
    RegisterFile(u"V_Camera.cpp", system);
    RegisterFile(u"V_SwivelCamera.cpp", system);
    system = RegisterSystem(u"V_Rasterizer::Mesh Drawing");
    RegisterFile(u"V_MeshDrawer.cpp", system);
    RegisterFile(u"V_MeshDrawingData.cpp", system);
}

// IDs 49 and 50. V_ToolResource.cpp itself belongs to Common; the editor sources have the second
// system to themselves.
void V_System::RegisterResourceLibrary()
{
    uint32_t system = RegisterSystem(u"V_Resource::Common");
    RegisterFile(u"V_GameResourceExporter.cpp", system);
    RegisterFile(u"V_GameResourceTableExporter.cpp", system);
    RegisterFile(u"V_ToolResource.cpp", system);
    system = RegisterSystem(u"V_Resource::Tool Resource Editor");
    RegisterFile(u"V_ToolResourceEditor.cpp", system);
    RegisterFile(u"V_ToolResourceEditorColumn.cpp", system);
    RegisterFile(u"V_ToolResourceEditorColumnFolder.cpp", system);
    RegisterFile(u"V_ToolResourceEditorDataElement.cpp", system);
    RegisterFile(u"V_ToolResourceEditorEntry.cpp", system);
    RegisterFile(u"V_ToolResourceEditorFolder.cpp", system);
    RegisterFile(u"V_ToolResourceEditorProject.cpp", system);
    RegisterFile(u"V_ToolResourceEditorTable.cpp", system);
    RegisterFile(u"V_ToolResourceEditorTable_IO.cpp", system);
}

// IDs 51 to 54. The last system exists for one file, so V_RoomMeshIO.cpp can be switched apart
// from Room Meshes.
void V_System::RegisterRoomLibrary()
{
    uint32_t system = RegisterSystem(u"V_Room::Common");
    RegisterFile(u"V_Room.cpp", system);
    RegisterFile(u"V_RoomManager.cpp", system);
    RegisterFile(u"V_RoomObject.cpp", system);
    system = RegisterSystem(u"V_Room::Room Meshes");
    RegisterFile(u"V_RoomMesh.cpp", system);
    RegisterFile(u"V_RoomMeshAttributes.cpp", system);
    RegisterFile(u"V_RoomMeshManager.cpp", system);
    RegisterFile(u"V_RoomMeshObject.cpp", system);
    system = RegisterSystem(u"V_Room::Room Layout");
    RegisterFile(u"V_RoomLayout.cpp", system);
    system = RegisterSystem(u"V_Room::Save/Load");
    RegisterFile(u"V_RoomMeshIO.cpp", system);
}

// ID 55. A new source in this library needs a line here; without it the file still goes through
// every lookup but shares the V_UNKNOWN_SYSTEM switch with all other unlisted files.
void V_System::RegisterRUTLibrary()
{
    const uint32_t system = RegisterSystem(u"V_RUT (Rasterizer Utilities)");
    RegisterFile(u"V_RUT.cpp", system);
    RegisterFile(u"V_RUT2DLine.cpp", system);
    RegisterFile(u"V_RUT2DRect.cpp", system);
    RegisterFile(u"V_RUTArc.cpp", system);
    RegisterFile(u"V_RUTArrow.cpp", system);
    RegisterFile(u"V_RUTAxis.cpp", system);
    RegisterFile(u"V_RUTBone.cpp", system);
    RegisterFile(u"V_RUTBox.cpp", system);
    RegisterFile(u"V_RUTCapsule.cpp", system);
    RegisterFile(u"V_RUTCone.cpp", system);
    RegisterFile(u"V_RUTCylinder.cpp", system);
    RegisterFile(u"V_RUTFlag.cpp", system);
    RegisterFile(u"V_RUTGrid.cpp", system);
    RegisterFile(u"V_RUTLine.cpp", system);
    RegisterFile(u"V_RUTRect.cpp", system);
    RegisterFile(u"V_RUTSphere.cpp", system);
    RegisterFile(u"V_RUTTriangle.cpp", system);
    RegisterFile(u"V_RUTVectorSpline.cpp", system);
    RegisterFile(u"V_RUTSizingAxis.cpp", system);
}

// IDs 56 to 59, split as in the effect list, with the IO sources in a Save/Load system of their
// own. V_ShadowManager.cpp is filed under Shadow Groups, not Common.
void V_System::RegisterShadowLibrary()
{
    uint32_t system = RegisterSystem(u"V_Shadow::Common");
    RegisterFile(u"V_Shadow.cpp", system);
    system = RegisterSystem(u"V_Shadow::Shadow Groups");
    RegisterFile(u"V_ShadowGroup.cpp", system);
    RegisterFile(u"V_ShadowGroupManager.cpp", system);
    RegisterFile(u"V_ShadowManager.cpp", system);
    system = RegisterSystem(u"V_Shadow::Shadow Data");
    RegisterFile(u"V_ShadowData.cpp", system);
    RegisterFile(u"V_ShadowDataManager.cpp", system);
    RegisterFile(u"V_ShadowMeshData.cpp", system);
    RegisterFile(u"V_ShadowStencilData.cpp", system);
    system = RegisterSystem(u"V_Shadow::Save/Load");
    RegisterFile(u"V_ShadowDataIO.cpp", system);
    RegisterFile(u"V_ShadowMeshDataIO.cpp", system);
    RegisterFile(u"V_ShadowStencilDataIO.cpp", system);
}

// ID 60, bit 28 of word 1. Music, sound effects and the sound file sources share this one switch.
void V_System::RegisterSoundLibrary()
{
    const uint32_t system = RegisterSystem(u"V_Sound");
    RegisterFile(u"V_MusicManager.cpp", system);
    RegisterFile(u"V_Sound.cpp", system);
    RegisterFile(u"V_SoundChannel.cpp", system);
    RegisterFile(u"V_SoundEffectManager.cpp", system);
    RegisterFile(u"V_SoundErrors.cpp", system);
    RegisterFile(u"V_SoundEventManager.cpp", system);
    RegisterFile(u"V_SoundFile.cpp", system);
    RegisterFile(u"V_SoundManager.cpp", system);
    RegisterFile(u"V_SoundNode.cpp", system);
    RegisterFile(u"V_SoundOggVorbisFile.cpp", system);
    RegisterFile(u"V_SoundWaveFile.cpp", system);
}

void V_System::RegisterSourceSafeLibrary()
{
    const uint32_t system = RegisterSystem(u"V_SourceSafe");
    RegisterFile(u"V_SourceSafe.cpp", system);
}

// Fifteen systems, IDs 62 to 76. The switches cross from word 1 to word 2 between V_Standard::Math
// at 63 (bit 31) and V_Standard::Geometry at 64 (bit 0).
void V_System::RegisterStandardLibrary()
{
    uint32_t system = RegisterSystem(u"V_Standard::Common");
    RegisterFile(u"V_BitArray.h", system);
    RegisterFile(u"V_BitArray.cpp", system);
    RegisterFile(u"V_Checksum.cpp", system);
    RegisterFile(u"V_Color.cpp", system);
    RegisterFile(u"V_ColorFloat.cpp", system);
    RegisterFile(u"V_Compress.cpp", system);
    RegisterFile(u"V_CPU.cpp", system);
    RegisterFile(u"V_CriticalSection.cpp", system);
    RegisterFile(u"V_Language.cpp", system);
    RegisterFile(u"V_Random.cpp", system);
    RegisterFile(u"V_Registry.cpp", system);
    RegisterFile(u"V_Standard.cpp", system);
    RegisterFile(u"V_Thread.cpp", system);
    RegisterFile(u"V_UV.cpp", system);
    system = RegisterSystem(u"V_Standard::Math");
    RegisterFile(u"V_Average.cpp", system);
    RegisterFile(u"V_AverageFloat.cpp", system);
    RegisterFile(u"V_Math.cpp", system);
    RegisterFile(u"V_Matrix.cpp", system);
    RegisterFile(u"V_Matrix2D.cpp", system);
    RegisterFile(u"V_Quat.cpp", system);
    RegisterFile(u"V_SphereCoord.cpp", system);
    RegisterFile(u"V_Trig.cpp", system);
    RegisterFile(u"V_Vector.cpp", system);
    RegisterFile(u"V_Vector.inl", system);
    RegisterFile(u"V_VectorSSE.inl", system);
    RegisterFile(u"V_MathSSE.cpp", system);
    system = RegisterSystem(u"V_Standard::Geometry");
    RegisterFile(u"V_AABBox.cpp", system);
    RegisterFile(u"V_BBox.cpp", system);
    RegisterFile(u"V_Frustum.cpp", system);
    RegisterFile(u"V_Geometry.cpp", system);
    RegisterFile(u"V_Intersection.cpp", system);
    RegisterFile(u"V_Plane.cpp", system);
    RegisterFile(u"V_QuatSpline.cpp", system);
    RegisterFile(u"V_SphereGeometry.cpp", system);
    RegisterFile(u"V_VectorSpline.cpp", system);
    system = RegisterSystem(u"V_Standard::File");
    RegisterFile(u"V_File.cpp", system);
    RegisterFile(u"V_FileCache.cpp", system);
    RegisterFile(u"V_FileHeader.cpp", system);
    RegisterFile(u"V_Ark.cpp", system);
    RegisterFile(u"V_ArkCreate.cpp", system);
    RegisterFile(u"V_ArkPrivate.cpp", system);
    RegisterFile(u"V_TextFileReader.cpp", system);
    RegisterFile(u"V_TextResource.cpp", system);
    // Names that share a beginning are no problem: the hash runs over the whole name, so
    // V_String4.cpp and V_String48.cpp are separate entries.
    system = RegisterSystem(u"V_Standard::Strings");
    RegisterFile(u"V_DateTimeString.cpp", system);
    RegisterFile(u"V_PathName.cpp", system);
    RegisterFile(u"V_String.cpp", system);
    RegisterFile(u"V_String.inl", system);
    RegisterFile(u"V_String16.cpp", system);
    RegisterFile(u"V_String2.cpp", system);
    RegisterFile(u"V_String256.cpp", system);
    RegisterFile(u"V_String32.cpp", system);
    RegisterFile(u"V_String4.cpp", system);
    RegisterFile(u"V_String48.cpp", system);
    RegisterFile(u"V_String64.cpp", system);
    RegisterFile(u"V_String8.cpp", system);
    RegisterFile(u"V_StringBig.cpp", system);
    RegisterFile(u"V_StringTable.cpp", system);
    RegisterFile(u"V_StringFixed.h", system);
    RegisterFile(u"V_WideChar.cpp", system);
    // The container headers from here to V_RawBlockList.h get a system each, IDs 67 to 74. Code in
    // a header can report the header's name from whichever source includes it, so each container
    // can be switched on its own.
    system = RegisterSystem(u"V_Standard::V_Array");
    RegisterFile(u"V_Array.h", system);
    system = RegisterSystem(u"V_Standard::V_BlockList");
    RegisterFile(u"V_BlockList.h", system);
    system = RegisterSystem(u"V_Standard::V_CookedBlockList");
    RegisterFile(u"V_CookedBlockList.h", system);
    system = RegisterSystem(u"V_Standard::V_CopyList");
    RegisterFile(u"V_CopyList.h", system);
    system = RegisterSystem(u"V_Standard::V_KeyFrameList");
    RegisterFile(u"V_KeyFrameList.h", system);
    system = RegisterSystem(u"V_Standard::V_PointerList");
    RegisterFile(u"V_PointerList.h", system);
    system = RegisterSystem(u"V_Standard::V_Pool");
    RegisterFile(u"V_Pool.h", system);
    system = RegisterSystem(u"V_Standard::V_RawBlockList");
    RegisterFile(u"V_RawBlockList.h", system);
    system = RegisterSystem(u"V_Standard::Time");
    RegisterFile(u"V_DateTime.cpp", system);
    RegisterFile(u"V_FPSCounter.cpp", system);
    RegisterFile(u"V_Time.cpp", system);
    RegisterFile(u"V_Timer.cpp", system);
    // The debugging sources, this one included, form ID 76, so they can be switched off without
    // touching V_Standard::Common.
    system = RegisterSystem(u"V_Standard::Debug");
    RegisterFile(u"V_Assert.cpp", system);
    RegisterFile(u"V_Debug.cpp", system);
    RegisterFile(u"V_Fatal.cpp", system);
    RegisterFile(u"V_LogFile.cpp", system);
    RegisterFile(u"V_Memory.cpp", system);
    RegisterFile(u"V_StackTrace.cpp", system);
    RegisterFile(u"V_System.cpp", system);
    RegisterFile(u"V_Trace.cpp", system);
}

// IDs 77 and 78. Water has a system of its own ahead of the terrain, so the two are switched
// independently.
void V_System::RegisterTerrainLibrary()
{
    uint32_t system = RegisterSystem(u"V_Terrain::Water");
    RegisterFile(u"V_Water.cpp", system);
    RegisterFile(u"V_Water_IO.cpp", system);
    RegisterFile(u"V_WaterDraw.cpp", system);
    RegisterFile(u"V_WaterDrawCall.cpp", system);
    RegisterFile(u"V_WaterEffect.cpp", system);
    RegisterFile(u"V_WaterInit.cpp", system);
    RegisterFile(u"V_WaterInitParams.cpp", system);
    RegisterFile(u"V_WaterManager.cpp", system);
    RegisterFile(u"V_WaterRippleManager.cpp", system);
    RegisterFile(u"V_WaterSubQuadTree.cpp", system);
    RegisterFile(u"V_WaterSubQuadTreeLeafNode.cpp", system);
    RegisterFile(u"V_WaterSuperQuadTree.cpp", system);
    RegisterFile(u"V_WaterTextureChannel.cpp", system);
    RegisterFile(u"V_WaterVertex.cpp", system);
    RegisterFile(u"V_WaterWaveFunction.cpp", system);
    system = RegisterSystem(u"V_Terrain::Terrain");
    RegisterFile(u"V_Terrain.cpp", system);
    RegisterFile(u"V_Terrain_IO.cpp", system);
    RegisterFile(u"V_TerrainCompositionChannel.cpp", system);
    RegisterFile(u"V_TerrainDraw.cpp", system);
    RegisterFile(u"V_TerrainDrawCall.cpp", system);
    RegisterFile(u"V_TerrainExtensionChannel.cpp", system);
    RegisterFile(u"V_TerrainInit.cpp", system);
    RegisterFile(u"V_TerrainInitParams.cpp", system);
    RegisterFile(u"V_TerrainManager.cpp", system);
    RegisterFile(u"V_TerrainSubQuadTree.cpp", system);
    RegisterFile(u"V_TerrainSubQuadTreeLeafNode.cpp", system);
    RegisterFile(u"V_TerrainSuperQuadTree.cpp", system);
    RegisterFile(u"V_TerrainTextureChannel.cpp", system);
    RegisterFile(u"V_TerrainTextureCoordinateSet.cpp", system);
    RegisterFile(u"V_TerrainTextureIndexManager.cpp", system);
    RegisterFile(u"V_TerrainVertex.cpp", system);
    RegisterFile(u"V_TerrainVertexModifier.cpp", system);
}

// ID 79. V_ToolScriptEvent.cpp is not here but under V_ModelSystem::External Scripts and Events.
void V_System::RegisterToolScriptLibrary()
{
    const uint32_t system = RegisterSystem(u"V_ToolScript");
    RegisterFile(u"V_ToolScript.cpp", system);
    RegisterFile(u"V_ToolScriptBuilder.cpp", system);
    RegisterFile(u"V_ToolScriptCompile.cpp", system);
    RegisterFile(u"V_ToolScriptExecute.cpp", system);
}

// The last system, ID 80, which makes 81 with Unknown System. V_MAX_VORNE_SYSTEMS_TO_TRACK has to
// be at least that, or RegisterSystem would refuse the later ones and their files would count as
// unknown; the switches then take at least (81 + 31) / 32 = 3 words.
void V_System::RegisterVideoLibrary()
{
    const uint32_t system = RegisterSystem(u"V_Video");
    RegisterFile(u"V_Video.cpp", system);
    RegisterFile(u"V_VideoManager.cpp", system);
}
