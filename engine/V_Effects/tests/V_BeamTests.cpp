#include "V_Effects/V_Beam.h"

#include "BeamFixtures.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
// The centre of a ring of the segment's vertices.
V_Vector RingCentre(const std::vector<V_EffectVertex>& vertices, uint32_t first, uint32_t count)
{
    V_Vector sum;
    for (uint32_t k = first; k < first + count; ++k)
        sum += V_Vector(vertices[k].x, vertices[k].y, vertices[k].z);
    return sum * (1.0f / static_cast<float>(count));
}

// How far a point lies off the line through a and b.
float OffLine(const V_Vector& p, const V_Vector& a, const V_Vector& b)
{
    V_Vector along = b - a;
    along.Normalize();
    const V_Vector d = p - a;
    return (d - along * d.Dot(along)).Magnitude();
}

// Every node's links agree with its neighbours in the list, oldest first, and the newest leads to the head.
// The tail, when linked, stands before the oldest node and leads to nothing else.
void ExpectConsistentChain(const BeamSetup& s)
{
    const V_Beam& beam = *s.pBeam;
    const std::vector<V_BeamNode*> nodes = s.Nodes();
    V_BeamNode* pTail = beam.GetTail();
    for (size_t i = 0; i < nodes.size(); ++i)
    {
        ASSERT_FALSE(nodes[i]->IsDead());
        if (i == 0)
            ASSERT_TRUE(!nodes[0]->m_pPrevNode || nodes[0]->m_pPrevNode == pTail);
        else
            ASSERT_EQ(nodes[i]->m_pPrevNode, nodes[i - 1]) << i;
        ASSERT_EQ(nodes[i]->m_pNextNode, i + 1 < nodes.size() ? nodes[i + 1] : beam.GetHead()) << i;
    }
    if (beam.GetHead())
        ASSERT_EQ(beam.GetHead()->m_pPrevNode, nodes.empty() ? nullptr : nodes.back());
    if (pTail)
    {
        ASSERT_EQ(pTail->m_pPrevNode, nullptr);
        ASSERT_EQ(pTail->m_pNextNode, !nodes.empty() && nodes[0]->m_pPrevNode == pTail ? nodes[0] : nullptr);
    }
}
} // namespace

