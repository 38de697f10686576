#include "V_Effects/V_Beam.h"

#include "EffectRunFixtures.h"
#include "V_Effects/V_BeamNode.h"
#include "V_Effects/V_EffectKeyFramedEmitter.h"
#include "V_Effects/V_EffectObjectManager.h"

#include <cmath>
#include <vector>

namespace
{
// A free trail beam of the given sides whose nodes live 300 ms (spread 200) and leave every 50 ms.
struct BeamSetup
{
    V_EffectDataHandle hData;
    V_EffectManager manager;
    V_Effect* pEffect = nullptr;
    V_EffectManager::EffectNode hNode = nullptr;
    V_EffectKeyFramedEmitter emitter;
    V_Beam* pBeam = nullptr;

    explicit BeamSetup(int32_t sides, int32_t mode = 0)
    {
        hData = V_EffectDataManager::Create();
        V_EffectData& data = *hData->element;
        data.SetLife(10000);
        V_BeamNodeData node;
        node.SetLife(300);
        node.SetLifeSpread(200);
        node.AddKeyFrame(0.0f);
        node.FindKeyFrame(0.0f)->m_Width = 0.5f;
        data.AddBeamNodeData(node);
        V_BeamData beam;
        beam.SetLife(2000);
        beam.SetNumSides(sides);
        beam.m_BeamMode = mode;
        beam.m_NodeDirectionMode = mode == 0 ? 1 : 0;
        beam.m_NodesPerNoisePoint = 3;
        // A target beam keeps its chain only while it emits on.
        beam.m_Continuous = mode != 0;
        beam.AddKeyFrame(0.0f);
        V_BeamDataKeyFrame* pKeyFrame = beam.FindKeyFrame(0.0f);
        pKeyFrame->m_NodeInterval = 50;
        pKeyFrame->m_NodeSpeed = 1.0f;
        data.AddBeamData(beam);
        hNode = manager.AddEffect(hData, false);
        pEffect = hNode->element;
        pEffect->m_TargetPosition.Set(0.0f, 10.0f, 0.0f);
        emitter.m_pParentEffect = pEffect;
        pBeam = V_EffectObjectManager::GetBeam();
        pBeam->Reset();
        pBeam->Start(data.GetBeamData(0), 0, pEffect, &emitter, 1);
        pBeam->m_FlightPath.m_Velocity.Set(0.0f, 2.0f, 0.0f);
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
};

// Every node's links agree with its neighbours in the list, oldest first, and the newest leads to the head.
void ExpectConsistentChain(V_Beam& beam)
{
    std::vector<V_BeamNode*> nodes;
    V_PointerList<V_BeamNode>::Node* hNode = nullptr;
    for (V_BeamNode* pNode = beam.GetNodes().GetHead(hNode); pNode; pNode = beam.GetNodes().GetNextNode(hNode, hNode))
        nodes.push_back(pNode);
    for (size_t i = 0; i < nodes.size(); ++i)
    {
        ASSERT_FALSE(nodes[i]->IsDead());
        ASSERT_EQ(nodes[i]->m_pPrevNode, i == 0 ? nullptr : nodes[i - 1]) << i;
        ASSERT_EQ(nodes[i]->m_pNextNode, i + 1 < nodes.size() ? nodes[i + 1] : beam.GetHead()) << i;
    }
    if (beam.GetHead())
        ASSERT_EQ(beam.GetHead()->m_pPrevNode, nodes.empty() ? nullptr : nodes.back());
}
} // namespace

TEST_F(EffectSystemTest, BeamChainStaysConsistentThroughBirthsAndDeaths)
{
    V_EffectRandom::SetRandomnessEnabled(true);
    V_EffectRandom::Seed(5);
    BeamSetup s(2);
    uint32_t most = 0;
    bool sawDeaths = false;
    uint32_t previousCount = 0;
    for (uint32_t t = 17; t < 3000 && !s.pBeam->IsDead(); t += 7 + (t % 23))
    {
        s.pBeam->Update(t);
        s.manager.GetDrawObjects().RemoveAll();
        ExpectConsistentChain(*s.pBeam);
        const uint32_t count = s.pBeam->GetNodes().GetSize();
        if (count < previousCount)
            sawDeaths = true;
        previousCount = count;
        most = std::max(most, count);
    }
    EXPECT_GT(most, 3u);
    EXPECT_TRUE(sawDeaths);
    // After its life the beam stops emitting; once its nodes are gone it dies.
    EXPECT_TRUE(s.pBeam->IsDead());
}

TEST_F(EffectSystemTest, RibbonAndTubeSegmentsLayOutTheirRings)
{
    for (int32_t sides : {2, 4})
    {
        SCOPED_TRACE(sides);
        BeamSetup s(sides);
        for (uint32_t t = 10; t <= 120; t += 10)
            s.pBeam->Update(t);
        ASSERT_GE(s.pBeam->GetNodes().GetSize(), 2u);
        V_BeamNode* pNewest = s.pBeam->GetNodes().GetTailNode()->element;
        ASSERT_TRUE(pNewest->m_pPrevNode);
        const uint32_t n = static_cast<uint32_t>(sides);
        EXPECT_EQ(pNewest->GetVertexCount(), 2 * n + 2);
        EXPECT_EQ(pNewest->GetIndexCount(), n == 2 ? 6u : 6 * n);
        EXPECT_EQ(pNewest->GetTriangleCount(), n == 2 ? 2u : 2 * n);

        std::vector<V_EffectVertex> vertices(pNewest->GetVertexCount());
        std::vector<uint16_t> indices(pNewest->GetIndexCount());
        pNewest->BuildGeometry(vertices.data(), indices.data(), 100);
        const uint32_t ring = n == 2 ? 2 : n + 1;
        // Side pairs join the two rings; a tube's last pair ends at the closing vertex.
        for (uint32_t k = 0; k < indices.size() / 6; ++k)
        {
            const uint16_t expected[6] = {static_cast<uint16_t>(100 + k),        static_cast<uint16_t>(101 + k),
                                          static_cast<uint16_t>(100 + ring + k), static_cast<uint16_t>(101 + k),
                                          static_cast<uint16_t>(101 + ring + k), static_cast<uint16_t>(100 + ring + k)};
            for (uint32_t j = 0; j < 6; ++j)
                EXPECT_EQ(indices[6 * k + j], expected[j]) << k << "/" << j;
        }
        // Each ring sits around its node, at the node's radius.
        const V_Vector own = pNewest->GetPosition();
        const float radius = pNewest->m_WidthScale * pNewest->m_BeamWidth;
        for (uint32_t k = 0; k < ring; ++k)
            EXPECT_NEAR(V_Vector(vertices[k].x, vertices[k].y, vertices[k].z).Distance(own), radius, 1e-4f);
        if (n > 2)
        {
            // The closing vertex repeats side 0 with the end of the texture's U range.
            EXPECT_NEAR(vertices[n].x, vertices[0].x, 1e-5f);
            EXPECT_NEAR(vertices[n].z, vertices[0].z, 1e-5f);
            float uStart = 0.0f;
            float uEnd = 0.0f;
            float vStart = 0.0f;
            float vEnd = 0.0f;
            s.pBeam->GetTextureRange(uStart, uEnd, vStart, vEnd);
            EXPECT_EQ(vertices[n].u, uEnd);
            EXPECT_EQ(vertices[0].u, uStart);
            EXPECT_NE(uStart, uEnd);
        }
        s.manager.GetDrawObjects().RemoveAll();
    }
}

TEST_F(EffectSystemTest, TargetBeamsKeepTheirChainsThroughSpiralJitterAndNoise)
{
    V_EffectRandom::SetRandomnessEnabled(true);
    V_EffectRandom::Seed(9);
    for (int32_t mode : {4, 5, 6})
    {
        SCOPED_TRACE(mode);
        BeamSetup s(2, mode);
        uint32_t most = 0;
        for (uint32_t t = 11; t < 2500; t += 9 + (t % 17))
        {
            s.pBeam->Update(t);
            s.manager.GetDrawObjects().RemoveAll();
            ExpectConsistentChain(*s.pBeam);
            most = std::max(most, s.pBeam->GetNodes().GetSize());
            V_PointerList<V_BeamNode>::Node* hNode = nullptr;
            for (V_BeamNode* pNode = s.pBeam->GetNodes().GetHead(hNode); pNode;
                 pNode = s.pBeam->GetNodes().GetNextNode(hNode, hNode))
            {
                const V_Vector& p = pNode->GetPosition();
                ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
                // Nodes run from the source to the target, never farther off than the noise amplitude allows.
                ASSERT_LT(std::fabs(p.x), 1.0f);
                ASSERT_LT(std::fabs(p.z), 1.0f);
            }
        }
        EXPECT_GT(most, 3u);
    }
}
