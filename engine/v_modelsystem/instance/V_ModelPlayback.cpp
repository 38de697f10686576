/*
 * Moves a model's animation on in time, and writes its playback state to a record and back.
 * UpdateCurrentAnimation is the main path: it settles the variant through ChooseNextVariant, looks
 * for tool scripts that are due, moves the skeleton and the mesh clocks, runs the scripts it found
 * and then takes the attached models to the same time. Scripts are looked for before the pose
 * moves and run after it, so that order has to stay. ReadState ends in the same path, with
 * blending off for that one update.
 */
#include "v_modelsystem/instance/V_Model.h"

#include "v_modelsystem/data/V_AnimationData.h"
#include "v_modelsystem/data/V_AnimationState.h"
#include "v_modelsystem/data/V_EventMarker.h"
#include "v_modelsystem/data/V_MeshData.h"
#include "v_modelsystem/data/V_ModelAssetAttachment.h"
#include "v_modelsystem/data/V_ModelData.h"
#include "v_modelsystem/instance/V_Mesh.h"
#include "v_modelsystem/instance/V_ModelTreeWalk.h"
#include "v_modelsystem/instance/V_Skeleton.h"

#include "V_Standard/files/V_File.h"
#include "V_Standard/files/V_FileFields.h"
#include "V_Standard/system/V_Assert.h"

#include <algorithm>
#include <cmath>

namespace
{
// WriteState stamps this number and ReadState takes 1 to 3. A new field needs a higher number here
// and a version test at its place in the read, as the fields of versions 2 and 3 have.
constexpr uint32_t kModelStateVersion = 3;
constexpr uint32_t kModelStateFirstVersion = 1;

// Scales per axis: a translation of (1, 0, 2) under a scale of (2, 2, 0.5) becomes (2, 0, 1).
// Without applyScale the vector keeps the units of the animation.
void ModelScaleTranslation(V_Vector& v, const V_Vector& scale, bool applyScale)
{
    if (applyScale)
        v.Set(v.x * scale.x, v.y * scale.y, v.z * scale.z);
}

// Copies the bits a record holds into a layer sized to the model's count; bits beyond the record stay as they are.
void ModelTakeBits(V_BitArray& layer, const V_BitArray& read)
{
    // The shorter of the two sets the end: with 5 bits in the layer and 3 in the record, bits 0 to
    // 2 are taken and bits 3 and 4 stay.
    for (uint32_t bit = 0; bit < layer.GetNumBits() && bit < read.GetNumBits(); ++bit)
        layer.SetBit(bit, read.IsBitSet(bit));
}
} // namespace

// A wrap counts only while the animation loops; a model with no playback timer answers false.
bool V_Model::HasVisualWrapped() const
{
    const V_ModelKeyFrameTimer* pTimer = GetPlaybackTimer(true);
    return m_IsAnimationLooping && pTimer && pTimer->m_HasWrapped;
}

// Puts the whole tree at one point of the animation without playing up to it. The call repeats
// itself on the attached models, so each of those moves its own skeleton, meshes and key timers.
void V_Model::SetAlphaAndTime(uint32_t time, float alpha)
{
    V_ASSERT_MSG(alpha >= 0.0f && alpha <= 1.0f, u"lastUpdateAlpha >= 0.0f && lastUpdateAlpha <= 1.0f");
    if (!m_pModelData)
        return;
    // If execution goes on past the assertion, an alpha of 1.2 reaches the clocks as 1.0.
    alpha = std::clamp(alpha, 0.0f, 1.0f);
    if (m_pSkeleton)
        m_pSkeleton->SetAlphaAndTime(time, alpha);
    // The variant is tested in the loop condition: without a current one no mesh is asked whether
    // it plays.
    for (uint32_t mesh = 0; m_pCurrentVariant && mesh < m_MeshCount; ++mesh)
        if (IsMeshPlaying(mesh))
            m_ppMeshes[mesh]->SetTimersAlphaAndTime(time, alpha);
    ForAttachedModels(true, [time, alpha](V_Model& attached) { attached.SetAlphaAndTime(time, alpha); });
    ForKeyTimers(
        [time, alpha](V_ModelKeyFrameTimer& timer)
        {
            // A timer with no frames has no track to follow and is left alone.
            if (timer.m_FrameCount != 0)
                timer.SetAlphaAndTime(time, alpha, true);
        });
}

