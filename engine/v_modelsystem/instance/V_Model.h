#pragma once
// One placed, animated model: a counted reference to a shared model definition and the per-instance objects built
// from it at one level of detail (skeleton, meshes and weights, attached models, attachment slots, colour records
// and the key timers of the current animation variant).

#include "v_modelsystem/V_ModelEffectServices.h"
#include "v_modelsystem/V_ModelSystem.h"
#include "v_modelsystem/instance/V_ModelClothSystem.h"
#include "v_modelsystem/instance/V_ModelColorData.h"
#include "v_modelsystem/instance/V_ModelKeyFrameTimer.h"

#include "V_Rasterizer/materials/V_MaterialManager.h"
#include "V_Rasterizer/materials/V_ShaderEffectManager.h"
#include "V_Rasterizer/textures/V_TextureManager.h"
#include "V_Standard/containers/V_AlignedHeap.h"
#include "V_Standard/containers/V_BitArray.h"
#include "V_Standard/math/V_Matrix.h"
#include "V_Standard/math/V_Quat.h"
#include "V_Standard/math/V_Vector.h"

#include <cstddef>
#include <cstdint>

class V_AnimationData;
class V_BBox;
class V_ClothClass;
class V_EventMarker;
class V_File;
class V_LayerBox;
class V_SkeletonData;
class V_SkeletonDataAnimation;
class V_AnimationState;
class V_JointGroup;
class V_Material;
class V_Mesh;
class V_ModelAttachment;
class V_ModelData;
class V_ModelManager;
class V_ModelRigidBody;
class V_ModelShadowGroup;
struct V_ModelShadow;
class V_PathName;
class V_Skeleton;
class V_String;
class V_Weight;
template <typename E> struct V_ListNode;
struct V_ArkNode;

inline constexpr uint32_t V_MODEL_MAX_SHADOW_GROUPS = 1;
inline constexpr uint32_t V_MODEL_TEXTURE_COORDINATE_SETS = 8;

// Two 32-bit selection words as the 64 flag bits of a resource or attachment record, the first word low.
inline uint64_t V_ModelSelectionMask(uint32_t flags1, uint32_t flags2)
{
    return static_cast<uint64_t>(flags2) << 32 | flags1;
}
inline constexpr char16_t V_MODEL_SOURCE_FILE[] = u"V_Model";

// The four switches a caller may pass to Init.
struct V_ModelInitOptions
{
    uint8_t m_SkipMeshes = 0;
    uint8_t m_SkipWeights = 0;
    uint8_t m_SkipModelAttachments = 0;
    uint8_t m_SkipRigidBodiesAndCloth = 0;
};

// A caller's material and which of its values replace the model's own when it draws.
struct V_ModelOverrideDrawParams
{
    V_Material* m_pOverrideMaterial = nullptr;
    uint8_t m_Textures = 0;
    uint8_t m_TextureCoordinateSets = 0;
    uint8_t m_TextureTransforms = 0;
    uint8_t m_DiffuseSource = 0;
    uint8_t m_Diffuse = 0;
    uint8_t m_AmbientSource = 0;
    uint8_t m_Ambient = 0;
    uint8_t m_Power = 0;
    uint8_t m_SpecularSource = 0;
    uint8_t m_Specular = 0;
    uint8_t m_EmissiveSource = 0;
    uint8_t m_Emissive = 0;
};

// A per-entry flag set that keeps up to 32 entries in its own word and one byte per entry beyond; all set at first.
class V_ModelFlagSet
{
public:
    V_ModelFlagSet() = default;
    V_ModelFlagSet(const V_ModelFlagSet& other) { *this = other; }
    V_ModelFlagSet& operator=(const V_ModelFlagSet& other);
    ~V_ModelFlagSet() { Free(); }

    // count entries, all set.
    void Create(uint32_t count);
    void Free();
    bool Get(uint32_t index) const;
    void Set(uint32_t index, bool value);
    void SetAll();
    uint32_t GetCount() const { return m_Count; }

private:
    uint32_t m_Count = 0;
    uint32_t m_Bits = 0xFFFFFFFF;
    uint8_t* m_pBytes = nullptr;
};

class V_Model : public V_AlignedHeap<V_MODEL_SOURCE_FILE>
{
public:
    V_Model();
    V_Model(const V_Model& other);
    V_Model& operator=(const V_Model& other);
    ~V_Model();

    // Builds the model from the definition stored under resourceID in hArchive (null: the manager's models
    // archive). False resets the model; g_ModelErrorCode says which step failed (-1 when the definition did not
    // load). pOptions may be null.
    bool Init(uint32_t resourceID, V_ModelManager* pManager, uint32_t lod, bool requestSkinning,
              V_ListNode<V_ArkNode*>* hArchive, const V_ModelInitOptions* pOptions, uint32_t textureLOD,
              uint32_t materialLOD, uint32_t meshLOD);
    bool Init(const V_PathName& path, V_ModelManager* pManager, uint32_t lod, bool requestSkinning,
              const V_ModelInitOptions* pOptions, uint32_t textureLOD, uint32_t materialLOD, uint32_t meshLOD);
    // Releases everything held; flags, indices and times keep their values until SetDefaults.
    void Destroy();
    void Reset();
    void SetDefaults();
    // Reports the last failed step with detail as a trace line and an assertion, then clears the code.
    static void ProcessError(const V_String& detail);

    // Binds texture resource resourceIndex (-1: none) to a texture stage; with force even when it is bound already.
    void SetStageTextureResource(int32_t resourceIndex, uint32_t stage, bool force, bool recursive);
    // Binds it to the first stage it is made for.
    void SetTextureResource(int32_t resourceIndex, bool force, bool recursive);
    // For each stage, binds the first texture resource made for it whose two selection words hold every bit of a and
    // b; a stage no resource matches keeps its texture.
    void SelectTexturesByIndexGroup(uint32_t a, uint32_t b, bool force, bool recursive);
    // Loads the definition's shader effect unless the model owns one already.
    void InitShaderEffect(bool recursive);

    // Materials: the material resource of an index (-1: none), by the selection flags, at a level of detail.
    void SetMaterial(int32_t materialIndex, bool force, bool recursive);
    void LoadDefaultMaterial();
    void SetMaterialByFlags(uint32_t flags1, uint32_t flags2, bool force, bool recursive);
    void SetMaterialLOD(uint32_t materialLOD);
    // A shader effect given here stays the caller's.
    void SetShaderEffect(HVSHADEREFFECT hShaderEffect, bool recursive);

    // Textures given here stay the caller's: marked shared, never released by the model.
    void SetTexture(HVTEXTURE hTexture, uint32_t stage, bool recursive);
    void SetLODTexture(HVTEXTURE hTexture, uint32_t stage, uint32_t textureLOD, bool recursive);
    void SetTextureCoordinateSet(uint32_t stage, uint32_t set, bool recursive);
    void ResetTextureCoordinateSets();
    void SetTextureTransform(uint32_t set, const V_Matrix& matrix, bool recursive);
    void SetTexturePan(uint32_t set, float u, float v, bool recursive);
    void SetTexturePanU(uint32_t set, float u, bool recursive);
    void SetTexturePanV(uint32_t set, float v, bool recursive);

