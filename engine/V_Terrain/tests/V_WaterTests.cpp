/*
 * Runs waters without drawing them and compares heights, hits, buffers, settings and saved bytes
 * with numbers worked out by hand. A test fills a V_WaterInitParams, makes a water from it, either
 * on the stack or through V_WaterManager, then calls Update, a query, or the Save and Load
 * helpers. The depth and wind that waves feel come from callbacks reading two globals, g_Depth and
 * g_Wind, so a test sets these before the Update that should feel them. V_WaterManager::Init
 * installs the callbacks, and calling it again starts the pool over, which is why some tests call
 * it once per case. Several checks read or write member fields directly, so renaming a field or
 * changing a record's layout shows up here.
 */
#include "RecordFile.h"
#include "ScriptedMessageBoxes.h"
#include "TerrainTestBuilders.h"
#include "WaterTestBuilders.h"

#include "V_Standard/files/V_FileFields.h"
#include "V_Terrain/water/V_Water.h"
#include "V_Terrain/water/V_WaterInitParams.h"
#include "V_Terrain/water/V_WaterManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using WaterTest::WaterFixture;
using Bytes = std::vector<uint8_t>;

namespace
{
float g_Depth = 0.0f;
// Ignores the water and the position: the ground is equally deep under the whole surface, so a
// height limit that depends on depth is one number for every vertex.
float DepthCallback(V_Water*, float, float)
{
    return g_Depth;
}

// The lowest and highest height of every vertex.
void HeightRange(const V_Water& water, float& low, float& high)
{
    // The extremes start reversed, so the first vertex replaces both. Starting from 0 would report
    // a low of 0 for a surface standing wholly above its level.
    low = V_MAX_FLOAT;
    high = -V_MAX_FLOAT;
    for (uint32_t i = 0; i < water.m_NumVertsAcross * water.m_NumVertsDeep; ++i)
    {
        low = std::min(low, water.m_pWaterVertices[i].m_Height);
        high = std::max(high, water.m_pWaterVertices[i].m_Height);
    }
}

Bytes Save(V_Water& water)
{
    return VorneTest::Record([&](V_File& file) { return water.Save(file); });
}

bool Load(V_Water& water, const Bytes& bytes)
{
    return VorneTest::ReadRecord(bytes, [&](V_File& file) { return water.Load(file); });
}

// Removes the first run of the given bytes.
Bytes Without(const Bytes& bytes, const Bytes& part)
{
    Bytes result = bytes;
    // When the part does not occur, std::search gives the end and the bytes come back unchanged.
    // Callers have to compare sizes to know that something was removed.
    auto at = std::search(result.begin(), result.end(), part.begin(), part.end());
    if (at != result.end())
        result.erase(at, at + static_cast<std::ptrdiff_t>(part.size()));
    return result;
}
} // namespace

// A step moves a single raised vertex outward: the vertex itself drops to 0 and its four direct
// neighbours get 0.465 each. The update time of 107 equals the ripples' reset interval, so exactly
// one step is due.
TEST_F(WaterFixture, OneRippleStepSpreadsAHeightToItsFourNeighbours)
{
    V_WaterInitParams params;
    WaterTest::FillParams(params, 16, 16);
    V_Water* pWater = V_WaterManager::GetWaterObject(V_WaterManager::CreateWater(params));
    ASSERT_TRUE(pWater);
    V_Water& water = *pWater;
    WaterTest::ShowAllLeaves(water);
    V_WaterRippleManager& ripples = water.GetRippleManager();
    ripples.SetHeight(8, 8, 1.0f);
    ripples.Update(107);
    // 16 tiles give 17 vertices a row, so the centre is 8 + 8 × 17 = 144. Its neighbours are 143
    // and 145 in the row and 127 and 161 in the column; the literal 17 below is that row length
    // and must change with the water's size.
    const uint32_t centre = 8 + 8 * water.m_NumVertsAcross;
    EXPECT_NEAR(ripples.GetHeightByIndex(centre), 0.0f, 1e-6f);
    for (const uint32_t neighbour : {centre - 1, centre + 1, centre - 17, centre + 17})
        EXPECT_NEAR(ripples.GetHeightByIndex(neighbour), 0.465f, 1e-6f) << neighbour;
    // The surface as it stood before the step is kept in the previous buffer, so the original
    // height of 1 is found there.
    EXPECT_EQ(ripples.m_pPrevBuffer[centre], 1.0f);

    // Off for every water: the queries answer 0 and a push changes nothing.
    V_WaterManager::SetRipplesEnabled(false);
    // This neighbour held 0.465 just before, so the 0 comes from the switch and not from a vertex
    // the ripple never reached.
    EXPECT_EQ(ripples.GetHeightByIndex(centre + 1), 0.0f);
    V_WaterManager::SetRipplesEnabled(true);
    EXPECT_EQ(ripples.GetHeightByIndex(centre + 1), 0.0f) << "switching clears the buffers";
}

