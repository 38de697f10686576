/*
 * Checks what a single particle builds for drawing and what becomes of it when its life ends or it
 * hits something. The geometry test takes the particle of a hand-wired ParticleSetup through
 * Start, Update and BuildGeometry and compares corners, colours, UVs and indices. The event test
 * takes a particle from V_EffectObjectManager, runs it against a started effect and reads the
 * outcome from the particle's state and the effect's emitter count. Both use fixed clock values,
 * so that each expected time can be worked out by hand.
 */
#include "V_Effects/V_Particle.h"

#include "EffectRunFixtures.h"
#include "V_Effects/V_EffectKeyFramedEmitter.h"
#include "V_Effects/V_EffectObjectManager.h"

namespace
{
// A particle of the given size at (0, 10, 0), seen from the origin, with the given orientation mode and UV shape.
struct ParticleSetup
{
    // The objects hold each other's addresses, and members are destroyed in reverse order: the
    // particle goes first and the definition it was started with goes last.
    V_ParticleData data;
    V_Effect effect;
    V_EffectManager manager;
    V_EffectKeyFramedEmitter emitter;
    V_Particle particle;

    ParticleSetup(int32_t orientationMode, int32_t shape)
    {
        data.SetLife(1000);
        data.AddKeyFrame(0.0f);
        V_ParticleDataKeyFrame* pKeyFrame = data.FindKeyFrame(0.0f);
        // Width 2 and height 4 reach 1 and 2 units either side of the centre, which gives the 1s
        // and 2s in the expected corners.
        pKeyFrame->m_Size.Set(2.0f, 4.0f, 1.0f);
        pKeyFrame->m_Color = V_Color(0x80FF2000u);
        pKeyFrame->m_UVAnimationData.SetShape(shape);
        // The flight path must already have a key frame at 0 here, as the result is used
        // unchecked; for the launched emitter in MakeEventEffect one is added by hand.
        data.GetFlightPathData().FindKeyFrame(0.0f)->m_OrientationMode = orientationMode;
        effect.m_pManager = &manager;
        effect.m_Opacity = 0.5f;
        manager.SetEyePosition(V_Vector());
        emitter.m_pParentEffect = &effect;
        particle.Start(&effect, &data, 100, &emitter, 1);
        // Placed between Start and Update, so that the update at 150, 50 ms into a life of 1000,
        // works with this position.
        particle.m_FlightPath.m_BasePosition.Set(0.0f, 10.0f, 0.0f);
        particle.Update(150);
        effect.m_pManager = &manager;
        manager.SetEyePosition(V_Vector());
    }
};

// Expected corners in vertex order: lower left, lower right, upper left, upper right for an
// upright quad. The triangle shapes build three vertices, so their fourth entry is a filler that
// is not compared.
struct SpriteCase
{
    int32_t orientationMode;
    int32_t shape;
    V_Vector corners[4];
};
} // namespace

TEST_F(EffectSystemTest, SpriteVerticesFollowTheirOrientationType)
{
    const V_Vector p(0.0f, 10.0f, 0.0f);
    const SpriteCase cases[] = {
        // About Z toward the viewer at the origin: the quad stands upright, facing -Y.
        {11, V_UVA_SHAPE_QUAD, {V_Vector(-1, 10, -2), V_Vector(1, 10, -2), V_Vector(-1, 10, 2), V_Vector(1, 10, 2)}},
        // Above 11: no turn at all.
        {12, V_UVA_SHAPE_QUAD, {V_Vector(-1, 10, -2), V_Vector(1, 10, -2), V_Vector(-1, 10, 2), V_Vector(1, 10, 2)}},
        // About X toward the viewer: width along -Z, height along X.
        {9, V_UVA_SHAPE_QUAD, {V_Vector(-2, 10, 1), V_Vector(-2, 10, -1), V_Vector(2, 10, 1), V_Vector(2, 10, -1)}},
        // Along the effect's up axis: the quad lies flat, its height along Y.
        {7, V_UVA_SHAPE_QUAD, {V_Vector(-1, 8, 0), V_Vector(1, 8, 0), V_Vector(-1, 12, 0), V_Vector(1, 12, 0)}},
        // The single triangle puts its top vertex in the middle of the upper edge.
        {11, V_UVA_SHAPE_TRIANGLE, {V_Vector(-1, 10, -2), V_Vector(1, 10, -2), V_Vector(0, 10, 2), V_Vector()}},
        {11, V_UVA_SHAPE_TRIANGLE_PAIR, {V_Vector(-1, 10, -2), V_Vector(1, 10, -2), V_Vector(-1, 10, 2), V_Vector()}},
    };
    (void)p;
    for (const SpriteCase& c : cases)
    {
        ParticleSetup s(c.orientationMode, c.shape);
        const uint32_t vertices = s.particle.GetVertexCount();
        const uint32_t indices = s.particle.GetIndexCount();
        EXPECT_EQ(vertices, c.shape == V_UVA_SHAPE_QUAD ? 4u : 3u);
        EXPECT_EQ(indices, c.shape == V_UVA_SHAPE_QUAD ? 6u : 3u);
        EXPECT_EQ(s.particle.GetTriangleCount(), indices / 3);
        V_EffectVertex out[4] = {};
        uint16_t index[6] = {};
        // The 40 stands for vertices already in a shared buffer: the indices written must count
        // from it, while the vertices themselves go to the start of the array passed in.
        s.particle.BuildGeometry(out, index, 40);
        const V_UV* pUVs = s.particle.m_UVAnimation.GetUVs();
        for (uint32_t i = 0; i < vertices; ++i)
        {
            SCOPED_TRACE(testing::Message() << "mode " << c.orientationMode << " shape " << c.shape << " vertex " << i);
            EXPECT_TRUE(V_Vector(out[i].x, out[i].y, out[i].z).IsEqual(c.corners[i], 1e-4f))
                << out[i].x << ", " << out[i].y << ", " << out[i].z;
            // Alpha 0x80 at opacity 0.5; the colour itself kept; the effect's second colour as specular.
            EXPECT_EQ(out[i].m_Diffuse, 0x40FF2000u);
            EXPECT_EQ(out[i].m_Specular, 0xFF000000u);
            EXPECT_EQ(out[i].u, pUVs[i].u);
            EXPECT_EQ(out[i].v, pUVs[i].v);
        }
        // Two triangles sharing the edge 41-42, both wound the same way. A triangle shape has
        // three indices and is compared with the first half alone.
        const uint16_t expected[6] = {40, 41, 42, 41, 43, 42};
        for (uint32_t i = 0; i < indices; ++i)
            EXPECT_EQ(index[i], expected[i]) << i;
    }
}

