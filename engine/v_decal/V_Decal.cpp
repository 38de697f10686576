/*
 * Holds the time-driven state and the resource ownership of a decal. Setters draw their random
 * spread once and store the result; Update turns those values and the clock into the current alpha
 * and size, marks the decal changed when its placement differs from the last update, and then has
 * the tile coverage rebuilt. Each sampler stage is empty, a texture or an animation, with flags
 * telling what must be given back. Stage setters release the old content before binding new
 * content, and Reset, the destructor and assignment release everything first.
 */
#include "v_decal/V_Decal.h"

#include "V_Effects/V_EffectRandom.h"
#include "V_Effects/V_TextureAnimation.h"
#include "V_Rasterizer/textures/V_TextureManager.h"
#include "V_Standard/math/V_Trig.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_MemoryManager.h"

#include <algorithm>

namespace
{
// base + spread for times: a spread below -base gives 0.
uint32_t DecalTimeWithSpread(uint32_t base, uint32_t range)
{
    // The spread is read as signed, so a negative one lowers the time instead of adding about four
    // billion.
    const int64_t spread = static_cast<int32_t>(V_EffectRandom::GetSpreadInt(range));
    const int64_t value = static_cast<int64_t>(base) + spread;
    // Clamped at both ends: base 100 with spread -150 gives 0, and a sum past 32 bits gives
    // 0xFFFFFFFF instead of wrapping to a small time.
    return value < 0 ? 0u : static_cast<uint32_t>(std::min<int64_t>(value, 0xFFFFFFFFll));
}

float DecalSizeWithSpread(float base, float range)
{
    return std::max(0.0f, base + V_EffectRandom::GetSpread(range));
}

// The share of a span that has passed at time t (all in ms; the span starts at from and lasts length > 0).
float DecalShareOf(uint64_t t, uint64_t from, uint32_t length)
{
    // t must not lie before from, because the unsigned difference would wrap. Subtracting before
    // the conversion keeps millisecond precision that large clock values would lose as floats.
    return static_cast<float>(t - from) / static_cast<float>(length);
}
} // namespace

V_Decal::V_Decal() = default;

V_Decal::~V_Decal()
{
    ReleaseAll();
}

void V_Decal::Reset()
{
    // Must come before the fields are overwritten, or the handles and ownership flags needed for
    // the release would be gone.
    ReleaseAll();
    static_cast<V_DecalFields&>(*this) = V_DecalFields();
}

void V_Decal::SetWaterFunctions(V_DecalIsOverWaterFunc pIsOverWater, V_DecalWaterDepthFunc pWaterDepth)
{
    // Static, so a change reaches all decals at once. With a null function here Update skips its
    // water test.
    s_pIsOverWater = pIsOverWater;
    s_pWaterDepth = pWaterDepth;
}

// --- Materials ---------------------------------------------------------------------------------------------------

void V_Decal::ReleaseMaterial()
{
    if (m_hLoadedMaterial)
        V_MaterialResourceManager::Release(m_hLoadedMaterial);
    m_hLoadedMaterial = nullptr;
}

void V_Decal::SetMaterial(uint32_t resourceID)
{
    ReleaseMaterial();
    // Cleared so that GetMaterial cannot fall back to the earlier handle when the load yields
    // nothing.
    m_hMaterial = nullptr;
    m_hLoadedMaterial = V_MaterialResourceManager::Acquire(resourceID);
}

void V_Decal::SetMaterialHandle(HVMATERIAL hMaterial)
{
    // GetMaterial prefers the loaded material, so it has to go for the handle to take effect. The
    // handle itself is only borrowed: ReleaseMaterial does not touch it.
    ReleaseMaterial();
    m_hMaterial = hMaterial;
}

const V_Material* V_Decal::GetMaterial() const
{
    if (const V_SharedMaterial* pShared = V_MaterialResourceManager::GetElement(m_hLoadedMaterial))
        return &pShared->GetMaterial();
    return V_MaterialManager::GetMaterial(m_hMaterial);
}

// --- Stages ------------------------------------------------------------------------------------------------------

bool V_Decal::CheckStage(uint32_t stage)
{
    V_ASSERT(stage < V_SAMPLER_STAGE_TOTAL);
    // The result is returned as well as asserted, so callers still leave before indexing the table
    // where the assert lets execution go on.
    return stage < V_SAMPLER_STAGE_TOTAL;
}