// Runs one wave at a time over ground of a fixed depth and checks the whole surface at 20 moments,
// since a limit that holds at one phase may be broken at another.
TEST_F(WaterFixture, AnimatedHeightsStayWithinTheirClampsAndAboveTheBottom)
{
    struct Case
    {
        const char* name;
        bool depthLimited;
        float amplitude, depth, low, high;
    };
    // The limits follow from amplitude and depth. Ground 1 below gives a lowest trough of -1 + 0.1
    // = -0.9, while the crest keeps the general limit of 2. A depth-limited wave of amplitude 2
    // over a depth of 1.5 reaches 2 × 1.5 / 3 = 1, which is also half its amplitude.
    const Case cases[] = {
        {"a wave of 10 is cut to 2 either way", false, 10.0f, 50.0f, -2.0f, 2.0f},
        {"ground 1 below: troughs stop 0.1 above it", false, 10.0f, 1.0f, -0.9f, 2.0f},
        {"depth-limited over 1.5: half the amplitude", true, 2.0f, 1.5f, -1.0f, 1.0f},
    };
    for (const Case& c : cases)
    {
        // Starting the manager again puts in the depth callback with no wind callback. The depth
        // may be set afterwards because the callback reads g_Depth at each call.
        ASSERT_TRUE(V_WaterManager::Init(100, V_WaterArchives(), DepthCallback, nullptr));
        g_Depth = c.depth;
        V_WaterInitParams params;
        WaterTest::FillParams(params, 32, 32);
        params.SetNumWaveFunctions(1);
        params.SetWaveAmplitude(0, c.amplitude);
        params.SetWavelength(0, 1.0f);
        params.SetWaveSpeed(0, 1.0f);
        params.SetWaveDepthLimited(0, c.depthLimited);
        params.SetWaveDirection(0, V_Vector(1.0f, 0.0f, 0.0f));
        V_Water water;
        ASSERT_TRUE(water.Init(params));
        // Ripples add their own heights to the surface, so they are off here to leave the wave as
        // the one thing measured.
        water.GetRippleManager().SetEnabled(false);
        WaterTest::ShowAllLeaves(water);
        float low = 0.0f, high = 0.0f;
        float widest = 0.0f;
        for (uint32_t time = 100; time <= 2000; time += 100)
        {
            water.Update(time);
            HeightRange(water, low, high);
            EXPECT_GE(low, c.low - 1e-5f) << c.name;
            EXPECT_LE(high, c.high + 1e-5f) << c.name;
            widest = std::max(widest, high - low);
        }
        // A surface that never moved would pass both limit checks above. Asking for more than half
        // the allowed span, 2 in the first case, rules that out.
        EXPECT_GT(widest, (c.high - c.low) * 0.5f) << c.name << ": the wave moved the surface";
    }
}

// Queries come in two kinds: the plain ones meet the waved surface, here at 5 + 1 = 6, and the
// Flat ones meet the undisturbed level at 5. Raising the surface evenly by 1 makes it plain from a
// hit's z which surface answered.
TEST_F(WaterFixture, WavedAndFlatQueriesAgreeWithTheSurface)
{
    V_WaterInitParams params;
    WaterTest::FillParams(params, 16, 16);
    V_Water water;
    ASSERT_TRUE(water.Init(params));
    // The waved surface stands 1 above the level; tile (3, 3) is not water.
    for (uint32_t i = 0; i < water.m_NumVertsAcross * water.m_NumVertsDeep; ++i)
        water.m_pWaterVertices[i].m_Height = 1.0f;
    // The heights above were written straight into the vertices, so the planes and normals have to
    // be rebuilt before a query is asked about the new surface.
    water.CalculatePlanesAndNormals();
    water.SetVertexFlags(3, 3, V_WATER_VERTEX_NOT_WATER);
    // The water's first corner. Adding it to a tile position gives world coordinates, which the
    // queries take.
    const float ox = 10.0f, oy = 20.0f;
    const V_Vector down(0.0f, 0.0f, -1.0f);

    struct Case
    {
        const char* name;
        V_Segment segment;
        bool wavedHit;
        float wavedZ;
        bool flatHit;
    };
    // The second segment starts at 5.5, already under the waves, and its end touches the level
    // exactly, which counts as a flat hit. The slanted one falls from 9 to 2, so it reaches 6
    // after 3/7 of its length at local (6.1, 5.2) and 5 after 4/7 at (7.8, 6.2): the two hits lie
    // in different tiles.
    const Case cases[] = {
        {"vertical through both", V_Segment(V_Vector(ox + 5.5f, oy + 5.5f, 8.0f), V_Vector(ox + 5.5f, oy + 5.5f, 4.0f)),
         true, 6.0f, true},
        {"vertical ending at the level", V_Segment(V_Vector(ox + 5.5f, oy + 5.5f, 5.5f), V_Vector(ox + 5.5f, oy + 5.5f, 5.0f)),
         false, 0.0f, true},
        {"slanted across tiles", V_Segment(V_Vector(ox + 1.2f, oy + 2.3f, 9.0f), V_Vector(ox + 12.7f, oy + 9.1f, 2.0f)),
         true, 6.0f, true},
        {"horizontal above", V_Segment(V_Vector(ox + 1.0f, oy + 1.0f, 7.0f), V_Vector(ox + 15.0f, oy + 9.0f, 7.0f)),
         false, 0.0f, false},
        {"down onto a tile that is not water",
         V_Segment(V_Vector(ox + 3.5f, oy + 3.5f, 9.0f), V_Vector(ox + 3.5f, oy + 3.5f, 0.0f)), false, 0.0f, false},
        {"beside the water", V_Segment(V_Vector(ox - 3.0f, oy + 3.5f, 9.0f), V_Vector(ox - 1.0f, oy + 3.5f, 0.0f)),
         false, 0.0f, false},
    };
    for (const Case& c : cases)
    {
        V_Vector hit, normal;
        EXPECT_EQ(water.IntersectLine(c.segment, hit, &normal), c.wavedHit) << c.name;
        // The hit point is compared only where a hit is expected; the misses promise nothing about
        // its content.
        if (c.wavedHit)
            EXPECT_NEAR(hit.z, c.wavedZ, 1e-4f) << c.name;
        EXPECT_EQ(water.IntersectLineFlat(c.segment, hit, &normal), c.flatHit) << c.name;
        if (c.flatHit)
        {
            EXPECT_NEAR(hit.z, 5.0f, 1e-4f) << c.name;
            EXPECT_TRUE(TerrainTest::Near(normal, V_Vector(0.0f, 0.0f, 1.0f)));
        }
    }

    V_Vector normal;
    // The lookup is wider than the grid by less than a tile at the near side: half a tile before
    // the origin still answers from column 0, one and a half tiles before it does not. Outside the
    // water the answer is 0, not the level of 5, so a caller cannot tell it from a surface at
    // height 0.
    EXPECT_NEAR(water.GetHeightAndNormalAt(ox - 0.5f, oy + 1.0f, normal), 6.0f, 1e-5f) << "column 0 before the origin";
    EXPECT_EQ(water.GetHeightAndNormalAt(ox - 1.5f, oy + 1.0f, normal), 0.0f);
    EXPECT_NEAR(water.GetHeightAndNormalAt(ox + 16.0f, oy + 1.0f, normal), 6.0f, 1e-5f) << "the far edge";
    EXPECT_EQ(water.GetHeightAndNormalAt(ox + 17.0f, oy + 1.0f, normal), 0.0f);

    V_Vector hit;
    EXPECT_TRUE(water.IntersectRayFlat(V_Vector(ox + 6.5f, oy + 6.5f, 20.0f), down, hit));
    // The sphere spans 4.85 to 5.35 in height: it cuts the level at 5 but stays below the waves at
    // 6. The last sphere is at the right height but spans local x 19 to 21, past the edge at 16.
    EXPECT_TRUE(water.IntersectSphereFlat(V_Vector(ox + 6.5f, oy + 6.5f, 5.1f), 0.25f, hit));
    EXPECT_FALSE(water.IntersectSphere(V_Vector(ox + 6.5f, oy + 6.5f, 5.1f), 0.25f, hit)) << "1 below the waves";
    EXPECT_FALSE(water.IntersectSphereFlat(V_Vector(ox + 20.0f, oy + 6.5f, 5.0f), 1.0f, hit));
}