namespace
{
// Two particle definitions (the first becomes or launches at death or impact) and one launched emitter.
V_EffectDataHandle MakeEventEffect(int32_t action, int32_t target)
{
    V_EffectDataHandle hData = V_EffectDataManager::Create();
    V_EffectData& data = *hData->element;
    data.SetLife(5000);
    for (int i = 0; i < 2; ++i)
    {
        V_ParticleData particle;
        // The first particle lives 100 ms and the second 400, so one that turns into the second at
        // its death is still alive when the test looks at it.
        particle.SetLife(i == 0 ? 100 : 400);
        particle.AddKeyFrame(0.0f);
        data.AddParticleData(particle);
    }
    V_EffectLaunchedEmitterData launched;
    launched.m_ObjectType = V_EFFECT_OBJECT_PARTICLE;
    launched.AddKeyFrame(0.0f);
    launched.GetFlightPathData().AddKeyFrame(0.0f);
    data.AddLaunchedEmitterData(launched);
    V_EffectKeyFramedEmitterData emitter;
    emitter.m_ObjectType = V_EFFECT_OBJECT_PARTICLE;
    emitter.AddKeyFrame(0.0f);
    data.AddKeyFramedEmitterData(emitter);
    // The event is set on the stored definition, after it was added. Action and target go both
    // into the particle's own event and into its default composition, so one builder serves the
    // death and the impact cases.
    V_ParticleData* pFirst = data.GetParticleData(0);
    pFirst->m_EventAction = action;
    pFirst->SetEventIndex(target);
    pFirst->m_DefaultComposition.m_EventAction = action;
    pFirst->m_DefaultComposition.m_TargetIndex = target;
    return hData;
}
} // namespace

TEST_F(EffectSystemTest, EndAndImpactEventsBecomeOrLaunch)
{
    struct Case
    {
        int32_t action;
        int32_t target;
        bool impact;
        bool alive;
        uint32_t emitters;
    };
    // The effect has particle definitions 0 and 1 and launched emitter 0. Targets 2 and 5
    // therefore name nothing: the particle dies and no emitter is added. The last two cases end a
    // life with an impact action or with none, which also leaves it dead.
    const Case cases[] = {
        {V_EVENT_BECOME_AT_DEATH, 1, false, true, 1},   {V_EVENT_BECOME_AT_DEATH, 2, false, false, 1},
        {V_EVENT_LAUNCH_AT_DEATH, 0, false, false, 2},  {V_EVENT_LAUNCH_AT_DEATH, 5, false, false, 1},
        {V_EVENT_BECOME_ON_IMPACT, 1, true, true, 1},   {V_EVENT_LAUNCH_ON_IMPACT, 0, true, true, 2},
        {V_EVENT_BECOME_ON_IMPACT, 1, false, false, 1}, {V_EVENT_NONE, 1, false, false, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "action " << c.action << " target " << c.target);
        V_EffectDataHandle hData = MakeEventEffect(c.action, c.target);
        V_EffectManager manager;
        V_EffectManager::EffectNode hNode = manager.AddEffect(hData, false);
        V_Effect& effect = *hNode->element;
        effect.Start(0);
        ASSERT_EQ(effect.GetNumEmitters(), 1u);
        V_EffectEmitter* pEmitter = effect.GetEmitters().GetHeadNode()->element;
        // Taken from the object manager by hand instead of being emitted, so the test decides when
        // it starts and which definition it has.
        V_Particle* pParticle = V_EffectObjectManager::GetParticle();
        pParticle->Reset();
        // Started at 10 with a life of 100, it ends at 110. Update(200) passes that point, and a
        // new life of 400 begun at 110 lasts until 510; begun at 200 it would have lost the 90 ms
        // in between.
        pParticle->Start(&effect, hData->element->GetParticleData(0), 10, pEmitter, 1);
        if (c.impact)
            pParticle->OnImpact(50, 49, -1);
        else
            pParticle->Update(200);
        EXPECT_EQ(!pParticle->IsDead(), c.alive);
        if (c.alive)
            EXPECT_EQ(pParticle->m_pData, c.action == V_EVENT_LAUNCH_ON_IMPACT ? hData->element->GetParticleData(0)
                                                                              : hData->element->GetParticleData(1));
        // A particle that became another starts its new life at the event time.
        if (c.alive && !c.impact)
            EXPECT_EQ(pParticle->m_StartTime, 110u);
        // One emitter comes from starting the effect; a launch adds the second.
        EXPECT_EQ(effect.GetNumEmitters(), c.emitters);
        // Undone from the inside out: the particle was started with the effect and its emitter,
        // and the effect was made from the definition, so each is given up before what it refers
        // to.
        pParticle->Reset();
        V_EffectObjectManager::ReleaseObject(pParticle);
        manager.RemoveEffect(hNode);
        V_EffectDataManager::Release(hData);
    }
}
