/*
 * Chooses a model's animation state and variant, starts the clocks that play it, moves them on
 * each update and runs the tool scripts whose points the playback passes. The skeleton's timers,
 * or else those of the first playing mesh, act as the model's clock; alpha, wrap and pause queries
 * read it through GetPlaybackTimer. SetAnimationState sets the current variant, and until then
 * pausing, resuming and restarting do nothing. UpdateEx saves the old visual alpha, advances the
 * visual timers, applies key frames and then moves the attachments, an order the script checks
 * depend on. Playback changes are passed on to the meshes, attached models and key timers so that
 * they keep together.
 */
#include "v_modelsystem/instance/V_Model.h"

#include "v_modelsystem/data/V_AnimationData.h"
#include "v_modelsystem/data/V_AnimationState.h"
#include "v_modelsystem/data/V_MeshData.h"
#include "v_modelsystem/data/V_ModelAssetAttachment.h"
#include "v_modelsystem/data/V_ModelData.h"
#include "v_modelsystem/data/V_SkeletonData.h"
#include "v_modelsystem/data/V_ToolScriptEvent.h"
#include "v_modelsystem/instance/V_Mesh.h"
#include "v_modelsystem/instance/V_ModelTreeWalk.h"
#include "v_modelsystem/instance/V_Skeleton.h"

#include "V_Resource/V_ToolScriptExecute.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_Limits.h"

#include <algorithm>
#include <iterator>

namespace
{
constexpr uint32_t kModelStateLooping = 1u << 0;
constexpr uint32_t kModelStateRandom = 1u << 1;

// The random flag counts only when there is a choice to make: a flagged state with one variant is
// treated as a plain one, so its callers use variant 0 and never ask PickRandomVariant.
bool ModelStateIsRandom(const V_AnimationState& state)
{
    return (state.GetFlags() & kModelStateRandom) != 0 && state.GetAnimationCount() > 1;
}
} // namespace

// The returned pointer refers to a timer inside the skeleton or a mesh, so it must not outlive
// them. Null means there is no clock, because no variant is set or no mesh is playing, and callers
// have to handle that.
const V_ModelKeyFrameTimer* V_Model::GetPlaybackTimer(bool visual) const
{
    if (!m_pCurrentVariant)
        return nullptr;
    // A skeleton wins even when the current variant gives it no animation; the meshes are not
    // consulted as a fallback.
    if (m_pSkeleton)
        return visual ? &m_pSkeleton->m_VisualTimer : &m_pSkeleton->m_Timer;
    // Meshes are tried in index order, so if mesh 0 is disabled and meshes 1 and 2 play, mesh 1 is
    // the clock. Enabling mesh 0 later can therefore move the clock to another timer.
    for (uint32_t mesh = 0; m_ppMeshes && mesh < m_MeshCount; ++mesh)
        if (IsMeshPlaying(mesh))
            return visual ? &m_ppMeshes[mesh]->m_VisualTimer : &m_ppMeshes[mesh]->m_Timer;
    return nullptr;
}

// The index is not checked against m_MeshCount, so callers must keep it below that. A mesh must
// exist, be enabled and be animated by the current variant; this also guards the callers' direct
// use of m_ppMeshes[mesh].
bool V_Model::IsMeshPlaying(uint32_t mesh) const
{
    return m_ppMeshes && m_ppMeshes[mesh] && IsMeshEnabled(mesh) && m_pCurrentVariant &&
           m_pCurrentVariant->IsMeshAnimated(mesh);
}

// A result of 0 can mean either the start of the animation or no clock at all; use IsPlaying to
// tell the two apart.
float V_Model::GetCurrentAlpha() const
{
    const V_ModelKeyFrameTimer* pTimer = GetPlaybackTimer(false);
    return pTimer ? pTimer->m_Alpha : 0.0f;
}

float V_Model::GetVisualAlpha() const
{
    const V_ModelKeyFrameTimer* pTimer = GetPlaybackTimer(true);
    return pTimer ? pTimer->m_Alpha : 0.0f;
}

float V_Model::GetCurrentAlphaAt(uint32_t time, uint32_t* pWrapCount) const
{
    const V_ModelKeyFrameTimer* pTimer = GetPlaybackTimer(false);
    // Cleared first so that the caller gets a defined count of 0 even when there is no clock to
    // fill it in.
    if (pWrapCount)
        *pWrapCount = 0;
    return pTimer ? pTimer->GetAlphaAt(time, pWrapCount) : 0.0f;
}

float V_Model::GetVisualAlphaAt(uint32_t time, uint32_t* pWrapCount) const
{
    const V_ModelKeyFrameTimer* pTimer = GetPlaybackTimer(true);
    if (pWrapCount)
        *pWrapCount = 0;
    return pTimer ? pTimer->GetAlphaAt(time, pWrapCount) : 0.0f;
}

// Asks the clock where it would be at the given time without advancing it. Wraps count only while
// the animation loops, so a one-shot animation always answers false.
bool V_Model::WillWrapBy(uint32_t time) const
{
    uint32_t wraps = 0;
    GetCurrentAlphaAt(time, &wraps);
    return m_IsAnimationLooping && wraps > 0;
}

bool V_Model::WillVisualWrapBy(uint32_t time) const
{
    uint32_t wraps = 0;
    GetVisualAlphaAt(time, &wraps);
    return m_IsAnimationLooping && wraps > 0;
}