// Checks the vertex format and buffer sizes that Init derives from the channels, then the channel
// settings it must refuse. The same water goes through Init again and again, so a new Init has to
// replace what the earlier one set up.
TEST_F(WaterFixture, EveryChannelTakesItsOwnCoordinateSetOfTheVertexLayout)
{
    V_WaterInitParams params;
    WaterTest::FillParams(params, 32, 32, {2, 2, 1});
    V_Water water;
    ASSERT_TRUE(water.Init(params));
    // This is 210 + 3 × 256 + (3 << 20). In a Direct3D 9 vertex format the number of coordinate
    // sets is counted from bit 8, and each set has two size bits from bit 16 on: 0 for two
    // coordinates, 1 for three, 3 for one. Only the third set, with one coordinate, adds size bits
    // here.
    EXPECT_EQ(water.GetVertexFormat(), 3146706u);
    EXPECT_EQ(water.m_NumTilesAcrossPerLeafNode, 8u);
    // A leaf of 8 × 8 tiles has 9 × 9 = 81 vertices, and 14 such leaves make 1134. A fifteenth
    // would need 1215, more than the 1200 a fill aims at.
    EXPECT_EQ(water.m_VertexCapacity, 1134u);
    // Six indices for each of the 64 tiles of the 14 leaves a fill holds.
    EXPECT_EQ(water.m_NumIndices, 5376u);

    // A channel of three coordinates still has a set: the next channel's set stays its own.
    WaterTest::FillParams(params, 32, 32, {2, 3, 1});
    ASSERT_TRUE(water.Init(params));
    // The three-coordinate channel sets the size bits of set 1 (1 << 18), and the one-coordinate
    // channel keeps its own at set 2 (3 << 20). If the middle channel were left out, the last one
    // would move down to set 1 and the set count would be 2.
    EXPECT_EQ(water.GetVertexFormat(), 210u + 3u * 256u + (1u << 18) + (3u << 20));

    WaterTest::FillParams(params, 32, 32, {2, 2, 2, 2, 2, 2, 2, 2, 2});
    // The expected assertion has to be announced before the call that raises it.
    VorneTest::ExpectAssertion(u"m_NumTextureChannels <= V_WATER_MAX_TEXTURE_CHANNELS");
    EXPECT_FALSE(water.Init(params)) << "nine channels do not fit eight coordinate sets";

    // A channel's texture spans no more tiles than a water may have: its vertex count, sized from them, would wrap
    // (2^31 tiles a side made 4 vertices of 2^62 and wrote past them).
    for (const uint32_t tiles : {V_TERRAIN_MAX_TILES + 1, 0x7FFFFFFFu, 0xFFFFFFFEu})
    {
        WaterTest::FillParams(params, 32, 32, {2});
        params.SetTextureChannelTilesPerTexture(0, tiles, 8);
        EXPECT_FALSE(water.Init(params)) << tiles;
        // This call also puts the width back to 8, so only the depth is out of range. Each
        // direction is thus tested alone, and a check that looked at one of them would not be
        // enough.
        params.SetTextureChannelTilesPerTexture(0, 8, tiles);
        EXPECT_FALSE(water.Init(params)) << tiles;
    }
    WaterTest::FillParams(params, 32, 32, {2});
    // The limit itself is still allowed. A depth of 1 keeps the channel's table small, at two rows
    // of vertices.
    params.SetTextureChannelTilesPerTexture(0, V_TERRAIN_MAX_TILES, 1);
    EXPECT_TRUE(water.Init(params));
}

