/*
 * Keeps the pool of loaded Direct3D effects and feeds engine state into the parameters of the
 * current one. BuildValueTable ties each parameter code it fills to the address of a live value,
 * the notification methods mark codes dirty, and UploadDataToCurrentShader sends the dirty values
 * that the current effect maps. Derived matrices and light records are rebuilt lazily, at upload,
 * when their own flags are set. All state is static, and Init must succeed before loads,
 * notifications and uploads do anything.
 */
#include "V_Rasterizer/materials/V_ShaderEffectManager.h"

#include "V_Rasterizer/V_Rasterizer.h"
#include "V_Rasterizer/scene/V_LightManager.h"
#include "V_Standard/math/V_Trig.h"
#include "V_Standard/system/V_Assert.h"

#include <cstring>

bool V_ShaderEffectManager::m_UseShaderEffects = false;
// V_MAX_ULONG stands for "not set": Kill restores it and Init refuses it as an argument.
uint32_t V_ShaderEffectManager::m_MaxLODLevels = V_MAX_ULONG;
V_ShaderMaterial V_ShaderEffectManager::m_CurrentMaterial;
bool V_ShaderEffectManager::m_IsInitialized = false;
HVSHADEREFFECT V_ShaderEffectManager::m_hCurrentShaderEffect = nullptr;
// One bit per parameter code. The array gets its size only in BuildValueTable, which is why the
// notifications test m_IsInitialized before they touch a bit.
V_BitArray V_ShaderEffectManager::m_DirtyParameters;
bool V_ShaderEffectManager::m_AreMatricesDirty = true;
bool V_ShaderEffectManager::m_AreLightsDirty = true;
// Indexed by parameter code. Entries hold addresses rather than copies, so a new value needs only
// its dirty bit to reach the effect.
V_ShaderParameterValue V_ShaderEffectManager::m_ParameterValues[V_SHADER_EFFECT_PARAMETER_TOTAL];
V_Matrix V_ShaderEffectManager::m_DerivedMatrices[10];
V_Vector V_ShaderEffectManager::m_CameraDirection;
V_ColorFloat V_ShaderEffectManager::m_AmbientColor;
V_ColorFloat V_ShaderEffectManager::m_TextureFactor;
V_Vector V_ShaderEffectManager::m_FogSettings;
int32_t V_ShaderEffectManager::m_LightCounts[3] = {};
V_ShaderLight V_ShaderEffectManager::m_ShaderLights[V_MAX_SHADER_LIGHTS];
IDirect3DBaseTexture9* V_ShaderEffectManager::m_pSamplerTextures[V_SAMPLER_STAGE_TOTAL] = {};
V_Vector V_ShaderEffectManager::m_ProjectedTextureDirection;
float V_ShaderEffectManager::m_Time = 0.0f;
float V_ShaderEffectManager::m_TimeSin = 0.0f;
float V_ShaderEffectManager::m_TimeCos = 0.0f;

namespace
{
// The derived matrices by their place in the table, codes 3 to 12.
enum Derived
{
    // An enumerator plus 3 is its parameter code: kWorldView is 0 and code 3, kWorldViewTranspose
    // is 9 and code 12. The transform notifications list these codes as plain numbers, so
    // reordering the names means changing those lists too.
    kWorldView,
    kWorldViewProjection,
    kWorldInverse,
    kWorldInverseTranspose,
    kWorldTranspose,
    kViewInverse,
    kViewInverseTranspose,
    kViewTranspose,
    kWorldViewInverseTranspose,
    kWorldViewTranspose,
};
// The light codes are marked as one inclusive run, from the three counts through the last code of
// the eighth light. The 8 in the next line has to stay equal to V_MAX_SHADER_LIGHTS, or some
// records would be left unmarked.
constexpr uint32_t kLightCodesFirst = V_SHADER_PARAMETER_DIRECTIONAL_LIGHT_COUNT;
constexpr uint32_t kLightCodesLast = V_SHADER_PARAMETER_LIGHT0 + V_SHADER_PARAMETER_LIGHT_STRIDE * 8 - 1;

// Copies the raw floats, so it relies on V_Matrix storing its elements in the same order as
// D3DMATRIX and on m being at least as large.
D3DMATRIX ToD3D(const V_Matrix& matrix)
{
    D3DMATRIX out;
    std::memcpy(&out, matrix.m, sizeof(out));
    return out;
}

// Transpose works in place, so it runs on a copy. The callers pass the renderer's own matrices and
// table entries that must stay as they are.
V_Matrix Transposed(const V_Matrix& matrix)
{
    V_Matrix out = matrix;
    out.Transpose();
    return out;
}

V_Matrix Inverted(const V_Matrix& matrix)
{
    V_Matrix out = matrix;
    out.Invert();
    return out;
}
} // namespace

