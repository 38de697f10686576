/*
 * Holds a material as a tree of LODs, methods and passes, beside pools of textures and constant
 * colours that the passes name by index. Removing a pool item therefore also renumbers the passes.
 * Selecting checks a pass or a whole method against the device's limits and records the chosen
 * passes by index; Apply then sends the first of them to the device through the state cache of
 * V_Material. That cache is shared with ordinary materials, so states set here have to go through
 * it. Texture references are given back by ReleaseTextures, not by Clear or the destructor.
 */
#include "V_Rasterizer/materials/V_MetaMaterial.h"

#include "V_Rasterizer/V_Rasterizer.h"
#include "V_Rasterizer/materials/V_ShaderEffectManager.h"
#include "V_Rasterizer/textures/V_Texture.h"
#include "V_Rasterizer/textures/V_TextureManager.h"
#include "V_Standard/system/V_Assert.h"

namespace
{
// Grows the array by one and returns the new item's index. The resize may replace the array, so
// pointers got earlier from GetLOD, GetMethod or GetPass must not be kept across an addition.
template <typename T> int32_t Append(T*& pArray, uint32_t& count, T item)
{
    // Taken before the resize, which updates count.
    const uint32_t index = count;
    V_MetaMaterialResize(pArray, count, index + 1, V_THIS_FILE, __LINE__);
    pArray[index] = std::move(item);
    return static_cast<int32_t>(index);
}

// Sampler states as the material cache takes them; the texture is bound on its own.
V_MaterialSampler DeviceSampler(const V_MetaMaterialSampler& s)
{
    return {nullptr,     s.AddressU,      s.AddressV,    s.AddressW,      s.BorderColor, s.MagFilter,    s.MinFilter,
            s.MipFilter, s.MipMapLodBias, s.MaxMipLevel, s.MaxAnisotropy, s.SRGBTexture, s.ElementIndex, s.DMapOffset};
}
} // namespace

// Clear frees whatever the pointers hold, so they must already be null from their declarations
// when a constructor gets here. The same goes for the copy constructor, whose assignment also
// begins with Clear.
V_MetaMaterial::V_MetaMaterial()
{
    Clear();
}

V_MetaMaterial::~V_MetaMaterial()
{
    Clear();
}

V_MetaMaterial::V_MetaMaterial(const V_MetaMaterial& other)
{
    *this = other;
}

V_MetaMaterial& V_MetaMaterial::operator=(const V_MetaMaterial& other)
{
    // Clear would otherwise empty the very arrays that are about to be copied.
    if (this == &other)
        return *this;
    Clear();
    V_CopyMaterialColors(*this, other);
    V_MetaMaterialAssign(m_pTexturePool, m_NumTextures, other.m_pTexturePool, other.m_NumTextures, V_THIS_FILE,
                         __LINE__);
    V_MetaMaterialAssign(m_pConstantColorPool, m_NumConstantColors, other.m_pConstantColorPool,
                         other.m_NumConstantColors, V_THIS_FILE, __LINE__);
    V_MetaMaterialAssign(m_pLODs, m_NumLODs, other.m_pLODs, other.m_NumLODs, V_THIS_FILE, __LINE__);
    // The selection can be copied as it is, because it names passes by index and not by address.
    V_MetaMaterialAssign(m_pSelectedPasses, m_NumSelectedPasses, other.m_pSelectedPasses, other.m_NumSelectedPasses,
                         V_THIS_FILE, __LINE__);
    return *this;
}

