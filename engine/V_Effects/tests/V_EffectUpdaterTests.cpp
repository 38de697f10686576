/*
 * Draws effects on the test device through V_EffectUpdater::Update and checks the outcome by
 * counted device calls, by render states and by pixels read back from the frame. Draw objects
 * reach a manager's list either directly through AddDrawObject or from a running effect or beam.
 * The updater then sorts them farthest first, joins neighbours with equal keys into batches, draws
 * them and leaves the list empty. Drawing has to happen between BeginScene and EndScene.
 */
#include "V_Effects/V_EffectUpdater.h"

#include "BeamFixtures.h"
#include "EffectRunFixtures.h"
#include "TestPng.h"
#include "V_Effects/V_EffectDrawer.h"
#include "V_Effects/V_EffectKeyFramedEmitter.h"
#include "V_Effects/V_EffectLight.h"
#include "V_Rasterizer/rut/V_RUT.h"
#include "V_Rasterizer/tests/V_RasterizerTestDevice.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <vector>

namespace
{
// An object that draws a fixed number of vertices and indices with a given key, and records where it was put.
class BatchProbe : public V_EffectObject
{
public:
    BatchProbe(uint32_t vertices, uint32_t indices, const V_EffectDrawingData& key, float distance)
        : m_Vertices(vertices), m_Indices(indices), m_Key(key)
    {
        // The value is stored as the squared distance without being squared; in these tests it
        // matters just for the sorting order.
        m_DistanceSquared = distance;
        m_IsDead = false;
    }
    int32_t GetType() const override { return 2; }
    void Update(uint32_t) override {}
    void GetDrawKey(uint32_t, V_EffectDrawingData& key) override { key = m_Key; }
    void BuildGeometry(V_EffectVertex* pVertices, uint16_t* pIndices, uint32_t baseIndex) override
    {
        // The base index is the number of vertices already in the buffer ahead of this object. The
        // tests read it to see where the object landed and when the buffer started again from 0.
        m_BaseIndex = baseIndex;
        for (uint32_t i = 0; i < m_Vertices; ++i)
            pVertices[i] = V_EffectVertex{0.0f, 0.0f, 0.0f, 0u, 0u, 0.0f, 0.0f};
        // Every index points at the object's own first vertex, so the indices stay valid wherever
        // the object lands, and the triangles have no area.
        for (uint32_t i = 0; i < m_Indices; ++i)
            pIndices[i] = static_cast<uint16_t>(baseIndex);
        m_IsBuilt = true;
    }
    // Called for objects whose key marks them as models, in place of BuildGeometry. The matrix is
    // left as it came in.
    void GetModelTransform(V_Matrix&) override { m_GaveTransform = true; }
    uint32_t GetVertexCount() const override { return m_Vertices; }
    uint32_t GetIndexCount() const override { return m_Indices; }
    uint32_t GetTriangleCount() const override { return m_Indices / 3; }

    uint32_t m_Vertices;
    uint32_t m_Indices;
    V_EffectDrawingData m_Key;
    // No real base index has this value, so a probe that was never built cannot be taken for one
    // placed at 0.
    uint32_t m_BaseIndex = 0xFFFFFFFFu;
    bool m_IsBuilt = false;
    bool m_GaveTransform = false;
};

class EffectDrawTest : public V_RasterizerTest::RasterizerFixture
{
protected:
    void SetUp() override
    {
        RasterizerFixture::SetUp();
        // With randomness off the spreads come out as 0, so positions and sizes are exact enough
        // to check against pixels.
        V_EffectRandom::SetRandomnessEnabled(false);
        ASSERT_TRUE(V_EffectManager::Init());
        V_EffectDataManager::Initialize(4, 4, nullptr);
    }
    void TearDown() override
    {
        V_EffectManager::Kill();
        V_EffectDataManager::Kill();
        // The switch is global and would otherwise stay off for the tests that run after this one.
        V_EffectRandom::SetRandomnessEnabled(true);
        RasterizerFixture::TearDown();
    }
    // Counts since the last m_pCalls->Reset(), so a test resets right before the drawing it wants
    // to measure.
    UINT Draws() { return m_pCalls->Calls(D3D9CALL_DrawIndexedPrimitive); }
    // The updater's drawing inside a scene, as the view runs it.
    void DrawEffects(V_EffectManager& manager, uint32_t time)
    {
        // A failure here leaves this helper but not the test that called it.
        ASSERT_TRUE(V_Rasterizer::BeginScene());
        V_EffectUpdater::Update(manager, time);
        V_Rasterizer::EndScene();
    }
};

// The remaining fields keep their defaults, so two keys made here are equal exactly when these
// three arguments are.
V_EffectDrawingData KeyWith(uint32_t mirror, bool additive, bool isModel = false)
{
    V_EffectDrawingData key;
    key.m_MirrorMode = mirror;
    key.m_IsAdditive = additive;
    key.m_IsModel = isModel;
    return key;
}
} // namespace

