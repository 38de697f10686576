/*
 * Holds one pass as three arrays, of texture stages, samplers and texture coordinate records, and
 * edits them within fixed limits. Adding grows an array by one and writes a default record into
 * the new slot, while copying and file reading replace whole arrays through the Set functions.
 * Stages and samplers refer to the meta-material's shared pools by index, with -1 for none, so
 * removing a pool item has to be followed by renumbering here.
 */
#include "V_Rasterizer/materials/V_MetaMaterialPass.h"

#include "V_Rasterizer/V_Rasterizer.h"

#include <cstring>

namespace
{
// The operations that mix colour with alpha or bump the texture coordinates: they have no alpha form.
constexpr DWORD kFirstColourOnlyOp = 18;
// Both ends of the range are refused by SetAlphaOp.
constexpr DWORD kLastColourOnlyOp = 23;

// Comparing bytes works for stages and texture coordinates because they consist of 32-bit words
// with no padding between them. The zero count is handled first, as the pointers may then be null,
// which memcmp does not allow.
template <typename T> bool SameWords(const T* a, const T* b, uint32_t count)
{
    return count == 0 || std::memcmp(a, b, sizeof(T) * count) == 0;
}

// Compared field by field, not as bytes, so that padding cannot matter and MipMapLodBias compares
// as a number: 0.0 equals -0.0.
bool SameSampler(const V_MetaMaterialSampler& a, const V_MetaMaterialSampler& b)
{
    return a.TextureIndex == b.TextureIndex && a.AddressU == b.AddressU && a.AddressV == b.AddressV &&
           a.AddressW == b.AddressW && a.BorderColor == b.BorderColor && a.MagFilter == b.MagFilter &&
           a.MinFilter == b.MinFilter && a.MipFilter == b.MipFilter && a.MipMapLodBias == b.MipMapLodBias &&
           a.MaxMipLevel == b.MaxMipLevel && a.MaxAnisotropy == b.MaxAnisotropy && a.SRGBTexture == b.SRGBTexture &&
           a.ElementIndex == b.ElementIndex && a.DMapOffset == b.DMapOffset;
}

// An index into a pool after the item at removed has gone: that item's users lose it, later ones move down.
template <typename T> void Renumber(T& index, int32_t removed)
{
    // With item 2 removed, index 2 becomes -1, 3 becomes 2, and 1 stays. The comparison is signed
    // so that an index of -1 stays -1 and is not taken for a large number to be moved down.
    if (static_cast<int32_t>(index) == removed)
        index = static_cast<T>(-1);
    else if (static_cast<int32_t>(index) > removed)
        index = static_cast<T>(static_cast<int32_t>(index) - 1);
}
} // namespace

// The first stage modulates and later ones are disabled. In fixed-function texturing a disabled
// colour operation ends the chain, so an added stage has no effect until it is given an operation.
V_MetaMaterialStage V_MetaMaterialPass::DefaultStage(bool isFirst)
{
    const DWORD op = isFirst ? D3DTOP_MODULATE : D3DTOP_DISABLE;
    return {op, op, 0, 0, 0, 0, 0, 0, D3DTA_CURRENT, 0, 0, -1};
}

V_MetaMaterialSampler V_MetaMaterialPass::DefaultSampler()
{
    // An index of -1 leaves the sampler without a texture, so a new sampler does not count in
    // GetHighestUsedSampler.
    return {-1,
            D3DTADDRESS_WRAP,
            D3DTADDRESS_WRAP,
            D3DTADDRESS_WRAP,
            V_COLOR_BLACK.GetPacked(),
            D3DTEXF_LINEAR,
            D3DTEXF_LINEAR,
            D3DTEXF_LINEAR,
            0.0f,
            0,
            1,
            false,
            0,
            0};
}

// A new pass has two stages, two samplers and one texture coordinate record; AddStage makes the
// first stage modulate and the second disabled.
V_MetaMaterialPass::V_MetaMaterialPass()
{
    AddStage();
    AddSampler();
    AddStage();
    AddSampler();
    AddTexCoord();
}