    void SetUseFallbackMaterial(bool useFallback) { m_UseFallbackMaterial = useFallback; }
    void SetFallbackMaterial(HVMATERIAL hMaterial) { m_hFallbackMaterial = hMaterial; }
    void SetFallbackTexture(HVTEXTURE hTexture, uint32_t stage);
    void SetFallbackTextureCoordinateSet(uint32_t stage, uint32_t set);
    void SetFallbackTextureTransform(uint32_t set, const V_Matrix& matrix);
    void SetFallbackTexturePan(uint32_t set, float u, float v);
    void SetFallbackTexturePanU(uint32_t set, float u);
    void SetFallbackTexturePanV(uint32_t set, float v);

    void SetOverrideMaterial(V_Material* pMaterial, bool recursive);
    // No override material and every switch off.
    void ClearOverrideDrawParams(bool recursive);
    void SetOverrideTextures(bool value, bool recursive)
    {
        SetOverrideSwitch(&V_ModelOverrideDrawParams::m_Textures, value, recursive);
    }
    void SetOverrideTextureCoordinateSets(bool value, bool recursive)
    {
        SetOverrideSwitch(&V_ModelOverrideDrawParams::m_TextureCoordinateSets, value, recursive);
    }
    void SetOverrideTextureTransforms(bool value, bool recursive)
    {
        SetOverrideSwitch(&V_ModelOverrideDrawParams::m_TextureTransforms, value, recursive);
    }
    void SetOverrideDiffuseSource(bool value, bool recursive)
    {
        SetOverrideSwitch(&V_ModelOverrideDrawParams::m_DiffuseSource, value, recursive);
    }
    void SetOverrideDiffuseColor(bool value, bool recursive)
    {
        SetOverrideSwitch(&V_ModelOverrideDrawParams::m_Diffuse, value, recursive);
    }
    void SetOverrideAmbientSource(bool value, bool recursive)
    {
        SetOverrideSwitch(&V_ModelOverrideDrawParams::m_AmbientSource, value, recursive);
    }
    void SetOverrideAmbientColor(bool value, bool recursive)
    {
        SetOverrideSwitch(&V_ModelOverrideDrawParams::m_Ambient, value, recursive);
    }
    void SetOverridePower(bool value, bool recursive)
    {
        SetOverrideSwitch(&V_ModelOverrideDrawParams::m_Power, value, recursive);
    }
    void SetOverrideSpecularSource(bool value, bool recursive)
    {
        SetOverrideSwitch(&V_ModelOverrideDrawParams::m_SpecularSource, value, recursive);
    }
    void SetOverrideSpecularColor(bool value, bool recursive)
    {
        SetOverrideSwitch(&V_ModelOverrideDrawParams::m_Specular, value, recursive);
    }
    void SetOverrideEmissiveSource(bool value, bool recursive)
    {
        SetOverrideSwitch(&V_ModelOverrideDrawParams::m_EmissiveSource, value, recursive);
    }
    void SetOverrideEmissiveColor(bool value, bool recursive)
    {
        SetOverrideSwitch(&V_ModelOverrideDrawParams::m_Emissive, value, recursive);
    }
    const V_ModelOverrideDrawParams& GetOverrideDrawParams() const { return m_OverrideDrawParams; }

    // Clamped to [0, 1] here; attached models clamp the value they are given themselves.
    void SetDrawFactor(float drawFactor);
    float GetDrawFactor() const { return m_DrawFactor; }
    // The mesh's bit for the mesh drawer; -1 for every mesh.
    void SetMeshDynamic(int32_t meshIndex, bool dynamic, bool recursive);

    // The colour records: one mesh, or every mesh of the model (and of the tree with recursive).
    void SetMeshSpecular(uint32_t meshIndex, const V_ColorFloat& color, uint32_t source);
    void SetMeshEmissive(uint32_t meshIndex, const V_ColorFloat& color, uint32_t source);
    void SetMeshSpecularAlpha(uint32_t meshIndex, uint32_t source, float alpha);
    void SetMeshEmissiveAlpha(uint32_t meshIndex, uint32_t source, float alpha);
    void SetMeshPower(uint32_t meshIndex, float power);
    void SetMeshTintColor(uint32_t meshIndex, V_Color color);
    // The tint's alpha: opacity 0..1 (clamped) as 0..255.
    void SetMeshOpacity(uint32_t meshIndex, float opacity);
    void SetMeshDiffuseSource(uint32_t meshIndex, uint32_t source)
    {
        SetMeshSource(meshIndex, &V_ModelColorData::m_DiffuseSource, source);
    }
    void SetMeshAmbientSource(uint32_t meshIndex, uint32_t source)
    {
        SetMeshSource(meshIndex, &V_ModelColorData::m_AmbientSource, source);
    }
    void SetMeshSpecularSource(uint32_t meshIndex, uint32_t source)
    {
        SetMeshSource(meshIndex, &V_ModelColorData::m_SpecularSource, source);
    }
    void SetMeshEmissiveSource(uint32_t meshIndex, uint32_t source)
    {
        SetMeshSource(meshIndex, &V_ModelColorData::m_EmissiveSource, source);
    }
    void SetSpecular(const V_ColorFloat& color, uint32_t source, bool recursive);
    void SetEmissive(const V_ColorFloat& color, uint32_t source, bool recursive);
    void SetSpecularAlpha(uint32_t source, float alpha, bool recursive);
    void SetEmissiveAlpha(uint32_t source, float alpha, bool recursive);
    void SetPower(float power, bool recursive);
    void SetTintColor(V_Color color, bool recursive);
    void SetOpacity(float opacity, bool recursive);
    void SetDiffuseSource(uint32_t source, bool recursive)
    {
        SetSource(&V_ModelColorData::m_DiffuseSource, source, recursive);
    }
    void SetAmbientSource(uint32_t source, bool recursive)
    {
        SetSource(&V_ModelColorData::m_AmbientSource, source, recursive);
    }
    void SetSpecularSource(uint32_t source, bool recursive)
    {
        SetSource(&V_ModelColorData::m_SpecularSource, source, recursive);
    }
    void SetEmissiveSource(uint32_t source, bool recursive)
    {
        SetSource(&V_ModelColorData::m_EmissiveSource, source, recursive);
    }

    HVTEXTURE GetStageTexture(uint32_t stage) const
    {
        return stage < V_TEXTURE_STAGE_TOTAL && m_phCurrentTextures ? m_phCurrentTextures[stage] : nullptr;
    }
    uint32_t GetStageTextureResource(uint32_t stage) const
    {
        return stage < V_TEXTURE_STAGE_TOTAL ? m_TextureResourceIndices[stage] : V_MAX_ULONG;
    }
    HVMATERIALRESOURCE GetLoadedMaterial() const { return m_hLoadedMaterial; }
    int32_t GetMaterialIndex() const { return m_MaterialIndex; }
    HVSHADEREFFECT GetShaderEffect() const { return m_hShaderEffect; }
    uint32_t GetTotalTextureLODs() const { return m_TotalTextureLODs; }
    uint32_t GetTotalMeshLODs() const { return m_TotalMeshLODs; }
    uint32_t GetTotalMaterialLODs() const { return m_TotalMaterialLODs; }