TEST_F(EffectDrawTest, EqualKeysShareABatchAndModelsDrawAlone)
{
    V_EffectManager manager;
    // Sorted farthest first: a, b share a key; c changes the mirror mode; d is a model; e goes back to a's key.
    BatchProbe a(4, 6, KeyWith(0, false), 50.0f);
    BatchProbe b(4, 6, KeyWith(0, false), 40.0f);
    BatchProbe c(4, 6, KeyWith(2, false), 30.0f);
    BatchProbe d(0, 0, KeyWith(0, false, true), 20.0f);
    BatchProbe e(4, 6, KeyWith(0, false), 10.0f);
    // Added out of order, so the batches below come out right only if the updater sorts by
    // distance first.
    for (BatchProbe* p : {&e, &c, &a, &d, &b})
        manager.AddDrawObject(p);
    m_pCalls->Reset();
    DrawEffects(manager, 100);
    // Three geometry batches (a+b, c, e) and one model batch, which draws no buffer geometry.
    EXPECT_EQ(Draws(), 3u);
    // Base indices run on from batch to batch while the buffer has room: 0, 4, 8, and then 12 for
    // e, as the model in between takes no vertices.
    EXPECT_EQ(a.m_BaseIndex, 0u);
    EXPECT_EQ(b.m_BaseIndex, 4u);
    EXPECT_EQ(c.m_BaseIndex, 8u);
    EXPECT_FALSE(d.m_IsBuilt);
    EXPECT_TRUE(d.m_GaveTransform);
    EXPECT_EQ(e.m_BaseIndex, 12u);
    EXPECT_EQ(manager.m_NumObjectsDrawn, 5u);
    // Four sprites of 6 indices make 2 triangles each; the model reports none.
    EXPECT_EQ(manager.m_NumTrianglesDrawn, 8u);
    EXPECT_TRUE(manager.GetDrawObjects().IsEmpty());
    // Nothing may stay queued, and every drawing data entry has to be back on the free list, or
    // later frames would run short of them.
    EXPECT_EQ(V_EffectDrawer::Get().GetQueuedTriangleCount(), 0u);
    EXPECT_EQ(V_EffectDrawer::Get().GetNumFreeDrawingDatas(), V_EffectDrawer::kMaxDrawingDatas);
}