bool V_Model::HasWrapped() const
{
    const V_ModelKeyFrameTimer* pTimer = GetPlaybackTimer(false);
    return m_IsAnimationLooping && pTimer && pTimer->m_HasWrapped;
}

// A looping animation never counts as finished, and neither does a model without a clock, so
// waiting on this alone can go on forever for those.
bool V_Model::IsAnimationFinished() const
{
    const V_ModelKeyFrameTimer* pTimer = GetPlaybackTimer(false);
    return !m_IsAnimationLooping && pTimer && pTimer->IsFinished();
}

bool V_Model::IsPlaying() const
{
    const V_ModelKeyFrameTimer* pTimer = GetPlaybackTimer(false);
    return pTimer && pTimer->m_IsPlaying;
}

bool V_Model::IsPaused() const
{
    const V_ModelKeyFrameTimer* pTimer = GetPlaybackTimer(false);
    return pTimer && pTimer->m_IsPaused;
}

// Works for variants other than the current one, since it looks the variant up in the model data
// and does not need the clock. An absent variant or animation gives 0, so callers that divide by
// the length must check it.
float V_Model::GetVariantLength(int32_t state, int32_t variant) const
{
    if (state == -1 || variant < 0 || !m_pModelData)
        return 0.0f;
    const V_AnimationData* pVariant =
        m_pModelData->GetAnimationVariant(static_cast<uint32_t>(state), static_cast<uint32_t>(variant));
    if (!pVariant)
        return 0.0f;
    // With a skeleton its animation alone decides the length: if the index is out of range the
    // result is 0, even if a mesh has a valid animation.
    if (m_pSkeleton)
    {
        const V_SkeletonData* pData = m_pSkeleton->GetSkeletonData();
        const uint32_t animation = pVariant->GetSkeletonAnimationIndex();
        return pData && animation < pData->GetAnimationCount() ? pData->GetAnimation(animation).GetLength() : 0.0f;
    }
    // The first mesh with a valid animation supplies the length. Unlike GetPlaybackTimer this
    // ignores whether the mesh is enabled, so the two may settle on different meshes.
    for (uint32_t mesh = 0; m_ppMeshes && mesh < m_MeshCount; ++mesh)
    {
        const V_MeshData* pData = m_ppMeshes[mesh] ? m_ppMeshes[mesh]->m_pMeshData : nullptr;
        const uint32_t animation = pVariant->GetMeshAnimationIndex(mesh);
        if (pData && animation < pData->GetAnimationTotal())
            return pData->GetAnimationLength(animation);
    }
    return 0.0f;
}

float V_Model::GetCurrentVariantLength() const
{
    return GetVariantLength(m_CurrentAnimationState, m_CurrentAnimationVariant);
}

// Puts attached models, effects and cloth back to the enable states held by the variant,
// overriding changes made since. It runs on a state change, a reset, a restart and each visual
// wrap, so every loop begins from the same setup. Meshes are left out; SetAnimationState sets
// those itself.
void V_Model::CopyVariantEnableStates()
{
    if (!m_pCurrentVariant)
        return;
    for (uint32_t i = 0; i < m_ModelAttachmentCount; ++i)
        SetModelAttachmentEnabled(i, m_pCurrentVariant->IsModelEnabled(i), false, true);
    for (uint32_t i = 0; i < m_EffectAttachmentCount; ++i)
        SetEffectAttachmentEnabled(false, i, m_pCurrentVariant->IsEffectEnabled(i));
    for (uint32_t i = 0; i < m_ClothAttachmentCount; ++i)
        SetClothAttachmentEnabled(false, i, m_pCurrentVariant->IsClothEnabled(i));
}

// Returns colors to neutral values, white with a scale of 1, so that tints left by the previous
// animation do not carry over into one that has no color track. Attached models are handled
// through the same method, which takes the reset down the whole tree.
void V_Model::ResetKeyFrameColors()
{
    V_ASSERT(m_pModelData);
    for (uint32_t i = 0; i < m_ModelAttachmentCount; ++i)
        m_pModelAttachments[i].ResetKeyFrameColors();
    ResetEffectColors();
    for (uint32_t mesh = 0; m_pModelColorData && mesh < m_MeshCount; ++mesh)
    {
        std::fill(std::begin(m_pModelColorData[mesh].m_KeyFrameColors),
                  std::end(m_pModelColorData[mesh].m_KeyFrameColors), V_COLOR_WHITE);
        m_pModelColorData[mesh].m_KeyFrameScale = 1.0f;
    }
    ForCloth([](V_ModelClothSystem& system, V_ClothClass* pCloth)
             { system.SetKeyFrameColors(pCloth, V_ModelClothKeyFrameColors()); });
}

// The two member pointers select which kind of track the variant is asked about, letting one loop
// serve meshes, decals, models, effects and cloth. m_pCurrentVariant is used unchecked, so the
// caller must have tested it; a null timer array is skipped.
void V_Model::StartTrackTimers(V_ModelKeyFrameTimer* pTimers, uint32_t count,
                               uint32_t (V_AnimationData::*frameCount)(uint32_t) const,
                               const float* (V_AnimationData::*frameAlphas)(uint32_t) const, uint32_t time,
                               float length, float alpha, bool playing, bool paused)
{
    for (uint32_t i = 0; pTimers && i < count; ++i)
        StartTrackTimer(pTimers[i], (m_pCurrentVariant->*frameCount)(i), (m_pCurrentVariant->*frameAlphas)(i), time,
                        length, alpha, playing, paused);
}