    // Animation: the state (an animation state identifier of the game) and variant, from time on.
    void SetAnimationState(int32_t state, int32_t variant, uint32_t time, bool rootsOnly, bool holdVariant,
                           bool onlyDependentAttachments, bool force);
    // Plays a state with its first variant, or a random one for a random state; the variant, or -1.
    int32_t PlayAnimationState(int32_t state, uint32_t time, bool rootsOnly, bool onlyDependentAttachments,
                               bool force);
    void ResetAnimation(bool keepIndependentAttachments);
    void RestartAnimation(uint32_t time, bool keepIndependentAttachments);
    // The per-frame update: the visual clock, the key timers and the attached models, at time (ms).
    void Update(uint32_t time, const V_Matrix& world);
    void UpdateEx(uint32_t time, const V_Matrix& world, bool force);
    void AdvanceAnimation(uint32_t time, bool force);
    bool CheckToolScripts(int32_t state, uint32_t time, V_BitArray& triggered, V_BitArray& alreadyTriggered,
                          bool& raised, int32_t variant, float previousAlpha, bool looping, bool filter);
    void RunTriggeredToolScripts(V_BitArray& triggered, V_BitArray& alreadyTriggered, int32_t state,
                                 int32_t variant);
    void RunCrossedToolScripts();
    // Queues every shown mesh in the manager's drawer, then draws the attached models in their draw order.
    void Draw();

    // Playback of the whole tree; with skipIndependent, attached models with their own playback are left alone.
    void Pause(bool skipIndependent);
    void Resume(uint32_t time, bool skipIndependent);
    void SetAnimationSpeed(float speed, bool skipIndependent);
    void PlayToAlpha(uint32_t time, float alpha, bool skipIndependent);
    void SetAnimationAlpha(float alpha, bool skipIndependent, bool runToolScripts);
    float GetCurrentAlpha() const;
    float GetVisualAlpha() const;
    float GetCurrentAlphaAt(uint32_t time, uint32_t* pWrapCount) const;
    float GetVisualAlphaAt(uint32_t time, uint32_t* pWrapCount) const;
    bool WillWrapBy(uint32_t time) const;
    bool WillVisualWrapBy(uint32_t time) const;
    bool HasWrapped() const;
    bool IsAnimationFinished() const;
    bool IsPlaying() const;
    bool IsPaused() const;
    float GetVariantLength(int32_t state, int32_t variant) const;
    float GetCurrentVariantLength() const;
    void ResetKeyFrameColors();
    void SetModelAttachmentsAnimationState(int32_t state, int32_t variant, uint32_t time, bool rootsOnly,
                                           bool holdVariant, bool skipIndependent, bool force);
    void CopyRootMotion();
    void CopyRootMotionDelta();
    // The skeleton that skins the meshes with weights (and those of attached models sharing it); null clears
    // every mesh's deformation.
    void BindSkeletonToMeshes(V_Skeleton* pSkeleton, bool recursive);
    void SetAllowDeformation(bool allowed);

    // Transforms of dependants relative to this model's space, from the current pose or from the pose at an alpha.
    void GetModelAttachmentTransform(uint32_t attachmentIndex, V_Matrix& out) const
    {
        GetModelAttachmentTransformAt(attachmentIndex, -1.0f, out);
    }
    void GetModelAttachmentTransformAtAlpha(uint32_t attachmentIndex, float alpha, V_Matrix& out) const
    {
        GetModelAttachmentTransformAt(attachmentIndex, alpha < 0.0f ? 0.0f : alpha, out);
    }
    void GetEffectAttachmentTransform(uint32_t attachmentIndex, V_Matrix& out) const
    {
        GetEffectAttachmentTransformAt(attachmentIndex, -1.0f, out);
    }
    void GetEffectAttachmentTransformAtAlpha(uint32_t attachmentIndex, float alpha, V_Matrix& out) const
    {
        GetEffectAttachmentTransformAt(attachmentIndex, alpha < 0.0f ? 0.0f : alpha, out);
    }
    void GetEffectAttachmentTargetTransform(uint32_t attachmentIndex, V_Matrix& out) const
    {
        GetEffectAttachmentTargetTransformAt(attachmentIndex, -1.0f, out);
    }
    void GetEffectAttachmentTargetTransformAtAlpha(uint32_t attachmentIndex, float alpha, V_Matrix& out) const
    {
        GetEffectAttachmentTargetTransformAt(attachmentIndex, alpha < 0.0f ? 0.0f : alpha, out);
    }
    void GetMeshAttachmentTransform(uint32_t meshIndex, V_Matrix& out) const
    {
        GetMeshAttachmentTransformAt(meshIndex, -1.0f, out);
    }
    void GetMeshAttachmentTransformAtAlpha(uint32_t meshIndex, float alpha, V_Matrix& out) const
    {
        GetMeshAttachmentTransformAt(meshIndex, alpha < 0.0f ? 0.0f : alpha, out);
    }
    // The world transform of every shown mesh: on its link while attached, where it was left while detached.
    void UpdateMeshTransforms(const V_Matrix& world);
    void UpdateModelAttachments(uint32_t time, const V_Matrix& world);
    void ApplyMeshKeyFrame(uint32_t meshIndex);
    void ApplyModelKeyFrame(uint32_t modelIndex);
    void ApplyEffectKeyFrame(uint32_t effectIndex);
    void ApplyClothKeyFrame(uint32_t clothIndex);
    // The material and set-texture key frames at their timers' preceding frames.
    void ApplyMaterialKeyFrame();
    void ApplyTextureKeyFrame();
    // Positions follow the scale, sizes of joint-linked dependants do not; the attached models take it too.
    void SetScale(const V_Vector& scale, bool force);

    // Effect attachments play in the manager's effect manager (none: the slots stay empty). The update starts
    // them, moves them with their links and stops those switched off, which finish on their own in the manager's
    // care.
    void UpdateEffectAttachments(uint32_t time, const V_Matrix& world);
    // Every effect stopped and handed over (the switch m_EffectsEnabled cleared); updates of a model whose
    // attachments stay enabled start them again.
    void StopEffects();
    // Removed at once; the next update starts the attachment again.
    void RemoveEffectAttachment(uint32_t attachmentIndex);
    void RemoveEffectAttachments(bool recursive);
    // The effect of an attachment; null until an update starts it.
    V_ModelEffectHandle GetEffectAttachment(uint32_t index) const
    {
        return index < m_EffectAttachmentCount && m_ppEffectAttachments ? m_ppEffectAttachments[index] : nullptr;
    }
    bool AreEffectsEnabled() const { return m_EffectsEnabled != 0; }
    bool IsEffectAttachmentAttached(uint32_t index) const { return m_EffectsAttached.Get(index); }