// Starts from a clean state by calling Kill first, so a second Init replaces the first. A refused
// LOD count therefore leaves the manager shut down, not in its former state.
bool V_ShaderEffectManager::Init(uint32_t poolSize, uint32_t maxResourceIDs, V_Ark* pShaderEffectArchive,
                                 uint32_t maxLODLevels)
{
    Kill();
    V_ASSERT(maxLODLevels > 0);
    V_ASSERT(maxLODLevels < V_MAX_ULONG);
    // Repeats the asserted conditions as a real test, so that bad counts are refused even where an
    // assert does not stop the program.
    if (maxLODLevels == 0 || maxLODLevels == V_MAX_ULONG)
        return false;
    Pool::Initialize(maxResourceIDs, poolSize, pShaderEffectArchive);
    m_MaxLODLevels = maxLODLevels;
    BuildValueTable();
    // Set last, once the pool and the value table exist, because this flag is what lets the other
    // methods use them.
    m_IsInitialized = true;
    return true;
}

// Also runs at the start of Init, possibly before anything was set up. The current handle is
// cleared before the pool it refers to goes away. m_UseShaderEffects keeps its setting, so uploads
// test m_IsInitialized as well.
void V_ShaderEffectManager::Kill()
{
    m_hCurrentShaderEffect = nullptr;
    Pool::Kill();
    m_DirtyParameters.Release();
    m_MaxLODLevels = V_MAX_ULONG;
    m_IsInitialized = false;
}