void V_Decal::SetStageTexture(uint32_t textureResourceID, uint32_t stage)
{
    if (!CheckStage(stage))
        return;
    const HVTEXTURE hTexture = V_TextureManager::LoadTexture(textureResourceID);
    V_DecalStage& entry = m_Stages[stage];
    if (hTexture && entry.m_Kind == V_DECAL_STAGE_TEXTURE && entry.m_hTexture == hTexture)
    {
        // Shown already: the load's reference is one too many.
        V_TextureManager::ReleaseTexture(hTexture);
        return;
    }
    // Released even when the load failed, so a failed load leaves the stage empty rather than
    // showing the old texture.
    ReleaseStage(stage);
    if (!hTexture)
        return;
    entry.m_Kind = V_DECAL_STAGE_TEXTURE;
    entry.m_hTexture = hTexture;
    entry.m_OwnsTexture = true;
}

void V_Decal::SetStageTextureHandle(HVTEXTURE hTexture, uint32_t stage)
{
    if (!CheckStage(stage))
        return;
    V_DecalStage& entry = m_Stages[stage];
    if (entry.m_Kind == V_DECAL_STAGE_TEXTURE && entry.m_hTexture == hTexture)
        return;
    ReleaseStage(stage);
    entry.m_Kind = V_DECAL_STAGE_TEXTURE;
    entry.m_hTexture = hTexture;
    // The texture stays the caller's: ReleaseStage will drop the handle without releasing it.
    entry.m_OwnsTexture = false;
}

bool V_Decal::BindAnimation(V_TextureAnimationDataHandle hData, bool ownsData, uint32_t stage)
{
    // The stage must be empty on entry, since its entry is overwritten without a release. On
    // failure the stage is untouched and any reference on the data remains the caller's to return.
    V_TextureAnimation* pAnimation = V_NewObject<V_TextureAnimation>(V_THIS_FILE, __LINE__);
    if (!hData || !pAnimation->SetData(hData))
    {
        V_DeleteObject(pAnimation);
        return false;
    }
    V_DecalStage& entry = m_Stages[stage];
    entry.m_Kind = V_DECAL_STAGE_TEXTURE_ANIMATION;
    entry.m_pAnimation = pAnimation;
    entry.m_hAnimationData = hData;
    // For an animation stage this flag means ownership of the animation object; the data has its
    // own flag.
    entry.m_OwnsTexture = true;
    entry.m_OwnsAnimationData = ownsData;
    ++m_NumStageAnimations;
    return true;
}

void V_Decal::SetStageTextureAnimation(uint32_t dataResourceID, uint32_t stage)
{
    if (!CheckStage(stage))
        return;
    // Acquired before the stage is released, so data the stage already holds keeps a reference
    // throughout the swap.
    const V_TextureAnimationDataHandle hData = V_TextureAnimationDataManager::Acquire(dataResourceID);
    ReleaseStage(stage);
    // A failed bind has not taken over the reference acquired above, so it is given back here.
    if (!BindAnimation(hData, true, stage) && hData)
        V_TextureAnimationDataManager::Release(hData);
}

void V_Decal::SetStageTextureAnimationData(V_TextureAnimationDataHandle hData, uint32_t stage)
{
    if (!CheckStage(stage))
        return;
    ReleaseStage(stage);
    BindAnimation(hData, false, stage);
}

void V_Decal::SetStageTextureAnimationInstance(V_TextureAnimation* pAnimation, uint32_t stage)
{
    if (!CheckStage(stage))
        return;
    V_DecalStage& entry = m_Stages[stage];
    // Without this test, setting the instance a stage already owns would delete it and then store
    // the dead pointer.
    if (entry.m_Kind == V_DECAL_STAGE_TEXTURE_ANIMATION && entry.m_pAnimation == pAnimation)
        return;
    ReleaseStage(stage);
    if (!pAnimation)
        return;
    entry.m_Kind = V_DECAL_STAGE_TEXTURE_ANIMATION;
    entry.m_pAnimation = pAnimation;
    entry.m_hAnimationData = nullptr;
    entry.m_OwnsTexture = false;
    entry.m_OwnsAnimationData = false;
    // Counts borrowed instances too, since Update advances both kinds.
    ++m_NumStageAnimations;
}

void V_Decal::ReleaseStage(uint32_t stage)
{
    if (!CheckStage(stage))
        return;
    V_DecalStage& entry = m_Stages[stage];
    if (entry.m_Kind == V_DECAL_STAGE_TEXTURE)
    {
        if (entry.m_OwnsTexture && entry.m_hTexture)
            V_TextureManager::ReleaseTexture(entry.m_hTexture);
    }
    else if (entry.m_Kind == V_DECAL_STAGE_TEXTURE_ANIMATION)
    {
        // The animation goes before the data it is bound to.
        if (entry.m_OwnsTexture)
            V_DeleteObject(entry.m_pAnimation);
        if (entry.m_OwnsAnimationData && entry.m_hAnimationData)
            V_TextureAnimationDataManager::Release(entry.m_hAnimationData);
        if (m_NumStageAnimations > 0)
            --m_NumStageAnimations;
    }
    // Back to the empty kind, so a second release of the same stage does nothing.
    entry = V_DecalStage();
}