V_MetaMaterialPass::~V_MetaMaterialPass()
{
    Free();
}

V_MetaMaterialPass::V_MetaMaterialPass(const V_MetaMaterialPass& other)
{
    CopyFrom(other);
}

V_MetaMaterialPass& V_MetaMaterialPass::operator=(const V_MetaMaterialPass& other)
{
    if (this != &other)
        CopyFrom(other);
    return *this;
}

// Does not check for self-copy; the assignment operator does that before calling.
void V_MetaMaterialPass::CopyFrom(const V_MetaMaterialPass& other)
{
    SetStages(other.m_pStages, other.m_NumStages);
    SetSamplers(other.m_pSamplers, other.m_NumSamplers);
    SetTexCoords(other.m_pTexCoords, other.m_NumTexCoords);
}

void V_MetaMaterialPass::Free()
{
    V_FreeArray(m_pStages);
    V_FreeArray(m_pSamplers);
    V_FreeArray(m_pTexCoords);
    m_NumStages = m_NumSamplers = m_NumTexCoords = 0;
}

bool V_MetaMaterialPass::operator==(const V_MetaMaterialPass& o) const
{
    // Equal counts are settled first, because the comparisons below use this pass's counts to read
    // both sides.
    if (m_NumStages != o.m_NumStages || m_NumSamplers != o.m_NumSamplers || m_NumTexCoords != o.m_NumTexCoords)
        return false;
    if (!SameWords(m_pStages, o.m_pStages, m_NumStages) || !SameWords(m_pTexCoords, o.m_pTexCoords, m_NumTexCoords))
        return false;
    for (uint32_t i = 0; i < m_NumSamplers; ++i)
    {
        if (!SameSampler(m_pSamplers[i], o.m_pSamplers[i]))
            return false;
    }
    return true;
}

int32_t V_MetaMaterialPass::AddStage()
{
    if (m_NumStages >= V_META_MATERIAL_MAX_STAGES)
        return -1;
    const uint32_t index = m_NumStages;
    V_MetaMaterialResize(m_pStages, m_NumStages, index + 1, V_THIS_FILE, __LINE__);
    // The choice goes by index, so a stage added after all were removed is again a modulating
    // first stage.
    m_pStages[index] = DefaultStage(index == 0);
    return static_cast<int32_t>(index);
}

int32_t V_MetaMaterialPass::AddSampler()
{
    if (m_NumSamplers >= V_META_MATERIAL_MAX_SAMPLERS)
        return -1;
    const uint32_t index = m_NumSamplers;
    V_MetaMaterialResize(m_pSamplers, m_NumSamplers, index + 1, V_THIS_FILE, __LINE__);
    m_pSamplers[index] = DefaultSampler();
    return static_cast<int32_t>(index);
}

int32_t V_MetaMaterialPass::AddTexCoord()
{
    if (m_NumTexCoords >= V_META_MATERIAL_MAX_TEXCOORDS)
        return -1;
    const uint32_t index = m_NumTexCoords;
    V_MetaMaterialResize(m_pTexCoords, m_NumTexCoords, index + 1, V_THIS_FILE, __LINE__);
    m_pTexCoords[index] = {0, 0};
    return static_cast<int32_t>(index);
}

// Only the last stage can go, so the indices of the others hold. The array may become empty,
// unlike the texture coordinates, which keep at least one record.
void V_MetaMaterialPass::RemoveLastStage()
{
    if (m_NumStages > 0)
        V_MetaMaterialResize(m_pStages, m_NumStages, m_NumStages - 1, V_THIS_FILE, __LINE__);
}

void V_MetaMaterialPass::RemoveLastSampler()
{
    if (m_NumSamplers > 0)
        V_MetaMaterialResize(m_pSamplers, m_NumSamplers, m_NumSamplers - 1, V_THIS_FILE, __LINE__);
}