// Compares colours, pools and passes in order, so the same textures in another order make two
// materials unequal. Pool names and the current selection are left out: materials that differ only
// there are equal.
bool V_MetaMaterial::operator==(const V_MetaMaterial& o) const
{
    if (!V_SameMaterialColors(*this, o))
        return false;
    if (m_NumTextures != o.m_NumTextures || m_NumConstantColors != o.m_NumConstantColors || m_NumLODs != o.m_NumLODs)
        return false;
    for (uint32_t i = 0; i < m_NumTextures; ++i)
    {
        // Textures are compared by handle, not by content.
        if (m_pTexturePool[i].Texture != o.m_pTexturePool[i].Texture)
            return false;
    }
    for (uint32_t i = 0; i < m_NumConstantColors; ++i)
    {
        if (m_pConstantColorPool[i].Color.GetPacked() != o.m_pConstantColorPool[i].Color.GetPacked())
            return false;
    }
    for (uint32_t l = 0; l < m_NumLODs; ++l)
    {
        const V_MetaMaterialLOD& a = m_pLODs[l];
        const V_MetaMaterialLOD& b = o.m_pLODs[l];
        // The counts are compared at each level before going down, which keeps every index used on
        // b valid.
        if (a.GetNumMethods() != b.GetNumMethods())
            return false;
        for (uint32_t m = 0; m < a.GetNumMethods(); ++m)
        {
            const V_MetaMaterialMethod& ma = *a.GetMethod(m);
            const V_MetaMaterialMethod& mb = *b.GetMethod(m);
            if (ma.GetNumPasses() != mb.GetNumPasses())
                return false;
            for (uint32_t p = 0; p < ma.GetNumPasses(); ++p)
            {
                if (*ma.GetPass(p) != *mb.GetPass(p))
                    return false;
            }
        }
    }
    return true;
}

// Also drops the selection, so Apply does nothing until a pass is selected again. The texture pool
// is freed without a call to ReleaseTexture; an owner of references calls ReleaseTextures first.
void V_MetaMaterial::Clear()
{
    V_FreeArray(m_pLODs);
    V_FreeArray(m_pTexturePool);
    V_FreeArray(m_pConstantColorPool);
    V_FreeArray(m_pSelectedPasses);
    m_NumLODs = m_NumTextures = m_NumConstantColors = m_NumSelectedPasses = 0;
    V_SetDefaultMaterialColors(*this);
}

// Leaves one LOD, where Clear and the constructor leave none.
bool V_MetaMaterial::Initialize()
{
    Clear();
    AddLOD();
    return true;
}

int32_t V_MetaMaterial::AddLOD()
{
    return Append(m_pLODs, m_NumLODs, V_MetaMaterialLOD());
}

bool V_MetaMaterial::RemoveLOD(uint32_t lod)
{
    return V_MetaMaterialRemoveAt(m_pLODs, m_NumLODs, lod, 1, V_THIS_FILE, __LINE__);
}

int32_t V_MetaMaterial::AddMethod(uint32_t lod)
{
    // A missing parent gives -1 here, an index no item can have, and false or null in the
    // functions that remove or look up.
    V_MetaMaterialLOD* pLOD = GetLOD(lod);
    return pLOD != nullptr ? pLOD->AddMethod() : -1;
}

bool V_MetaMaterial::RemoveMethod(uint32_t lod, uint32_t method)
{
    V_MetaMaterialLOD* pLOD = GetLOD(lod);
    return pLOD != nullptr && pLOD->RemoveMethod(method);
}

int32_t V_MetaMaterial::AddPass(uint32_t lod, uint32_t method)
{
    V_MetaMaterialMethod* pMethod = GetMethod(lod, method);
    return pMethod != nullptr ? pMethod->AddPass() : -1;
}

bool V_MetaMaterial::RemovePass(uint32_t lod, uint32_t method, uint32_t pass)
{
    V_MetaMaterialMethod* pMethod = GetMethod(lod, method);
    return pMethod != nullptr && pMethod->RemovePass(pass);
}

// The lookups of methods and passes all go through here, so an index out of range at any level
// ends as null. Although const, it hands out a pointer through which the LOD can be changed.
V_MetaMaterialLOD* V_MetaMaterial::GetLOD(uint32_t lod) const
{
    return lod < m_NumLODs ? &m_pLODs[lod] : nullptr;
}

V_MetaMaterialMethod* V_MetaMaterial::GetMethod(uint32_t lod, uint32_t method) const
{
    const V_MetaMaterialLOD* pLOD = GetLOD(lod);
    return pLOD != nullptr ? pLOD->GetMethod(method) : nullptr;
}