HVTEXTURE V_Decal::GetStageTexture(uint32_t stage) const
{
    if (!CheckStage(stage))
        return nullptr;
    const V_DecalStage& entry = m_Stages[stage];
    if (entry.m_Kind == V_DECAL_STAGE_TEXTURE)
        return entry.m_hTexture;
    if (entry.m_Kind == V_DECAL_STAGE_TEXTURE_ANIMATION && entry.m_pAnimation)
        return entry.m_pAnimation->GetCurrentTexture();
    return nullptr;
}

void V_Decal::ReleaseAll()
{
    ReleaseMaterial();
    for (uint32_t stage = 0; stage < V_SAMPLER_STAGE_TOTAL; ++stage)
        ReleaseStage(stage);
}

// --- Copying -----------------------------------------------------------------------------------------------------

V_Decal& V_Decal::operator=(const V_Decal& other)
{
    // Self-assignment would otherwise release the very resources about to be copied.
    if (this == &other)
        return *this;
    ReleaseAll();
    static_cast<V_DecalFields&>(*this) = other;
    // Everything is the source's now; what the source owns is taken again for this decal's own.
    V_MaterialResourceManager::AddRef(m_hLoadedMaterial);
    // The copied count is the source's; the binding calls below count this decal's animations
    // afresh.
    m_NumStageAnimations = 0;
    for (uint32_t stage = 0; stage < V_SAMPLER_STAGE_TOTAL; ++stage)
    {
        // The entry is set aside and blanked before rebuilding. Left in place, it would make the
        // instance setter see the same pointer and return early, leaving the animation uncounted.
        const V_DecalStage source = m_Stages[stage];
        m_Stages[stage] = V_DecalStage();
        if (source.m_Kind == V_DECAL_STAGE_TEXTURE)
        {
            m_Stages[stage] = source;
            if (source.m_OwnsTexture && source.m_hTexture)
                V_TextureManager::AddRef(source.m_hTexture);
        }
        else if (source.m_Kind != V_DECAL_STAGE_TEXTURE_ANIMATION)
            continue;
        else if (!source.m_OwnsTexture)
            SetStageTextureAnimationInstance(source.m_pAnimation, stage);
        else if (BindAnimation(source.m_hAnimationData, source.m_OwnsAnimationData, stage) &&
                 source.m_OwnsAnimationData)
            V_TextureAnimationDataManager::AddRef(source.m_hAnimationData);
    }
    return *this;
}

// --- Fading and sizes --------------------------------------------------------------------------------------------

void V_Decal::SetAlpha(float base, float range)
{
    // Base 0.9 with a spread of +0.2 is held at 1.0.
    m_Alpha = std::clamp(base + V_EffectRandom::GetSpread(range), 0.0f, 1.0f);
}

void V_Decal::SetStartWidth(float base, float range)
{
    // Index 0 is the width and index 1 the height, in the start, end and current sizes alike.
    m_StartSize[0] = DecalSizeWithSpread(base, range);
}

void V_Decal::SetStartHeight(float base, float range)
{
    m_StartSize[1] = DecalSizeWithSpread(base, range);
}

void V_Decal::SetEndWidth(float base, float range)
{
    m_EndSize[0] = DecalSizeWithSpread(base, range);
}

void V_Decal::SetEndHeight(float base, float range)
{
    m_EndSize[1] = DecalSizeWithSpread(base, range);
}

void V_Decal::SetFadeInDelay(uint32_t base, uint32_t range)
{
    m_FadeInDelay = DecalTimeWithSpread(base, range);
}

void V_Decal::SetFadeInDuration(uint32_t base, uint32_t range)
{
    m_FadeInDuration = DecalTimeWithSpread(base, range);
}

void V_Decal::SetFadeOutStart(uint32_t base, uint32_t range)
{
    // The marker bypasses the spread, as a negative spread would turn "never" into a real time.
    m_FadeOutStart = base == V_DECAL_NEVER ? V_DECAL_NEVER : DecalTimeWithSpread(base, range);
}

void V_Decal::SetFadeOutDuration(uint32_t base, uint32_t range)
{
    m_FadeOutDuration = DecalTimeWithSpread(base, range);
}

void V_Decal::SetSizeChangeDelay(uint32_t base, uint32_t range)
{
    m_SizeChangeDelay = DecalTimeWithSpread(base, range);
}

void V_Decal::SetSizeChangeDuration(uint32_t base, uint32_t range)
{
    m_SizeChangeDuration = DecalTimeWithSpread(base, range);
}

void V_Decal::SetScale(const V_Vector& scale)
{
    V_ASSERT(scale.x > 0);
    V_ASSERT(scale.y > 0);
    // z is left as it was; only x and y are checked and taken.
    m_Scale.x = scale.x;
    m_Scale.y = scale.y;
}