// Reaches this model's skeleton and the meshes of the current level; attached models keep their
// own blend time.
void V_Model::SetBlendTime(float seconds)
{
    if (m_pSkeleton)
        m_pSkeleton->SetBlendDuration(seconds);
    for (uint32_t mesh = 0; m_ppMeshes && mesh < m_MeshCount; ++mesh)
        if (m_ppMeshes[mesh])
            m_ppMeshes[mesh]->SetBlendTime(seconds);
}

// The common path of the five track kinds below. The two member pointers say which frame counts
// and frame alphas of the variant belong to the timers, so a new kind of track needs just another
// pair.
void V_Model::StartTrackTimersNow(V_ModelKeyFrameTimer* pTimers, uint32_t count,
                                  uint32_t (V_AnimationData::*frameCount)(uint32_t) const,
                                  const float* (V_AnimationData::*frameAlphas)(uint32_t) const, uint32_t time)
{
    // Length and frames come from the variant, so without one the timers stay as they are.
    if (!m_pCurrentVariant)
        return;
    // The current alpha and the playing and paused states go along, so timers started halfway
    // through an animation can join it there instead of at its beginning.
    StartTrackTimers(pTimers, count, frameCount, frameAlphas, time, GetCurrentVariantLength(), GetCurrentAlpha(),
                     IsPlaying(), IsPaused());
}

void V_Model::StartMeshKeyTimers(uint32_t time)
{
    StartTrackTimersNow(m_pMeshKeyTimers, m_MeshCount, &V_AnimationData::GetMeshFrameCount,
                        &V_AnimationData::GetMeshFrameAlphas, time);
}

void V_Model::StartDecalKeyTimers(uint32_t time)
{
    StartTrackTimersNow(m_pDecalKeyTimers, m_DecalAttachmentCount, &V_AnimationData::GetDecalFrameCount,
                        &V_AnimationData::GetDecalFrameAlphas, time);
}

void V_Model::StartModelKeyTimers(uint32_t time)
{
    StartTrackTimersNow(m_pModelKeyTimers, m_ModelAttachmentCount, &V_AnimationData::GetModelFrameCount,
                        &V_AnimationData::GetModelFrameAlphas, time);
}

void V_Model::StartEffectKeyTimers(uint32_t time)
{
    StartTrackTimersNow(m_pEffectKeyTimers, m_EffectAttachmentCount, &V_AnimationData::GetEffectFrameCount,
                        &V_AnimationData::GetEffectFrameAlphas, time);
}

void V_Model::StartClothKeyTimers(uint32_t time)
{
    StartTrackTimersNow(m_pClothKeyTimers, m_ClothAttachmentCount, &V_AnimationData::GetClothFrameCount,
                        &V_AnimationData::GetClothFrameAlphas, time);
}

// The material track belongs to the variant as a whole, so there is a single timer and no array.
// The frame data is read from the variant directly, hence the test before the call.
void V_Model::StartMaterialKeyTimer(uint32_t time)
{
    if (m_pCurrentVariant)
        StartTrackTimer(m_MaterialKeyTimer, m_pCurrentVariant->GetMaterialFrameCount(),
                        m_pCurrentVariant->GetMaterialFrameAlphas(), time, GetCurrentVariantLength(),
                        GetCurrentAlpha(), IsPlaying(), IsPaused());
}

void V_Model::StartTextureKeyTimer(uint32_t time)
{
    if (m_pCurrentVariant)
        StartTrackTimer(m_TextureKeyTimer, m_pCurrentVariant->GetTextureFrameCount(),
                        m_pCurrentVariant->GetTextureFrameAlphas(), time, GetCurrentVariantLength(),
                        GetCurrentAlpha(), IsPlaying(), IsPaused());
}

float V_Model::GetMeshBlendFactor(uint32_t meshIndex) const
{
    // Covers an index past the count, a model without meshes and an empty slot in one step; the
    // answer is then 1.0.
    const V_Mesh* pMesh = m_ppMeshes && meshIndex < m_MeshCount ? m_ppMeshes[meshIndex] : nullptr;
    return pMesh ? pMesh->m_BlendFactor : 1.0f;
}

