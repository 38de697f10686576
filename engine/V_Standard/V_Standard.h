#pragma once
// Start-up and shut-down of the engine core library, reference counted so that every library that depends on it
// may call them. Start-up runs one fixed, ordered list of steps: the global objects that must exist before the
// library's services, the services themselves, then the global objects of the later subsystems. Shut-down runs the
// same list backwards. Nothing here depends on the order in which global constructors of different files run.

#include <cstdint>

// The steps of start-up, in their order. The library's own services are fixed; the other steps are empty until
// their subsystem joins with V_Standard::RegisterStep.
enum class V_StartupStep : uint32_t
{
    // Global objects built before the services start and destroyed after they stop: they may only use what works
    // on a stopped library.
    AllocationRegistryObjects, // the usage log file and its two labels
    Colours,                   // the fourteen colour constants
    PathRecord,                // the current folder and the program path
    OpenArchives,              // the list of open archives; destroys every archive left in it
    ArchiveScratchPath,        // the archive reader's scratch path
    TextLineEnd,               // the line end of the text writers

    // The library's services.
    FloatingPointHandler,
    ModuleRegistry,
    LogFiles,    // shut-down only: V_LogFile::ShutdownLogs, after the trace output has stopped
    TraceOutput, // V_Trace::Init / V_Trace::Shutdown
    FatalExitChain,
    AllocationTracker, // hook: V_MemoryManager::InitTracker / V_MemoryManager::ShutdownTracker
    Processor,
    TrigTables,
    ExitNotice,

    // Global objects of the later subsystems, built once the library has started.
    LogSlots,
    LogLineEnd,
    Sound,
    TextureLock,
    MaterialPool,
    Rasterizer,
    ViewingParameters,
    TextureExtensions,
    SwapChains,
    ShaderEffects,
    RenderUtilities,
    Buffers,
    Lights,
    VertexDeclarationsAndMetaMaterials,
    SphereGeometry,
    ModelSystem,
    Input,
    GameDatabase,
    TerrainAndWater,
    Effects,
    ClothAndRigidBodies,
    DecalsAndShadows,
    HyperTerrain,

    Count
};

using V_StartupFunction = void (*)();

class V_Standard
{
public:
    static void Init();
    static void Shutdown();
    static bool IsStarted();
    static int32_t GetStartCount();

    // Puts a subsystem's start-up and shut-down functions (either may be null) into their step. Safe from any
    // initialiser: the step list is constant data until the first registration. A step that joins while the
    // library runs starts at once and stops in its place at the next shut-down.
    static void RegisterStep(V_StartupStep step, V_StartupFunction init, V_StartupFunction shutdown);

private:
    static void RunSteps(V_StartupStep first, V_StartupStep end);
    static void UndoSteps(V_StartupStep first, V_StartupStep end);
};