// Connects parameter codes to their storage and marks everything dirty, so that the first upload
// sends every value the effect maps. Entries are reset first; a code that is not filled here stays
// kNone and is skipped at upload.
void V_ShaderEffectManager::BuildValueTable()
{
    m_DirtyParameters.Create(V_SHADER_EFFECT_PARAMETER_TOTAL);
    m_DirtyParameters.SetAll();
    m_AreMatricesDirty = true;
    m_AreLightsDirty = true;
    for (V_ShaderParameterValue& value : m_ParameterValues)
        value = {};
    // Stores the address only. The targets are static members or parts of them, so the pointers
    // stay valid for the whole run, and the type must match what the upload casts the pointer back
    // to.
    const auto set = [](uint32_t code, int32_t type, const void* pData) { m_ParameterValues[code] = {type, pData}; };
    using V = V_ShaderParameterValue;
    set(0, V::kMatrix, &V_Rasterizer::m_WorldMatrix);
    set(1, V::kMatrix, &V_Rasterizer::m_ViewMatrix);
    set(2, V::kMatrix, &V_Rasterizer::m_ProjectionMatrix);
    // The table position i becomes code 3 + i, the same offset the Derived names rely on.
    for (uint32_t i = 0; i < 10; ++i)
        set(3 + i, V::kMatrix, &m_DerivedMatrices[i]);
    for (uint32_t stage = 0; stage < 8; ++stage)
        set(V_SHADER_PARAMETER_TEXTURE_TRANSFORM0 + stage, V::kMatrix,
            &V_Rasterizer::m_RenderStates.m_TextureTransforms[stage]);
    set(V_SHADER_PARAMETER_CAMERA_POSITION, V::kVector, &V_Rasterizer::m_Eye);
    set(V_SHADER_PARAMETER_CAMERA_DIRECTION, V::kVector, &m_CameraDirection);
    set(23, V::kFloatColor, &m_CurrentMaterial.m_Diffuse);
    set(24, V::kFloatColor, &m_CurrentMaterial.m_Ambient);
    set(25, V::kFloatColor, &m_CurrentMaterial.m_Specular);
    set(26, V::kFloat, &m_CurrentMaterial.m_SpecularPower);
    set(V_SHADER_PARAMETER_GLOBAL_AMBIENT, V::kFloatColor, &m_AmbientColor);
    set(V_SHADER_PARAMETER_TEXTURE_FACTOR, V::kFloatColor, &m_TextureFactor);
    set(V_SHADER_PARAMETER_FOG_SETTINGS, V::kVector, &m_FogSettings);
    for (uint32_t kind = 0; kind < 3; ++kind)
        set(V_SHADER_PARAMETER_DIRECTIONAL_LIGHT_COUNT + kind, V::kLong, &m_LightCounts[kind]);
    for (uint32_t i = 0; i < V_MAX_SHADER_LIGHTS; ++i)
    {
        // Each light takes a block of V_SHADER_PARAMETER_LIGHT_STRIDE codes, of which offsets 0 to
        // 8 are filled. The stride must be at least 9, or the blocks of neighbouring lights would
        // overwrite each other.
        const uint32_t code = V_SHADER_PARAMETER_LIGHT0 + V_SHADER_PARAMETER_LIGHT_STRIDE * i;
        V_ShaderLight& light = m_ShaderLights[i];
        set(code + 0, V::kVector, &light.m_Position);
        set(code + 1, V::kVector, &light.m_Direction);
        set(code + 2, V::kFloatColor, &light.m_Diffuse);
        set(code + 3, V::kFloatColor, &light.m_Ambient);
        set(code + 4, V::kFloatColor, &light.m_Specular);
        set(code + 5, V::kFloat, &light.m_Range);
        set(code + 6, V::kVector, &light.m_Attenuation);
        set(code + 7, V::kVector, &light.m_SpotParameters);
        set(code + 8, V::kVector, &light.m_CylinderParameters);
    }
    for (uint32_t stage = 0; stage < V_SAMPLER_STAGE_TOTAL; ++stage)
        set(V_SHADER_PARAMETER_SAMPLER0 + stage, V::kTexture, &m_pSamplerTextures[stage]);
    set(V_SHADER_PARAMETER_PROJECTED_TEXTURE_DIRECTION, V::kVector, &m_ProjectedTextureDirection);
    set(V_SHADER_PARAMETER_TIME, V::kFloat, &m_Time);
    set(V_SHADER_PARAMETER_TIME + 1, V::kFloat, &m_TimeSin);
    set(V_SHADER_PARAMETER_TIME + 2, V::kFloat, &m_TimeCos);
}

// Returns a handle from the pool, or null before Init. Only an effect that is not yet loaded makes
// the caller wait for the device.
HVSHADEREFFECT V_ShaderEffectManager::LoadShaderEffect(uint32_t resourceID)
{
    if (!m_IsInitialized)
        return nullptr;
    // The range test comes first so that GetResource is not asked about an ID beyond the pool's
    // limit. Such an ID goes on to the Acquire below.
    if (resourceID < Pool::GetMaxResourceIDs() && Pool::GetResource(resourceID) != nullptr)
        return Pool::Acquire(resourceID);
    V_Rasterizer::WaitForDeviceReset();
    return Pool::Acquire(resourceID);
}

// There is no resource ID here by which to find an effect already loaded, so this path waits for
// the device every time.
HVSHADEREFFECT V_ShaderEffectManager::LoadShaderEffectFromFile(const V_String& fileName)
{
    if (!m_IsInitialized)
        return nullptr;
    V_Rasterizer::WaitForDeviceReset();
    V_Ark* pArchive = Pool::GetArchive();
    return Pool::TakeFilled([&fileName, pArchive](V_ShaderEffect& effect)
                            { return effect.LoadFromFile(fileName, pArchive); });
}

void V_ShaderEffectManager::ReleaseShaderEffect(HVSHADEREFFECT hShaderEffect)
{
    if (!m_IsInitialized || hShaderEffect == nullptr || !V_Rasterizer::IsInitialized())
        return;
    V_ShaderEffect* pShaderEffect = Pool::GetElement(hShaderEffect);
    if (pShaderEffect == nullptr)
        return;
    // When the last reference goes, the current effect is cleared first. Otherwise
    // m_hCurrentShaderEffect would refer to an element already given back to the pool.
    if (pShaderEffect->GetRefCount() == 1 && hShaderEffect == m_hCurrentShaderEffect)
        SetCurrentShaderEffect(nullptr);
    Pool::Release(hShaderEffect);
}