// Gives the water values unlike those a fresh one starts with, saves it, loads the bytes into
// another water and saves that. Equal bytes show that Load restores what Save writes, down to the
// last bit of each float.
TEST_F(WaterFixture, ARecordSavesLoadsAndSavesAgainBitForBit)
{
    V_WaterInitParams params;
    WaterTest::FillParams(params, 24, 16, {2, 1});
    params.SetWindDamping(0.25f);
    params.SetNumWaveFunctions(2);
    params.SetWaveAmplitude(0, 0.5f);
    params.SetWavelength(0, 3.0f);
    params.SetWaveSpeed(1, 2.5f);
    params.SetWaveDirection(1, V_Vector(3.0f, 4.0f, 5.0f));
    params.SetNumWaterEffects(1);
    params.SetEffectID(0, 42);
    params.SetEffectDensity(0, 0.75f);
    params.SetEffectTiedToWaveTrough(0, true, 1);
    V_Water water;
    ASSERT_TRUE(water.Init(params));
    water.SetDiffuseColor(3, 4, V_Color(0x80402010u));
    water.SetVertexFlags(5, 6, V_WATER_VERTEX_EDGE);
    water.SetApplicationFlags(7, 8, 0xABCD0000u);
    water.m_pWaterVertices[9].m_Height = 0.125f;
    water.GetRippleManager().SetDropDensity(0.5f);
    water.GetRippleManager().SetRandomDropsEnabled(true);
    water.SetBaseTextureCoordinate(0, 1, 2, 1, 0.3f);

    const Bytes first = Save(water);
    ASSERT_FALSE(first.empty());
    V_Water loaded;
    ASSERT_TRUE(Load(loaded, first));
    EXPECT_EQ(Save(loaded), first);
    // Equal bytes alone would not notice a field that neither Save nor Load handles, so values are
    // also read back one by one.
    EXPECT_EQ(loaded.GetDiffuseColor(3, 4).GetPacked(), 0x80402010u);
    EXPECT_EQ(loaded.GetVertexFlags(5, 6), V_WATER_VERTEX_EDGE);
    EXPECT_EQ(loaded.m_pWaterVertices[9].m_Height, 0.125f);
    EXPECT_EQ(loaded.GetWaveSpeed(1), 2.5f);
    EXPECT_EQ(loaded.GetWaterEffect(0).m_EffectID, 42);
    EXPECT_TRUE(loaded.GetWaterEffect(0).m_IsTiedToWaveTrough);
    EXPECT_EQ(loaded.GetRippleManager().m_DropDensity, 0.5f);
    // The channel's cell is 8 tiles wide, so its table has 9 records a row and vertex (1, 2) is
    // record 1 + 2 × 9 = 19, the one set above through its x and y.
    EXPECT_EQ(loaded.GetTextureChannel(0)->GetBaseUV(1 + 2 * 9, 1), 0.3f);
    EXPECT_EQ(loaded.m_WindDamping, 0.25f);

    // Version 100 has no ripple record: the ripples keep their reset settings.
    const Bytes ripple = VorneTest::Record([&](V_File& file) { return water.GetRippleManager().Save(file); });
    // An older record is built from the new one by cutting out the nested ripple record and then
    // rewriting the version in the first four bytes.
    Bytes version100 = Without(first, ripple);
    // The ripple record is 30 bytes long. This check also proves that the cut took place, because
    // Without gives back its input when it finds nothing.
    ASSERT_EQ(version100.size(), first.size() - 30);
    V_WriteU32(version100.data(), 100);
    V_Water older;
    ASSERT_TRUE(Load(older, version100));
    // The saved water had a density of 0.5 and random drops on. Seeing 0.95 and off means these
    // are the reset settings and not values read from neighbouring bytes.
    EXPECT_EQ(older.GetRippleManager().m_DropDensity, 0.95f);
    EXPECT_FALSE(older.GetRippleManager().m_AreRandomDropsEnabled);
}