TEST_F(EffectDrawTest, FullBuffersFlushBeforeTheyOverflow)
{
    struct Case
    {
        uint32_t vertices;
        uint32_t indices;
    };
    // 256 quads reach 1024 vertices exactly, 342 triangles 2052 indices: each flushes first.
    for (const Case& c : {Case{4, 6}, Case{3, 6}, Case{8, 4}})
    {
        V_EffectManager manager;
        // A deque leaves its elements in place as it grows, and the manager is given pointers to
        // them.
        std::deque<BatchProbe> probes;
        // Distances fall from 1000 to 401, so the drawing order is the order of the deque, which
        // the walk further down relies on.
        for (uint32_t i = 0; i < 600; ++i)
            probes.emplace_back(c.vertices, c.indices, KeyWith(0, false), 1000.0f - static_cast<float>(i));
        for (BatchProbe& p : probes)
            manager.AddDrawObject(&p);
        m_pCalls->Reset();
        DrawEffects(manager, 100);
        uint32_t flushes = 0;
        uint32_t verticesInBatch = 0;
        uint32_t indicesInBatch = 0;
        for (const BatchProbe& p : probes)
        {
            ASSERT_TRUE(p.m_IsBuilt);
            // A base index of 0 on any probe but the first means the buffers were flushed and
            // filled again from the start.
            if (p.m_BaseIndex == 0 && &p != &probes[0])
            {
                ++flushes;
                verticesInBatch = indicesInBatch = 0;
            }
            // The probe is counted before the limits are checked. With batches filled right up to
            // them, 255 quads hold 1020 vertices and one more would reach 1024, so 600 quads go
            // out as 255, 255 and 90.
            verticesInBatch += p.m_Vertices;
            indicesInBatch += p.m_Indices;
            ASSERT_LE(verticesInBatch, 1023u);
            ASSERT_LE(indicesInBatch, 2047u);
        }
        // All keys are equal, so a full buffer is the one reason to start a new draw; the last
        // batch adds the final call.
        EXPECT_EQ(Draws(), flushes + 1);
        // The division drops the remainder: an object with 4 indices counts as one triangle.
        EXPECT_EQ(manager.m_NumTrianglesDrawn, 600 * (c.indices / 3));
    }
}

TEST_F(EffectDrawTest, EveryRenderStateComesBackAfterTheDraw)
{
    const D3DRENDERSTATETYPE states[] = {D3DRS_CULLMODE,        D3DRS_LIGHTING,         D3DRS_ALPHABLENDENABLE,
                                         D3DRS_ALPHATESTENABLE, D3DRS_NORMALIZENORMALS, D3DRS_ZWRITEENABLE,
                                         D3DRS_SRCBLEND,        D3DRS_DESTBLEND,        D3DRS_ALPHAREF};
    // Sets known values before they are recorded. Blending starts off and lighting on, so a draw
    // that changes either without putting it back shows up in the comparison.
    V_Rasterizer::SetCullMode(D3DCULL_CW);
    V_Rasterizer::EnableLighting(true);
    V_Rasterizer::EnableAlphaBlend(false);
    V_Rasterizer::EnableAlphaTest(true);
    V_Rasterizer::EnableZWrites(true);
    std::vector<DWORD> before;
    for (D3DRENDERSTATETYPE state : states)
        before.push_back(DeviceState(state));
    V_EffectManager manager;
    // An additive mirrored sprite and a model go through the same update, so the states are
    // compared after both ways of drawing.
    BatchProbe sprite(4, 6, KeyWith(3, true), 5.0f);
    BatchProbe model(0, 0, KeyWith(0, false, true), 4.0f);
    manager.AddDrawObject(&sprite);
    manager.AddDrawObject(&model);
    DrawEffects(manager, 100);
    for (size_t i = 0; i < std::size(states); ++i)
        EXPECT_EQ(DeviceState(states[i]), before[i]) << "state " << states[i];
}

