#include "editor/database/MedResourceSizing.h"

#include "editor/database/MedDatabase.h"

#include "V_Effects/data/V_EffectData.h"
#include "V_Effects/data/V_TextureAnimationData.h"
#include "V_Effects/data/V_UVAnimationData.h"
#include "V_Rasterizer/materials/V_MaterialManager.h"
#include "V_Rasterizer/materials/V_ShaderEffectManager.h"
#include "V_Rasterizer/textures/V_TextureManager.h"
#include "V_Resource/V_ToolResource.h"
#include "V_Sound/V_SoundEventDataManager.h"
#include "V_Standard/system/V_Assert.h"

namespace
{
void Check(bool condition, const char16_t* expression, int32_t line)
{
    if (!condition)
        V_Assert::RaiseAndBreak(expression, V_THIS_FILE, line, u"");
}

// The one body of the seven totals.
uint32_t GetTableTotal(const char16_t* table, const char16_t* missingAssertion, int32_t line)
{
    Check(V_ToolResource::IsInitialized(), u"V_ToolResource::IsInitialized()", line);
    V_String name;
    name = table;
    const uint32_t tableIndex = V_ToolResource::GetTableIndex(name);
    if (tableIndex == V_MAX_ULONG)
    {
        Check(false, missingAssertion, line);
        return 0;
    }
    uint32_t total = 0;
    if (!V_ToolResource::GetEnumCount(tableIndex, total))
    {
        Check(false, u"success", line);
        return 0;
    }
    return total;
}
} // namespace

uint32_t GetTotalNumberOfMaterials()
{
    return GetTableTotal(u"Materials", u"materialsTableIndex != V_MAX_ULONG", __LINE__);
}

uint32_t GetTotalNumberOfTextures()
{
    return GetTableTotal(u"Textures", u"textureTableIndex != V_MAX_ULONG", __LINE__);
}

uint32_t GetTotalNumberOfEffects()
{
    return GetTableTotal(u"Effects", u"effectsTableIndex != V_MAX_ULONG", __LINE__);
}

uint32_t GetTotalNumberOfUVAs()
{
    return GetTableTotal(u"UVAs", u"uvaTableIndex != V_MAX_ULONG", __LINE__);
}

uint32_t GetTotalNumberOfTextureAnimations()
{
    return GetTableTotal(u"TextureAnimations", u"textureAnimTableIndex != V_MAX_ULONG", __LINE__);
}

uint32_t GetTotalNumberOfSoundEvents()
{
    return GetTableTotal(u"SoundEvents", u"soundEventTableIndex != V_MAX_ULONG", __LINE__);
}

uint32_t GetTotalNumberOfShaderEffects()
{
    return GetTableTotal(u"ShaderEffects", u"shaderEffectsTableIndex != V_MAX_ULONG", __LINE__);
}

MedResourceTotals MedResourceSizing::SizeManagers()
{
    MedResourceTotals totals;
    totals.m_Materials = GetTotalNumberOfMaterials();
    Check(totals.m_Materials > 0, u"totalNumberOfMaterials > 0", __LINE__);
    SizeMaterials(totals.m_Materials);

    totals.m_Textures = GetTotalNumberOfTextures();
    Check(totals.m_Textures > 0, u"totalNumberOfTextures > 0", __LINE__);
    SizeTextures(totals.m_Textures);

    totals.m_Effects = GetTotalNumberOfEffects();
    Check(totals.m_Effects > 0, u"totalNumberOfEffects > 0", __LINE__);
    SizeEffects(totals.m_Effects);

    totals.m_UVAs = GetTotalNumberOfUVAs();
    Check(totals.m_UVAs > 0, u"totalNumberOfUVAs > 0", __LINE__);
    SizeUVAnimations(totals.m_UVAs);

    totals.m_TextureAnimations = GetTotalNumberOfTextureAnimations();
    Check(totals.m_TextureAnimations > 0, u"totalNumberOfTextureAnimations > 0", __LINE__);
    SizeTextureAnimations(totals.m_TextureAnimations);

    totals.m_SoundEvents = GetTotalNumberOfSoundEvents();
    Check(totals.m_SoundEvents > 0, u"totalNumberOfSoundEvents > 0", __LINE__);
    SizeSoundEvents(totals.m_SoundEvents);

    // Shader effects are optional: an empty table is no error.
    totals.m_ShaderEffects = GetTotalNumberOfShaderEffects();
    SizeShaderEffects(totals.m_ShaderEffects);
    return totals;
}

// The shared material resources: one per Materials row, read from the Materials archive.
void MedResourceSizing::SizeMaterials(uint32_t total)
{
    V_MaterialResourceManager::Initialize(total, total, V_File::GetArchive(g_hMaterialsArchive));
}

// The texture manager: a pool of total textures over total resource IDs on the Textures archive.
void MedResourceSizing::SizeTextures(uint32_t total)
{
    V_TextureManager::Init(total, total, g_hTexturesArchive);
}

void MedResourceSizing::SizeEffects(uint32_t total)
{
    V_EffectDataManager::Initialize(total, total, V_File::GetArchive(g_hEffectsArchive));
}

void MedResourceSizing::SizeUVAnimations(uint32_t total)
{
    V_UVAnimationDataManager::Initialize(total, total, V_File::GetArchive(g_hUVAsArchive));
}

void MedResourceSizing::SizeTextureAnimations(uint32_t total)
{
    V_TextureAnimationDataManager::Initialize(total, total, V_File::GetArchive(g_hTextureAnimationsArchive));
}

// Every sound event is loaded at once from the SoundEvents archive.
void MedResourceSizing::SizeSoundEvents(uint32_t total)
{
    V_SoundEventDataManager::Init(total, total, g_hSoundEventsArchive);
}

// V_ShaderEffectManager: its earlier state shut down (Init kills it first), then initialised for total shader
// effects on the ShaderEffects archive with kNumShaderEffectLODLevels levels of detail.
void MedResourceSizing::SizeShaderEffects(uint32_t total)
{
    V_ShaderEffectManager::Init(total, total, V_File::GetArchive(g_hShaderEffectsArchive), kNumShaderEffectLODLevels);
}

void MedResourceSizing::ShutdownUVAnimations()
{
    V_UVAnimationDataManager::Kill();
}

// What SizeManagers sized, released again; the rasterizer's shutdown releases textures and materials once more, which
// does nothing to an empty manager. The UV animations stay until the archives close: effects still drawn while the
// document goes may hold them.
void MedResourceSizing::ReleaseManagers()
{
    V_EffectDataManager::Kill();
    V_TextureAnimationDataManager::Kill();
    V_MaterialResourceManager::Kill();
    V_TextureManager::Kill();
    V_SoundEventDataManager::Shutdown();
    V_ShaderEffectManager::Kill();
}