// Feeds channels, waves, ripples and effects records of different versions. Older ones are made by
// removing the bytes a later version added, and a setting the record lacks must come out at its
// default.
TEST_F(WaterFixture, NestedRecordsReadEveryVersion)
{
    V_WaterInitParams params;
    WaterTest::FillParams(params, 16, 16, {2});
    V_Water water;
    ASSERT_TRUE(water.Init(params));
    V_WaterTextureChannel& channel = water.m_pTextureChannels[0];
    // Both settings are the opposite of their defaults, so a value that was read can be told from
    // one that was filled in: a channel starts with the flag off and enabled on.
    channel.SetChannelFlag(true);
    channel.SetEnabled(false);
    const Bytes channel102 = VorneTest::Record([&](V_File& file) { return channel.Save(file); });
    // Version 101 lacks the flag byte (offset 17); version 100 the enabled byte too.
    Bytes channel101 = channel102, channel100 = channel102;
    channel101.erase(channel101.begin() + 17);
    V_WriteU32(channel101.data(), 101);
    // The flag byte is at 17 and the enabled byte at 18; the end of an erased range is not
    // included, so 17 to 19 removes exactly these two.
    channel100.erase(channel100.begin() + 17, channel100.begin() + 19);
    V_WriteU32(channel100.data(), 100);
    struct ChannelCase
    {
        const Bytes* pBytes;
        bool flag, enabled;
    };
    for (const ChannelCase& c : {ChannelCase{&channel102, true, false}, ChannelCase{&channel101, false, false},
                                 ChannelCase{&channel100, false, true}})
    {
        V_WaterTextureChannel read;
        EXPECT_TRUE(TerrainTest::ReadsExactly(*c.pBytes, [&](V_File& file) { return read.Load(&water, file); }));
        EXPECT_EQ(read.GetChannelFlag(), c.flag);
        EXPECT_EQ(read.IsEnabled(), c.enabled);
        // The coordinates are checked in each version too, because a reader that skipped the wrong
        // number of bytes would take them from the wrong place.
        EXPECT_EQ(read.GetBaseUV(0, 1), 1.0f);
    }

    V_WaterWaveFunction wave;
    wave.Init(&water, V_Vector(0.0f, 1.0f, 0.0f), 1.5f, 2.0f);
    wave.SetSpeed(3.0f);
    Bytes wave100 = VorneTest::Record([&](V_File& file) { return wave.Save(file); });
    EXPECT_EQ(wave100.size(), 34u);
    // The speed is the last float of the record, so dropping the final four bytes of 34 gives the
    // older layout. The speed then reads as the default 1 and not the 3 set above.
    wave100.resize(30);
    V_WriteU32(wave100.data(), 100);
    V_WaterWaveFunction readWave;
    EXPECT_TRUE(TerrainTest::ReadsExactly(wave100, [&](V_File& file) { return readWave.Load(&water, file); }));
    EXPECT_EQ(readWave.m_Speed, 1.0f);
    EXPECT_EQ(readWave.m_Amplitude, 1.5f);

    // A ripple record of version 100; then settings out of range go through the setters.
    Bytes ripple100 = TerrainTest::Words({100});
    ripple100.push_back(1);
    TerrainTest::AppendFloats(ripple100, {0.2f});
    V_WaterRippleManager ripples;
    EXPECT_TRUE(TerrainTest::ReadsExactly(ripple100, [&](V_File& file) { return ripples.Load(&water, file); }));
    EXPECT_EQ(ripples.m_Damping, 0.2f);
    EXPECT_EQ(ripples.m_UpdateInterval, 107u);
    // The record is built by hand with values no setter would store: damping 0.9, interval 5, drop
    // interval 5000 and density 1.5. Loading must bring them to 0.5, 33, 1000 and 1, so a record
    // cannot bypass the limits. The two drop heights are held to their order, the minimum not
    // above the maximum.
    Bytes ripple101 = TerrainTest::Words({101});
    ripple101.push_back(1);
    TerrainTest::AppendFloats(ripple101, {0.9f});
    const Bytes interval = TerrainTest::Words({5});
    ripple101.insert(ripple101.end(), interval.begin(), interval.end());
    ripple101.push_back(1);
    TerrainTest::AppendFloats(ripple101, {0.5f, 0.02f});
    const Bytes dropInterval = TerrainTest::Words({5000});
    ripple101.insert(ripple101.end(), dropInterval.begin(), dropInterval.end());
    TerrainTest::AppendFloats(ripple101, {1.5f});
    EXPECT_TRUE(TerrainTest::ReadsExactly(ripple101, [&](V_File& file) { return ripples.Load(&water, file); }));
    EXPECT_EQ(ripples.m_Damping, 0.5f);
    EXPECT_EQ(ripples.m_UpdateInterval, 33u);
    EXPECT_EQ(ripples.m_DropInterval, 1000u);
    EXPECT_EQ(ripples.m_DropDensity, 1.0f);
    EXPECT_LE(ripples.m_MinDropHeight, ripples.m_MaxDropHeight);

    V_WaterEffect effect;
    effect.Init(&water, 7);
    // The light index is not kept in the effect's record, so the loaded effect has 0 and not 3.
    effect.SetLightIndex(3);
    const Bytes effect100 = VorneTest::Record([&](V_File& file) { return effect.Save(file); });
    V_WaterEffect readEffect;
    EXPECT_TRUE(TerrainTest::ReadsExactly(effect100, [&](V_File& file) { return readEffect.Load(&water, file); }));
    EXPECT_EQ(readEffect.m_EffectID, 7);
    EXPECT_EQ(readEffect.m_LightIndex, 0u);
}

// Damages a good record in two ways, by cutting it short and by overwriting single fields, and
// expects Load to refuse each result.
TEST_F(WaterFixture, MalformedRecordsFailToLoad)
{
    V_WaterInitParams params;
    WaterTest::FillParams(params, 16, 16, {2, 4});
    params.SetNumWaveFunctions(1);
    V_Water water;
    ASSERT_TRUE(water.Init(params));
    const Bytes good = Save(water);
    ASSERT_FALSE(good.empty());

    V_Water loaded;
    // Each length up to 200 is tried, and again each one once the cut is within 800 bytes of the
    // end; in between the step is 97. As 97 is one more than a multiple of 4, successive cuts
    // there fall on different bytes of a four-byte field. The full length is left out, being the
    // good record.
    for (size_t cut = 0; cut < good.size(); cut += (cut < 200 || cut + 800 > good.size()) ? 1 : 97)
        EXPECT_FALSE(Load(loaded, Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut)))) << cut;

    struct Patch
    {
        const char* name;
        size_t offset;
        uint32_t value;
    };
    // Offsets count from the start of the water's record. 16 tiles need 17 vertices, so 16
    // contradicts the tile count stored before it. 0x7FC00000 and 0x7F800000 are the float bit
    // patterns of a NaN and of positive infinity. Version 102 is valid for a channel's record but
    // not for a water's.
    const Patch patches[] = {
        {"unknown version", 0, 102},
        {"vertices across not tiles + 1", 28, 16},
        {"no tiles", 20, 0},
        {"surface height not a number", 44, 0x7FC00000u},
        {"surface height infinite", 44, 0x7F800000u},
    };
    for (const Patch& patch : patches)
    {
        Bytes bad = good;
        V_WriteU32(bad.data() + patch.offset, patch.value);
        EXPECT_FALSE(Load(loaded, bad)) << patch.name;
    }
    // The same water took all the failed loads above, so this also shows that a refused record
    // leaves it able to load a good one.
    EXPECT_TRUE(Load(loaded, good));
}