// Answers 0 for a bad index or an empty slot. GetMeshAnimationName relies on that: an animation
// index below this count proves that the mesh and its data exist.
uint32_t V_Model::GetMeshAnimationCount(uint32_t meshIndex) const
{
    const V_Mesh* pMesh = m_ppMeshes && meshIndex < m_MeshCount ? m_ppMeshes[meshIndex] : nullptr;
    V_ASSERT(!pMesh || pMesh->m_pMeshData);
    return pMesh && pMesh->m_pMeshData ? pMesh->m_pMeshData->GetAnimationTotal() : 0;
}

void V_Model::GetMeshAnimationName(uint32_t meshIndex, uint32_t animation, V_String& out) const
{
    // Cleared before the test, so a failed lookup does not leave the caller's earlier text in
    // place.
    out.Clear();
    if (animation < GetMeshAnimationCount(meshIndex))
        m_ppMeshes[meshIndex]->m_pMeshData->GetAnimationName(animation, out);
}

// Looks among the markers of the current variant, not among those of the whole model. The first
// one with the ID wins.
bool V_Model::FindEventMarker(uint32_t eventID, V_EventMarker& out) const
{
    // The result is set to "no event" first, so a caller that ignores a false return does not read
    // an old marker.
    out.SetEventID(V_MAX_ULONG);
    out.SetValue(0.0f);
    if (!m_pModelData || !m_pCurrentVariant)
        return false;
    for (uint32_t i = 0; i < m_pCurrentVariant->GetEventMarkerCount(); ++i)
    {
        // The variant holds indices into the model's marker list; an index beyond that list is
        // passed over and the search goes on.
        const uint32_t marker = m_pCurrentVariant->GetEventMarkerIndex(i);
        if (marker < m_pModelData->GetEventMarkerCount() && m_pModelData->GetEventMarker(marker).GetEventID() == eventID)
        {
            out = m_pModelData->GetEventMarker(marker);
            return true;
        }
    }
    return false;
}

// Returns false when the update cannot go on, and true with changed unset when the present variant
// simply continues. When changed is set, previousNext is the variant to start now.
bool V_Model::ChooseNextVariant(uint32_t time, int32_t variant, bool& changed, int32_t& previousNext)
{
    changed = false;
    previousNext = -1;
    if (m_CurrentAnimationState == -1 || !m_pModelData)
        return false;
    if (m_HoldVariant || !IsPlaying() || IsPaused() || !m_IsAnimationLooping)
        return true;
    const V_AnimationState* pState = m_pModelData->GetAnimationState(static_cast<uint32_t>(m_CurrentAnimationState));
    V_ASSERT(pState);
    // A new choice is made only for a random state with at least two variants, and only when the
    // animation would wrap by this time, so a loop is not cut short.
    if (!pState || (pState->GetFlags() & V_ANIMATION_STATE_FLAG_RANDOM) == 0 || pState->GetAnimationCount() < 2 ||
        !WillWrapBy(time))
        return true;
    if (variant == -1)
    {
        variant = PickRandomVariant(*pState);
        if (variant == -1)
            return false;
    }
    // The cast turns a negative number into a very large one, so both ends are covered: variant 5
    // of 3, or -2, becomes 0.
    if (static_cast<uint32_t>(variant) >= pState->GetAnimationCount())
        variant = 0;
    // The choice runs one loop ahead. With variant 0 playing, 2 queued and 1 picked now, 2 is
    // handed back to start and 1 takes its place in the queue. If the queued variant is the one
    // playing, the pick is just queued and nothing changes yet.
    if (m_NextAnimationVariant != m_CurrentAnimationVariant)
    {
        changed = true;
        previousNext = m_NextAnimationVariant;
    }
    m_NextAnimationVariant = variant;
    return true;
}