void V_Model::StartTrackTimer(V_ModelKeyFrameTimer& timer, uint32_t frameCount, const float* pFrameAlphas,
                              uint32_t time, float length, float alpha, bool playing, bool paused)
{
    // Init gives the timer its frames before Start sets it running, and stopping or pausing comes
    // afterwards because Start would otherwise have the last word. The alpha is set at the end so
    // that it applies to running, paused and stopped timers alike.
    timer.Init(frameCount, length, pFrameAlphas);
    timer.Start(m_IsAnimationLooping, time);
    if (!playing)
        timer.Stop();
    else if (paused && timer.m_IsPlaying)
        timer.m_IsPaused = true;
    timer.SetAlpha(alpha);
}

// Every track timer of the current variant from its start: with the playback state of the model's clock when
// keepState, else playing.
void V_Model::StartKeyTimers(uint32_t time, float length, float alpha, bool keepState)
{
    if (!m_pCurrentVariant)
        return;
    // The state is taken from the model's clock, not from the key timers about to be
    // reinitialized. With keepState and a paused clock that is still playing, both values are
    // true, and each timer that Start leaves playing is marked paused.
    const bool playing = !keepState || IsPlaying();
    const bool paused = keepState && IsPaused();
    const V_AnimationData& v = *m_pCurrentVariant;
    StartTrackTimers(m_pMeshKeyTimers, m_MeshCount, &V_AnimationData::GetMeshFrameCount,
                     &V_AnimationData::GetMeshFrameAlphas, time, length, alpha, playing, paused);
    StartTrackTimers(m_pDecalKeyTimers, m_DecalAttachmentCount, &V_AnimationData::GetDecalFrameCount,
                     &V_AnimationData::GetDecalFrameAlphas, time, length, alpha, playing, paused);
    StartTrackTimers(m_pModelKeyTimers, m_ModelAttachmentCount, &V_AnimationData::GetModelFrameCount,
                     &V_AnimationData::GetModelFrameAlphas, time, length, alpha, playing, paused);
    StartTrackTimers(m_pEffectKeyTimers, m_EffectAttachmentCount, &V_AnimationData::GetEffectFrameCount,
                     &V_AnimationData::GetEffectFrameAlphas, time, length, alpha, playing, paused);
    StartTrackTimers(m_pClothKeyTimers, m_ClothAttachmentCount, &V_AnimationData::GetClothFrameCount,
                     &V_AnimationData::GetClothFrameAlphas, time, length, alpha, playing, paused);
    StartTrackTimer(m_MaterialKeyTimer, v.GetMaterialFrameCount(), v.GetMaterialFrameAlphas(), time, length, alpha,
                    playing, paused);
    StartTrackTimer(m_TextureKeyTimer, v.GetTextureFrameCount(), v.GetTextureFrameAlphas(), time, length, alpha,
                    playing, paused);
}

void V_Model::SetAnimationState(int32_t state, int32_t variant, uint32_t time, bool rootsOnly, bool holdVariant,
                                bool onlyDependentAttachments, bool force)
{
    // Stored before the early return, so a call that repeats the current state and variant can
    // still change the hold without restarting anything.
    m_HoldVariant = holdVariant;
    if (!m_pModelData || (state == m_CurrentAnimationState && variant == m_CurrentAnimationVariant && !force))
        return;
    const V_AnimationState* pState =
        state >= 0 ? m_pModelData->GetAnimationState(static_cast<uint32_t>(state)) : nullptr;
    V_ASSERT(pState);
    const V_AnimationData* pVariant =
        pState && variant >= 0 ? pState->GetAnimation(static_cast<uint32_t>(variant)) : nullptr;
    V_ASSERT(pVariant);
    if (!pVariant)
        return;
    // The follow-up variant is picked before any playback member changes. If the pick fails, the
    // method returns with the current animation still in place. States without a random choice use
    // 0.
    int32_t next = 0;
    if (ModelStateIsRandom(*pState))
    {
        next = PickRandomVariant(*pState);
        if (next == -1)
            return;
    }
    m_pCurrentVariant = pVariant;
    m_NextAnimationVariant = next;
    // Compared before m_CurrentAnimationState is overwritten, otherwise it could only be true
    // through force. Moving from variant 0 to 2 within the same state without force gives false,
    // and StartVariantClocks then passes restart as false.
    const bool changed = state != m_CurrentAnimationState || force;
    m_CurrentAnimationState = state;
    m_CurrentAnimationVariant = variant;
    m_IsAnimationLooping = (pState->GetFlags() & kModelStateLooping) != 0;

    // Read before the clocks are started again, so it holds the position playback had reached;
    // StartVariantClocks hands it to the meshes.
    float alpha = GetCurrentAlphaAt(time, nullptr);
    // Meshes have to be enabled before the clocks start, because StartVariantClocks passes over
    // any mesh for which IsMeshPlaying is false.
    for (uint32_t mesh = 0; mesh < m_MeshCount; ++mesh)
        SetMeshEnabled(mesh, pVariant->IsMeshAnimated(mesh), false, true);
    StartVariantClocks(time, alpha, changed, rootsOnly, true);
    CopyVariantEnableStates();
    ResetKeyFrameColors();
    ResetDetachStates();
    // These bits are indexed by position in a variant's script list, so bits left from the old
    // variant would suppress unrelated scripts of the new one.
    m_AlreadyTriggeredToolScripts.ClearAll();
    m_NextAlreadyTriggeredToolScripts.ClearAll();
    SetModelAttachmentsAnimationState(state, variant, time, rootsOnly, holdVariant, onlyDependentAttachments, force);

    // Length and alpha are read after the new clocks have started, so that the key timers begin at
    // the position of the clock they must follow and not at the earlier alpha.
    const float length = GetCurrentVariantLength();
    alpha = GetCurrentAlphaAt(time, nullptr);
    StartKeyTimers(time, length, alpha, false);
}