TEST_F(EffectSystemTest, BeamChainStaysConsistentThroughBirthsAndDeaths)
{
    V_EffectRandom::SetRandomnessEnabled(true);
    V_EffectRandom::Seed(5);
    BeamSetup s(2);
    uint32_t most = 0;
    bool sawDeaths = false;
    bool sawTail = false;
    uint32_t previousCount = 0;
    for (uint32_t t = 17; t < 3000 && !s.pBeam->IsDead(); t += 7 + (t % 23))
    {
        s.Update(t);
        ExpectConsistentChain(s);
        sawTail = sawTail || (s.pBeam->GetTail() && s.pBeam->GetTail()->m_pNextNode);
        const uint32_t count = s.pBeam->GetNodes().GetSize();
        if (count < previousCount)
            sawDeaths = true;
        previousCount = count;
        most = std::max(most, count);
    }
    EXPECT_GT(most, 3u);
    EXPECT_TRUE(sawDeaths);
    EXPECT_TRUE(sawTail);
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
            s.Update(t);
            ExpectConsistentChain(s);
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

TEST_F(EffectSystemTest, TheTailClosesAFreeTrailAndFadesIntoItsOldestNode)
{
    // Nodes stay where they leave a beam moving 2 units a second along Y: a node emitted at T (every 50 ms) is
    // placed at the update after it, T + 25, so at y = 0.002 (T + 25), and lives 300 ms.
    struct Case
    {
        bool interpolatedEnd;
        bool textureStretch;
        uint32_t time;
        float fade;
        float tailY;
    };
    const Case cases[] = {
        // At 325 the node of 0 is gone (end point 0.05) and the node of 50 (y 0.15) has 25 of its last 50 ms left.
        {true, false, 325, 0.5f, 0.10f},
        {false, false, 325, 0.5f, 0.05f},
        {true, true, 325, 0.5f, 0.10f},
        {true, true, 340, 0.8f, 0.13f},
        // At 350 the node of 50 dies in turn: the end moves on to its place and the fade starts again.
        {true, false, 350, 0.0f, 0.15f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.interpolatedEnd << c.textureStretch << " at " << c.time);
        BeamConfig config = BeamConfig::StillNodes(300, 50);
        config.curvedPlacement = false;
        config.interpolatedEnd = c.interpolatedEnd;
        config.textureStretch = c.textureStretch;
        BeamSetup s(config);
        for (uint32_t t = 25; t <= c.time; t += 25)
            s.Update(t);
        if (c.time % 25 != 0)
            s.Update(c.time);
        ExpectConsistentChain(s);
        V_BeamNode* pTail = s.pBeam->GetTail();
        ASSERT_TRUE(pTail);
        const std::vector<V_BeamNode*> nodes = s.Nodes();
        ASSERT_FALSE(nodes.empty());
        V_BeamNode* pOldest = nodes.front();
        ASSERT_EQ(pOldest->m_pPrevNode, pTail);
        EXPECT_NEAR(pTail->m_Fade, c.fade, 1e-4f);
        EXPECT_NEAR(pTail->GetPosition().y, c.tailY, 1e-4f);
        EXPECT_NEAR(pTail->GetPosition().x, 0.0f, 1e-5f);

        // The oldest node's segment ends at the tail's ring; its texture ends at V-end, or with the stretch flag at
        // the part of the texture the shrinking segment still covers.
        std::vector<V_EffectVertex> vertices(pOldest->GetVertexCount());
        std::vector<uint16_t> indices(pOldest->GetIndexCount());
        pOldest->BuildGeometry(vertices.data(), indices.data(), 0);
        EXPECT_NEAR(RingCentre(vertices, 2, 2).y, c.tailY, 1e-4f);
        float uStart = 0.0f;
        float uEnd = 0.0f;
        float vStart = 0.0f;
        float vEnd = 0.0f;
        s.pBeam->GetTextureRange(uStart, uEnd, vStart, vEnd);
        ASSERT_NE(vStart, vEnd);
        const float tailV = c.textureStretch ? vStart + (1.0f - c.fade) * (vEnd - vStart) : vEnd;
        EXPECT_NEAR(vertices[2].v, tailV, 1e-5f);
        EXPECT_NEAR(vertices[3].v, tailV, 1e-5f);
    }
}

TEST_F(EffectSystemTest, TargetBeamNodesRunAlongTheBeamAndFollowItsEnds)
{
    // Nodes leave every 50 ms at 10 units a second toward a target 10 units away: 1000 ms of travel, 0.5 apart.
    BeamConfig config = BeamConfig::Of(2, 2);
    config.nodeSpeed = 10.0f;
    config.nodeInheritsVelocity = false;
    config.velocity.Clear();
    BeamSetup s(config);
    struct Step
    {
        uint32_t time;
        V_Vector source;
        V_Vector target;
    };
    // The reach stays 10, so no update back-dates the chain.
    const Step steps[] = {
        {10, V_Vector(0.0f, 0.0f, 0.0f), V_Vector(0.0f, 10.0f, 0.0f)},
        {40, V_Vector(0.0f, 0.0f, 0.0f), V_Vector(0.0f, 10.0f, 0.0f)},
        // The source moves, and with the next update the target: the chain moves with them.
        {70, V_Vector(4.0f, 0.0f, 0.0f), V_Vector(0.0f, 10.0f, 0.0f)},
        {100, V_Vector(4.0f, 0.0f, 0.0f), V_Vector(4.0f, 10.0f, 0.0f)},
        // The target swings round: the chain turns with it.
        {130, V_Vector(4.0f, 0.0f, 0.0f), V_Vector(10.0f, 8.0f, 0.0f)},
        {160, V_Vector(4.0f, 0.0f, 0.0f), V_Vector(4.0f, 6.0f, 8.0f)},
        {210, V_Vector(4.0f, 0.0f, 0.0f), V_Vector(4.0f, 6.0f, 8.0f)},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.time);
        // The beam moves on after its nodes: they stand on the beam from where it was.
        const V_Vector source = s.pBeam->GetPosition();
        s.emitter.m_KeyFramedPosition = source;
        s.pBeam->m_FlightPath.m_BasePosition = step.source;
        s.pEffect->m_TargetPosition = step.target;
        s.Update(step.time);
        ASSERT_NEAR(s.pBeam->GetPosition().Distance(step.source), 0.0f, 1e-5f);
        ExpectConsistentChain(s);
        const std::vector<V_BeamNode*> nodes = s.Nodes();
        ASSERT_GE(nodes.size(), 15u);
        const float reach = source.Distance(step.target);
        const uint32_t ahead = step.time + V_Beam::kTargetTimeOffset;
        for (V_BeamNode* pNode : nodes)
        {
            if (pNode->IsDead())
                continue;
            SCOPED_TRACE(pNode->m_StartTime);
            // Its life is its travel time to the target; it stands on the beam, as far out as it has flown.
            EXPECT_EQ(pNode->m_Life, static_cast<uint32_t>(reach * 100.0f + 0.5f));
            EXPECT_LT(OffLine(pNode->GetPosition(), source, step.target), 1e-3f);
            EXPECT_NEAR(pNode->GetPosition().Distance(source), 0.01f * static_cast<float>(ahead - pNode->m_StartTime),
                        1e-3f);
            EXPECT_LE(pNode->GetPosition().Distance(source), reach + 1e-3f);
        }
        // The tail closes the chain at the target, drawn toward the oldest node as it nears the target.
        V_BeamNode* pTail = s.pBeam->GetTail();
        ASSERT_TRUE(pTail);
        V_BeamNode* pOldest = nodes.front();
        EXPECT_EQ(pOldest->m_pPrevNode, pTail);
        const float span = pOldest->GetPosition().Distance(pOldest->m_pNextNode->GetPosition());
        const float fade = std::clamp(1.0f - pOldest->GetPosition().Distance(step.target) / span, 0.0f, 1.0f);
        EXPECT_NEAR(pTail->m_Fade, fade, 1e-4f);
        V_Vector expected;
        V_Vector::Lerp(step.target, pOldest->GetPosition(), fade, expected);
        EXPECT_LT(pTail->GetPosition().Distance(expected), 1e-4f);
    }
}