// Covers the manager's handles and its picking. The pool is filled to its limit of 100, where a
// further request gets V_INVALID_HANDLE, and a slot freed in the middle is the next one handed
// out.
TEST_F(WaterFixture, ThePoolHandsOutAHundredWatersAndReusesTheLastFreed)
{
    std::vector<HVWATER> handles;
    for (int i = 0; i < 100; ++i)
    {
        handles.push_back(V_WaterManager::NewWater());
        ASSERT_NE(handles.back(), V_INVALID_HANDLE);
    }
    EXPECT_EQ(V_WaterManager::NewWater(), V_INVALID_HANDLE);
    EXPECT_EQ(V_WaterManager::GetNumWaters(), 100u);
    V_WaterManager::DestroyWater(handles[40]);
    EXPECT_EQ(V_WaterManager::NewWater(), handles[40]);

    // Picks: the nearer of two visible waters, whatever their order; a hidden one is passed over.
    V_WaterManager::Init(100, V_WaterArchives(), nullptr, nullptr);
    V_WaterInitParams params;
    WaterTest::FillParams(params, 16, 16);
    // Both waters cover the same ground, one at level 5 and one at level 8. The lower is created
    // first, so taking the first hit instead of the nearest would give 5 to a ray coming from
    // above.
    const HVWATER low = V_WaterManager::CreateWater(params);
    params.SetPosition(V_Vector(10.0f, 20.0f, 8.0f, 0.0f));
    const HVWATER high = V_WaterManager::CreateWater(params);
    ASSERT_NE(low, V_INVALID_HANDLE);
    ASSERT_NE(high, V_INVALID_HANDLE);
    V_Vector hit;
    ASSERT_TRUE(V_WaterManager::IntersectRay(V_Vector(15.0f, 25.0f, 20.0f), V_Vector(0.0f, 0.0f, -1.0f), hit));
    EXPECT_NEAR(hit.z, 8.0f, 1e-4f);
    V_WaterManager::SetVisible(high, false);
    ASSERT_TRUE(V_WaterManager::IntersectRay(V_Vector(15.0f, 25.0f, 20.0f), V_Vector(0.0f, 0.0f, -1.0f), hit));
    EXPECT_NEAR(hit.z, 5.0f, 1e-4f);
}

namespace
{
float g_Wind = 0.5f;
float WindCallback(V_Water*)
{
    return g_Wind;
}

// A 32 x 32 water whose whole surface is in view, with one wave of amplitude 1 and wavelength 2 along x and its
// ripples off; the wind callback answers g_Wind.
V_Water* MakeWavedWater(bool windAffected)
{
    // The manager owns the water returned here, and the next Init or Shutdown ends its use.
    // Googletest's ASSERT macros return without a value and so do not fit a function returning a
    // pointer; callers check the pointer themselves.
    EXPECT_TRUE(V_WaterManager::Init(100, V_WaterArchives(), DepthCallback, WindCallback));
    V_WaterInitParams params;
    WaterTest::FillParams(params, 32, 32);
    params.SetNumWaveFunctions(1);
    params.SetWaveAmplitude(0, 1.0f);
    params.SetWavelength(0, 2.0f);
    params.SetWaveSpeed(0, 1.0f);
    params.SetWaveWindAffected(0, windAffected);
    params.SetWaveDirection(0, V_Vector(1.0f, 0.0f, 0.0f));
    V_Water* pWater = V_WaterManager::GetWaterObject(V_WaterManager::CreateWater(params));
    EXPECT_NE(pWater, nullptr);
    if (pWater)
    {
        pWater->GetRippleManager().SetEnabled(false);
        WaterTest::ShowAllLeaves(*pWater);
    }
    return pWater;
}

float HeightSpan(const V_Water& water)
{
    float low = 0.0f, high = 0.0f;
    HeightRange(water, low, high);
    return high - low;
}
} // namespace

// Each setter of a wave keeps its value within the wave's limits, and what it stores shapes the surface.
TEST_F(WaterFixture, WaveSettersKeepTheirLimitsAndShapeTheSurface)
{
    // Ground 50 below is out of reach of the waves, whose heights the surface cuts at 2, so depth
    // plays no part until the depth-limited case lowers it.
    g_Depth = 50.0f;
    g_Wind = 0.5f;
    V_Water* pWater = MakeWavedWater(false);
    ASSERT_TRUE(pWater);
    V_WaterWaveFunction& wave = pWater->m_pWaveFunctions[0];
    // The sign is dropped before the limit applies: -12 becomes 12 and is then cut to 10.
    wave.SetAmplitude(-12.0f);
    EXPECT_EQ(pWater->GetWaveAmplitude(0), 10.0f);
    wave.SetSpeed(0.0f);
    EXPECT_EQ(pWater->GetWaveSpeed(0), 0.01f);
    wave.SetSpeed(30.0f);
    EXPECT_EQ(pWater->GetWaveSpeed(0), 10.0f);
    // Only the horizontal part counts: z is dropped and (3, 4) is divided by its length 5, giving
    // (0.6, 0.8).
    wave.SetDirection(V_Vector(3.0f, 4.0f, 5.0f, 0.0f));
    V_Vector direction;
    pWater->GetWaveDirection(0, direction);
    EXPECT_NEAR(direction.x, 0.6f, 1e-5f);
    EXPECT_NEAR(direction.y, 0.8f, 1e-5f);
    EXPECT_EQ(direction.z, 0.0f);
    wave.SetWavelength(-3.0f);
    EXPECT_EQ(pWater->GetWaveLength(0), 3.0f);
    // Unlike the other limits, the upper limit on the wavelength takes effect in Update and not in
    // the setter, so an Update has to come before the check.
    wave.SetWavelength(25.0f);
    pWater->Update(100);
    EXPECT_EQ(pWater->GetWaveLength(0), 10.0f) << "a displacement forces the wavelength down to 10";
    wave.SetSpeed(2.0f);
    const float phase = wave.m_Phase;
    // The phase moves by speed × seconds: 2 × 0.5 = 1 for 500 milliseconds.
    wave.AdvancePhase(500);
    EXPECT_NEAR(wave.m_Phase - phase, 1.0f, 1e-5f);

    // Amplitudes 0.5 and 1 (below the surface's clamp of 2): the crests double.
    wave.SetAmplitude(0.5f);
    pWater->Update(200);
    const float half = HeightSpan(*pWater);
    wave.SetAmplitude(1.0f);
    pWater->Update(300);
    EXPECT_NEAR(HeightSpan(*pWater), 2.0f * half, 0.1f * half); // sampled at whole units, at another phase
    wave.SetAmplitude(0.0f);
    pWater->Update(400);
    EXPECT_EQ(HeightSpan(*pWater), 0.0f);
    // Depth-limited over water 1.5 deep: at most half the amplitude, never more than the depth.
    g_Depth = 1.5f;
    wave.SetAmplitude(4.0f);
    wave.SetDepthLimited(true);
    EXPECT_TRUE(pWater->IsWaveDepthLimited(0));
    pWater->Update(500);
    float low = 0.0f, high = 0.0f;
    HeightRange(*pWater, low, high);
    EXPECT_LE(high, 1.5f + 1e-5f);
    EXPECT_GE(low, -1.5f);
    EXPECT_GT(high, 1.0f) << "a third of 4 per unit of depth would be 2: the crests stop at the depth, 1.5";
}

