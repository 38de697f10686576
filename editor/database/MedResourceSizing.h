#pragma once
// The engine's resource managers sized from the game database: each gets one slot per possible row ID of its
// table (the table's total, largest row ID plus one), so that an archive resource ID is a row ID.

#include <cstdint>

// The seven table totals, each 0 when its table or count could not be had.
struct MedResourceTotals
{
    uint32_t m_Materials = 0;
    uint32_t m_Textures = 0;
    uint32_t m_Effects = 0;
    uint32_t m_UVAs = 0;
    uint32_t m_TextureAnimations = 0;
    uint32_t m_SoundEvents = 0;
    uint32_t m_ShaderEffects = 0;
};

// Table totals; each asserts when the database is not open or the table is missing, and gives 0 on failure.
uint32_t GetTotalNumberOfMaterials();
uint32_t GetTotalNumberOfTextures();
uint32_t GetTotalNumberOfEffects();
uint32_t GetTotalNumberOfUVAs();
uint32_t GetTotalNumberOfTextureAnimations();
uint32_t GetTotalNumberOfSoundEvents();
uint32_t GetTotalNumberOfShaderEffects();

class MedResourceSizing
{
public:
    // Slots of the tool-script command table, and the shader effects' levels of detail.
    static constexpr uint32_t kNumToolScriptCommands = 52;
    static constexpr uint32_t kNumShaderEffectLODLevels = 10;

    // Reads the seven totals, asserting on each of the first six that is 0, and sizes every manager with them (a
    // manager whose total is 0 is sized with 0 all the same).
    static MedResourceTotals SizeManagers();
    // The UV-animation data manager, shut down when the archives close.
    static void ShutdownUVAnimations();
    // Every manager SizeManagers sized but the UV animations, released when the document goes.
    static void ReleaseManagers();

private:
    static void SizeMaterials(uint32_t total);
    static void SizeTextures(uint32_t total);
    static void SizeEffects(uint32_t total);
    static void SizeUVAnimations(uint32_t total);
    static void SizeTextureAnimations(uint32_t total);
    static void SizeSoundEvents(uint32_t total);
    static void SizeShaderEffects(uint32_t total);
};
