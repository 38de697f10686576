#pragma once
// The most common effect object: a camera-facing or oriented sprite (a UV-animated quad or triangle) or a small
// animated effect model. It takes its size, colour and texture from its definition's key frames over its life,
// chooses how it faces, and runs its definition's events at impacts and at death.

#include "V_Effects/V_EffectObject.h"
#include "V_Effects/V_UVAnimation.h"
#include "V_Effects/data/V_ParticleData.h"
#include "V_Standard/math/V_Color.h"
#include "V_Standard/math/V_Matrix.h"

struct V_EffectModelNode;

class V_Particle : public V_EffectObject
{
public:
    V_Particle() { Reset(); }
    ~V_Particle() override = default;

    int32_t GetType() const override { return V_EFFECT_KIND_PARTICLE; }
    void Update(uint32_t time) override;
    void ShiftTime(uint32_t delta) override;
    void Stop(uint32_t time, uint32_t eventTime, int32_t compositionKey, int32_t runEndAction) override;
    V_EffectObjectData* GetObjectData() const override { return m_pData; }
    void OnImpact(uint32_t time, uint32_t eventTime, int32_t value) override;
    bool CollidesWithGround() const override { return m_pData && m_pData->m_GroundCollision; }
    void GetDrawKey(uint32_t time, V_EffectDrawingData& key) override;
    void BuildGeometry(V_EffectVertex* pVertices, uint16_t* pIndices, uint32_t baseIndex) override;
    void GetModelTransform(V_Matrix& transform) override;
    uint32_t GetVertexCount() const override;
    uint32_t GetIndexCount() const override;
    uint32_t GetTriangleCount() const override;
    void OnEmitterStopped(uint32_t time) override;

    void Start(V_Effect* pEffect, V_ParticleData* pData, uint32_t time, V_EffectEmitter* pEmitter, int32_t flag);
    // The pool state.
    void Reset();
    // The first frame of a UV animation that starts its frames in sequence.
    void SetFirstFrame(uint32_t frame);
    // The rotation the particle is drawn with, its spin included.
    void GetOrientationMatrix(V_Matrix& m);

    V_Vector m_PreviousDirection;
    V_Vector m_FacingDirection;
    V_Vector m_Size;
    V_ParticleData* m_pData = nullptr;
    V_UVAnimation m_UVAnimation;
    V_Color m_Color{0xFFFFFFFFu};
    int32_t m_RenderKind = 0;
    int32_t m_OrientationType = 0;
    V_EffectModelNode* m_hModel = nullptr;
    int32_t m_ModelAnimationState = -1;
    uint32_t m_FadeStartTime = 0;
    float m_CurrentMarker = 0.0f;
    V_Vector m_CurrentSpread;
    float m_NextMarker = 0.0f;
    V_Vector m_NextSpread;

private:
    V_Vector DrawSizeSpread(const V_ParticleDataKeyFrame& keyFrame) const;
    V_Color KeyFrameColor(const V_ParticleDataKeyFrame& keyFrame) const;
    void LoadUVAnimation(V_ParticleDataKeyFrame& keyFrame, uint32_t time);
    // Restarts as another particle definition of the effect (become events); false when there is none.
    bool Become(int32_t targetIndex, uint32_t eventTime, bool keepSpin);
    void LaunchEmitter(int32_t targetIndex, uint32_t eventTime, uint32_t time, uint32_t maxEmitters);
    void FaceViewerAbout(const V_Vector& axis, V_Matrix& m) const;
    void DirectionRule(const V_Vector& direction, V_Matrix& m) const;
    static void UpwardRule(const V_Vector& direction, V_Matrix& m);
    float GetCollisionRadius();
};