// One update of the model and its attached models. A variant of -1 leaves the choice to chance;
// another value is used as the choice when one is due. With rootsOnly the skeleton moves its roots
// alone, unless a script was raised.
void V_Model::UpdateCurrentAnimation(uint32_t time, bool rootsOnly, bool clearTriggers, int32_t variant, bool force)
{
    m_ToolScriptsPending = 0;
    // Taken before the clocks move: it is the start of the span checked for scripts, and the value
    // compared further down to see whether the animation moved.
    m_LastCurrentAlpha = GetCurrentAlpha();
    m_LastCurrentUpdateTime = time;
    if (WillWrapBy(time) || clearTriggers)
    {
        // A new loop may fire its scripts again, so the records of those already fired are emptied
        // before the checks below read them.
        m_AlreadyTriggeredToolScripts.ClearAll();
        m_NextAlreadyTriggeredToolScripts.ClearAll();
        CopyVariantEnableStates();
    }
    // Kept in locals because SetAnimationState below can replace the members, while the scripts of
    // the old variant must still run under the old state and variant.
    const int32_t state = m_CurrentAnimationState;
    const int32_t current = m_CurrentAnimationVariant;
    bool changed = false;
    int32_t next = -1;
    if (m_ChooseNextVariant && !ChooseNextVariant(time, variant, changed, next))
        return;
    bool raisedNext = false;
    bool raisedCurrent = false;
    bool nextFound = false;
    if (changed)
    {
        V_ASSERT(next >= 0 && static_cast<uint32_t>(next) < GetAnimationVariantCount(static_cast<uint32_t>(state)));
        // The variant about to start is checked from alpha 0, where the current one is checked
        // from its last alpha.
        nextFound = CheckToolScripts(state, time, m_NextTriggeredToolScripts, m_NextAlreadyTriggeredToolScripts,
                                     raisedNext, next, 0.0f, false, false);
    }
    const bool currentFound = CheckToolScripts(state, time, m_TriggeredToolScripts, m_AlreadyTriggeredToolScripts,
                                               raisedCurrent, current, m_LastCurrentAlpha, !changed, false);
    if (m_pSkeleton)
    {
        // A raised script needs the whole pose, not just the roots.
        const bool roots = rootsOnly && !raisedNext && !raisedCurrent;
        // A change of variant goes through SetAnimationState, which takes the place of the plain
        // skeleton update; force does not apply in that case.
        if (changed)
            SetAnimationState(state, next, time, roots, false, true, false);
        else if (roots)
            m_pSkeleton->UpdateRoots(time, force);
        else
            m_pSkeleton->Update(time, force);
        // Has to follow the skeleton's move, or the root motion getters would lag one update
        // behind.
        CopyRootMotion();
        CopyRootMotionDelta();
    }
    for (uint32_t mesh = 0; m_pCurrentVariant && mesh < m_MeshCount; ++mesh)
        if (IsMeshPlaying(mesh))
            m_ppMeshes[mesh]->UpdateTimers(time);
    // A clock that stood still, as for a paused model, leaves nothing pending unless the caller
    // asked for the triggers to be cleared.
    if (GetCurrentAlpha() != m_LastCurrentAlpha || clearTriggers)
        m_ToolScriptsPending = 1;
    if (currentFound)
        RunTriggeredToolScripts(m_TriggeredToolScripts, m_AlreadyTriggeredToolScripts, state, current);
    // The flag is tested after the first scripts have run. Once the model is no longer
    // initialized, neither the second batch nor the attached models are touched.
    if (nextFound && m_IsInitialized)
        RunTriggeredToolScripts(m_NextTriggeredToolScripts, m_NextAlreadyTriggeredToolScripts, m_CurrentAnimationState,
                                m_CurrentAnimationVariant);
    if (!m_IsInitialized)
        return;
    // Attached models get this model's variant instead of -1, so they follow the parent rather
    // than draw one of their own. The member is read here, after a possible change.
    for (uint32_t i = 0; i < m_ModelAttachmentCount; ++i)
        if (m_pModelData->IsModelAttachmentInLOD(i, m_LOD) && IsModelAttachmentEnabled(i))
            m_pModelAttachments[i].UpdateCurrentAnimation(time, rootsOnly, false, m_CurrentAnimationVariant, force);
    // The record of the variant that has just started becomes the current one, so the next update
    // carries on from what it has already fired.
    if (changed)
        m_AlreadyTriggeredToolScripts = m_NextAlreadyTriggeredToolScripts;
}

void V_Model::GetRootMotion(V_Vector& translation, V_Quat& rotation, bool applyScale) const
{
    GetRootTranslation(translation, applyScale);
    rotation = m_RootRotation;
}

// Scale touches the translation alone; the rotation is handed out as stored.
void V_Model::GetRootMotionDelta(V_Vector& translation, V_Quat& rotation, bool applyScale) const
{
    GetRootTranslationDelta(translation, applyScale);
    rotation = m_RootRotationDelta;
}

void V_Model::GetRootTranslation(V_Vector& out, bool applyScale) const
{
    out = m_RootTranslation;
    ModelScaleTranslation(out, m_Scale, applyScale);
}

void V_Model::GetRootTranslationDelta(V_Vector& out, bool applyScale) const
{
    out = m_RootTranslationDelta;
    ModelScaleTranslation(out, m_Scale, applyScale);
}

