#pragma once
// An effect object that lights its surroundings: while it lives it owns one engine light of the light manager and
// drives it every frame from its definition's light key frames. It moves along its flight path and draws nothing.

#include "V_Effects/V_EffectObject.h"
#include "V_Effects/data/V_EffectLightData.h"
#include "V_Rasterizer/scene/V_LightManager.h"

class V_EffectLight : public V_EffectObject
{
public:
    V_EffectLight() = default;
    ~V_EffectLight() override;

    int32_t GetType() const override { return V_EFFECT_KIND_LIGHT; }
    void Update(uint32_t time) override;
    void Stop(uint32_t time, uint32_t eventTime, int32_t compositionKey, int32_t runEndAction) override;
    V_EffectObjectData* GetObjectData() const override { return m_pData; }
    bool CollidesWithGround() const override { return m_pData && m_pData->m_GroundCollision; }
    void GetDrawKey(uint32_t time, V_EffectDrawingData& key) override;
    void BuildGeometry(V_EffectVertex*, uint16_t*, uint32_t) override {}
    uint32_t GetVertexCount() const override { return 0; }
    uint32_t GetIndexCount() const override { return 0; }
    uint32_t GetTriangleCount() const override { return 0; }
    void OnEmitterStopped(uint32_t time) override;

    void Start(V_EffectLightData* pData, uint32_t time, V_Effect* pEffect, V_EffectEmitter* pEmitter, int32_t flag);
    V_LightHandle GetLightHandle() const { return m_hLight; }
    // The range of its key frames at the light's elapsed fraction at the time.
    float GetRangeAt(uint32_t time);

    V_EffectLightData* m_pData = nullptr;
    V_LightHandle m_hLight = nullptr;

private:
    void DestroyLight();
};