void V_Decal::SetPosition(const V_Vector& position)
{
    m_Position = position;
}

void V_Decal::RebuildRotationMatrix()
{
    // A quarter turn gives 0, 1, -1, 0. Update calls this when the rotation differs from the last
    // one, so the matrix lags behind SetRotation until then.
    const float c = V_Trig::Cos(m_Rotation);
    const float s = V_Trig::Sin(m_Rotation);
    m_RotationMatrix[0] = c;
    m_RotationMatrix[1] = s;
    m_RotationMatrix[2] = -s;
    m_RotationMatrix[3] = c;
}

// --- Per frame ---------------------------------------------------------------------------------------------------

// Sums of times are taken in 64 bits, so a late fade-out start cannot wrap round to an early one.
void V_Decal::Update(uint32_t time)
{
    if (!m_IsUpdating)
        return;
    if (m_FadeOutNow)
    {
        m_FadeOutNow = false;
        // The fade-out start counts from the decal's start time: with start 4000 and time 9000 it
        // becomes 5000, so the fade-out begins in this same update.
        m_FadeOutStart = time - m_StartTime;
    }
    const uint64_t t = time;
    const uint64_t start = m_StartTime;
    const bool fadesOut = m_FadeOutStart != V_DECAL_NEVER;
    // Start 1000, fade-out start 5000 and duration 2000 expire the decal at 8000. This test also
    // catches a zero duration, so the fade-out share below never divides by zero.
    if (fadesOut && t >= start + m_FadeOutStart + m_FadeOutDuration)
    {
        m_IsExpired = true;
        return;
    }

    if (!fadesOut || t < start + m_FadeOutStart)
    {
        const uint64_t fadeInFrom = start + m_FadeInDelay;
        // Tested first so that a zero fade-in duration gives full alpha at once and never reaches
        // the division.
        if (t >= fadeInFrom + m_FadeInDuration)
            m_CurrentAlpha = m_Alpha;
        else if (t >= fadeInFrom)
            m_CurrentAlpha = m_Alpha * DecalShareOf(t, fadeInFrom, m_FadeInDuration);
        else
            m_CurrentAlpha = 0.0f;
    }
    else
        m_CurrentAlpha = m_Alpha * (1.0f - DecalShareOf(t, start + m_FadeOutStart, m_FadeOutDuration));

    // Size runs on its own delay and duration, independent of the fades. From 2 to 6 over 1000 ms,
    // 250 ms after growth begins the size is 3.
    const uint64_t growFrom = start + m_SizeChangeDelay;
    for (uint32_t i = 0; i < 2; ++i)
    {
        if (t >= growFrom + m_SizeChangeDuration)
            m_Size[i] = m_EndSize[i];
        else if (t < growFrom)
            m_Size[i] = m_StartSize[i];
        else
            m_Size[i] =
                m_StartSize[i] + (m_EndSize[i] - m_StartSize[i]) * DecalShareOf(t, growFrom, m_SizeChangeDuration);
    }

    // Each value is compared with its copy from the last update, so setters need not raise the
    // changed flag themselves.
    if (m_Position != m_LastPosition)
    {
        m_IsChanged = true;
        m_LastPosition = m_Position;
    }
    if (m_Rotation != m_LastRotation)
    {
        m_IsChanged = true;
        m_LastRotation = m_Rotation;
        RebuildRotationMatrix();
    }
    if (m_Size[0] != m_LastSize[0] || m_Size[1] != m_LastSize[1])
    {
        m_IsChanged = true;
        m_LastSize[0] = m_Size[0];
        m_LastSize[1] = m_Size[1];
    }
    if (m_Scale != m_LastScale)
    {
        m_IsChanged = true;
        m_LastScale = m_Scale;
    }

    if (m_IsChanged)
    {
        // Assumed valid again after each change, so a decal moved off the water comes back.
        m_IsValid = true;
        if (!m_MayLieOverWater && s_pIsOverWater && s_pIsOverWater(this, m_Position.x, m_Position.y))
        {
            // Leaving here keeps m_IsChanged set, so the water test is repeated at the next
            // update; coverage and animations are not advanced meanwhile.
            m_IsValid = false;
            return;
        }
        UpdateTileCoverage();
    }

    if (m_NumStageAnimations == 0)
        return;
    for (V_DecalStage& stage : m_Stages)
    {
        if (stage.m_Kind != V_DECAL_STAGE_TEXTURE_ANIMATION || !stage.m_pAnimation)
            continue;
        // Nothing else starts a decal's animation: the first update does.
        if (!stage.m_pAnimation->IsStarted())
            stage.m_pAnimation->Start(time);
        // A freshly started animation gets the same time for its start and its first update.
        stage.m_pAnimation->Update(time);
    }
}