void V_Model::SetVisible(bool visible)
{
    m_IsVisible = visible;
    for (uint32_t i = 0; i < m_ModelAttachmentCount; ++i)
        m_pModelAttachments[i].SetVisible(visible);
}

// Sets the same value down the whole tree, so differing settings of attached models are
// overwritten.
void V_Model::SetBlendingEnabled(bool enabled)
{
    m_IsBlendingEnabled = enabled;
    if (m_pSkeleton)
        m_pSkeleton->SetBlendingEnabled(enabled);
    for (uint32_t i = 0; i < m_ModelAttachmentCount; ++i)
        m_pModelAttachments[i].SetBlendingEnabled(enabled);
}

// The lock lives on the skeleton and not on the model: set it once the skeleton exists, and again
// after a new one is made. SetLockRootRotation works alike.
void V_Model::SetLockRootTranslation(bool lock)
{
    if (m_pSkeleton)
        m_pSkeleton->m_IsRootTranslationRemoved = lock;
}

void V_Model::SetLockRootRotation(bool lock)
{
    if (m_pSkeleton)
        m_pSkeleton->m_IsRootRotationRemoved = lock;
}

// The callback is given to this model's skeleton only; an attached model needs a call of its own.
void V_Model::SetSkeletonCallback(void (*pCallback)(V_Skeleton*, uint32_t, uintptr_t), uintptr_t userValue)
{
    if (m_pSkeleton)
        m_pSkeleton->SetJointCallback(pCallback, userValue);
}

// A model without a skeleton still draws those of its enabled attached models.
void V_Model::DrawSkeleton(float size, bool unlit, bool drawAxes, bool rotateAxes) const
{
    if (m_pSkeleton)
        m_pSkeleton->DrawSkeleton(m_Transform, size, unlit, drawAxes, rotateAxes);
    for (uint32_t i = 0; i < m_ModelAttachmentCount; ++i)
        if (IsModelAttachmentEnabled(i))
            m_pModelAttachments[i].DrawSkeleton(size, unlit, drawAxes, rotateAxes);
}

// The order of the writes is the format, and ReadState must read in the same order. Writing stops
// at the first failure, so after a false return the file may hold part of a record.
bool V_Model::WriteState(V_File& file) const
{
    V_ASSERT(m_IsInitialized);
    V_Quat rotation;
    m_Transform.GetRotation(rotation);
    return V_WriteU32(file, kModelStateVersion) && V_WriteU8(file, m_IsBlendingEnabled) &&
           V_WriteU8(file, m_ChooseNextVariant) && V_WriteU8(file, m_UseSecondRandom) &&
           V_WriteU8(file, m_ToolScriptsEnabled) && V_WriteU8(file, m_AllowDeformation) &&
           V_WriteU8(file, m_IsVisible) && V_WriteU8(file, m_HoldVariant) && V_WriteF32(file, m_LastCurrentAlpha) &&
           V_WriteU32(file, m_LastCurrentUpdateTime) && V_WriteU32(file, m_LastUpdateTime) &&
           V_WriteI32(file, m_CurrentAnimationState) && V_WriteI32(file, m_CurrentAnimationVariant) &&
           V_WriteF32(file, m_AnimationSpeed) && V_WriteF32(file, GetCurrentAlpha()) &&
           V_WriteU8(file, IsPlaying()) && V_WriteU8(file, IsPaused()) &&
           m_ModelAttachmentsEnabled.WriteToFile(file) && m_EffectAttachmentsEnabled.WriteToFile(file) &&
           m_ClothAttachmentsEnabled.WriteToFile(file) && V_WriteQuat(file, rotation) &&
           V_WriteVector4(file, m_Transform.m[12], m_Transform.m[13], m_Transform.m[14], 1.0f) &&
           V_WriteVector(file, m_Scale) && V_WriteU8(file, m_ShadowsVisible);
}