    // The skeleton's joints: counts, names and flags, current and base-pose transforms (positions follow the
    // model's scale only when asked), and the net motion of skeleton animations. Defaults without a skeleton.
    uint32_t GetJointCount() const;
    uint64_t GetJointFlags(uint32_t jointIndex) const;
    void GetJointName(uint32_t jointIndex, V_String& out) const;
    // Case-sensitive; -1 when no joint has the name.
    int32_t FindJoint(const V_String& name) const;
    int32_t FindJointByFlags(uint32_t lowFlags, uint32_t highFlags) const;
    void GetJointTransform(uint32_t jointIndex, V_Matrix& out, bool applyScale) const;
    void GetJointPosition(V_Vector& out, uint32_t jointIndex, bool applyScale) const;
    void GetJointRotation(uint32_t jointIndex, V_Quat& out) const;
    void GetJointTransformAtAlpha(uint32_t jointIndex, float alpha, V_Matrix& out, bool applyScale) const;
    void GetJointOriginalTranslation(uint32_t jointIndex, V_Vector& out, bool applyScale) const;
    void GetJointOriginalRotation(uint32_t jointIndex, V_Quat& out) const;
    void GetSkeletonFileName(V_PathName& out) const;
    int32_t GetSkeletonResourceID() const;
    uint32_t GetSkeletonAnimationCount() const;
    void GetSkeletonAnimationName(uint32_t animationIndex, V_String& out) const;
    void GetVariantNetTranslation(V_Vector& out, int32_t state, int32_t variant, bool applyScale) const;
    void GetVariantNetRotation(int32_t state, int32_t variant, V_Quat& out) const;
    void GetCurrentNetTranslation(V_Vector& out, bool applyScale) const;
    void GetCurrentNetRotation(V_Quat& out) const;
    void GetVariantRootPositionAtAlpha(V_Vector& out, int32_t state, int32_t variant, float alpha,
                                       bool applyScale) const;
    void MoveSkeletonJoints(uint32_t lowMask, uint32_t highMask, float distance, const V_Vector& direction,
                            const V_BBox& box);
    // A box of the definition's box layers in the model's space, moved to its joint (and turned with it when the
    // box follows the joint's rotation); the caller applies the world matrix.
    void GetLayerBBox(uint32_t layerIndex, uint32_t boxIndex, V_LayerBox& out, bool applyScale, bool fast) const;
    // The bounds of the meshes' data; false when no mesh counted.
    bool GetMeshBounds(V_Vector& max, V_Vector& min, bool skipSkinned, bool applyScale) const;

    // Playback extras: the whole tree's clocks to one start time and alpha, blend times, the track timers started
    // again from the current alpha, and the questions about meshes, markers and root motion.
    void SetAlphaAndTime(uint32_t time, float alpha);
    void SetBlendTime(float seconds);
    void StartMeshKeyTimers(uint32_t time);
    void StartDecalKeyTimers(uint32_t time);
    void StartModelKeyTimers(uint32_t time);
    void StartEffectKeyTimers(uint32_t time);
    void StartClothKeyTimers(uint32_t time);
    void StartMaterialKeyTimer(uint32_t time);
    void StartTextureKeyTimer(uint32_t time);
    bool HasVisualWrapped() const;
    float GetMeshBlendFactor(uint32_t meshIndex) const;
    uint32_t GetMeshAnimationCount(uint32_t meshIndex) const;
    void GetMeshAnimationName(uint32_t meshIndex, uint32_t animation, V_String& out) const;
    // The current variant's first marker with the identifier; false (identifier -1, value 0) when none.
    bool FindEventMarker(uint32_t eventID, V_EventMarker& out) const;
    // Draws the next variant of a random state about to wrap; false when none can be drawn.
    bool ChooseNextVariant(uint32_t time, int32_t variant, bool& changed, int32_t& previousNext);
    // The update of the current clock (the model's logic), which also makes a drawn next variant current.
    void UpdateCurrentAnimation(uint32_t time, bool rootsOnly, bool clearTriggers, int32_t variant, bool force);
    void GetRootMotion(V_Vector& translation, V_Quat& rotation, bool applyScale) const;
    void GetRootMotionDelta(V_Vector& translation, V_Quat& rotation, bool applyScale) const;
    void GetRootTranslation(V_Vector& out, bool applyScale) const;
    void GetRootTranslationDelta(V_Vector& out, bool applyScale) const;
    void GetRootRotation(V_Quat& out) const { out = m_RootRotation; }
    void GetRootRotationDelta(V_Quat& out) const { out = m_RootRotationDelta; }
    void SetVisible(bool visible);
    bool IsVisible() const { return m_IsVisible != 0; }
    void SetBlendingEnabled(bool enabled);
    void SetLockRootTranslation(bool lock);
    void SetLockRootRotation(bool lock);
    void SetSkeletonCallback(void (*pCallback)(V_Skeleton*, uint32_t, uintptr_t), uintptr_t userValue);
    void SetChooseNextVariant(bool choose) { m_ChooseNextVariant = choose; }
    void DrawSkeleton(float size, bool unlit, bool drawAxes, bool rotateAxes) const;
    // The playback state record (version 3); the reader takes versions 1 to 3 and changes nothing on a bad record.
    bool WriteState(V_File& file) const;
    bool ReadState(V_File& file);

    // Levels of detail of an initialised model and its attached models; a level beyond the loaded ones goes down
    // the manager's order list, and stays when the list does not lead to a loaded one.
    void SetLOD(uint32_t meshLOD, bool restartAnimations, uint32_t time, uint32_t textureLOD, uint32_t materialLOD);
    void SetMeshLOD(uint32_t meshLOD, bool restartAnimations, uint32_t time);
    void SetTextureLOD(uint32_t textureLOD);

    // The diffuse and ambient records of one mesh, or of every mesh (and the tree with recursive); source 1 also
    // writes the mesh's vertex diffuse colours, source 2 (ambient) its vertex specular colours.
    void SetMeshColor(uint32_t source, const V_ColorFloat& color, uint32_t meshIndex);
    void SetMeshAlpha(uint32_t source, float alpha, uint32_t meshIndex);
    void SetMeshAmbient(uint32_t source, const V_ColorFloat& color, uint32_t meshIndex);
    void SetMeshAmbientAlpha(uint32_t source, float alpha, uint32_t meshIndex);
    void SetColor(uint32_t source, const V_ColorFloat& color, bool recursive);
    void SetAlpha(uint32_t source, float alpha, bool recursive);
    void SetAmbient(uint32_t source, const V_ColorFloat& color, bool recursive);
    void SetAmbientAlpha(uint32_t source, float alpha, bool recursive);
    // The per-vertex colour and coordinate streams of one mesh (-1: every mesh).
    void CreateDiffuseBuffers(int32_t meshIndex, bool recursive);
    void CreateSpecularBuffers(int32_t meshIndex, bool recursive);
    void CreateTextureMappingBuffers(int32_t meshIndex, uint32_t set, bool recursive);
    void DestroyDiffuseBuffers(int32_t meshIndex, bool recursive);
    void DestroySpecularBuffers(int32_t meshIndex, bool recursive);
    void DestroyTextureMappingBuffers(int32_t meshIndex, uint32_t set, bool recursive);
    // The meshes' buffers and the overrides of their colour and coordinate streams (-1: every mesh).
    void InvalidateMeshBuffers(int32_t meshIndex, bool recursive);
    void UpdateMeshBuffers(int32_t meshIndex, bool recursive);
    void SetMeshDiffuseOverride(int32_t meshIndex, bool value, bool recursive);
    void SetMeshSpecularOverride(int32_t meshIndex, bool value, bool recursive);
    void SetMeshTextureCoordinateOverride(int32_t meshIndex, uint32_t set, bool value, bool recursive);
    // Every mesh's override coordinates of the set (made with CreateTextureMappingBuffers) replace the mesh data's
    // and are uploaded at its next draw.
    void MarkCoordinateSetDirty(uint32_t set, bool recursive);
    // Debug drawing.
    void DrawNormals(float length, bool recursive);
    void DrawSkinnedNormals(float length, bool recursive);
    void DrawBasePose(float size, bool unlit, bool drawAxes, bool originalPose) const;
    void DrawLayerBoxes(uint32_t layerIndex, const V_Color& color) const;
    // The box round the meshes' current shapes; false when no mesh has positions.
    bool GetAnimatedBounds(V_Vector& min, V_Vector& max, bool applyScale);

