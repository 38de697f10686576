#pragma once
// A beam built in code, alone on its own effect: the definition's few settings the beam tests vary, and the beam
// started and launched at 0 from a key-framed emitter that stands where the test puts it.

#include "EffectRunFixtures.h"
#include "V_Effects/V_Beam.h"
#include "V_Effects/V_BeamNode.h"
#include "V_Effects/V_EffectKeyFramedEmitter.h"
#include "V_Effects/V_EffectObjectManager.h"

#include <vector>

// What a test beam is made of. The defaults are a free trail whose nodes live 300 ms (spread 200) and leave every
// 50 ms at speed 1 from a beam flying along Y.
struct BeamConfig
{
    int32_t sides = 2;
    int32_t mode = 0;
    int32_t directionMode = 1;
    uint32_t nodeLife = 300;
    uint32_t nodeLifeSpread = 200;
    uint32_t interval = 50;
    float nodeSpeed = 1.0f;
    bool nodeInheritsVelocity = true;
    bool continuous = false;
    bool curvedPlacement = true;
    bool interpolatedEnd = true;
    bool textureStretch = false;
    V_Vector velocity{0.0f, 2.0f, 0.0f};
    V_Vector target{0.0f, 10.0f, 0.0f};
    uint32_t color = 0xFFFFFFFFu;
    // Change the beam and node definitions further before they are added.
    void (*shape)(V_BeamData&) = nullptr;
    void (*shapeNode)(V_BeamNodeData&) = nullptr;

    // A free trail whose nodes stay where they leave the beam and live exactly the given time.
    static BeamConfig StillNodes(uint32_t life, uint32_t interval)
    {
        BeamConfig config;
        config.nodeSpeed = 0.0f;
        config.nodeInheritsVelocity = false;
        config.nodeLife = life;
        config.nodeLifeSpread = 0;
        config.interval = interval;
        return config;
    }
    // The fixture's older shape: target modes run continuously with the nodes heading for the target.
    static BeamConfig Of(int32_t sides, int32_t mode)
    {
        BeamConfig config;
        config.sides = sides;
        config.mode = mode;
        config.directionMode = mode == 0 ? 1 : 0;
        config.continuous = mode != 0;
        return config;
    }
};

struct BeamSetup
{
    V_EffectDataHandle hData;
    V_EffectManager manager;
    V_Effect* pEffect = nullptr;
    V_EffectManager::EffectNode hNode = nullptr;
    V_EffectKeyFramedEmitter emitter;
    V_Beam* pBeam = nullptr;

    explicit BeamSetup(int32_t sides, int32_t mode = 0) : BeamSetup(BeamConfig::Of(sides, mode)) {}
    explicit BeamSetup(const BeamConfig& config)
    {
        hData = V_EffectDataManager::Create();
        V_EffectData& data = *hData->element;
        data.SetLife(10000);
        V_BeamNodeData node;
        node.SetLife(config.nodeLife);
        node.SetLifeSpread(config.nodeLifeSpread);
        node.GetFlightPathData().m_InheritVelocity = config.nodeInheritsVelocity;
        node.AddKeyFrame(0.0f);
        node.FindKeyFrame(0.0f)->m_Width = 0.5f;
        if (config.shapeNode)
            config.shapeNode(node);
        data.AddBeamNodeData(node);
        V_BeamData beam;
        beam.SetLife(2000);
        beam.SetNumSides(config.sides);
        beam.m_BeamMode = config.mode;
        beam.m_NodeDirectionMode = config.directionMode;
        beam.m_NodesPerNoisePoint = 3;
        beam.m_Continuous = config.continuous;
        beam.m_InterpolatedEnd = config.interpolatedEnd;
        beam.m_TextureStretch = config.textureStretch;
        beam.AddKeyFrame(0.0f);
        V_BeamDataKeyFrame* pKeyFrame = beam.FindKeyFrame(0.0f);
        pKeyFrame->m_NodeInterval = config.interval;
        pKeyFrame->m_NodeSpeed = config.nodeSpeed;
        pKeyFrame->m_CurvedPlacement = config.curvedPlacement;
        pKeyFrame->m_NodeColor = V_Color(config.color);
        if (config.shape)
            config.shape(beam);
        data.AddBeamData(beam);
        hNode = manager.AddEffect(hData, false);
        pEffect = hNode->element;
        pEffect->m_TargetPosition = config.target;
        emitter.m_pParentEffect = pEffect;
        pBeam = V_EffectObjectManager::GetBeam();
        pBeam->Reset();
        pBeam->Start(data.GetBeamData(0), 0, pEffect, &emitter, 1);
        pBeam->m_FlightPath.m_Velocity = config.velocity;
        pBeam->Launch(0);
    }
    ~BeamSetup()
    {
        pBeam->Stop(0, 0, -1, 0);
        pBeam->Reset();
        V_EffectObjectManager::ReleaseObject(pBeam);
        manager.RemoveEffect(hNode);
        V_EffectDataManager::Release(hData);
    }
    void Update(uint32_t time)
    {
        pBeam->Update(time);
        manager.GetDrawObjects().RemoveAll();
    }
    std::vector<V_BeamNode*> Nodes() const
    {
        std::vector<V_BeamNode*> nodes;
        V_PointerList<V_BeamNode>::Node* hNode = nullptr;
        for (V_BeamNode* pNode = pBeam->GetNodes().GetHead(hNode); pNode;
             pNode = pBeam->GetNodes().GetNextNode(hNode, hNode))
            nodes.push_back(pNode);
        return nodes;
    }
};