// Reloads archive effects in place, so handles held elsewhere keep referring to the same pool
// elements. It stops at the first effect that fails to load and returns false.
bool V_ShaderEffectManager::ReloadShaderEffects()
{
    if (!m_IsInitialized || V_Rasterizer::GetDirect3DDevice() == nullptr)
        return false;
    // GetNext takes no argument, so the pool itself remembers the position of the walk. Code
    // called from this loop must not start another walk over the same pool.
    for (V_ShaderEffect* pShaderEffect = m_ResourcePool.GetFirst(); pShaderEffect != nullptr;
         pShaderEffect = m_ResourcePool.GetNext())
    {
        const uint32_t resourceID = pShaderEffect->GetResourceID();
        // An effect without an archive ID has nothing to be reloaded from and keeps its present
        // contents.
        if (resourceID == V_MAX_ULONG)
            continue;
        // The effect stays shared by everyone who holds it: its references survive the reload.
        const uint32_t references = pShaderEffect->GetRefCount();
        // The count has to be read before this point, since it is built up again by AddRef after
        // the Reset.
        pShaderEffect->ReleaseBuffer();
        pShaderEffect->Reset();
        const bool loaded = pShaderEffect->LoadFromArchive(resourceID, Pool::GetArchive());
        // Runs before the load result is tested, so an effect that failed to load gets its
        // references back too and its holders can still release it.
        for (uint32_t i = 0; i < references; ++i)
            pShaderEffect->AddRef();
        if (!loaded)
            return false;
    }
    MarkAllParametersDirty();
    return true;
}

V_ShaderEffect* V_ShaderEffectManager::GetShaderEffect(HVSHADEREFFECT hShaderEffect)
{
    return m_IsInitialized ? Pool::GetElement(hShaderEffect) : nullptr;
}

// Changes the current effect without taking a reference, so the caller must hold one for as long
// as the effect is current. Setting the same handle again marks nothing.
HVSHADEREFFECT V_ShaderEffectManager::SetCurrentShaderEffect(HVSHADEREFFECT hShaderEffect)
{
    const HVSHADEREFFECT previous = m_hCurrentShaderEffect;
    if (!m_IsInitialized || hShaderEffect == previous)
        return previous;
    m_hCurrentShaderEffect = hShaderEffect;
    // Parameter values live in each effect, and the new one received none of the uploads made
    // while another was current, so everything has to be sent again.
    MarkAllParametersDirty();
    return previous;
}

V_ShaderEffect* V_ShaderEffectManager::GetCurrentShaderEffect()
{
    return GetShaderEffect(m_hCurrentShaderEffect);
}

// Before Init the setting is left unchanged and the result is false, whatever the setting is.
bool V_ShaderEffectManager::EnableShaderEffects(bool enable)
{
    const bool previous = m_UseShaderEffects;
    if (!m_IsInitialized)
        return false;
    m_UseShaderEffects = enable;
    return previous;
}

void V_ShaderEffectManager::OnLostDevice()
{
    if (!m_IsInitialized)
        return;
    for (V_ShaderEffect* pShaderEffect = m_ResourcePool.GetFirst(); pShaderEffect != nullptr;
         pShaderEffect = m_ResourcePool.GetNext())
        pShaderEffect->OnLostDevice();
    MarkAllParametersDirty();
}

void V_ShaderEffectManager::OnResetDevice()
{
    if (!m_IsInitialized)
        return;
    for (V_ShaderEffect* pShaderEffect = m_ResourcePool.GetFirst(); pShaderEffect != nullptr;
         pShaderEffect = m_ResourcePool.GetNext())
        pShaderEffect->OnResetDevice();
    MarkAllParametersDirty();
}

uint32_t V_ShaderEffectManager::GetMemorySize()
{
    if (!m_IsInitialized)
        return 0;
    // The loaded effects record no memory of their own.
    return Pool::GetMemoryUsage() + 4;
}

// Both ends are included: first 5 and last 7 would mark 5, 6 and 7.
void V_ShaderEffectManager::MarkRange(uint32_t first, uint32_t last)
{
    for (uint32_t code = first; code <= last; ++code)
        m_DirtyParameters.SetBit(code, true);
}