    // Stencil shadows: one per mesh whose data casts them, in the model's shadow group (index 0; mesh -1 and group
    // -1 mean every mesh and group 0). Setting a group builds the shadows, null removes them.
    void SetShadowGroup(uint32_t groupIndex, V_ModelShadowGroup* pShadowGroup, bool recursive);
    V_ModelShadowGroup* GetShadowGroup(uint32_t groupIndex) const
    {
        return groupIndex < V_MODEL_MAX_SHADOW_GROUPS ? m_pShadowGroups[groupIndex] : nullptr;
    }
    // False at the first shadow that cannot be built.
    bool CreateShadows(int32_t meshIndex, int32_t groupIndex);
    void DestroyShadows(int32_t meshIndex, int32_t groupIndex);
    uint32_t GetShadowCount() const { return m_ShadowCount; }
    void SetShadowsVisible(bool visible);
    bool AreShadowsVisible() const { return m_ShadowsVisible != 0; }
    void RefreshShadowVisibility(int32_t meshIndex, int32_t groupIndex, bool hidden);
    void RefreshAttachmentShadows(int32_t attachmentIndex, int32_t groupIndex, bool hidden);
    void SetShadowCast(int32_t meshIndex, int32_t groupIndex, bool cast, bool recursive);
    bool IsShadowCast(int32_t meshIndex, int32_t groupIndex, bool recursive);
    void SetShadowLength(int32_t meshIndex, int32_t groupIndex, float length, bool recursive);
    void SetShadowScale(const V_Vector& scale);
    // The shadows take their meshes' world transforms.
    void UpdateShadowTransforms();
    // What a shadow reads to know when to take the pose again: the visual clock moved in the last update, and
    // where it stands in seconds.
    bool IsPoseChanged() const;
    float GetCurrentAnimationTime() const;

    // Rigid bodies: one live body per rigid body of the definition, placed on its link every update; the bodies
    // take the z of the model's scale. Drawn for debugging as outlines or solids.
    void UpdateRigidBodyTransform(uint32_t bodyIndex, const V_Matrix& world);
    void SetRigidBodiesScale(const V_Vector& scale);
    void DrawRigidBodies(bool outline);
    uint32_t GetRigidBodyCount() const { return m_RigidBodyCount; }
    const V_ModelRigidBody* GetRigidBody(uint32_t bodyIndex) const;

    // Cloth attachments, through the process's cloth system (V_ModelClothSystem): pinned to their joint groups and
    // stepped by the update, colliding with the bodies of their rigid-body groups, queued for drawing.
    void UpdateClothAttachments(uint32_t time, const V_Matrix& world);
    void LinkClothColliders();
    // Moves every cloth onto its joint group under transform and simulates it for step milliseconds.
    void PlaceClothAttachments(const V_Matrix& transform, uint32_t step);
    void DrawCloth();
    // Null when the attachment has no cloth.
    V_ClothClass* GetClothAttachment(uint32_t attachmentIndex) const;

    // A variant of a random state drawn by weight with the manager's generator; -1 when none can be drawn.
    int32_t PickRandomVariant(const V_AnimationState& state) const;

    // The two enable layers: the caller's (user) and the current variant's.
    bool IsMeshEnabled(uint32_t meshIndex) const
    {
        return m_MeshesEnabled.IsBitSet(meshIndex) && m_MeshEnableStates.IsBitSet(meshIndex);
    }
    bool IsModelAttachmentEnabled(uint32_t index) const
    {
        return m_ModelAttachmentsEnabled.IsBitSet(index) && m_ModelEnableStates.IsBitSet(index);
    }
    bool IsEffectAttachmentEnabled(uint32_t index) const
    {
        return m_EffectAttachmentsEnabled.IsBitSet(index) && m_EffectEnableStates.IsBitSet(index);
    }
    bool IsClothAttachmentEnabled(uint32_t index) const
    {
        return m_ClothAttachmentsEnabled.IsBitSet(index) && m_ClothEnableStates.IsBitSet(index);
    }
    // userLayer selects the caller's layer (true) or the variant's; the by-flags forms pick every record whose two
    // selection words hold all the given bits ((0, 0) picks all); recursive reaches the attached models first.
    void SetMeshEnabled(uint32_t meshIndex, bool enabled, bool userLayer, bool updateShadow);
    void SetMeshEnabledInTree(bool userLayer, uint32_t meshIndex, bool enabled, bool recursive);
    void SetAllMeshesEnabled(bool userLayer, bool enabled, bool recursive);
    void SetMeshesEnabledByFlags(bool userLayer, uint32_t flags1, uint32_t flags2, bool enabled, bool recursive);
    void SetModelAttachmentEnabled(uint32_t index, bool enabled, bool userLayer, bool updateShadows);
    void SetModelAttachmentEnabledInTree(bool userLayer, uint32_t index, bool enabled, bool recursive);
    void SetModelAttachmentsEnabledByFlags(bool userLayer, uint32_t flags1, uint32_t flags2, bool enabled,
                                           bool recursive);
    void SetAllModelAttachmentsEnabled(bool userLayer, bool enabled, bool recursive);
    void SetEffectAttachmentsEnabled(bool userLayer, bool enabled);
    void SetEffectAttachmentEnabled(bool userLayer, uint32_t index, bool enabled)
    {
        SetAttachmentEnabled(ATTACHMENT_EFFECT, userLayer, index, enabled);
    }
    void SetEffectAttachmentsEnabledByFlags(bool userLayer, uint32_t flags1, uint32_t flags2, bool enabled)
    {
        SetAttachmentsEnabledByFlags(ATTACHMENT_EFFECT, userLayer, flags1, flags2, enabled);
    }
    void SetClothAttachmentsEnabled(bool userLayer, bool enabled)
    {
        SetAttachmentsEnabled(ATTACHMENT_CLOTH, userLayer, enabled);
    }
    void SetClothAttachmentEnabled(bool userLayer, uint32_t index, bool enabled)
    {
        SetAttachmentEnabled(ATTACHMENT_CLOTH, userLayer, index, enabled);
    }
    void SetClothAttachmentsEnabledByFlags(bool userLayer, uint32_t flags1, uint32_t flags2, bool enabled)
    {
        SetAttachmentsEnabledByFlags(ATTACHMENT_CLOTH, userLayer, flags1, flags2, enabled);
    }
    // The first attachment of the kind whose record matches the flags; -1 for none.
    int32_t FindModelAttachmentByFlags(uint32_t flags1, uint32_t flags2) const;
    int32_t FindEffectAttachmentByFlags(uint32_t flags1, uint32_t flags2) const;
    int32_t FindClothAttachmentByFlags(uint32_t flags1, uint32_t flags2) const;
    void SetModelAttachmentDrawOrder(uint32_t attachmentIndex, uint32_t drawOrderIndex);