// Returns the variant chosen, or -1 when there is no model data, the state is unknown or no random
// variant could be picked.
int32_t V_Model::PlayAnimationState(int32_t state, uint32_t time, bool rootsOnly, bool onlyDependentAttachments,
                                    bool force)
{
    if (!m_pModelData)
        return -1;
    // Asking again for the state already playing does not restart it. It just lifts the variant
    // hold and reports the current variant, so this can be called repeatedly; force starts it
    // over.
    if (state == m_CurrentAnimationState && !force)
    {
        m_HoldVariant = 0;
        return m_CurrentAnimationVariant;
    }
    const V_AnimationState* pState =
        state >= 0 ? m_pModelData->GetAnimationState(static_cast<uint32_t>(state)) : nullptr;
    V_ASSERT(pState);
    if (!pState)
        return -1;
    const int32_t variant = ModelStateIsRandom(*pState) ? PickRandomVariant(*pState) : 0;
    if (variant == -1)
        return -1;
    SetAnimationState(state, variant, time, rootsOnly, false, onlyDependentAttachments, force);
    return variant;
}

// Passes the state on to attached models of the same model class, since a state number is looked
// up in each model's own data. Nested calls pass true for skipIndependent, so below this level
// independent attachments are left alone.
void V_Model::SetModelAttachmentsAnimationState(int32_t state, int32_t variant, uint32_t time, bool rootsOnly,
                                                bool holdVariant, bool skipIndependent, bool force)
{
    const uint32_t modelClass = m_pModelData ? m_pModelData->GetModelClassIndex() : V_MAX_ULONG;
    // Taken once, after SetAnimationState has started this model's clocks, so that all dependent
    // attachments are lined up with the same position.
    const float alpha = GetCurrentAlpha();
    for (uint32_t i = 0; i < m_ModelAttachmentCount; ++i)
    {
        const V_ModelAttachment& record = m_pModelData->GetModelAttachment(i);
        V_Model& attached = m_pModelAttachments[i];
        if ((skipIndependent && record.m_IsAnimationIndependent) || !attached.m_pModelData ||
            attached.m_pModelData->GetModelClassIndex() != modelClass)
            continue;
        // The attachment's own variant count decides. With 3 variants, a request for variant 2 is
        // used as it is, while variant 5 lets PlayAnimationState choose; with none for this state,
        // the fallback state from the attachment record plays instead.
        const uint32_t variants = attached.GetAnimationVariantCount(static_cast<uint32_t>(state));
        if (variants == 0)
            attached.PlayAnimationState(static_cast<int32_t>(record.m_FallbackAnimationState), time, rootsOnly, true,
                                        force);
        else if (variant >= 0 && static_cast<uint32_t>(variant) < variants)
            attached.SetAnimationState(state, variant, time, rootsOnly, holdVariant, true, force);
        else
            attached.PlayAnimationState(state, time, rootsOnly, true, force);
        // Dependent attachments are moved to this model's alpha after their state is set, because
        // starting their clocks may leave them elsewhere. Scripts crossed by that move do run.
        if (!record.m_IsAnimationIndependent)
            attached.SetAnimationAlpha(alpha, true, true);
    }
}

// Finds the scripts passed since previousAlpha and marks them in triggered, but runs none;
// RunTriggeredToolScripts does that later with the same state and variant. Bit i stands for entry
// i of the variant's list, not for the model-wide script index. The result tells whether any
// script was marked, and raised whether one of those asks for the flag.
bool V_Model::CheckToolScripts(int32_t state, uint32_t time, V_BitArray& triggered, V_BitArray& alreadyTriggered,
                               bool& raised, int32_t variant, float previousAlpha, bool looping, bool filter)
{
    raised = false;
    if (!m_ToolScriptsEnabled || !m_pModelData || state == -1 || variant == -1)
        return false;
    const V_AnimationData* pVariant =
        m_pModelData->GetAnimationVariant(static_cast<uint32_t>(state), static_cast<uint32_t>(variant));
    const uint32_t count = pVariant ? pVariant->GetToolScriptCount() : 0;
    if (count == 0)
        return false;
    // The arrays grow but never shrink here, so they may hold more bits than this variant has
    // scripts; loops must stop at count.
    if (triggered.GetNumBits() < count)
        triggered.Resize(count, true);
    if (alreadyTriggered.GetNumBits() < count)
        alreadyTriggered.Resize(count, true);
    triggered.ClearAll();
    const float current = GetCurrentAlphaAt(time, nullptr);
    // The sign of the speed gives the direction of travel, and a speed of 0 counts as forward.
    const bool forward = m_AnimationSpeed >= 0.0f;
    bool crossed = false;
    for (uint32_t i = 0; i < count; ++i)
    {
        const uint32_t script = pVariant->GetToolScriptIndex(i);
        // A script that has run since the bits were last cleared is not marked again. The index
        // check keeps an entry without a valid script from reaching GetToolScript.
        if (alreadyTriggered.IsBitSet(i) || script >= m_pModelData->GetToolScriptCount())
            continue;
        const V_ToolScriptEvent& event = m_pModelData->GetToolScript(script);
        if (event.IsTriggered(current, previousAlpha, forward, looping) && (!filter || event.GetPassesFilter()))
        {
            triggered.SetBit(i, true);
            crossed = true;
            if (event.GetRaisesFlag())
                raised = true;
        }
    }
    return crossed;
}