// Raises the two rebuild flags along with the bits, so the next upload recomputes matrices and
// lights before sending them.
void V_ShaderEffectManager::MarkAllParametersDirty()
{
    if (!m_IsInitialized)
        return;
    m_DirtyParameters.SetAll();
    m_AreMatricesDirty = true;
    m_AreLightsDirty = true;
}

void V_ShaderEffectManager::WorldTransformChanged()
{
    if (!m_IsInitialized || m_AreMatricesDirty)
        return;
    // The world matrix itself and the derived matrices computed from it. Codes 8 to 10 are missing
    // because they depend on the view alone.
    for (uint32_t code : {0u, 3u, 4u, 5u, 6u, 7u, 11u, 12u})
        m_DirtyParameters.SetBit(code, true);
    m_AreMatricesDirty = true;
}

void V_ShaderEffectManager::ViewTransformChanged()
{
    if (!m_IsInitialized || m_AreMatricesDirty)
        return;
    // The view matrix, the derived matrices that contain it, and codes 21 and 22. Codes 5 to 7
    // depend on the world matrix alone and stay out.
    for (uint32_t code : {1u, 3u, 4u, 8u, 9u, 10u, 11u, 12u, 21u, 22u})
        m_DirtyParameters.SetBit(code, true);
    m_AreMatricesDirty = true;
}

void V_ShaderEffectManager::ProjectionTransformChanged()
{
    if (!m_IsInitialized || m_AreMatricesDirty)
        return;
    // Of the derived matrices only world-view-projection, code 4, contains the projection.
    m_DirtyParameters.SetBit(2, true);
    m_DirtyParameters.SetBit(4, true);
    m_AreMatricesDirty = true;
}

void V_ShaderEffectManager::TextureTransformChanged(uint32_t stage)
{
    if (m_IsInitialized && stage < 8)
        m_DirtyParameters.SetBit(V_SHADER_PARAMETER_TEXTURE_TRANSFORM0 + stage, true);
}

// Only marks the code. The colour itself must be written to m_CurrentMaterial, where the table
// entry points. The same holds for the three methods that follow, and their codes must match those
// in BuildValueTable.
void V_ShaderEffectManager::MaterialDiffuseChanged()
{
    if (m_IsInitialized)
        m_DirtyParameters.SetBit(23, true);
}

void V_ShaderEffectManager::MaterialAmbientChanged()
{
    if (m_IsInitialized)
        m_DirtyParameters.SetBit(24, true);
}

void V_ShaderEffectManager::MaterialSpecularChanged()
{
    if (m_IsInitialized)
        m_DirtyParameters.SetBit(25, true);
}

void V_ShaderEffectManager::MaterialSpecularPowerChanged()
{
    if (m_IsInitialized)
        m_DirtyParameters.SetBit(26, true);
}

void V_ShaderEffectManager::SetAmbientColor(float red, float green, float blue, float alpha)
{
    if (!m_IsInitialized)
        return;
    m_AmbientColor.Set(red, green, blue, alpha);
    m_DirtyParameters.SetBit(V_SHADER_PARAMETER_GLOBAL_AMBIENT, true);
}

void V_ShaderEffectManager::SetTextureFactor(float red, float green, float blue, float alpha)
{
    if (!m_IsInitialized)
        return;
    m_TextureFactor.Set(red, green, blue, alpha);
    m_DirtyParameters.SetBit(V_SHADER_PARAMETER_TEXTURE_FACTOR, true);
}

// Start, end and density share one vector and one code as x, y and z, so changing one of them
// sends all three again.
void V_ShaderEffectManager::SetFogStart(float start)
{
    if (!m_IsInitialized)
        return;
    m_FogSettings.x = start;
    m_DirtyParameters.SetBit(V_SHADER_PARAMETER_FOG_SETTINGS, true);
}

void V_ShaderEffectManager::SetFogEnd(float end)
{
    if (!m_IsInitialized)
        return;
    m_FogSettings.y = end;
    m_DirtyParameters.SetBit(V_SHADER_PARAMETER_FOG_SETTINGS, true);
}