    // Detaching leaves a dependant where it is; the alpha is where its detach began (its first frozen pose).
    void SetMeshDetached(uint32_t attachmentIndex, bool detached, float alpha);
    void SetModelAttachmentDetached(uint32_t attachmentIndex, bool detached, float alpha);
    void SetEffectAttachmentDetached(uint32_t attachmentIndex, bool detached, float alpha);
    void SetMeshesDetachedByFlags(uint32_t flags1, uint32_t flags2, bool detached, float alpha);
    void SetModelAttachmentsDetachedByFlags(uint32_t flags1, uint32_t flags2, bool detached, float alpha);
    void SetEffectAttachmentsDetachedByFlags(uint32_t flags1, uint32_t flags2, bool detached, float alpha);
    // Everything attached again, the flags of the last update kept as the previous ones; no detach pending.
    void ResetDetachStates();
    bool IsModelAttachmentAttached(uint32_t index) const { return m_ModelsAttached.Get(index); }
    bool IsMeshAttached(uint32_t index) const { return m_MeshesAttached.Get(index); }
    float GetModelAttachmentDetachAlpha(uint32_t index) const
    {
        return index < m_ModelAttachmentCount && m_pModelDetachAlpha ? m_pModelDetachAlpha[index] : -1.0f;
    }

    const V_ModelAttachment& GetModelAttachmentData(uint32_t index) const;
    const V_JointGroup& GetJointGroup(uint32_t groupIndex) const;
    bool HasAnimationState(uint32_t animationStateID) const;
    uint32_t GetAnimationVariantCount(uint32_t animationStateID) const;
    float GetSkeletonBlendFactor() const;
    bool IsMeshLODOnDemand() const;
    // False without a definition; otherwise whether it, or anything it or its attached models refer to, is named
    // by file name.
    bool UsesFileNames() const;
    bool IsTextureLODOnDemand() const;
    bool IsMaterialLODOnDemand() const;

    bool IsInitialized() const { return m_IsInitialized != 0; }
    const V_ModelData* GetModelData() const { return m_pModelData; }
    V_ModelManager* GetManager() const { return m_pManager; }
    uint32_t GetMeshCount() const { return m_MeshCount; }
    uint32_t GetModelAttachmentCount() const { return m_ModelAttachmentCount; }
    uint32_t GetEffectAttachmentCount() const { return m_EffectAttachmentCount; }
    uint32_t GetClothAttachmentCount() const { return m_ClothAttachmentCount; }
    // The attached model at index, in the block of attached models; null beyond the count.
    V_Model* GetModelAttachment(uint32_t index) const
    {
        return index < m_ModelAttachmentCount ? &m_pModelAttachments[index] : nullptr;
    }
    uint32_t GetModelAttachmentDrawOrder(uint32_t position) const;
    V_Skeleton* GetSkeleton() const { return m_pSkeleton; }
    V_Mesh* GetMesh(uint32_t meshIndex) const;
    const V_ModelColorData* GetColorData(uint32_t meshIndex) const;
    int32_t GetCurrentAnimationState() const { return m_CurrentAnimationState; }
    int32_t GetCurrentAnimationVariant() const { return m_CurrentAnimationVariant; }
    int32_t GetNextAnimationVariant() const { return m_NextAnimationVariant; }
    const V_AnimationData* GetCurrentVariant() const { return m_pCurrentVariant; }
    uint32_t GetLOD() const { return m_LOD; }
    uint32_t GetMeshLOD() const { return m_MeshLOD; }
    uint32_t GetTextureLOD() const { return m_TextureLOD; }
    uint32_t GetMaterialLOD() const { return m_MaterialLOD; }
    float GetAnimationSpeed() const { return m_AnimationSpeed; }
    bool IsRequestingSkinning() const { return m_RequestSkinning != 0; }
    bool IsUsingSecondRandom() const { return m_UseSecondRandom != 0; }
    void SetUseSecondRandom(bool useSecond) { m_UseSecondRandom = useSecond; }
    bool IsHoldingVariant() const { return m_HoldVariant != 0; }
    const V_ModelKeyFrameTimer* GetModelKeyTimer(uint32_t index) const
    {
        return index < m_ModelAttachmentCount && m_pModelKeyTimers ? &m_pModelKeyTimers[index] : nullptr;
    }
    const V_Matrix& GetTransform() const { return m_Transform; }
    const V_Vector& GetScale() const { return m_Scale; }
    uintptr_t GetToolScriptUserData() const { return m_pToolScriptUserData; }
    void SetToolScriptUserData(uintptr_t userData) { m_pToolScriptUserData = userData; }
    void SetToolScriptsEnabled(bool enabled) { m_ToolScriptsEnabled = enabled; }