// The wind scales wind-affected waves and the random drops; wind damping takes the wind away from both.
TEST_F(WaterFixture, WindScalesWavesAndDampingTakesItAway)
{
    g_Depth = 50.0f;
    // Each expected span can be worked out by hand: wind 1 with damping 0.5 gives 2 × 1 × (1 -
    // 0.5) = 1, the same as wind 0.5 without damping.
    const struct
    {
        float wind, damping;
        float span; // of a wave of amplitude 1: twice wind x (1 - damping), less what sampling at whole units misses
    } cases[] = {{0.5f, 0.0f, 1.0f}, {1.0f, 0.0f, 2.0f}, {1.0f, 0.5f, 1.0f}, {1.0f, 1.0f, 0.0f}};
    for (const auto& c : cases)
    {
        g_Wind = c.wind;
        V_Water* pWater = MakeWavedWater(true);
        ASSERT_TRUE(pWater);
        EXPECT_TRUE(pWater->IsWaveWindAffected(0));
        pWater->SetWindDamping(c.damping);
        // The wind speed is reported as the callback gives it; damping enters only when the wind
        // is applied to the waves.
        EXPECT_EQ(pWater->GetWindSpeed(), c.wind);
        pWater->Update(1000);
        // The tolerance is a share of the span, so with full damping it is 0 and the surface has
        // to be exactly flat.
        EXPECT_NEAR(HeightSpan(*pWater), c.span, 0.05f * c.span) << c.wind << " " << c.damping;
        // Ends the manager and the water of this case, so pWater must not be used past this point.
        // The next round starts the manager again through MakeWavedWater.
        V_WaterManager::Shutdown();
    }
    V_Water lone;
    lone.SetWindDamping(1.5f);
    EXPECT_EQ(lone.m_WindDamping, 1.0f);
    lone.SetWindDamping(-3.0f);
    EXPECT_EQ(lone.m_WindDamping, 0.0f);
    ASSERT_TRUE(V_WaterManager::Init(100, V_WaterArchives(), nullptr, nullptr));
    EXPECT_EQ(lone.GetWindSpeed(), 0.5f) << "without a wind callback";
}

// The effect setters keep their values within the effect's ranges; the wave peak and trough exclude each other.
TEST_F(WaterFixture, EffectSettersKeepTheirRanges)
{
    V_Water* pWater = MakeWavedWater(false);
    ASSERT_TRUE(pWater);
    V_WaterEffect effect;
    effect.Init(pWater, 12);
    // Each row names a setter and the field it fills through member pointers, with a value to pass
    // and the value that must be stored. Most rows go past one end of a range; 40 and 45 lie
    // inside theirs and must come back unchanged.
    const struct
    {
        const char* name;
        void (V_WaterEffect::*set)(float);
        float V_WaterEffect::*field;
        float value, stored;
    } cases[] = {
        {"density", &V_WaterEffect::SetDensity, &V_WaterEffect::m_Density, 1.5f, 1.0f},
        {"frequency", &V_WaterEffect::SetFrequency, &V_WaterEffect::m_Frequency, -0.5f, 0.0f},
        {"range min", &V_WaterEffect::SetRangeMin, &V_WaterEffect::m_RangeMin, -3.0f, 0.0f},
        {"range max", &V_WaterEffect::SetRangeMax, &V_WaterEffect::m_RangeMax, 40.0f, 40.0f},
        {"min normal angle", &V_WaterEffect::SetMinNormalAngle, &V_WaterEffect::m_MinNormalAngle, -10.0f, 0.0f},
        {"max normal angle", &V_WaterEffect::SetMaxNormalAngle, &V_WaterEffect::m_MaxNormalAngle, 200.0f, 180.0f},
        {"cone angle", &V_WaterEffect::SetConeAngle, &V_WaterEffect::m_ConeAngle, 45.0f, 45.0f},
    };
    for (const auto& c : cases)
    {
        (effect.*c.set)(c.value);
        EXPECT_EQ(effect.*c.field, c.stored) << c.name;
    }
    effect.SetTiedToWavePeak(true);
    effect.SetTiedToWaveTrough(true);
    EXPECT_FALSE(effect.m_IsTiedToWavePeak);
    EXPECT_TRUE(effect.m_IsTiedToWaveTrough);
    effect.SetTiedToWavePeak(true);
    EXPECT_FALSE(effect.m_IsTiedToWaveTrough);
    effect.SetTiedToWavePeak(false);
    EXPECT_FALSE(effect.m_IsTiedToWaveTrough) << "switching one off leaves the other";
    // The water has a single wave, so 0 is the only valid index and 1 raises the assertion
    // announced below.
    effect.SetWaveIndex(0);
    EXPECT_EQ(effect.m_WaveIndex, 0u);
    VorneTest::ExpectAssertion(u"waveIndex < m_pWater->GetNumWaveFunctions()");
    effect.SetWaveIndex(1);
    // Another identifier lets go of the run-time effect; the same one keeps it.
    int running = 0;
    effect.m_hEffect = &running;
    effect.SetEffectID(12);
    EXPECT_EQ(effect.m_hEffect, &running);
    effect.SetEffectID(13);
    EXPECT_EQ(effect.m_hEffect, nullptr);
}