void V_ShaderEffectManager::SetFogDensity(float density)
{
    if (!m_IsInitialized)
        return;
    m_FogSettings.z = density;
    m_DirtyParameters.SetBit(V_SHADER_PARAMETER_FOG_SETTINGS, true);
}

// Every place that raises m_AreLightsDirty also marks the light codes, so further changes before
// the next rebuild can return at once.
void V_ShaderEffectManager::LightsChanged()
{
    if (!m_IsInitialized || m_AreLightsDirty)
        return;
    MarkRange(kLightCodesFirst, kLightCodesLast);
    m_AreLightsDirty = true;
}

// Keeps the bare pointer and takes no reference, so the caller must keep the texture alive until
// another pointer, or null, replaces it.
void V_ShaderEffectManager::SetSamplerTexture(uint32_t stage, IDirect3DBaseTexture9* pTexture)
{
    if (!m_IsInitialized)
        return;
    V_ASSERT(stage < V_SAMPLER_STAGE_TOTAL);
    if (stage >= V_SAMPLER_STAGE_TOTAL)
        return;
    m_DirtyParameters.SetBit(V_SHADER_PARAMETER_SAMPLER0 + stage, true);
    m_pSamplerTextures[stage] = pTexture;
}

void V_ShaderEffectManager::SetProjectedTextureDirection(const V_Vector& direction)
{
    if (!m_IsInitialized)
        return;
    m_ProjectedTextureDirection = direction;
    m_DirtyParameters.SetBit(V_SHADER_PARAMETER_PROJECTED_TEXTURE_DIRECTION, true);
}

// Turns milliseconds into seconds and derives sine and cosine from the seconds: 1500 gives 1.5,
// Sin(1.5) and Cos(1.5). The three codes are consecutive and are marked together.
void V_ShaderEffectManager::SetTime(uint32_t milliseconds)
{
    if (!m_IsInitialized)
        return;
    m_Time = static_cast<float>(milliseconds) * 0.001f;
    m_TimeSin = V_Trig::Sin(m_Time);
    m_TimeCos = V_Trig::Cos(m_Time);
    MarkRange(V_SHADER_PARAMETER_TIME, V_SHADER_PARAMETER_TIME + 2);
}

// Recomputes all ten derived matrices and the camera direction, whichever source matrix changed.
// The order matters: the transposed inverses read the inverses, and the later products read
// kWorldView, so those must be filled first.
void V_ShaderEffectManager::UpdateDerivedMatrices()
{
    const V_Matrix& world = V_Rasterizer::m_WorldMatrix;
    const V_Matrix& view = V_Rasterizer::m_ViewMatrix;
    V_Matrix* d = m_DerivedMatrices;
    d[kWorldInverse] = Inverted(world);
    d[kWorldInverseTranspose] = Transposed(d[kWorldInverse]);
    d[kWorldTranspose] = Transposed(world);
    d[kViewInverse] = Inverted(view);
    d[kViewInverseTranspose] = Transposed(d[kViewInverse]);
    d[kViewTranspose] = Transposed(view);
    // World comes before view and projection is applied last, the order for row vectors. Swapping
    // the operands would give a different matrix.
    d[kWorldView].Multiply(world, view);
    d[kWorldViewProjection].Multiply(d[kWorldView], V_Rasterizer::m_ProjectionMatrix);
    d[kWorldViewInverseTranspose] = Transposed(Inverted(d[kWorldView]));
    d[kWorldViewTranspose] = Transposed(d[kWorldView]);
    // The negated third column of the view matrix.
    m_CameraDirection.Set(-view.m[2], -view.m[6], -view.m[10]);
    m_AreMatricesDirty = false;
}