    // The model-system error code (V_MODEL_ERROR_*), shared with the model definitions.
    static int32_t& s_ErrorCode;

private:
    enum AttachmentKind
    {
        ATTACHMENT_EFFECT,
        ATTACHMENT_CLOTH
    };
    V_BitArray& AttachmentLayer(AttachmentKind kind, bool userLayer);
    void SetAttachmentsEnabled(AttachmentKind kind, bool userLayer, bool enabled);
    void SetAttachmentEnabled(AttachmentKind kind, bool userLayer, uint32_t index, bool enabled);
    void SetAttachmentsEnabledByFlags(AttachmentKind kind, bool userLayer, uint32_t flags1, uint32_t flags2,
                                      bool enabled);
    static void SetDetached(V_ModelFlagSet& attached, float* pDetachAlpha, uint32_t index, bool detached,
                            float alpha);
    bool BeginInit(V_ModelManager* pManager, uint32_t lod, bool requestSkinning, uint32_t textureLOD,
                   uint32_t materialLOD, uint32_t meshLOD);
    bool InitCommon(V_ModelData* pModelData, V_ListNode<V_ArkNode*>* hArchive, const V_ModelInitOptions* pOptions);
    const V_ModelKeyFrameTimer* GetPlaybackTimer(bool visual) const;
    // The mesh exists, is enabled in both layers and the current variant animates it.
    bool IsMeshPlaying(uint32_t mesh) const;
    void CopyVariantEnableStates();
    void StartTrackTimers(V_ModelKeyFrameTimer* pTimers, uint32_t count,
                          uint32_t (V_AnimationData::*frameCount)(uint32_t) const,
                          const float* (V_AnimationData::*frameAlphas)(uint32_t) const, uint32_t time, float length,
                          float alpha, bool playing, bool paused);
    void StartTrackTimer(V_ModelKeyFrameTimer& timer, uint32_t frameCount, const float* pFrameAlphas, uint32_t time,
                         float length, float alpha, bool playing, bool paused);
    void StartKeyTimers(uint32_t time, float length, float alpha, bool keepState);
    void StartVariantClocks(uint32_t time, float alpha, bool restart, bool rootsOnly, bool clearMissing);
    // False when the script destroyed or reset this model.
    bool ExecuteToolScript(uint32_t script);
    void ApplyKeyTimers(uint32_t time);
    void UpdateAttachments(uint32_t time, const V_Matrix& world);
    template <typename Visit> void ForAttachedModels(bool skipIndependent, Visit visit);
    template <typename Visit> void ForKeyTimers(Visit visit);
    // pLocal: the model's own material, or with ownMaterial false the default one; unused with an override.
    void DrawMeshes(V_Material* pLocal, V_Material* pOverride, bool ownMaterial);
    void DrawModelAttachments();
    bool InitSkeleton(V_ListNode<V_ArkNode*>* hArchive);
    void DestroySkeleton();
    bool InitWeights(V_ListNode<V_ArkNode*>* hArchive);
    void DestroyWeights();
    void GetModelAttachmentTransformAt(uint32_t attachmentIndex, float alpha, V_Matrix& out) const;
    void GetEffectAttachmentTransformAt(uint32_t attachmentIndex, float alpha, V_Matrix& out) const;
    void GetEffectAttachmentTargetTransformAt(uint32_t attachmentIndex, float alpha, V_Matrix& out) const;
    void GetMeshAttachmentTransformAt(uint32_t meshIndex, float alpha, V_Matrix& out) const;
    void GetWorldAtAlpha(float alpha, const V_Matrix& world, V_Matrix& out) const;
    template <typename Relative, typename AtAlpha>
    bool FollowOrStayOne(bool attached, bool wereAttached, float detachAlpha, V_Matrix& detachTransform,
                         const V_Matrix& world, Relative relative, AtAlpha atAlpha, V_Matrix& out) const;
    static void SettleDetachRule(V_ModelFlagSet& attached, V_ModelFlagSet& wereAttached, float* pDetachAlpha,
                                 uint32_t index, bool settled);
    // The world transforms of an effect attachment and (when pTarget is given) of its target by the detach rule.
    void PlaceEffectAttachment(uint32_t attachmentIndex, const V_Matrix& world, V_Matrix& out, V_Matrix* pTarget);
    V_ModelEffectManager* EffectManager() const;
    void ScaleEffects();
    void ResetEffectColors();
    template <typename Relative, typename AtAlpha>
    void FollowOrStay(V_ModelFlagSet& attached, V_ModelFlagSet& wereAttached, float* pDetachAlpha,
                      V_Matrix* pDetachTransforms, uint32_t index, const V_Matrix& world, Relative relative,
                      AtAlpha atAlpha, V_Matrix& out);
    // The skeleton data when the model has a skeleton and the joint is one of it (asserted).
    const V_SkeletonData* JointSkeletonData(uint32_t jointIndex) const;
    const V_SkeletonDataAnimation* GetVariantSkeletonAnimation(int32_t state, int32_t variant) const;
    void StartTrackTimersNow(V_ModelKeyFrameTimer* pTimers, uint32_t count,
                             uint32_t (V_AnimationData::*frameCount)(uint32_t) const,
                             const float* (V_AnimationData::*frameAlphas)(uint32_t) const, uint32_t time);
    // Every mesh level is loaded at Init and kept (a change of level only switches arrays), unless the definition
    // loads meshes on demand or the model's level is not one of them.
    bool LoadsEveryMeshLevel() const;
    V_Weight** LoadWeightLevel(uint32_t level, V_ListNode<V_ArkNode*>* hArchive);
    V_Mesh** LoadMeshLevel(uint32_t level, V_Weight* const* ppWeights, V_ListNode<V_ArkNode*>* hArchive);
    static bool MapToLoadedLevel(uint32_t& level, uint32_t total, const uint32_t* pOrderList, uint32_t count);
    V_Mesh* ColorMesh(uint32_t meshIndex) const;
    // One mesh's diffuse (or ambient) record and vertex colours: the colour, or only the alpha.
    void WriteMeshColor(uint32_t meshIndex, bool ambient, uint32_t source, const V_ColorFloat* pColor,
                        const float* pAlpha);
    void WriteColors(bool ambient, uint32_t source, const V_ColorFloat* pColor, const float* pAlpha, bool recursive);
    template <typename Apply> void ForMeshBuffers(int32_t meshIndex, bool recursive, Apply apply);
    // The mesh exists, its data is not hidden, both layers enable it and the current variant (if any) shows it.
    bool IsMeshShown(uint32_t mesh) const;
    V_ModelShadow** ShadowSlot(uint32_t meshIndex, uint32_t groupIndex) const;
    template <typename Visit> bool ForShadows(int32_t meshIndex, int32_t groupIndex, bool recursive, Visit visit);
    void DestroyShadowArrays();
    void CopyShadows(const V_Model& model);
    bool InitMeshes(V_ListNode<V_ArkNode*>* hArchive);
    void DestroyMeshes();
    bool InitModelAttachments(V_ListNode<V_ArkNode*>* hArchive);
    void InitEffectAttachments();
    void InitColorData();
    void InitTextures();
    void InitMaterials();
    void InitStageTextures();
    void DestroyTextures();
    void DestroyMaterials();
    void CopyTexturesAndMaterials(const V_Model& model);
    // The texture of a resource at a level (or the first level that has one); null when there is none.
    HVTEXTURE LoadTextureResource(uint32_t resourceIndex, uint32_t level) const;
    HVMATERIALRESOURCE LoadMaterialResource(uint32_t resourceIndex, uint32_t level) const;
    void CopyLoadedMaterialColors();
    template <typename Record>
    int32_t FindByFlags(uint32_t count, Record record, uint32_t flags1, uint32_t flags2) const;
    void SetOverrideSwitch(uint8_t V_ModelOverrideDrawParams::*pSwitch, bool value, bool recursive);
    V_ModelColorData* MeshColors(uint32_t meshIndex);
    void SetMeshSource(uint32_t meshIndex, uint32_t V_ModelColorData::*pSource, uint32_t source);
    void SetSource(uint32_t V_ModelColorData::*pSource, uint32_t source, bool recursive);
    template <typename SetMesh> void ForTree(bool recursive, bool meshesFirst, SetMesh setMesh);
    void DestroyModelAttachments();
    void DestroyEffectAttachments();
    void DestroyClothAttachments();
    bool InitRigidBodies();
    void DestroyRigidBodies();
    void CopyRigidBodies(const V_Model& model);
    // Every body the cloth pass did not place; then every body counts as not placed for the next pass.
    void UpdateRemainingRigidBodies(const V_Matrix& world);
    bool InitClothAttachments();
    void CopyClothAttachments(const V_Model& model);
    void LinkClothColliders(uint32_t clothIndex);
    // The joint group's joints in the world, the first count of them; false when the group is not the skeleton's.
    bool GetJointGroupPositions(uint32_t groupIndex, const V_Matrix& world, V_Vector* pPositions, uint32_t count) const;
    void ScaleClothAttachments(float scale);
    // visit(system, cloth) for every cloth the attachments hold.
    template <typename Visit> void ForCloth(Visit visit) const;

