#pragma once
// One point of a beam's chain: it lives and moves along its own flight path like any effect object, and draws
// the segment between itself and its older neighbour, a flat ribbon or a tube of the beam's sides.

#include "V_Effects/V_EffectObject.h"
#include "V_Effects/data/V_BeamNodeData.h"
#include "V_Standard/math/V_Color.h"
#include "V_Standard/math/V_Quat.h"

class V_Beam;

class V_BeamNode : public V_EffectObject
{
public:
    V_BeamNode() { Reset(); }
    ~V_BeamNode() override = default;

    int32_t GetType() const override { return V_EFFECT_KIND_BEAM_NODE; }
    void Update(uint32_t time) override;
    void Stop(uint32_t time, uint32_t eventTime, int32_t compositionKey, int32_t runEndAction) override;
    V_EffectObjectData* GetObjectData() const override { return m_pData; }
    void OnImpact(uint32_t time, uint32_t eventTime, int32_t value) override;
    bool CollidesWithGround() const override { return m_pData && m_pData->m_GroundCollision; }
    void GetDrawKey(uint32_t time, V_EffectDrawingData& key) override;
    void BuildGeometry(V_EffectVertex* pVertices, uint16_t* pIndices, uint32_t baseIndex) override;
    uint32_t GetVertexCount() const override;
    uint32_t GetIndexCount() const override;
    uint32_t GetTriangleCount() const override;

    void Start(V_Beam* pBeam, V_BeamNodeData* pData, uint32_t time, V_Effect* pEffect, int32_t flag);
    void Reset();
    // Takes the node out of its chain, joining its neighbours.
    void Unlink();
    const V_Vector& GetPosition() const { return m_FlightPath.GetPosition(); }
    // Puts the node where an anchor of the beam stands, its flight path at rest there.
    void PlaceAt(const V_Vector& position);
    // The node orientation and side direction: from the beam with the node-orientation flag, else along the chain.
    void Orient();
    // The distance from the beam's source, relative to the beam's reach to its target (0 at the source).
    float GetReach() const;

    V_BeamNodeData* m_pData = nullptr;
    V_BeamNode* m_pPrevNode = nullptr;
    V_BeamNode* m_pNextNode = nullptr;
    V_Beam* m_pParentBeam = nullptr;
    V_Vector m_SideDirection;
    V_Color m_NodeColor{0xFFFFFFFFu};
    V_Color m_BeamColor{0xFFFFFFFFu};
    float m_BeamWidth = 1.0f;
    float m_WidthScale = 1.0f;
    float m_Fade = 0.0f;
    V_Quat m_NodeOrientation;
    V_Quat m_Spin;
    float m_CurrentMarker = 0.0f;
    float m_CurrentWidthSpread = 0.0f;
    float m_NextMarker = 0.0f;
    float m_NextWidthSpread = 0.0f;

private:
    // Writes this node's ring (or its predecessor's) of the segment.
    void WriteRing(V_EffectVertex* pVertices, const V_BeamNode& node, bool isOwn, float v, uint32_t sides,
                   const V_Quat& frame) const;
    bool BecomeNode(int32_t targetIndex, uint32_t eventTime);
    // Target modes: the node keeps its offset in the beam's frame, so the chain follows the source and turns with
    // the target.
    void Rebase();
    // Node direction mode 3: the node trails the beam in the frame of its travel, its offset turned by it.
    void TrailBeam();
};