// Packs the device lights into m_ShaderLights by kind, one walk over the slots per kind. Slots
// holding point, directional, spot, directional give records 0 and 1 directional, 2 point, 3 spot,
// and counts 2, 1, 1. The counts thus tell where each kind begins. Records beyond their sum keep
// old contents.
void V_ShaderEffectManager::UpdateShaderLights()
{
    for (int32_t& count : m_LightCounts)
        count = 0;
    uint32_t record = 0;
    V_PoolList<V_LightSlot>& slots = V_LightManager::GetDeviceSlots();
    // Directional lights first, then point lights, then spot lights, each in slot order.
    const V_LIGHT_TYPE kinds[3] = {V_LIGHT_TYPE_DIRECTIONAL, V_LIGHT_TYPE_POINT, V_LIGHT_TYPE_SPOT};
    for (uint32_t kind = 0; kind < 3; ++kind)
    {
        V_PoolList<V_LightSlot>::Node* hSlot = nullptr;
        // The limit is shared by all kinds, and record is not reset between walks. With eight
        // directional lights, no point or spot light gets a record.
        for (V_LightSlot* pSlot = slots.GetHead(hSlot); pSlot != nullptr && record < V_MAX_SHADER_LIGHTS;
             hSlot = hSlot->next, pSlot = V_PoolList<V_LightSlot>::GetElement(hSlot))
        {
            const V_Light* pLight = V_LightManager::GetLight(pSlot->m_hLight);
            V_ASSERT(pLight);
            if (pLight == nullptr || pLight->m_Type != kinds[kind])
                continue;
            V_ShaderLight& s = m_ShaderLights[record++];
            ++m_LightCounts[kind];
            s.m_Position = pLight->m_Position;
            s.m_Direction = pLight->m_Direction;
            s.m_Diffuse = pLight->m_Diffuse;
            s.m_Ambient = pLight->m_Ambient;
            s.m_Specular = pLight->m_Specular;
            s.m_Range = pLight->m_Range;
            s.m_Attenuation.Set(pLight->m_Attenuation0, pLight->m_Attenuation1, pLight->m_Attenuation2);
            // Half the cone angle is the angle between the axis and the edge of the cone. Its
            // cosine can be compared directly with a dot product of unit vectors, and a narrower
            // cone has the larger cosine.
            s.m_SpotParameters.Set(V_Trig::Cos(pLight->m_InnerAngle * 0.5f), V_Trig::Cos(pLight->m_OuterAngle * 0.5f),
                                   pLight->m_Falloff);
            s.m_CylinderParameters.Set(pLight->m_CylinderParameters[0], pLight->m_CylinderParameters[1],
                                       pLight->m_Falloff);
        }
    }
    m_AreLightsDirty = false;
}