    uint8_t m_IsInitialized;
    uint8_t m_IsBlendingEnabled;
    uint8_t m_ChooseNextVariant;
    uint8_t m_UseSecondRandom;
    uint8_t m_ToolScriptsEnabled;
    uint8_t m_AllowDeformation;
    uint8_t m_RequestSkinning;
    uint8_t m_IsVisible;
    uint8_t m_ShadowsVisible;
    uint8_t m_IsAnimationLooping;
    uint8_t m_HoldVariant;
    uint8_t m_ToolScriptsPending;
    uint8_t m_EffectsEnabled;
    uint8_t m_OwnsShaderEffect;
    int32_t m_CurrentAnimationState;
    int32_t m_CurrentAnimationVariant;
    int32_t m_NextAnimationVariant;
    uint32_t m_LOD;
    uint32_t m_TextureLOD;
    uint32_t m_MaterialLOD;
    uint32_t m_MeshLOD;
    uint32_t m_TotalTextureLODs;
    uint32_t m_TotalMaterialLODs;
    uint32_t m_TotalMeshLODs;
    float m_AnimationSpeed;
    float m_LastCurrentAlpha;
    uint32_t m_LastCurrentUpdateTime;
    float m_LastUpdateAlpha;
    uint32_t m_LastUpdateTime;
    int32_t m_MaterialIndex;
    float m_DrawFactor;
    V_ModelOverrideDrawParams m_OverrideDrawParams;
    const V_AnimationData* m_pCurrentVariant;
    V_ModelManager* m_pManager;
    uint32_t m_TextureResourceIndices[V_TEXTURE_STAGE_TOTAL];
    V_Matrix m_Transform;
    V_Matrix m_PreviousTransform;
    V_Vector m_Scale;
    V_Vector m_RootTranslation;
    V_Vector m_RootTranslationDelta;
    V_Quat m_RootRotation;
    V_Quat m_RootRotationDelta;
    V_BitArray m_MeshDrawFlags;
    uint32_t m_IsSkeletonLoaded;
    uint32_t m_MeshCount;
    uint32_t m_DecalAttachmentCount;
    uint32_t m_ModelAttachmentCount;
    uint32_t m_EffectAttachmentCount;
    uint32_t m_ClothAttachmentCount;
    V_BitArray m_ModelAttachmentsEnabled;
    V_BitArray m_EffectAttachmentsEnabled;
    V_BitArray m_ClothAttachmentsEnabled;
    V_BitArray m_ModelEnableStates;
    V_BitArray m_EffectEnableStates;
    V_BitArray m_ClothEnableStates;
    V_ModelData* m_pModelData;
    V_Skeleton* m_pSkeleton;
    V_Mesh** m_ppMeshes;
    V_Weight** m_ppWeights;
    // With every mesh level loaded: the mesh and weight arrays of each level (m_TotalMeshLODs of them), of which
    // m_ppMeshes and m_ppWeights are the current level's; null when only one level is loaded.
    V_Mesh*** m_pppMeshes;
    V_Weight*** m_pppWeights;
    V_Model* m_pModelAttachments;
    V_ModelEffectHandle* m_ppEffectAttachments;
    V_ClothClass** m_ppClothAttachments;
    V_ModelRigidBody* m_pRigidBodies;
    uint32_t m_RigidBodyCount;
    uint32_t* m_pModelAttachmentDrawOrder;
    V_BitArray m_MeshesEnabled;
    V_BitArray m_MeshEnableStates;
    V_ModelFlagSet m_MeshesAttached;
    V_ModelFlagSet m_ModelsAttached;
    V_ModelFlagSet m_EffectsAttached;
    V_ModelFlagSet m_MeshesWereAttached;
    V_ModelFlagSet m_ModelsWereAttached;
    V_ModelFlagSet m_EffectsWereAttached;
    float* m_pMeshDetachAlpha;
    float* m_pModelDetachAlpha;
    float* m_pEffectDetachAlpha;
    V_Matrix* m_pMeshDetachTransforms;
    V_Matrix* m_pModelDetachTransforms;
    V_Matrix* m_pEffectDetachTransforms;
    V_Matrix* m_pEffectTargetDetachTransforms;
    uintptr_t m_pToolScriptUserData;
    V_BitArray m_TriggeredToolScripts;
    V_BitArray m_NextTriggeredToolScripts;
    V_BitArray m_AlreadyTriggeredToolScripts;
    V_BitArray m_NextAlreadyTriggeredToolScripts;
    V_ModelKeyFrameTimer* m_pMeshKeyTimers;
    V_ModelKeyFrameTimer* m_pDecalKeyTimers;
    V_ModelKeyFrameTimer* m_pModelKeyTimers;
    V_ModelKeyFrameTimer* m_pEffectKeyTimers;
    V_ModelKeyFrameTimer* m_pClothKeyTimers;
    V_ModelKeyFrameTimer m_MaterialKeyTimer;
    V_ModelKeyFrameTimer m_TextureKeyTimer;
    uint32_t m_TextureCoordinateSets[V_TEXTURE_STAGE_TOTAL];
    V_Matrix m_TextureTransforms[V_MODEL_TEXTURE_COORDINATE_SETS];
    HVMATERIALRESOURCE* m_phLoadedMaterials;
    HVMATERIALRESOURCE m_hLoadedMaterial;
    // One row of stage textures per loaded texture level, and whether each handle is owned elsewhere.
    HVTEXTURE (*m_pphTextures)[V_TEXTURE_STAGE_TOTAL];
    HVTEXTURE* m_phCurrentTextures;
    uint8_t (*m_ppTextureShared)[V_TEXTURE_STAGE_TOTAL];
    uint8_t* m_pCurrentTextureShared;
    uint8_t m_IsTextureSingleLevel;
    HVMATERIAL m_hFallbackMaterial;
    HVTEXTURE* m_phFallbackTextures;
    uint32_t m_FallbackTextureCoordinateSets[V_TEXTURE_STAGE_TOTAL];
    V_Matrix m_FallbackTextureTransforms[V_MODEL_TEXTURE_COORDINATE_SETS];
    uint8_t m_UseFallbackMaterial;
    HVSHADEREFFECT m_hShaderEffect;
    V_ModelColorData* m_pModelColorData;
    uint32_t m_ShadowCount;
    V_ModelShadowGroup* m_pShadowGroups[V_MODEL_MAX_SHADOW_GROUPS];
    // Per mesh, one shadow per group.
    V_ModelShadow** m_pphShadows;
};

// Each mesh of the model (setMesh(model, mesh)) and, with recursive, each attached model (setMesh(attached,
// V_MAX_ULONG)), the meshes first or last.
template <typename SetMesh> inline void V_Model::ForTree(bool recursive, bool meshesFirst, SetMesh setMesh)
{
    if (recursive && !meshesFirst)
        for (uint32_t i = 0; i < m_ModelAttachmentCount; ++i)
            setMesh(m_pModelAttachments[i], V_MAX_ULONG);
    for (uint32_t mesh = 0; mesh < m_MeshCount; ++mesh)
        setMesh(*this, mesh);
    if (recursive && meshesFirst)
        for (uint32_t i = 0; i < m_ModelAttachmentCount; ++i)
            setMesh(m_pModelAttachments[i], V_MAX_ULONG);
}

template <typename Visit> inline void V_Model::ForCloth(Visit visit) const
{
    V_ModelClothSystem* pSystem = V_ModelClothSystem::Get();
    for (uint32_t i = 0; pSystem && m_ppClothAttachments && i < m_ClothAttachmentCount; ++i)
        if (m_ppClothAttachments[i])
            visit(*pSystem, m_ppClothAttachments[i]);
}