V_MetaMaterialPass* V_MetaMaterial::GetPass(uint32_t lod, uint32_t method, uint32_t pass) const
{
    const V_MetaMaterialMethod* pMethod = GetMethod(lod, method);
    return pMethod != nullptr ? pMethod->GetPass(pass) : nullptr;
}

int32_t V_MetaMaterial::AddTexture(HVTEXTURE hTexture, const V_String& name)
{
    return Append(m_pTexturePool, m_NumTextures, V_MetaMaterialTexturePoolItem{hTexture, name});
}

int32_t V_MetaMaterial::AddInvalidTexture()
{
    return AddTexture(nullptr, V_String(u"Invalid Texture"));
}

bool V_MetaMaterial::RemoveTexture(uint32_t index)
{
    // The item goes first, so an index that is refused leaves the passes untouched. Items behind
    // the removed one take lower indices: with item 2 gone, the former item 3 is found at 2, and a
    // sampler that named 3 has to follow.
    if (!V_MetaMaterialRemoveAt(m_pTexturePool, m_NumTextures, index, 0, V_THIS_FILE, __LINE__))
        return false;
    // Every sampler lets go of the item, the last one too, so that a later item never takes its place unasked.
    ForEachPass([index](V_MetaMaterialPass& pass) { pass.RenumberTextureIndex(static_cast<int32_t>(index)); });
    return true;
}

HVTEXTURE V_MetaMaterial::GetTexture(uint32_t index) const
{
    return index < m_NumTextures ? m_pTexturePool[index].Texture : nullptr;
}

// Replaces the handle alone; the name stays, the former texture is not released here, and passes
// that name this index use the new texture from then on.
bool V_MetaMaterial::SetTexture(uint32_t index, HVTEXTURE hTexture)
{
    if (index >= m_NumTextures)
        return false;
    m_pTexturePool[index].Texture = hTexture;
    return true;
}

int32_t V_MetaMaterial::GetTextureResourceID(uint32_t index) const
{
    const V_Texture* texture = V_TextureManager::GetTexture(GetTexture(index));
    // -1 stands for no texture, which covers an index outside the pool as well as a handle the
    // manager finds nothing for.
    return texture != nullptr ? static_cast<int32_t>(texture->GetResourceID()) : -1;
}

const V_String* V_MetaMaterial::GetTextureName(uint32_t index) const
{
    return index < m_NumTextures ? &m_pTexturePool[index].Name : nullptr;
}

bool V_MetaMaterial::SetTextureName(uint32_t index, const V_String& name)
{
    if (index >= m_NumTextures)
        return false;
    m_pTexturePool[index].Name = name;
    return true;
}

int32_t V_MetaMaterial::AddConstantColor(V_Color color, const V_String& name)
{
    return Append(m_pConstantColorPool, m_NumConstantColors, V_MetaMaterialConstantColorPoolItem{color, name});
}

int32_t V_MetaMaterial::AddDefaultConstantColor()
{
    return AddConstantColor(V_COLOR_BLACK, V_String(u"Default Black"));
}

bool V_MetaMaterial::RemoveConstantColor(uint32_t index)
{
    if (!V_MetaMaterialRemoveAt(m_pConstantColorPool, m_NumConstantColors, index, 0, V_THIS_FILE, __LINE__))
        return false;
    // Stages name colours by index just as samplers name textures, so they need the same
    // renumbering after a removal.
    ForEachPass([index](V_MetaMaterialPass& pass) { pass.RenumberConstantColorIndex(static_cast<int32_t>(index)); });
    return true;
}

V_Color V_MetaMaterial::GetConstantColor(uint32_t index) const
{
    // An index out of range gives the packed value 0, which a stored colour may also have;
    // GetConstantColorName returns null for such an index and tells the two apart.
    return index < m_NumConstantColors ? m_pConstantColorPool[index].Color : V_Color(0u);
}

bool V_MetaMaterial::SetConstantColor(uint32_t index, V_Color color)
{
    if (index >= m_NumConstantColors)
        return false;
    m_pConstantColorPool[index].Color = color;
    return true;
}