// The result is not whether the script ran but whether the model is still initialized afterwards.
// On false the caller must stop and leave the model's members alone. A script that is skipped for
// its size still returns true on an initialized model, so the remaining scripts go on.
bool V_Model::ExecuteToolScript(uint32_t script)
{
    const V_ToolScriptEvent& event = m_pModelData->GetToolScript(script);
    const uint8_t* pBuffer = m_pModelData->GetToolScriptCompiledBuffer();
    // Widened to 64 bits so that the sum cannot wrap: offset 0xFFFFFFF0 plus length 0x20 gives
    // 0x100000010 and fails the size check, whereas in 32 bits it would become 0x10 and could
    // pass.
    const uint64_t end = static_cast<uint64_t>(event.GetOffset()) + event.GetLength();
    V_ASSERT(pBuffer);
    V_ASSERT(end <= m_pModelData->GetToolScriptCompiledBufferSize());
    // A command is at least its 4-byte code; anything shorter is not run.
    if (!pBuffer || end > m_pModelData->GetToolScriptCompiledBufferSize() || event.GetLength() < 4)
        return m_IsInitialized != 0;
    V_ToolScriptExecute::Execute(this, pBuffer + event.GetOffset(), event.GetLength(), m_pToolScriptUserData);
    return m_IsInitialized != 0;
}

void V_Model::RunTriggeredToolScripts(V_BitArray& triggered, V_BitArray& alreadyTriggered, int32_t state,
                                      int32_t variant)
{
    if (!m_ToolScriptsEnabled || !m_ToolScriptsPending || !m_pModelData || state == -1 || variant == -1)
        return;
    const V_AnimationData* pVariant =
        m_pModelData->GetAnimationVariant(static_cast<uint32_t>(state), static_cast<uint32_t>(variant));
    const uint32_t count = pVariant ? pVariant->GetToolScriptCount() : 0;
    if (count == 0)
        return;
    // CheckToolScripts sizes both arrays for this variant, so arrays that are too small mean it
    // was not called for the same variant first.
    V_ASSERT(triggered.GetNumBits() >= count && alreadyTriggered.GetNumBits() >= count);
    if (triggered.GetNumBits() < count || alreadyTriggered.GetNumBits() < count)
        return;
    for (uint32_t i = 0; i < count; ++i)
    {
        if (alreadyTriggered.IsBitSet(i) || !triggered.IsBitSet(i))
            continue;
        const uint32_t script = pVariant->GetToolScriptIndex(i);
        V_ASSERT(script != V_MODEL_INVALID_INDEX);
        if (script >= m_pModelData->GetToolScriptCount())
            continue;
        // A script that destroyed or reset this model ends the run.
        if (!ExecuteToolScript(script))
            return;
        // Marked after the script has returned, and skipped when the script ended the model, since
        // the bit array belongs to the model.
        alreadyTriggered.SetBit(i, true);
    }
    triggered.ClearAll();
    m_ToolScriptsPending = 0;
}

void V_Model::Update(uint32_t time, const V_Matrix& world)
{
    UpdateEx(time, world, false);
}

void V_Model::UpdateEx(uint32_t time, const V_Matrix& world, bool force)
{
    if (!m_pModelData)
        return;
    // Cleared at the start so that triggered scripts stay blocked until AdvanceAnimation has seen
    // the visual alpha move.
    m_ToolScriptsPending = 0;
    // Must be saved before AdvanceAnimation, which uses it as the starting point for script checks
    // and to tell whether the visual clock moved at all.
    m_LastUpdateAlpha = GetVisualAlpha();
    m_PreviousTransform = m_Transform;
    m_Transform = world;
    // Without an animation state nothing animates, but the meshes, attached models, effects, bodies and cloth still
    // follow the model; left alone they would stay where they were made, at the world's origin.
    if (m_CurrentAnimationState != -1)
    {
        AdvanceAnimation(time, force);
        ApplyKeyTimers(time);
    }
    UpdateAttachments(time, world);
    // Written last because AdvanceAnimation compares the new time with the previous value; setting
    // it earlier would make each unforced update look like a repeat.
    m_LastUpdateTime = time;
}

