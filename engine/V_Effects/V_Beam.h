#pragma once
// A ribbon or tube drawn through a chain of beam nodes: trails, streaks, lightning and rays. The beam emits its
// own nodes over its life the way an emitter emits objects; in the target modes it runs from its source to the
// effect's target. The beam itself draws nothing: each node draws the segment to its older neighbour.

#include "V_Effects/V_EffectObject.h"
#include "V_Effects/V_UVAnimation.h"
#include "V_Effects/data/V_BeamData.h"
#include "V_Standard/containers/V_PointerList.h"
#include "V_Standard/geometry/V_VectorSpline.h"

class V_BeamNode;
class V_Random;

// The turn that carries Y onto the direction by its heading and pitch (none for a zero direction).
V_Quat V_BeamHeadingPitch(const V_Vector& direction);

class V_Beam : public V_EffectObject
{
public:
    // Target-mode beams live this far ahead of the visual time, so their own lives never run out.
    static constexpr uint32_t kTargetTimeOffset = 60000;
    static constexpr uint32_t kMaxNodes = 254;

    V_Beam();
    ~V_Beam() override;

    int32_t GetType() const override { return V_EFFECT_KIND_BEAM; }
    void Update(uint32_t time) override;
    void ShiftTime(uint32_t delta) override;
    void Stop(uint32_t time, uint32_t eventTime, int32_t compositionKey, int32_t runEndAction) override;
    V_EffectObjectData* GetObjectData() const override { return m_pData; }
    void OnImpact(uint32_t time, uint32_t eventTime, int32_t value) override;
    bool CollidesWithGround() const override { return m_pData && m_pData->m_GroundCollision; }
    void GetDrawKey(uint32_t, V_EffectDrawingData&) override {}
    void BuildGeometry(V_EffectVertex*, uint16_t*, uint32_t) override {}
    uint32_t GetVertexCount() const override { return m_UVAnimation.GetVerticesPerSprite(); }
    uint32_t GetIndexCount() const override { return m_UVAnimation.GetIndicesPerSprite(); }
    uint32_t GetTriangleCount() const override { return m_UVAnimation.GetTrianglesPerSprite(); }
    void OnEmitterStopped(uint32_t time) override;
    void OnLaunched(uint32_t time) override { Launch(time); }

    void Start(V_BeamData* pData, uint32_t time, V_Effect* pEffect, V_EffectEmitter* pEmitter, int32_t flag);
    void Launch(uint32_t time);
    void StopEmission(uint32_t time);
    void Reset();

    bool IsTargetMode() const { return m_pData && V_BeamData::IsTargetMode(m_pData->m_BeamMode); }
    uint32_t GetNumSides() const;
    V_PointerList<V_BeamNode>& GetNodes() { return m_Nodes; }
    V_BeamNode* GetHead() const { return m_pHead; }
    V_BeamNode* GetTail() const { return m_pTail; }
    const V_Vector& GetPosition() const { return m_FlightPath.GetPosition(); }
    // U-start, V-end, U-end, V-start from the beam's texture.
    void GetTextureRange(float& uStart, float& uEnd, float& vStart, float& vEnd) const;
    const V_UVAnimation& GetUVAnimation() const { return m_UVAnimation; }

    V_Vector m_PreviousPositions[3];
    V_Quat m_PreviousOrientation;
    V_Vector m_EndPoint;
    uint32_t m_NumUpdates = 0;
    V_BeamData* m_pData = nullptr;
    bool m_IsEmitting = false;
    V_UVAnimation m_UVAnimation;
    uint32_t m_StopTime = 0;
    uint32_t m_NextNodeTime = 0;
    uint32_t m_LastNodeUpdateTime = 0;
    int32_t m_OrientationType = 0;
    V_BeamNode* m_pHead = nullptr;
    V_BeamNode* m_pTail = nullptr;
    uint32_t m_EndFadeTime = 0;
    uint32_t m_NumBranches = 0;
    uint32_t m_NodeRoundRobin = 0;
    uint32_t m_NoiseSwitchTime = 0;
    uint32_t m_NoiseScrollTime = 0;
    bool m_IsNoiseEpoch = true;
    // The old and the new offset splines of the noise modes, and their blend of this frame.
    V_VectorSpline m_NoiseOld;
    V_VectorSpline m_NoiseNew;
    V_VectorSpline m_NoiseBlend;
    // Through the three previous positions and the current one: curved node placement.
    V_VectorSpline m_PlacementCurve;

private:
    uint32_t Ahead(uint32_t time) const { return IsTargetMode() ? time + kTargetTimeOffset : time; }
    void UpdateNodes(uint32_t time);
    void EmitNode(uint32_t time, uint32_t updateTime);
    void AdvanceNodeTime(uint32_t& time);
    V_Vector GetNodeVelocity(const V_BeamNode& node) const;
    // The node interval of a key frame's values at the effect's detail and emission scale.
    uint32_t GetNodeInterval(float interval, float spread) const;
    // Target modes: when the chain falls short of the target by whole intervals, the next emission is moved back
    // so that this update fills it at once. False when no key frame covers the next emission.
    bool BackDate(uint32_t windowEnd);
    V_BeamNode* StartNode(int32_t index, uint32_t time, int32_t flag);
    // The head or the tail, known as such before it starts so that it does not link into the chain.
    void StartAnchor(V_BeamNode*& pAnchor, int32_t index, uint32_t time);
    void FreeNode(V_BeamNode*& pNode);
    void UpdateHead(uint32_t time);
    // The tail stands where the chain ends, before its oldest node.
    void UpdateTail(uint32_t time);
    void LinkTail(V_BeamNode* pOldest);
    // Free trails: where a node emitted at the time leaves the beam, and how it is turned.
    void GetPlacement(uint32_t time, bool isCurved, V_Vector& position, V_Quat& orientation);
    void ApplySpiral(uint32_t time);
    // Jitter (mode 4) and scrolling noise (mode 6): the nodes displaced along a blend of two offset splines.
    void ApplyNoise(uint32_t time);
    void WalkNoise(V_VectorSpline& spline, V_Random& generator, V_Vector& lastDrawn, uint32_t walks);
    void Branch(const V_BeamNode& node, uint32_t time);
    void QueueNode(V_BeamNode* pNode);
    // Unlinks and frees a node that died; when it ended the chain, the end and the tail move on to its successor.
    void RemoveDeadNode(V_PointerList<V_BeamNode>::Node* hNode, uint32_t time);

    V_PointerList<V_BeamNode> m_Nodes;
};
