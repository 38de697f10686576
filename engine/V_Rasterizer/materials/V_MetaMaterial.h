#pragma once
// The engine's multi-pass fixed-function material: one set of material colours, a pool of named textures and a pool
// of named constant colours shared by all passes, and levels of detail holding alternative methods, each the passes
// that draw one batch on some hardware. Selecting picks passes the device can run; applying sends one pass through
// the material state cache. Stored in its own file (V_MetaMaterialIO.cpp).

#include "V_Rasterizer/materials/V_Material.h"
#include "V_Rasterizer/materials/V_MetaMaterialLOD.h"
#include "V_Standard/files/V_File.h"
#include "V_Standard/math/V_Color.h"
#include "V_Standard/text/V_String.h"

#include <cstdint>

struct V_MetaMaterialTexturePoolItem
{
    HVTEXTURE Texture = nullptr;
    V_String Name;
};

struct V_MetaMaterialConstantColorPoolItem
{
    V_Color Color = V_Color(0u);
    V_String Name;
};

struct V_MetaMaterialSelectedPass
{
    uint32_t LOD;
    uint32_t Method;
    uint32_t Pass;
};

class V_MetaMaterial
{
public:
    V_MetaMaterial();
    ~V_MetaMaterial();
    V_MetaMaterial(const V_MetaMaterial& other);
    V_MetaMaterial& operator=(const V_MetaMaterial& other);
    // Colours, texture handles, constant colours and every pass; pool names are not compared.
    bool operator==(const V_MetaMaterial& other) const;
    bool operator!=(const V_MetaMaterial& other) const { return !(*this == other); }

    // Empty pools, no levels of detail, no selection, default colours. Texture references are not released.
    void Clear();
    // Cleared, then one level of detail with one method of one pass.
    bool Initialize();

    // The tree. Out-of-range indices are refused (-1, false or null); the last level, method or pass stays.
    int32_t AddLOD();
    bool RemoveLOD(uint32_t lod);
    int32_t AddMethod(uint32_t lod);
    bool RemoveMethod(uint32_t lod, uint32_t method);
    int32_t AddPass(uint32_t lod, uint32_t method);
    bool RemovePass(uint32_t lod, uint32_t method, uint32_t pass);
    V_MetaMaterialLOD* GetLOD(uint32_t lod) const;
    V_MetaMaterialMethod* GetMethod(uint32_t lod, uint32_t method) const;
    V_MetaMaterialPass* GetPass(uint32_t lod, uint32_t method, uint32_t pass) const;
    uint32_t GetNumLODs() const { return m_NumLODs; }

    // The texture pool. Removing an item takes it from every sampler (-1) and moves later indices down by one.
    int32_t AddTexture(HVTEXTURE hTexture, const V_String& name);
    int32_t AddInvalidTexture();
    bool RemoveTexture(uint32_t index);
    HVTEXTURE GetTexture(uint32_t index) const;
    bool SetTexture(uint32_t index, HVTEXTURE hTexture);
    // -1 out of range or for an empty slot.
    int32_t GetTextureResourceID(uint32_t index) const;
    const V_String* GetTextureName(uint32_t index) const;
    bool SetTextureName(uint32_t index, const V_String& name);
    uint32_t GetNumTextures() const { return m_NumTextures; }

    // The constant-colour pool; removing renumbers the stages' colour indices the same way.
    int32_t AddConstantColor(V_Color color, const V_String& name);
    int32_t AddDefaultConstantColor();
    bool RemoveConstantColor(uint32_t index);
    // 0 out of range.
    V_Color GetConstantColor(uint32_t index) const;
    bool SetConstantColor(uint32_t index, V_Color color);
    const V_String* GetConstantColorName(uint32_t index) const;
    bool SetConstantColorName(uint32_t index, const V_String& name);
    uint32_t GetNumConstantColors() const { return m_NumConstantColors; }

    // Selection: the new passes replace the old ones only when they exist and the device can run them.
    bool SelectPass(uint32_t lod, uint32_t method, uint32_t pass);
    bool SelectMethod(uint32_t lod, uint32_t method);
    bool SelectLOD(uint32_t lod);
    bool SelectFirstSupported();
    uint32_t GetNumSelectedPasses() const { return m_NumSelectedPasses; }
    const V_MetaMaterialSelectedPass* GetSelectedPasses() const { return m_pSelectedPasses; }

    // Applying through the material state cache: the first selected pass, or a given one.
    void Apply() const;
    void ApplyPass(const V_MetaMaterialPass* pPass) const;
    // Clears this meta-material and brings every texture stage into a known state; for the manager's start-up.
    void ResetDeviceStates();

    // The file (V_MetaMaterialIO.cpp). Reading refuses versions other than 100, short files and counts past the
    // editing limits, and leaves the meta-material as it was; the textures a failed read loaded are given back.
    bool Write(V_File& file) const;
    bool SaveToFile(const char16_t* path) const;
    bool Read(V_File& file);
    bool LoadFromFile(const char16_t* path, V_ArkHandle hArchive = nullptr);
    bool LoadFromArchive(uint32_t resourceID, V_ArkHandle hMetaMaterialArchive);
    // Gives back the texture references of the pool (those a load took) and empties its slots.
    void ReleaseTextures();

    V_ColorFloat m_Diffuse;
    V_ColorFloat m_Specular;
    V_ColorFloat m_Ambient;
    V_ColorFloat m_Emissive;
    float m_Power = 0.0f;
    DWORD m_DiffuseSource = 0;
    DWORD m_SpecularSource = 0;
    DWORD m_AmbientSource = 0;
    DWORD m_EmissiveSource = 0;

private:
    static bool FitsDevice(uint32_t stageCount, uint32_t highestUsedSampler);
    bool Select(uint32_t lod, uint32_t method);
    void SetSelection(uint32_t lod, uint32_t method, uint32_t firstPass, uint32_t passCount);
    void BindSamplerTexture(const V_MetaMaterialPass& pass, uint32_t sampler) const;
    bool ReadBody(V_File& file);
    template <typename Visit> void ForEachPass(Visit visit)
    {
        for (uint32_t l = 0; l < m_NumLODs; ++l)
        {
            for (uint32_t m = 0; m < m_pLODs[l].GetNumMethods(); ++m)
            {
                const V_MetaMaterialMethod* pMethod = m_pLODs[l].GetMethod(m);
                for (uint32_t p = 0; p < pMethod->GetNumPasses(); ++p)
                    visit(*pMethod->GetPass(p));
            }
        }
    }

    V_MetaMaterialTexturePoolItem* m_pTexturePool = nullptr;
    uint32_t m_NumTextures = 0;
    V_MetaMaterialConstantColorPoolItem* m_pConstantColorPool = nullptr;
    uint32_t m_NumConstantColors = 0;
    V_MetaMaterialLOD* m_pLODs = nullptr;
    uint32_t m_NumLODs = 0;
    V_MetaMaterialSelectedPass* m_pSelectedPasses = nullptr;
    uint32_t m_NumSelectedPasses = 0;
};