void V_Model::AdvanceAnimation(uint32_t time, bool force)
{
    // A second update for the same time must not move the root again, so the deltas are zeroed
    // instead of keeping their last values. With last times 480 and 500, an update at 500 stops
    // here and one at 516 goes on.
    if (!force && time == std::max(m_LastCurrentUpdateTime, m_LastUpdateTime))
    {
        m_RootTranslationDelta.Set(0.0f, 0.0f, 0.0f);
        m_RootRotationDelta.SetIdentity();
        return;
    }
    const V_AnimationState* pState =
        m_pModelData->GetAnimationState(static_cast<uint32_t>(m_CurrentAnimationState));
    V_ASSERT(pState);
    if (!pState)
        return;
    // Asked before the visual timers move, as the wrap count is measured from where they stand
    // now.
    const bool wrapped = WillVisualWrapBy(time);
    // A new loop lets each script fire again and undoes enable changes made during the last one.
    if (wrapped)
    {
        m_AlreadyTriggeredToolScripts.ClearAll();
        m_NextAlreadyTriggeredToolScripts.ClearAll();
        CopyVariantEnableStates();
    }
    // A random state changes variant only at a wrap, and only if the picked variant differs;
    // otherwise the current one simply loops.
    const bool switching = wrapped && (pState->GetFlags() & kModelStateRandom) != 0 &&
                           m_NextAnimationVariant != m_CurrentAnimationVariant;
    bool raised = false;
    // The next variant has no earlier position, so its scripts are checked from alpha 0. It has
    // its own pair of bit arrays because its list positions do not match those of the current
    // variant.
    const bool nextFound = switching && CheckToolScripts(m_CurrentAnimationState, time, m_NextTriggeredToolScripts,
                                                         m_NextAlreadyTriggeredToolScripts, raised,
                                                         m_NextAnimationVariant, 0.0f, false, true);
    // When a switch is due, looping is passed as false, since the current variant will not play on
    // past the wrap.
    const bool currentFound =
        CheckToolScripts(m_CurrentAnimationState, time, m_TriggeredToolScripts, m_AlreadyTriggeredToolScripts, raised,
                         m_CurrentAnimationVariant, m_LastUpdateAlpha, !switching, true);
    if (m_pSkeleton)
    {
        if (switching)
        {
            // Just the skeleton's visual animation is switched here; m_CurrentAnimationVariant is
            // not assigned in this branch.
            const V_AnimationData* pNext = pState->GetAnimation(static_cast<uint32_t>(m_NextAnimationVariant));
            const V_SkeletonData* pSkeletonData = m_pSkeleton->GetSkeletonData();
            V_ASSERT(pNext);
            V_ASSERT(pSkeletonData);
            if (pNext && pSkeletonData && pNext->GetSkeletonAnimationIndex() < pSkeletonData->GetAnimationCount())
            {
                m_pSkeleton->SetVisualAnimation(pNext->GetSkeletonAnimationIndex(), time, false, false);
                m_pSkeleton->StartVisual(time, m_IsAnimationLooping);
            }
        }
        else
            m_pSkeleton->UpdateVisual(time, force);
        // Copied after the skeleton has moved or switched, so the deltas belong to this step and
        // not to the one before.
        CopyRootMotionDelta();
    }
    for (uint32_t mesh = 0; mesh < m_MeshCount; ++mesh)
        if (IsMeshPlaying(mesh))
            m_ppMeshes[mesh]->UpdateVisualTimer(time);
    // If the visual alpha has not changed, as with a paused clock, no scripts run. The marked bits
    // do no harm, since CheckToolScripts clears them before it fills them again.
    if (GetVisualAlpha() == m_LastUpdateAlpha)
        return;
    m_ToolScriptsPending = 1;
    if (currentFound)
        RunTriggeredToolScripts(m_TriggeredToolScripts, m_AlreadyTriggeredToolScripts, m_CurrentAnimationState,
                                m_CurrentAnimationVariant);
    if (nextFound && m_IsInitialized)
        RunTriggeredToolScripts(m_NextTriggeredToolScripts, m_NextAlreadyTriggeredToolScripts, m_CurrentAnimationState,
                                m_NextAnimationVariant);
}

// The member pointer lets one loop serve every kind of track, with null for decals. A frame count
// of 0 means the variant has no such track, so neither the timer nor the key frame is touched.
void V_Model::ApplyKeyTimers(uint32_t time)
{
    // Each timer with frames advances, then applies the key frame it drives (decal timers only advance).
    const auto advance = [this, time](V_ModelKeyFrameTimer* pTimers, uint32_t count, void (V_Model::*apply)(uint32_t))
    {
        for (uint32_t i = 0; pTimers && i < count; ++i)
            if (pTimers[i].m_FrameCount != 0)
            {
                pTimers[i].Update(time, true);
                if (apply)
                    (this->*apply)(i);
            }
    };
    advance(m_pMeshKeyTimers, m_MeshCount, &V_Model::ApplyMeshKeyFrame);
    advance(m_pDecalKeyTimers, m_DecalAttachmentCount, nullptr);
    advance(m_pModelKeyTimers, m_ModelAttachmentCount, &V_Model::ApplyModelKeyFrame);
    advance(m_pEffectKeyTimers, m_EffectAttachmentCount, &V_Model::ApplyEffectKeyFrame);
    advance(m_pClothKeyTimers, m_ClothAttachmentCount, &V_Model::ApplyClothKeyFrame);
    // The material and texture timers drive the model as a whole.
    if (m_MaterialKeyTimer.m_FrameCount != 0)
    {
        m_MaterialKeyTimer.Update(time, true);
        ApplyMaterialKeyFrame();
    }
    if (m_TextureKeyTimer.m_FrameCount != 0)
    {
        m_TextureKeyTimer.Update(time, true);
        ApplyTextureKeyFrame();
    }
}