TEST_F(EffectSystemTest, TargetChainsFillAtOnceAndKeepTheirSpeed)
{
    struct Case
    {
        const char* name;
        uint32_t interval;
        uint32_t frame;
        float nodeSpeed;
    };
    const Case cases[] = {
        {"frames shorter than the interval", 50, 20, 10.0f},
        // Each update emits several nodes; the chain must not be pushed ahead for them.
        {"frames longer than the interval", 10, 30, 10.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        BeamConfig config = BeamConfig::Of(2, 2);
        config.interval = c.interval;
        config.nodeSpeed = c.nodeSpeed;
        config.nodeInheritsVelocity = false;
        config.velocity.Clear();
        BeamSetup s(config);
        uint32_t t = 10;
        for (; t < 500; t += c.frame)
            s.Update(t);
        // Steady: every node keeps flying at its own speed from one update to the next.
        std::vector<std::pair<V_BeamNode*, float>> before;
        for (V_BeamNode* pNode : s.Nodes())
            before.emplace_back(pNode, pNode->GetPosition().y);
        s.Update(t);
        for (const auto& [pNode, y] : before)
            if (!pNode->IsDead() && pNode->m_pParentBeam)
                EXPECT_NEAR(pNode->GetPosition().y - y, c.nodeSpeed * 0.001f * static_cast<float>(c.frame), 1e-3f);
        t += c.frame;

        // The target moves twice as far: at the next update the chain reaches it again, its nodes still evenly
        // spaced.
        s.pEffect->m_TargetPosition.Set(0.0f, 20.0f, 0.0f);
        s.Update(t);
        s.Update(t + c.frame);
        ExpectConsistentChain(s);
        const std::vector<V_BeamNode*> nodes = s.Nodes();
        float farthest = 0.0f;
        for (V_BeamNode* pNode : nodes)
            farthest = std::max(farthest, pNode->GetPosition().y);
        EXPECT_GT(farthest, 20.0f - c.nodeSpeed * 0.001f * static_cast<float>(c.interval + c.frame));
        const float spacing = c.nodeSpeed * 0.001f * static_cast<float>(c.interval);
        for (size_t i = 1; i < nodes.size(); ++i)
            EXPECT_NEAR(nodes[i - 1]->GetPosition().y - nodes[i]->GetPosition().y, spacing, 1e-3f) << i;
    }
}

TEST_F(EffectSystemTest, TargetBeamsWithoutNodeSpeedKeepTheirDefinedLife)
{
    BeamConfig config = BeamConfig::Of(2, 2);
    config.nodeSpeed = 0.0f;
    config.velocity.Clear();
    BeamSetup s(config);
    EXPECT_EQ(s.pBeam->m_Life, 2000u);
    EXPECT_EQ(s.pBeam->m_StartTime, 0u);
    s.Update(10);
    s.Update(30);
    ExpectConsistentChain(s);
    // The continuous beam catches up one life of nodes, no more: nothing is back-dated toward a target that
    // still nodes never reach. They all stand at the source.
    EXPECT_GT(s.pBeam->GetNodes().GetSize(), 30u);
    EXPECT_LE(s.pBeam->GetNodes().GetSize(), 2000u / 50u);
    for (V_BeamNode* pNode : s.Nodes())
        EXPECT_LT(pNode->GetPosition().Magnitude(), 1e-5f);
}

TEST_F(EffectSystemTest, DirectionModeThreeTrailsBehindTheBeamsTravel)
{
    const V_Vector velocities[] = {V_Vector(2.0f, 0.0f, 0.0f),  V_Vector(0.0f, 2.0f, 0.0f),
                                   V_Vector(-1.0f, 1.0f, 0.0f), V_Vector(0.0f, -3.0f, 0.0f),
                                   V_Vector(1.0f, 1.0f, 1.0f),  V_Vector(0.0f, 0.0f, -2.0f)};
    for (const V_Vector& velocity : velocities)
    {
        SCOPED_TRACE(testing::Message() << velocity.x << "," << velocity.y << "," << velocity.z);
        BeamConfig config;
        config.directionMode = 3;
        config.nodeLife = 1000;
        config.nodeLifeSpread = 0;
        config.nodeSpeed = 4.0f;
        config.nodeInheritsVelocity = false;
        config.velocity = velocity;
        BeamSetup s(config);
        V_Vector behind = -velocity;
        behind.Normalize();
        const V_Vector start = s.pBeam->GetPosition();
        // Updates of 30 ms against nodes every 50: some updates emit none, some emit at times inside them.
        for (uint32_t t = 30; t <= 1300; t += 30)
        {
            // Nodes already there trail the beam from where the last update left it; a node emitted in this update
            // trails it from where it was at the node's time.
            const uint32_t previous = t - 30;
            const V_Vector beamBefore = s.pBeam->GetPosition();
            s.Update(t);
            ExpectConsistentChain(s);
            for (V_BeamNode* pNode : s.Nodes())
            {
                const uint32_t born = pNode->m_StartTime;
                const float flown = 4.0f * 0.001f * static_cast<float>(t - born);
                const V_Vector from =
                    born < previous ? beamBefore : start + velocity * (0.001f * static_cast<float>(born));
                EXPECT_LT(pNode->GetPosition().Distance(from + behind * flown), 1e-3f)
                    << "node of " << born << " at " << t;
            }
        }
        EXPECT_GE(s.pBeam->GetNodes().GetSize(), 5u);
        // Nodes die where they trail, so the chain's end stays on the line of travel.
        EXPECT_LT(OffLine(s.pBeam->m_EndPoint, start, start + velocity), 1e-3f);
    }
}

TEST_F(EffectSystemTest, CurvedPlacementFollowsTheCurveThroughTheLastPositions)
{
    // The beam turns on a circle; a node emitted between two updates lies on the Catmull-Rom curve through the
    // beam's last four positions, on the span between the two before the current one.
    BeamSetup s(BeamConfig::StillNodes(2000, 30));
    auto catmullRom = [](const V_Vector& p0, const V_Vector& p1, const V_Vector& p2, const V_Vector& p3, float u)
    {
        const float u2 = u * u;
        const float u3 = u2 * u;
        return (p1 * 2.0f + (p2 - p0) * u + (p0 * 2.0f - p1 * 5.0f + p2 * 4.0f - p3) * u2 +
                (p1 * 3.0f - p0 - p2 * 3.0f + p3) * u3) *
               0.5f;
    };
    std::vector<V_Vector> positions;
    uint32_t lastEmission = 0;
    uint32_t checked = 0;
    for (uint32_t t = 20, k = 0; t <= 400; t += 20, ++k)
    {
        const float angle = 0.4f * static_cast<float>(k);
        s.pBeam->m_FlightPath.m_Velocity.Set(-20.0f * std::sin(angle), 20.0f * std::cos(angle), 0.0f);
        const size_t before = s.pBeam->GetNodes().GetSize();
        const uint32_t updatesBefore = s.pBeam->m_NumUpdates;
        s.Update(t);
        positions.push_back(s.pBeam->GetPosition());
        const std::vector<V_BeamNode*> nodes = s.Nodes();
        for (size_t i = before; i < nodes.size(); ++i)
        {
            const uint32_t at = nodes[i]->m_StartTime;
            if (updatesBefore > 2)
            {
                const size_t n = positions.size();
                const float u = static_cast<float>(at - lastEmission) / static_cast<float>(t - lastEmission);
                const V_Vector expected =
                    catmullRom(positions[n - 4], positions[n - 3], positions[n - 2], positions[n - 1], u);
                EXPECT_LT(nodes[i]->GetPosition().Distance(expected), 1e-4f) << "node of " << at;
                ++checked;
            }
            lastEmission = at;
        }
    }
    EXPECT_GT(checked, 5u);
}

TEST_F(EffectSystemTest, TheBeamTextureFollowsItsKeyFrames)
{
    BeamConfig config;
    // A second key frame halfway through the beam's 2000 ms names another animation: four 50 ms frames.
    config.shape = [](V_BeamData& beam)
    {
        beam.AddKeyFrame(0.5f);
        V_UVAnimationData& uvs = beam.FindKeyFrame(0.5f)->m_UVAnimationData;
        uvs.SetTotalFrames(4);
        uvs.SetNumFramesAcross(4);
        uvs.SetFrameTime(50);
    };
    BeamSetup s(config);
    V_BeamDataKeyFrame* pSecond = s.hData->element->GetBeamData(0)->FindKeyFrame(0.5f);
    ASSERT_TRUE(pSecond);
    V_UVAnimationData* pFirstData = s.pBeam->GetUVAnimation().GetData();
    for (uint32_t t = 100; t <= 900; t += 100)
        s.Update(t);
    EXPECT_EQ(s.pBeam->GetUVAnimation().GetData(), pFirstData);
    // Crossing into the second key frame at 1130 starts its animation at 1000, when that key frame began.
    s.Update(1130);
    EXPECT_EQ(s.pBeam->GetUVAnimation().GetData(), &pSecond->m_UVAnimationData);
    EXPECT_EQ(s.pBeam->GetUVAnimation().GetCurrentFrame(), 2u);
    s.Update(1160);
    EXPECT_EQ(s.pBeam->GetUVAnimation().GetCurrentFrame(), 3u);
}

TEST_F(EffectSystemTest, OrbitingBeamRingsKeepTheirHeadingWithoutRoll)
{
    // Nodes spin a turn a second about the trail; an orbiting beam's rings drop that roll, so a ribbon's first side
    // stays level with its node, where a plain beam's rolls out of level.
    for (int32_t rotationMode : {0, 3})
    {
        SCOPED_TRACE(rotationMode);
        BeamConfig config = BeamConfig::StillNodes(1000, 50);
        config.curvedPlacement = false;
        config.shapeNode = [](V_BeamNodeData& node) { node.GetFlightPathData().GetKeyFrame(0.0f)->m_SpinRate = 1.0f; };
        if (rotationMode == 3)
            config.shape = [](V_BeamData& beam) { beam.GetFlightPathData().m_RotationMode = 3; };
        BeamSetup s(config);
        for (uint32_t t = 20; t <= 600; t += 20)
            s.Update(t);
        float mostOffLevel = 0.0f;
        for (V_BeamNode* pNode : s.Nodes())
        {
            if (!pNode->m_pPrevNode)
                continue;
            std::vector<V_EffectVertex> vertices(pNode->GetVertexCount());
            std::vector<uint16_t> indices(pNode->GetIndexCount());
            pNode->BuildGeometry(vertices.data(), indices.data(), 0);
            mostOffLevel = std::max(mostOffLevel, std::fabs(vertices[0].z - pNode->GetPosition().z));
        }
        const float radius = 0.5f;
        if (rotationMode == 3)
            EXPECT_LT(mostOffLevel, 1e-4f);
        else
            EXPECT_GT(mostOffLevel, 0.2f * radius);
    }
}

TEST_F(EffectSystemTest, AnOrbitingBeamsHeadMovesWithItsEmitter)
{
    // The beam flies 2 units a second along Y from the effect's origin; its emitter stands at x = 10. Nodes follow
    // the emitter they are attached to (attach mode 1).
    for (int32_t rotationMode : {0, 3})
    {
        SCOPED_TRACE(rotationMode);
        BeamConfig config = BeamConfig::StillNodes(1000, 50);
        config.shapeNode = [](V_BeamNodeData& node) { node.GetFlightPathData().m_AttachMode = 1; };
        if (rotationMode == 3)
            config.shape = [](V_BeamData& beam) { beam.GetFlightPathData().m_RotationMode = 3; };
        BeamSetup s(config);
        s.emitter.m_KeyFramedPosition.Set(10.0f, 0.0f, 0.0f);
        for (uint32_t t = 20; t <= 400; t += 20)
            s.Update(t);
        ASSERT_TRUE(s.pBeam->GetHead());
        const V_Vector& offset = s.pBeam->m_FlightPath.m_LocalPosition;
        ASSERT_GT(offset.Magnitude(), 0.4f);
        // Attached, the head stands at the beam's offset from the emitter; else on the beam itself.
        const V_Vector expected = rotationMode == 3 ? V_Vector(10.0f, 0.0f, 0.0f) + offset : s.pBeam->GetPosition();
        EXPECT_LT(s.pBeam->GetHead()->GetPosition().Distance(expected), 1e-4f);
    }
}