TEST_F(EffectDrawTest, AnEffectBuiltInCodeDrawsWhereItStands)
{
    // A burst of white sprites one unit wide, 10 units in front of the camera and a little to the right.
    V_EffectDataHandle hData = MakeStillSprite(2.0f);

    V_Rasterizer::SetProjectionMatrix(V_ProjectionParameters());
    // The camera looks along +Y with Z up, so a larger world x lies further right in the frame.
    V_Rasterizer::SetViewMatrix(V_Vector(0.0f, -10.0f, 0.0f), V_Vector(0.0f, 0.0f, 0.0f), V_Vector(0.0f, 0.0f, 1.0f));
    V_EffectManager manager;
    V_EffectManager::EffectNode hNode = manager.AddEffect(hData, false);
    V_Effect& effect = *hNode->element;
    effect.SetPosition(V_Vector(3.0f, 0.0f, 0.0f));
    effect.Start(1000);
    // The burst comes out at the first update and is collected for drawing in the same one.
    manager.Update(1100);
    ASSERT_EQ(manager.GetDrawObjects().GetSize(), 1u);

    V_Rasterizer::SetClearColor(V_COLOR_BLACK);
    ASSERT_TRUE(V_Rasterizer::BeginScene());
    V_Rasterizer::ClearBuffers(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER);
    V_EffectUpdater::Update(manager, 1100);
    V_Rasterizer::EndScene();
    UINT width = 0;
    UINT height = 0;
    // Read after EndScene, when the scene's drawing has been completed.
    const std::vector<DWORD> frame = VorneTest::FrameBufferPixels(m_pDevice, width, height);
    VorneTest::SaveFramePng("effect-sprite", width, height, reinterpret_cast<const uint8_t*>(frame.data()),
                            static_cast<size_t>(width) * 4);
    // The top byte is masked off because it carries no colour; any other bit set counts as lit on
    // the black background.
    auto lit = [&](UINT x, UINT y) { return (frame[static_cast<size_t>(y) * width + x] & 0x00FFFFFFu) != 0; };
    // A 90 degree view: x = 3 at distance 10 lies 0.3 of the half width right of the centre; the sprite is 0.2 wide.
    const UINT centreX = width / 2 + static_cast<UINT>(0.3f * static_cast<float>(width) / 2.0f);
    EXPECT_TRUE(lit(centreX, height / 2));
    // A dark centre shows that the sprite follows the effect's position rather than standing at
    // the origin.
    EXPECT_FALSE(lit(width / 2, height / 2));
    EXPECT_FALSE(lit(width / 10, height / 2));
    size_t count = 0;
    for (DWORD pixel : frame)
        count += (pixel & 0x00FFFFFFu) != 0;
    // About a tenth of the width square.
    const float expected = 0.1f * static_cast<float>(width) * 0.1f * static_cast<float>(width);
    // The margins leave room for soft or partly covered edges. In a frame 640 wide the expected
    // square is 64 by 64, or 4096 pixels, and 2458 to 6553 are accepted.
    EXPECT_GT(static_cast<float>(count), expected * 0.6f);
    EXPECT_LT(static_cast<float>(count), expected * 1.6f);
    // The effect runs on this data, so it is removed before the data is released.
    manager.RemoveEffect(hNode);
    V_EffectDataManager::Release(hData);
}

TEST_F(EffectDrawTest, DebugMarkersDrawAtTheLightsAndLeaveLightingAsItWas)
{
    V_EffectDataHandle hData = V_EffectDataManager::Create();
    V_EffectData& data = *hData->element;
    // The effect's life of 5000 and the lights' 4000 both reach well past time 200, so the lights
    // are still alive when the markers are drawn.
    data.SetLife(5000);
    V_EffectLightData light;
    light.SetLife(4000);
    light.AddKeyFrame(0.0f);
    data.AddLightData(light);
    V_EffectKeyFramedEmitterData emitter;
    emitter.m_ObjectType = V_EFFECT_OBJECT_LIGHT;
    emitter.SetEmissionMode(V_EMISSION_SINGLE_BURST);
    // The single burst fills the emitter at the first update, which is where the two lights
    // counted below come from.
    emitter.m_MaxObjects = 2;
    emitter.AddKeyFrame(0.0f);
    data.AddKeyFramedEmitterData(emitter);
    V_EffectManager manager;
    V_EffectManager::EffectNode hNode = manager.AddEffect(hData, false);
    hNode->element->Start(100);
    manager.Update(200);
    ASSERT_EQ(hNode->element->CountEffectLights(), 2u);
    // The markers are the render utilities' wire spheres, drawn from their shared buffers.
    ASSERT_TRUE(V_RUT::CreateBuffers());
    V_RUT::ResetCaches();
    V_Rasterizer::EnableLighting(true);
    // Reset after the buffers are created, so the count covers the marker drawing alone.
    m_pCalls->Reset();
    ASSERT_TRUE(V_Rasterizer::BeginScene());
    manager.DrawDebug(200);
    V_Rasterizer::EndScene();
    // Either kind of draw call will do; the test does not depend on how the spheres are stored.
    EXPECT_GT(m_pCalls->Calls(D3D9CALL_DrawPrimitive) + m_pCalls->Calls(D3D9CALL_DrawIndexedPrimitive), 0u);
    EXPECT_EQ(DeviceState(D3DRS_LIGHTING), static_cast<DWORD>(TRUE));
    // The cast holds because the one emitter here emits lights. No range was set on the key frame,
    // so the 10 is the default.
    EXPECT_FLOAT_EQ(static_cast<V_EffectLight*>(
                        hNode->element->GetEmitters().GetHeadNode()->element->GetObjects().GetHeadNode()->element)
                        ->GetRangeAt(200),
                    10.0f);
    // No updater pass has run to empty the list, so it is cleared by hand before the effect and
    // its objects go.
    manager.GetDrawObjects().RemoveAll();
    manager.RemoveEffect(hNode);
    V_EffectDataManager::Release(hData);
}