// Sends every dirty value that the current effect maps. The dirty bits are only read here;
// ClearDirtyParameters resets them, so until then a repeated call sends the same values again.
void V_ShaderEffectManager::UploadDataToCurrentShader()
{
    if (!m_IsInitialized || !m_UseShaderEffects || m_hCurrentShaderEffect == nullptr)
        return;
    // Both rebuilds must come before the loop, which reads their results through the table's
    // pointers. When the method returns early above, the flags stay set for a later upload.
    if (m_AreMatricesDirty)
        UpdateDerivedMatrices();
    if (m_AreLightsDirty)
        UpdateShaderLights();
    V_ShaderEffect* pShaderEffect = GetCurrentShaderEffect();
    V_ASSERT(pShaderEffect);
    if (pShaderEffect == nullptr)
        return;
    ID3DXEffect* pEffect = pShaderEffect->GetDirect3DEffect();
    V_ASSERT(pEffect);
    // An effect without a current technique receives nothing.
    if (pEffect == nullptr || pShaderEffect->GetCurrentTechnique() == nullptr)
        return;
    V_CopyList<V_ShaderParameterMapping>& mappings = pShaderEffect->GetParameterMappings();
    V_CopyList<V_ShaderParameterMapping>::Node* hNode = nullptr;
    for (V_ShaderParameterMapping* pParameterMapping = mappings.GetHead(hNode); pParameterMapping != nullptr;
         pParameterMapping = mappings.GetNextNode(hNode))
    {
        V_ASSERT(pParameterMapping->m_ParameterType != V_SHADER_EFFECT_PARAMETER_TYPE_INVALID);
        V_ASSERT(pParameterMapping->m_hParameterHandle != nullptr);
        const int32_t code = pParameterMapping->m_ParameterType;
        // The range is tested before the code is used as an index into the dirty bits and the
        // table. Two mappings with the same code are both served, since the bit stays set.
        if (code < 0 || code >= static_cast<int32_t>(V_SHADER_EFFECT_PARAMETER_TOTAL) ||
            pParameterMapping->m_hParameterHandle == nullptr || !m_DirtyParameters.IsBitSet(code))
            continue;
        const V_ShaderParameterValue& value = m_ParameterValues[code];
        const D3DXHANDLE h = pParameterMapping->m_hParameterHandle;
        HRESULT result = D3D_OK;
        V_RASTERIZER_ERROR error = 0;
        switch (value.m_DataType)
        {
        case V_ShaderParameterValue::kMatrix:
        {
            const auto* pMatrixData = static_cast<const V_Matrix*>(value.m_pData);
            V_ASSERT(pMatrixData);
            const D3DMATRIX matrix = ToD3D(*pMatrixData);
            result = pEffect->SetMatrix(h, &matrix);
            error = 226;
            break;
        }
        case V_ShaderParameterValue::kVector:
        {
            const auto* pVectorData = static_cast<const V_Vector*>(value.m_pData);
            V_ASSERT(pVectorData);
            // The fourth component is 1 for everything stored as a vector, directions and fog
            // settings included.
            const D3DXVECTOR4 vector = {pVectorData->x, pVectorData->y, pVectorData->z, 1.0f};
            result = pEffect->SetVector(h, &vector);
            error = 227;
            break;
        }
        case V_ShaderParameterValue::kPackedColor:
        {
            const auto* pColorData = static_cast<const uint32_t*>(value.m_pData);
            V_ASSERT(pColorData);
            const uint32_t c = *pColorData;
            // Takes red from bits 16 to 23, green from 8 to 15, blue from 0 to 7 and alpha from
            // the top byte, each scaled to 0 to 1. 0x80FF4000 becomes about (1.0, 0.25, 0.0, 0.5).
            const D3DXVECTOR4 vector = {
                static_cast<float>((c >> 16) & 0xFF) / 255.0f, static_cast<float>((c >> 8) & 0xFF) / 255.0f,
                static_cast<float>(c & 0xFF) / 255.0f, static_cast<float>((c >> 24) & 0xFF) / 255.0f};
            result = pEffect->SetVector(h, &vector);
            error = 227;
            break;
        }
        case V_ShaderParameterValue::kFloatColor:
        {
            const auto* pColorData = static_cast<const V_ColorFloat*>(value.m_pData);
            V_ASSERT(pColorData);
            const D3DXVECTOR4 vector = {pColorData->r, pColorData->g, pColorData->b, pColorData->a};
            result = pEffect->SetVector(h, &vector);
            error = 227;
            break;
        }
        case V_ShaderParameterValue::kLong:
        {
            const auto* pLongData = static_cast<const int32_t*>(value.m_pData);
            V_ASSERT(pLongData);
            result = pEffect->SetInt(h, *pLongData);
            error = 228;
            break;
        }
        case V_ShaderParameterValue::kFloat:
        {
            const auto* pFloatData = static_cast<const float*>(value.m_pData);
            V_ASSERT(pFloatData);
            result = pEffect->SetFloat(h, *pFloatData);
            error = 225;
            break;
        }
        case V_ShaderParameterValue::kBool:
        {
            const auto* pBoolData = static_cast<const bool*>(value.m_pData);
            V_ASSERT(pBoolData);
            result = pEffect->SetBool(h, *pBoolData ? TRUE : FALSE);
            error = 229;
            break;
        }
        case V_ShaderParameterValue::kTexture:
        {
            // The table points at the slot in m_pSamplerTextures, not at the texture, hence the
            // extra dereference. It picks up whichever texture was set last, which may be null.
            const auto* ppTexture = static_cast<IDirect3DBaseTexture9* const*>(value.m_pData);
            V_ASSERT(ppTexture);
            result = pEffect->SetTexture(h, *ppTexture);
            error = 230;
            break;
        }
        default:
            V_ASSERT_MSG(false, u"Invalid data type for shader parameter!");
            // Continues the mapping loop, not the switch, so the result test below is skipped for
            // an entry that sent nothing.
            continue;
        }
        // A failed upload is reported and the loop goes on, so one bad parameter does not hold
        // back the rest. The error number tells the kinds of call apart, with vectors and both
        // colour forms sharing 227.
        if (FAILED(result))
            V_Rasterizer::ReportError(error, result);
    }
}