// Takes the motion of the skeleton's current side, while CopyRootMotionDelta takes that of the
// visual side. Without a skeleton both leave the stored values as they were.
void V_Model::CopyRootMotion()
{
    if (!m_pSkeleton)
        return;
    m_RootTranslation = m_pSkeleton->m_RootTranslationDelta;
    m_RootRotation = m_pSkeleton->m_RootRotationDelta;
}

void V_Model::CopyRootMotionDelta()
{
    if (!m_pSkeleton)
        return;
    m_RootTranslationDelta = m_pSkeleton->m_VisualRootTranslationDelta;
    m_RootRotationDelta = m_pSkeleton->m_VisualRootRotationDelta;
}

// The caller's skipIndependent applies to the direct attachments; each of those is then paused
// with true, so independent models further down keep playing.
void V_Model::Pause(bool skipIndependent)
{
    if (!m_pCurrentVariant)
        return;
    if (m_pSkeleton)
        m_pSkeleton->Pause();
    for (uint32_t mesh = 0; mesh < m_MeshCount; ++mesh)
        if (IsMeshPlaying(mesh))
            m_ppMeshes[mesh]->PauseTimers();
    ForAttachedModels(skipIndependent, [](V_Model& attached) { attached.Pause(true); });
    ForKeyTimers([](V_ModelKeyFrameTimer& timer) { timer.Pause(); });
}

void V_Model::Resume(uint32_t time, bool skipIndependent)
{
    if (!m_pCurrentVariant)
        return;
    if (m_pSkeleton)
        m_pSkeleton->Resume(time);
    // Both mesh timers resume with the same time as the skeleton, the attached models and the key
    // timers, so that all continue from one moment.
    for (uint32_t mesh = 0; mesh < m_MeshCount; ++mesh)
        if (IsMeshPlaying(mesh))
        {
            m_ppMeshes[mesh]->m_Timer.Resume(time);
            m_ppMeshes[mesh]->m_VisualTimer.Resume(time);
        }
    ForAttachedModels(skipIndependent, [time](V_Model& attached) { attached.Resume(time, true); });
    ForKeyTimers([time](V_ModelKeyFrameTimer& timer) { timer.Resume(time); });
}

// Needs model data but no variant, so a speed can be set before the first state is played. A
// negative speed also turns the script checks around.
void V_Model::SetAnimationSpeed(float speed, bool skipIndependent)
{
    if (!m_pModelData)
        return;
    m_AnimationSpeed = speed;
    if (m_pSkeleton)
        m_pSkeleton->SetSpeed(speed);
    // Meshes that are not playing get the speed too, so one that is enabled later does not run at
    // an outdated rate.
    for (uint32_t mesh = 0; m_ppMeshes && mesh < m_MeshCount; ++mesh)
        if (m_ppMeshes[mesh])
        {
            m_ppMeshes[mesh]->m_Timer.SetSpeed(speed);
            m_ppMeshes[mesh]->m_VisualTimer.SetSpeed(speed);
        }
    ForKeyTimers([speed](V_ModelKeyFrameTimer& timer) { timer.SetSpeed(speed); });
    ForAttachedModels(skipIndependent, [speed](V_Model& attached) { attached.SetAnimationSpeed(speed, true); });
}

void V_Model::PlayToAlpha(uint32_t time, float alpha, bool skipIndependent)
{
    if (!m_pCurrentVariant)
        return;
    // Alpha is a fraction of the animation, so 1.5 becomes 1 and -0.2 becomes 0 before any timer
    // sees it.
    alpha = std::clamp(alpha, 0.0f, 1.0f);
    if (m_pSkeleton)
        m_pSkeleton->PlayToAlpha(time, alpha);
    for (uint32_t mesh = 0; mesh < m_MeshCount; ++mesh)
        if (IsMeshPlaying(mesh))
            m_ppMeshes[mesh]->PlayTimersToAlpha(time, alpha);
    ForAttachedModels(skipIndependent, [time, alpha](V_Model& attached) { attached.PlayToAlpha(time, alpha, true); });
    ForKeyTimers([time, alpha](V_ModelKeyFrameTimer& timer) { timer.PlayToAlpha(time, alpha); });
}

void V_Model::SetAnimationAlpha(float alpha, bool skipIndependent, bool runToolScripts)
{
    if (!m_pModelData)
        return;
    alpha = std::clamp(alpha, 0.0f, 1.0f);
    // Saved before the clocks are moved, because RunCrossedToolScripts needs both ends of the
    // jump.
    m_LastCurrentAlpha = GetCurrentAlpha();
    if (m_pSkeleton)
        m_pSkeleton->SetAlpha(alpha);
    for (uint32_t mesh = 0; m_pCurrentVariant && mesh < m_MeshCount; ++mesh)
        if (IsMeshPlaying(mesh))
            m_ppMeshes[mesh]->SetTimersAlpha(alpha);
    // Attached models always run their crossed scripts; runToolScripts governs this model's
    // scripts alone.
    ForAttachedModels(skipIndependent, [alpha](V_Model& attached) { attached.SetAnimationAlpha(alpha, true, true); });
    if (runToolScripts)
        RunCrossedToolScripts();
    ForKeyTimers(
        [alpha](V_ModelKeyFrameTimer& timer)
        {
            // Timers without frames have no track to position. The others are just moved here;
            // their key frames are applied by ApplyKeyTimers during an update.
            if (timer.m_FrameCount != 0)
                timer.SetAlpha(alpha);
        });
}