const V_String* V_MetaMaterial::GetConstantColorName(uint32_t index) const
{
    return index < m_NumConstantColors ? &m_pConstantColorPool[index].Name : nullptr;
}

bool V_MetaMaterial::SetConstantColorName(uint32_t index, const V_String& name)
{
    if (index >= m_NumConstantColors)
        return false;
    m_pConstantColorPool[index].Name = name;
    return true;
}

// One value is a count and the other an index, hence the two comparisons: on a device with 8 of
// each, 8 stages fit and sampler 7 fits, but sampler 8 does not.
bool V_MetaMaterial::FitsDevice(uint32_t stageCount, uint32_t highestUsedSampler)
{
    return stageCount <= V_Rasterizer::GetMaxTextureBlendStages() &&
           highestUsedSampler < V_Rasterizer::GetMaxSimultaneousTextures();
}

void V_MetaMaterial::SetSelection(uint32_t lod, uint32_t method, uint32_t firstPass, uint32_t passCount)
{
    // The array is freed and the count zeroed before the resize, so the resize has no old items to
    // carry over.
    V_FreeArray(m_pSelectedPasses);
    m_NumSelectedPasses = 0;
    V_MetaMaterialResize(m_pSelectedPasses, m_NumSelectedPasses, passCount, V_THIS_FILE, __LINE__);
    // A first pass of 2 and a count of 3 select passes 2, 3 and 4.
    for (uint32_t i = 0; i < passCount; ++i)
        m_pSelectedPasses[i] = {lod, method, firstPass + i};
}

bool V_MetaMaterial::SelectPass(uint32_t lod, uint32_t method, uint32_t pass)
{
    const V_MetaMaterialPass* pPass = GetPass(lod, method, pass);
    // The test comes before SetSelection, so a refused pass leaves the former selection in force.
    if (pPass == nullptr || !FitsDevice(pPass->GetNumStages(), pPass->GetHighestUsedSampler()))
        return false;
    SetSelection(lod, method, pass, 1);
    return true;
}

bool V_MetaMaterial::Select(uint32_t lod, uint32_t method)
{
    const V_MetaMaterialMethod* pMethod = GetMethod(lod, method);
    // The largest stage count and the highest sampler over all passes are tested, so a method is
    // selected only if every pass fits. A method without passes is refused, since it would leave
    // nothing to apply.
    if (pMethod == nullptr || pMethod->GetNumPasses() == 0 ||
        !FitsDevice(pMethod->GetMaxStageCount(), pMethod->GetHighestUsedSampler()))
        return false;
    SetSelection(lod, method, 0, pMethod->GetNumPasses());
    return true;
}

bool V_MetaMaterial::SelectMethod(uint32_t lod, uint32_t method)
{
    return Select(lod, method);
}

bool V_MetaMaterial::SelectLOD(uint32_t lod)
{
    const V_MetaMaterialLOD* pLOD = GetLOD(lod);
    // Methods are tried in order and the first that fits wins, so their order is the order of
    // preference. A missing LOD skips the loop and gives false.
    for (uint32_t m = 0; pLOD != nullptr && m < pLOD->GetNumMethods(); ++m)
    {
        if (Select(lod, m))
            return true;
    }
    return false;
}

bool V_MetaMaterial::SelectFirstSupported()
{
    // Walks the LODs from 0 upwards: if no method of LOD 0 fits, LOD 1 is tried, and so on. When
    // nothing fits, the former selection stays.
    for (uint32_t l = 0; l < m_NumLODs; ++l)
    {
        if (SelectLOD(l))
            return true;
    }
    return false;
}

void V_MetaMaterial::Apply() const
{
    if (m_NumSelectedPasses == 0)
        return;
    const V_MetaMaterialSelectedPass& first = m_pSelectedPasses[0];
    // Looked up afresh at each call. If the pass was removed after it was selected, GetPass gives
    // null and ApplyPass returns without touching the device.
    ApplyPass(GetPass(first.LOD, first.Method, first.Pass));
}