TEST_F(EffectDrawTest, BeamsOfEachModeDrawWhereTheyRun)
{
    // Seen from 30 units above: a red trail curving on a circle, a green beam bound to a target across the top and
    // a blue trail streaming behind a beam flying along X below. Each is a ribbon of nodes 1 unit wide.
    BeamConfig trail = BeamConfig::StillNodes(1200, 30);
    trail.color = 0xFFFF0000u;
    BeamConfig bound = BeamConfig::Of(2, 2);
    bound.nodeSpeed = 10.0f;
    bound.nodeInheritsVelocity = false;
    // With no velocity the source stays at -10, 8 while the nodes head for the target 20 units to
    // the right.
    bound.velocity.Clear();
    bound.target.Set(10.0f, 8.0f, 0.0f);
    bound.color = 0xFF00FF00u;
    BeamConfig streaming;
    streaming.directionMode = 3;
    streaming.nodeSpeed = 4.0f;
    streaming.nodeInheritsVelocity = false;
    streaming.nodeLife = 1000;
    // Without a spread all nodes live equally long, which gives the trail an end sharp enough to
    // check to 0.6 units.
    streaming.nodeLifeSpread = 0;
    streaming.velocity.Set(4.0f, 0.0f, 0.0f);
    streaming.color = 0xFF0000FFu;
    BeamSetup beams[] = {BeamSetup(trail), BeamSetup(bound), BeamSetup(streaming)};
    // The three base positions keep the ribbons in separate parts of the view, so their colours
    // can be measured apart.
    beams[0].pBeam->m_FlightPath.m_BasePosition.Set(-8.0f, -4.0f, 0.0f);
    beams[1].pBeam->m_FlightPath.m_BasePosition.Set(-10.0f, 8.0f, 0.0f);
    beams[1].emitter.m_KeyFramedPosition.Set(-10.0f, 8.0f, 0.0f);
    beams[2].pBeam->m_FlightPath.m_BasePosition.Set(0.0f, -10.0f, 0.0f);
    // A multiple of the step of 20, so the loop ends exactly on this time and the branch for the
    // last step is reached.
    const uint32_t last = 1500;
    for (uint32_t t = 20; t <= last; t += 20)
    {
        const float angle = 2.0f * 0.001f * static_cast<float>(t);
        // A speed of 8 turning at 2 radians a second follows a circle of radius 4; by 1500 ms the
        // beam has turned 3 radians, just under half of it.
        beams[0].pBeam->m_FlightPath.m_Velocity.Set(-8.0f * std::sin(angle), 8.0f * std::cos(angle), 0.0f);
        // The last step updates the beam object directly instead of going through the setup's own
        // Update; the same time is then passed to the updater for the drawing that is measured.
        for (BeamSetup& beam : beams)
            if (t < last)
                beam.Update(t);
            else
                beam.pBeam->Update(t);
    }

    V_Rasterizer::SetProjectionMatrix(V_ProjectionParameters());
    // From 30 units above, a 90 degree view shows 30 units to either side of the centre at z = 0,
    // the scale used to turn columns into world x.
    V_Rasterizer::SetViewMatrix(V_Vector(0.0f, 0.0f, 30.0f), V_Vector(0.0f, 0.0f, 0.0f), V_Vector(0.0f, 1.0f, 0.0f));
    V_Rasterizer::SetClearColor(V_COLOR_BLACK);
    ASSERT_TRUE(V_Rasterizer::BeginScene());
    V_Rasterizer::ClearBuffers(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER);
    // Each beam has its own manager, so three updater passes share one scene and one frame.
    for (BeamSetup& beam : beams)
        V_EffectUpdater::Update(beam.manager, last);
    V_Rasterizer::EndScene();
    UINT width = 0;
    UINT height = 0;
    const std::vector<DWORD> frame = VorneTest::FrameBufferPixels(m_pDevice, width, height);
    VorneTest::SaveFramePng("effect-beams", width, height, reinterpret_cast<const uint8_t*>(frame.data()),
                            static_cast<size_t>(width) * 4);

    // Where each colour lies across the view: x = 0 at the centre, 30 units to either edge.
    struct Spread
    {
        size_t count = 0;
        float sumX = 0.0f;
        float minX = 1e9f;
        float maxX = -1e9f;
        UINT minRow = 0xFFFFFFFFu;
        UINT maxRow = 0;
    };
    // The index is the same for beams, masks and spreads: 0 red, 1 green, 2 blue.
    Spread spreads[3];
    const DWORD masks[3] = {0x00FF0000u, 0x0000FF00u, 0x000000FFu};
    for (UINT y = 0; y < height; ++y)
        for (UINT x = 0; x < width; ++x)
        {
            const DWORD pixel = frame[static_cast<size_t>(y) * width + x] & 0x00FFFFFFu;
            // A pixel counts for a colour when no other channel is set: 0x008000 is green, while a
            // mix such as 0x808000 counts for none.
            for (int c = 0; c < 3; ++c)
                if (pixel != 0 && (pixel & ~masks[c]) == 0)
                {
                    // Takes the middle of the pixel: in a frame 640 wide, column 426 gives (426.5
                    // - 320) / 320 * 30, about 9.98.
                    const float worldX = (static_cast<float>(x) + 0.5f - static_cast<float>(width) / 2.0f) /
                                         (static_cast<float>(width) / 2.0f) * 30.0f;
                    Spread& s = spreads[c];
                    ++s.count;
                    s.sumX += worldX;
                    s.minX = std::min(s.minX, worldX);
                    s.maxX = std::max(s.maxX, worldX);
                    s.minRow = std::min(s.minRow, y);
                    s.maxRow = std::max(s.maxRow, y);
                }
        }
    // Also guards the row check below: with no pixels found, minRow would still be 0xFFFFFFFF and
    // the subtraction would wrap.
    for (const Spread& s : spreads)
        ASSERT_GT(s.count, 100u);
    // The bound beam spans its source at -10 to its target at 10.
    EXPECT_NEAR(spreads[1].minX, -10.0f, 1.0f);
    EXPECT_NEAR(spreads[1].maxX, 10.0f, 1.0f);
    // The streaming trail lies behind its beam, which has flown from 0 to 6: 4 units back along X.
    const float beamX = beams[2].pBeam->GetPosition().x;
    // The beam's own position is used instead of a fixed 6, so the check follows wherever its last
    // update put it.
    EXPECT_NEAR(spreads[2].maxX, beamX, 0.6f);
    EXPECT_NEAR(spreads[2].minX, beamX - 4.0f, 0.6f);
    // Both straight ribbons stay bands about a unit wide: no segment strays off their lines.
    const float pixelsPerUnit = static_cast<float>(width) / 60.0f;
    // The red trail is curved and is left out. The limit is two units of height: at 640 pixels for
    // 60 units, about 21 rows.
    for (int c : {1, 2})
        EXPECT_LT(static_cast<float>(spreads[c].maxRow - spreads[c].minRow), 2.0f * pixelsPerUnit) << c;
    for (BeamSetup& beam : beams)
        beam.manager.GetDrawObjects().RemoveAll();
}