void V_MetaMaterialPass::RemoveLastTexCoord()
{
    if (m_NumTexCoords <= 1)
        return;
    V_MetaMaterialResize(m_pTexCoords, m_NumTexCoords, m_NumTexCoords - 1, V_THIS_FILE, __LINE__);
    // Stages must not point past the remaining records: going from three to two, a stage using
    // index 2 is moved to 1. The count has already been lowered by the resize.
    for (uint32_t i = 0; i < m_NumStages; ++i)
        m_pStages[i].TexCoordIndex = std::min<DWORD>(m_pStages[i].TexCoordIndex, m_NumTexCoords - 1);
}

// Gaps count: with textures on samplers 0 and 3 the result is 3. It is also 0 when no sampler has
// a texture.
uint32_t V_MetaMaterialPass::GetHighestUsedSampler() const
{
    uint32_t highest = 0;
    for (uint32_t i = 0; i < m_NumSamplers; ++i)
    {
        if (m_pSamplers[i].TextureIndex != -1)
            highest = i;
    }
    return highest;
}

bool V_MetaMaterialPass::SetAlphaOp(uint32_t i, DWORD op)
{
    // The stage keeps its old operation when the new one is refused; 17 and 24 pass this test, 18
    // to 23 do not.
    if (op >= kFirstColourOnlyOp && op <= kLastColourOnlyOp)
        return false;
    return SetStage(i, &V_MetaMaterialStage::AlphaOp, op);
}

bool V_MetaMaterialPass::SetResultArg(uint32_t i, DWORD arg)
{
    // A stage can write its result only to the current or the temporary register.
    if (arg != D3DTA_CURRENT && arg != D3DTA_TEMP)
        return false;
    return SetStage(i, &V_MetaMaterialStage::ResultArg, arg);
}

bool V_MetaMaterialPass::SetMaxAnisotropy(uint32_t i, DWORD anisotropy)
{
    // Without a device the most is unknown; 1 is always possible.
    const DWORD most = std::max<DWORD>(V_Rasterizer::GetMaxAnisotropy(), 1);
    // Out-of-range values are adjusted, not refused: if the device allows 16, then 0 becomes 1, 8
    // stays and 32 becomes 16.
    const DWORD value = anisotropy == 0 ? 1 : (anisotropy > most ? most : anisotropy);
    return SetSampler(i, &V_MetaMaterialSampler::MaxAnisotropy, value);
}

// Takes the count as given, without testing it against the editing limit; ReadPass does that
// before calling.
void V_MetaMaterialPass::SetStages(const V_MetaMaterialStage* pStages, uint32_t count)
{
    V_MetaMaterialAssign(m_pStages, m_NumStages, pStages, count, V_THIS_FILE, __LINE__);
}

void V_MetaMaterialPass::SetSamplers(const V_MetaMaterialSampler* pSamplers, uint32_t count)
{
    V_MetaMaterialAssign(m_pSamplers, m_NumSamplers, pSamplers, count, V_THIS_FILE, __LINE__);
}

void V_MetaMaterialPass::SetTexCoords(const V_MetaMaterialTexCoord* pTexCoords, uint32_t count)
{
    V_MetaMaterialAssign(m_pTexCoords, m_NumTexCoords, pTexCoords, count, V_THIS_FILE, __LINE__);
}

// Has to run once for each removed pool item on every pass that shares the pool; a second run
// would move the later indices down again.
void V_MetaMaterialPass::RenumberTextureIndex(int32_t removed)
{
    for (uint32_t i = 0; i < m_NumSamplers; ++i)
        Renumber(m_pSamplers[i].TextureIndex, removed);
}

// The same rule for the constant-colour pool, whose indices are held by the stages and not by the
// samplers.
void V_MetaMaterialPass::RenumberConstantColorIndex(int32_t removed)
{
    for (uint32_t i = 0; i < m_NumStages; ++i)
        Renumber(m_pStages[i].ConstantColorIndex, removed);
}