// Sends colours, stages, samplers and wraps in that order. The pass need not belong to this
// material, but its texture and colour indices are looked up in this material's pools.
void V_MetaMaterial::ApplyPass(const V_MetaMaterialPass* pPass) const
{
    if (pPass == nullptr || V_Rasterizer::GetDirect3DDevice() == nullptr)
        return;
    // The order has to match that of the four colours in the call below.
    const DWORD sources[4] = {m_DiffuseSource, m_SpecularSource, m_AmbientSource, m_EmissiveSource};
    V_Material::ApplyColorBlock(m_Diffuse, m_Specular, m_Ambient, m_Emissive, m_Power, sources);

    const V_MetaMaterialStage* stages = pPass->GetStages();
    for (uint32_t j = 0; j < pPass->GetNumStages(); ++j)
    {
        const V_MetaMaterialStage& s = stages[j];
        V_Material::SetCachedStageState(j, D3DTSS_COLOROP, s.ColorOp);
        V_Material::SetCachedStageState(j, D3DTSS_ALPHAOP, s.AlphaOp);
        // Direct3D ends the chain at the first disabled stage, so its arguments and all later
        // stages have no effect. The test comes after the two operations, since the disabling
        // itself must reach the device.
        if (s.ColorOp == D3DTOP_DISABLE)
            break;
        V_Material::SetCachedStageState(j, D3DTSS_COLORARG1, s.ColorArg1);
        V_Material::SetCachedStageState(j, D3DTSS_COLORARG2, s.ColorArg2);
        V_Material::SetCachedStageState(j, D3DTSS_COLORARG0, s.ColorArg0);
        V_Material::SetCachedStageState(j, D3DTSS_ALPHAARG1, s.AlphaArg1);
        V_Material::SetCachedStageState(j, D3DTSS_ALPHAARG2, s.AlphaArg2);
        V_Material::SetCachedStageState(j, D3DTSS_ALPHAARG0, s.AlphaArg0);
        V_Material::SetCachedStageState(j, D3DTSS_RESULTARG, s.ResultArg);
        V_Material::SetCachedStageState(j, D3DTSS_TEXTURETRANSFORMFLAGS, s.TransformFlags);
        // A stage without a colour from the pool, marked by a negative index, leaves the device's
        // constant as it was.
        if (s.ConstantColorIndex >= 0 && static_cast<uint32_t>(s.ConstantColorIndex) < m_NumConstantColors)
            V_Material::SetCachedStageState(j, D3DTSS_CONSTANT,
                                            m_pConstantColorPool[s.ConstantColorIndex].Color.GetPacked());
    }

    const V_MetaMaterialSampler* samplers = pPass->GetSamplers();
    // Bounded by the stages as well, because the loop reads the operation of the stage with the
    // same number.
    for (uint32_t k = 0; k < pPass->GetNumSamplers() && k < pPass->GetNumStages(); ++k)
    {
        // Bound before the test for a disabled stage, so the stage that ends the chain still has
        // its texture brought up to date; those after it are not visited.
        BindSamplerTexture(*pPass, k);
        if (stages[k].ColorOp == D3DTOP_DISABLE)
            break;
        V_Material::SetCachedSamplerStates(k, DeviceSampler(samplers[k]));
    }

    for (uint32_t k = 0; k < pPass->GetNumTexCoords(); ++k)
        V_Material::SetCachedWrap(k, pPass->GetTexCoords()[k].Wrap);
}