// The ripple settings keep their limits; random drops fall on every (s + 1)-th vertex of the visible blocks, s
// following the density, with heights within the wind's share of the drop range.
TEST_F(WaterFixture, RippleSettingsKeepTheirLimitsAndRandomDropsFollowTheDensity)
{
    g_Wind = 0.5f;
    V_Water* pWater = MakeWavedWater(false);
    ASSERT_TRUE(pWater);
    // A flat wave leaves the ripples as the only source of movement in this water.
    pWater->m_pWaveFunctions[0].SetAmplitude(0.0f);
    V_WaterRippleManager& ripples = pWater->GetRippleManager();
    ripples.SetEnabled(true);
    ripples.SetUpdateInterval(10);
    EXPECT_EQ(ripples.m_UpdateInterval, 33u);
    ripples.SetDropInterval(5000);
    EXPECT_EQ(ripples.m_DropInterval, 1000u);
    ripples.SetDamping(0.0f);
    EXPECT_EQ(ripples.m_Damping, 0.001f);
    ripples.SetDamping(1.0f);
    EXPECT_EQ(ripples.m_Damping, 0.5f);
    // The two drop heights limit each other: the reset maximum is 0.05, so a minimum of 0.08 stops
    // there. The calls that follow leave the range at 0.006 to 0.1, which the height limit at the
    // end of the test relies on.
    ripples.SetMinDropHeight(0.08f);
    EXPECT_EQ(ripples.m_MinDropHeight, 0.05f) << "not above the maximum";
    ripples.SetMinDropHeight(0.006f);
    ripples.SetMaxDropHeight(0.001f);
    EXPECT_EQ(ripples.m_MaxDropHeight, 0.006f) << "not below the minimum";
    ripples.SetMaxDropHeight(0.5f);
    EXPECT_EQ(ripples.m_MaxDropHeight, 0.1f);
    ripples.SetDropDensity(3.0f);
    EXPECT_EQ(ripples.m_DropDensity, 1.0f);

    // One leaf in view, the inner block of vertices 8 to 16 either way: 81 taking part. Density 1 drops on every
    // one, the reset 0.95 on every fifth, 0 on every 82nd (none of 81). Drops lie within a = 0.5 x (0.1 - 0.006) +
    // 0.006 either way.
    pWater->m_VisibleLeafNodes.RemoveAll();
    // Searches the sub-quad trees for the leaf whose first tile is (8, 8) and makes it the only
    // visible one. The size check after the loop fails if the leaf layout changes and the leaf is
    // not found.
    for (uint32_t y = 0; y < pWater->GetNumSubQuadTreesDeep(); ++y)
        for (uint32_t x = 0; x < pWater->GetNumSubQuadTreesAcross(); ++x)
        {
            V_WaterSubQuadTree* pTree = pWater->GetSubQuadTree(x, y);
            for (uint32_t leaf = 0; leaf < pTree->m_NumLeafNodesAssigned; ++leaf)
                if (pTree->GetLeafNode(leaf)->GetTileX() == 8 && pTree->GetLeafNode(leaf)->GetTileY() == 8)
                    pWater->m_VisibleLeafNodes.AddTail(pTree->GetLeafNode(leaf));
        }
    ASSERT_EQ(pWater->m_VisibleLeafNodes.GetSize(), 1u);
    // The counts fit a step s of (1 - density) × 81 cut to a whole number: 0 for density 1, 4 for
    // 0.95 and 81 for 0. Dropping on every fifth of 81 vertices gives 16.
    const struct
    {
        float density;
        uint32_t drops;
    } cases[] = {{1.0f, 81}, {0.95f, 16}, {0.0f, 0}};
    // Counts over the whole grid and not just the visible leaf, so a drop landing outside it would
    // spoil the count. Heights are compared without their sign because a drop may push the surface
    // down as well as up.
    const auto countDrops = [&](float& highest)
    {
        uint32_t dropped = 0;
        highest = 0.0f;
        for (uint32_t i = 0; i < pWater->m_NumVertsAcross * pWater->m_NumVertsDeep; ++i)
        {
            dropped += ripples.m_pCurrentBuffer[i] != 0.0f ? 1 : 0;
            highest = std::max(highest, std::fabs(ripples.m_pCurrentBuffer[i]));
        }
        return dropped;
    };
    for (const auto& c : cases)
    {
        ripples.SetRandomDropsEnabled(false);
        ripples.Clear();
        ripples.SetDropDensity(c.density);
        // Both timers go back to 0 so that each case meets the same times: a ripple step is due at
        // 5000 and, 50 later, again at 5050, as the interval is 33.
        ripples.m_LastUpdateTime = ripples.m_LastDropTime = 0;
        float highest = 0.0f;
        ripples.Update(5000);
        EXPECT_EQ(countDrops(highest), 0u) << "no drops while they are off";
        ripples.SetRandomDropsEnabled(true);
        ripples.Update(5050); // the drop interval of 1000 has passed since the last drop pass
        EXPECT_EQ(countDrops(highest), c.drops) << c.density;
        // With wind 0.5 the limit is 0.5 × 0.094 + 0.006 = 0.053, about half of the maximum of
        // 0.1.
        EXPECT_LE(highest, 0.5f * (0.1f - 0.006f) + 0.006f + 1e-6f) << c.density;
        EXPECT_EQ(highest > 0.0f, c.drops > 0) << c.density;
    }
}
