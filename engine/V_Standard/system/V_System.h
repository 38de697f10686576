#pragma once
// The module registry: every engine library names its systems and their source files once at start-up, so that
// diagnostics can attribute a source location to a system and drop trace lines of the systems switched off.

#include <cstdint>

constexpr uint32_t V_MAX_VORNE_SYSTEMS_TO_TRACK = 256;
constexpr uint32_t V_MAX_VORNE_FILES_TO_TRACK = 2048;
constexpr uint32_t V_UNKNOWN_SYSTEM = 0;

class V_System
{
public:
    static void Init();
    static void Shutdown();
    static bool IsInitialised();

    static uint32_t RegisterSystem(const char16_t* name);
    static uint32_t RegisterFile(const char16_t* fileName, uint32_t systemID);

    // Takes the last part of a source path, extension included; 0 when unregistered or before start-up.
    static uint32_t GetSystemIDFromFile(const char16_t* fileName);
    // Takes a whole source path as the compiler's file macro gives it, with either separator.
    static uint32_t GetSystemIDFromPath(const char16_t* sourcePath);
    // The last part of a source path, after the last separator of either kind; "" for null.
    static const char16_t* GetFilePart(const char16_t* path);
    // Null before start-up and after shut-down.
    static const char16_t* GetSystemName(uint32_t systemID);
    static uint32_t HashFileName(const char16_t* name);

    // Per-system switches that the trace output consults before writing a line. Every system is enabled after
    // start-up; before it and after shut-down nothing is enabled, so lines of a stopped library are dropped.
    static void SetSystemEnabled(uint32_t systemID, bool enabled);
    static bool IsSystemEnabled(uint32_t systemID);
    static bool IsFileEnabled(const char16_t* sourcePath);

    static uint32_t GetMemoryUsage();

private:
    static void RegisterAllLibraries();
    static void RegisterClothLibrary();
    static void RegisterDecalLibrary();
    static void RegisterEffectLibrary();
    static void RegisterOnlineServiceLibrary();
    static void RegisterInputLibrary();
    static void RegisterInterfaceLibrary();
    static void RegisterMFCControlsLibrary();
    static void RegisterModelSystemLibrary();
    static void RegisterNetworkLibrary();
    static void RegisterProjectileLibrary();
    static void RegisterRasterizerLibrary();
    static void RegisterResourceLibrary();
    static void RegisterRoomLibrary();
    static void RegisterRUTLibrary();
    static void RegisterShadowLibrary();
    static void RegisterSoundLibrary();
    static void RegisterSourceSafeLibrary();
    static void RegisterStandardLibrary();
    static void RegisterTerrainLibrary();
    static void RegisterToolScriptLibrary();
    static void RegisterVideoLibrary();
};