// The record is read whole before anything changes: a short or foreign record leaves the model as it was.
bool V_Model::ReadState(V_File& file)
{
    uint32_t version = 0;
    if (!V_ReadU32(file, version) || version < kModelStateFirstVersion || version > kModelStateVersion)
        return false;
    // The seven one-byte switches in the order written, from blending to the held variant.
    uint8_t switches[7] = {};
    float lastCurrentAlpha = 0.0f, speed = 1.0f, alpha = 0.0f;
    // Where an older record lacks a field, the model's present value stands in: the last update
    // time before version 2, the shadow switch before version 3.
    uint32_t lastCurrentUpdateTime = 0, lastUpdateTime = m_LastUpdateTime;
    int32_t state = -1, variant = -1;
    uint8_t playing = 0, paused = 0, shadowsVisible = m_ShadowsVisible;
    V_BitArray models, effects, cloth;
    V_Quat rotation;
    V_Vector position, scale;
    for (uint8_t& value : switches)
        if (!V_ReadU8(file, value))
            return false;
    // The tests run from left to right, which is the order in the file. A version 2 record reads
    // lastUpdateTime in its place but skips shadowsVisible at the end.
    if (!V_ReadF32(file, lastCurrentAlpha) || !V_ReadU32(file, lastCurrentUpdateTime) ||
        (version >= 2 && !V_ReadU32(file, lastUpdateTime)) || !V_ReadI32(file, state) ||
        !V_ReadI32(file, variant) || !V_ReadF32(file, speed) || !V_ReadF32(file, alpha) ||
        !V_ReadU8(file, playing) || !V_ReadU8(file, paused) || !models.ReadFromFile(file) ||
        !effects.ReadFromFile(file) || !cloth.ReadFromFile(file) || !V_ReadQuat(file, rotation) ||
        !V_ReadVector(file, position) || !V_ReadVector(file, scale) ||
        (version >= 3 && !V_ReadU8(file, shadowsVisible)))
        return false;
    // Numbers that are not finite would reach every clock and transform of the tree: such a record is refused too.
    for (float value : {lastCurrentAlpha, speed, alpha, rotation.w, rotation.x, rotation.y, rotation.z, position.x,
                        position.y, position.z, scale.x, scale.y, scale.z})
        if (!std::isfinite(value))
            return false;

    // From here on nothing returns false; every test that can refuse the record lies above.
    m_IsBlendingEnabled = switches[0];
    m_ChooseNextVariant = switches[1];
    m_UseSecondRandom = switches[2];
    m_ToolScriptsEnabled = switches[3];
    m_AllowDeformation = switches[4];
    m_IsVisible = switches[5];
    m_HoldVariant = switches[6];
    m_LastCurrentAlpha = lastCurrentAlpha;
    m_LastCurrentUpdateTime = lastCurrentUpdateTime;
    m_LastUpdateTime = lastUpdateTime;
    m_AnimationSpeed = speed;
    m_ShadowsVisible = shadowsVisible;
    ModelTakeBits(m_ModelAttachmentsEnabled, models);
    ModelTakeBits(m_EffectAttachmentsEnabled, effects);
    ModelTakeBits(m_ClothAttachmentsEnabled, cloth);
    m_Transform.SetRotationAndTranslation(rotation, V_Vector(position.x, position.y, position.z));

    SetScale(scale, true);
    // A state or variant the definition does not have leaves the animation as it is.
    if (state >= 0 && variant >= 0 &&
        static_cast<uint32_t>(variant) < GetAnimationVariantCount(static_cast<uint32_t>(state)))
        SetAnimationState(state, variant, m_LastCurrentUpdateTime, false, m_HoldVariant, true, true);
    SetAnimationSpeed(speed, true);
    alpha = std::clamp(alpha, 0.0f, 1.0f);
    SetAnimationAlpha(alpha, true, false);
    // Kept aside because SetBlendingEnabled overwrites the member. With blending off, the update
    // below takes the restored pose at once instead of easing in from the pose the model had
    // before.
    const bool blending = m_IsBlendingEnabled != 0;
    SetBlendingEnabled(false);
    UpdateCurrentAnimation(m_LastCurrentUpdateTime, false, false, -1, false);
    SetBlendingEnabled(blending);
    if (playing)
    {
        // A paused model is recorded as playing too, so it is started first and paused after. For
        // a stopped one the paused byte has no effect.
        RestartAnimation(m_LastUpdateTime, true);
        if (paused)
            Pause(true);
    }
    else
        ResetAnimation(true);
    // Restarting or resetting came after the alpha was first set, so it is set again and the model
    // ends at the recorded point in either case.
    SetAnimationAlpha(alpha, true, false);
    // The cloth hangs from where the model now stands, settled as after five seconds.
    PlaceClothAttachments(m_Transform, 5000);
    return true;
}