void V_MetaMaterial::BindSamplerTexture(const V_MetaMaterialPass& pass, uint32_t sampler) const
{
    const int32_t i = pass.GetSamplers()[sampler].TextureIndex;
    // A sampler that names no pool item leaves the texture bound to it alone. To unbind one, the
    // index must name an item whose handle gives no texture, which reaches the last branch below.
    if (i < 0 || static_cast<uint32_t>(i) >= m_NumTextures)
        return;
    // This is the number of a coordinate record and is checked against the pass's count before
    // each use.
    const DWORD t = pass.GetTexCoordIndex(sampler);
    const HVTEXTURE hTexture = m_pTexturePool[i].Texture;
    IDirect3DDevice9* device = V_Rasterizer::GetDirect3DDevice();
    // The texture is recorded in the cache of V_Material first, and its answer decides whether the
    // device is called at all.
    if (!V_Material::RecordStageTexture(sampler, hTexture) || device == nullptr)
        return;
    const V_Texture* texture = V_TextureManager::GetTexture(hTexture);
    IDirect3DTexture9* flat = texture != nullptr ? texture->GetDeviceTexture() : nullptr;
    IDirect3DCubeTexture9* cube = texture != nullptr ? texture->GetDeviceCubeMap() : nullptr;
    if (flat != nullptr)
    {
        const HRESULT result = device->SetTexture(sampler, flat);
        if (FAILED(result))
            V_Rasterizer::ReportError(105, result);
        // The effect manager is told of each binding too, here and in the other two branches.
        V_ShaderEffectManager::SetSamplerTexture(sampler, flat);
    }
    else if (cube != nullptr)
    {
        const HRESULT result = device->SetTexture(sampler, cube);
        if (FAILED(result))
            V_Rasterizer::ReportError(106, result);
        V_ShaderEffectManager::SetSamplerTexture(sampler, cube);
        // A cube map takes its coordinates from the record's generation mode, or from set 0 without one.
        if (t < pass.GetNumTexCoords())
        {
            const DWORD generation = pass.GetTexCoordGeneration(t);
            // Direct3D keeps the generation mode in the upper 16 bits of this state and the
            // coordinate set in the lower ones, so they combine with an or: the reflection vector
            // mode 0x30000 with record 2 gives 0x30002.
            V_Rasterizer::SetTexCoordIndex(sampler, generation != 0 ? (generation | t) : 0, 107);
        }
        // Leaves before the common line at the end, which would replace the generation mode with
        // the plain index.
        return;
    }
    else
    {
        const HRESULT result = device->SetTexture(sampler, nullptr);
        if (FAILED(result))
            V_Rasterizer::ReportError(109, result);
        V_ShaderEffectManager::SetSamplerTexture(sampler, nullptr);
    }
    if (t < pass.GetNumTexCoords())
        V_Rasterizer::SetTexCoordIndex(sampler, t, 107);
}

// Empties this material and brings the device to a plain state by applying a pass built only for
// this call. The pass is not added to the material, which ends without any LOD.
void V_MetaMaterial::ResetDeviceStates()
{
    Clear();
    // Done before the pass is applied, so that values recorded earlier do not pass for the present
    // state of the device. Clear comes earlier still, so the colours sent are the defaults.
    V_Material::ResetStateCache();
    V_MetaMaterialStage stages[V_META_MATERIAL_MAX_STAGES];
    // With stage 0 disabled Direct3D blends no stage at all. Each stage names the coordinate set
    // of its own number.
    for (uint32_t j = 0; j < V_META_MATERIAL_MAX_STAGES; ++j)
        stages[j] = {D3DTOP_DISABLE, D3DTOP_SELECTARG1, 0, 0, 0, 0, 0, 0, D3DTA_CURRENT, j, 0, -1};
    V_MetaMaterialSampler samplers[V_META_MATERIAL_MAX_SAMPLERS];
    for (V_MetaMaterialSampler& sampler : samplers)
        sampler = V_MetaMaterialPass::DefaultSampler();
    const V_MetaMaterialTexCoord records[V_META_MATERIAL_MAX_TEXCOORDS] = {};
    V_MetaMaterialPass scratch;
    scratch.SetStages(stages, V_META_MATERIAL_MAX_STAGES);
    scratch.SetSamplers(samplers, V_META_MATERIAL_MAX_SAMPLERS);
    scratch.SetTexCoords(records, V_META_MATERIAL_MAX_TEXCOORDS);
    ApplyPass(&scratch);
}

// Gives back the references but keeps the items and their names, so the indices in the passes stay
// valid and SetTexture can fill the items again. The cleared handles keep a second call from
// releasing the same texture twice.
void V_MetaMaterial::ReleaseTextures()
{
    for (uint32_t i = 0; i < m_NumTextures; ++i)
    {
        V_TextureManager::ReleaseTexture(m_pTexturePool[i].Texture);
        m_pTexturePool[i].Texture = nullptr;
    }
}