// Handles a jump in alpha, so it tests and runs each script at once instead of marking bits first.
// A jump from 0.2 to 0.6 checks with 0.2 as previous and 0.6 as current alpha. The
// already-triggered bits and the filter are not consulted, so a script that ran during normal
// playback can run again.
void V_Model::RunCrossedToolScripts()
{
    if (!m_ToolScriptsEnabled || !m_pCurrentVariant || !m_pModelData || m_CurrentAnimationState == -1 ||
        m_CurrentAnimationVariant == -1)
        return;
    const bool forward = m_AnimationSpeed >= 0.0f;
    const float current = GetCurrentAlpha();
    for (uint32_t i = 0; i < m_pCurrentVariant->GetToolScriptCount(); ++i)
    {
        const uint32_t script = m_pCurrentVariant->GetToolScriptIndex(i);
        V_ASSERT(script != V_MAX_ULONG);
        if (script >= m_pModelData->GetToolScriptCount())
            continue;
        if (m_pModelData->GetToolScript(script).IsTriggered(current, m_LastCurrentAlpha, forward, true) &&
            !ExecuteToolScript(script))
            return;
    }
}

// Does the same cleanup as RestartAnimation but leaves the mesh and key timers stopped; the
// current state and variant stay selected, so a restart can follow.
void V_Model::ResetAnimation(bool keepIndependentAttachments)
{
    if (!m_pCurrentVariant)
        return;
    CopyVariantEnableStates();
    m_AlreadyTriggeredToolScripts.ClearAll();
    m_NextAlreadyTriggeredToolScripts.ClearAll();
    ResetKeyFrameColors();
    ResetDetachStates();
    if (m_pSkeleton)
        m_pSkeleton->ResetAnimation();
    for (uint32_t mesh = 0; mesh < m_MeshCount; ++mesh)
        if (IsMeshPlaying(mesh))
        {
            m_ppMeshes[mesh]->m_Timer.Stop();
            m_ppMeshes[mesh]->m_VisualTimer.Stop();
        }
    ForAttachedModels(keepIndependentAttachments, [](V_Model& attached) { attached.ResetAnimation(true); });
    ForKeyTimers([](V_ModelKeyFrameTimer& timer) { timer.Stop(); });
}

void V_Model::RestartAnimation(uint32_t time, bool keepIndependentAttachments)
{
    if (!m_pCurrentVariant)
        return;
    CopyVariantEnableStates();
    m_AlreadyTriggeredToolScripts.ClearAll();
    m_NextAlreadyTriggeredToolScripts.ClearAll();
    ResetKeyFrameColors();
    ResetDetachStates();
    // The variant is unchanged, so clearMissing is false and a clock without an animation stays as
    // it is, while restart is true to make the running animation begin again.
    StartVariantClocks(time, GetCurrentAlphaAt(time, nullptr), true, false, false);
    ForAttachedModels(keepIndependentAttachments,
                      [time](V_Model& attached) { attached.RestartAnimation(time, true); });
    // Start is enough here: the timers still hold the frames and length that StartKeyTimers gave
    // them for this variant.
    ForKeyTimers([this, time](V_ModelKeyFrameTimer& timer) { timer.Start(m_IsAnimationLooping, time); });
}

// The skeleton and every shown mesh start the current variant's animations at time; with clearMissing, a clock
// without an animation of the variant is cleared.
void V_Model::StartVariantClocks(uint32_t time, float alpha, bool restart, bool rootsOnly, bool clearMissing)
{
    // m_pCurrentVariant must be set by now; SetAnimationState assigns it and RestartAnimation
    // tests it before calling.
    if (m_pSkeleton)
    {
        const V_SkeletonData* pSkeletonData = m_pSkeleton->GetSkeletonData();
        V_ASSERT(pSkeletonData);
        const uint32_t animation = m_pCurrentVariant->GetSkeletonAnimationIndex();
        if (pSkeletonData && animation < pSkeletonData->GetAnimationCount())
        {
            m_pSkeleton->SetAnimation(animation, time, restart, rootsOnly);
            m_pSkeleton->Start(time, m_IsAnimationLooping);
        }
        else if (clearMissing)
            m_pSkeleton->ClearAnimation(time);
    }
    for (uint32_t mesh = 0; mesh < m_MeshCount; ++mesh)
    {
        // A mesh that is not playing is passed over entirely, so clearMissing does not reset it
        // either.
        if (!IsMeshPlaying(mesh))
            continue;
        V_Mesh& instance = *m_ppMeshes[mesh];
        const uint32_t animation = m_pCurrentVariant->GetMeshAnimationIndex(mesh);
        if (instance.m_pMeshData && animation < instance.m_pMeshData->GetAnimationTotal())
        {
            // The animation is set before its timers start, so that they run with its data and not
            // with that of the previous one.
            instance.SetAnimation(animation, time, alpha, restart);
            instance.StartTimers(time, m_IsAnimationLooping);
        }
        else if (clearMissing)
            instance.ResetAnimation();
    }
}
