// The effect type manager's placed effects and previews, and its answers to the engine's effects about the world
// of the level being edited.

#include "PlacedItemsFixture.h"

#include "editor/lakes/Editor_WaterManager.h"
#include "editor/objects/Editor_EffectManager.h"

#include "V_Effects/V_Effect.h"
#include "V_Effects/V_EffectHost.h"
#include "V_Terrain/water/V_WaterManager.h"
#include "ScriptedMessageBoxes.h"

#include <gtest/gtest.h>

using namespace MedTest;

namespace
{
// The sample Effects rows.
constexpr uint32_t kCampfireRow = 0;
// Fireworks serves as the first preview in the preview test, so that changing to the campfire row
// shows up in the effect index.
constexpr uint32_t kFireworksRow = 2;
constexpr float kGroundHeight = 12.0f;
// The ground's far edge in both x and y. The height cases rely on it: a point east of the map is
// looked up at 15.99, which is this size less 0.01.
constexpr float kGroundSize = 16.0f;

// The hooks under test are static functions that take no manager or document, so each test first
// arranges the level through Doc() and then calls the hook directly, as an engine effect would.
class EffectWorld : public PlacedItemsFixture
{
protected:
    void SetUp() override
    {
        PlacedItemsFixture::SetUp();
        StartEffectSystem();
    }

    Editor_EffectManager& Effects() { return Hub().m_EffectManager; }

    // Creates a campfire under the given GUID, gives it layer and position, and enters it in the
    // hub's visible list. Returns null if creation fails, so callers that use the pointer have to
    // check it.
    Editor_Effect* PlaceEffect(uint32_t guid, const V_Vector& position, uint32_t layer = V_TERRAIN_LAYER_TOP)
    {
        Editor_Effect* pEffect = Effects().CreateEffect(kCampfireRow, guid);
        // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in
        // a function that returns a pointer. The test after it does the early return.
        EXPECT_NE(pEffect, nullptr);
        if (pEffect == nullptr)
            return nullptr;
        pEffect->SetTerrainLayer(layer);
        // The qualified name picks the base class's SetPosition, whatever version Editor_Effect
        // may have of its own.
        pEffect->Editor_Placeable::SetPosition(position);
        Hub().AddToVisibleList(pEffect);
        return pEffect;
    }
};
} // namespace

TEST_F(EffectWorld, InitialisingTheManagerInstallsTheWorldHooks)
{
    // Nothing is called first: the fixture's SetUp alone must have put the hooks in place.
    EXPECT_EQ(V_EffectHost::s_pClearance, &Editor_EffectManager::HeightCallback);
    EXPECT_EQ(V_EffectHost::s_pSurfaceNormal, &Editor_EffectManager::GroundNormalCallback);
    EXPECT_EQ(V_EffectHost::s_pLocalWind, &Editor_EffectManager::WindCallback);
    EXPECT_EQ(V_EffectHost::s_pGlintLight, &Editor_EffectManager::SunLightCallback);
    EXPECT_EQ(V_EffectHost::s_pFadeTest, &Editor_EffectManager::PointQueryCallback);
    EXPECT_EQ(V_EffectHost::s_pLight, &Editor_EffectManager::LightLayerCallback);
    // Collision is checked just for being set, not for being CollideCallback itself, while the
    // impact hook has to stay empty.
    EXPECT_NE(V_EffectHost::s_pCollision, nullptr);
    EXPECT_EQ(V_EffectHost::s_pImpact, nullptr);
}

TEST_F(EffectWorld, HeightAboveTheGroundIsMeasuredInsideTheMap)
{
    // Ground rising one unit per unit east from 12.
    GiveGround(V_TERRAIN_LAYER_TOP, kGroundSize, [](float x, float) { return kGroundHeight + x; });
    // The result is the point's z less the offset, the ground height and a further 0.01. On the
    // ground that is 15 - 1 - 12 - 0.01 = 1.99. Points off the map take the height of the nearest
    // place inside: x = -5 reads the ground at 0, which is 12, and x = 40 reads it at 15.99, which
    // is 27.99, leaving 12.0.
    const struct
    {
        const char* what;
        V_Vector point;
        float offset, expected;
    } cases[] = {
        {"on the ground at 12", V_Vector(0, 3, 15), 1.0f, 15.0f - 1.0f - 12.0f - 0.01f},
        {"west of the map: at its edge", V_Vector(-5, 3, 15), 1.0f, 1.99f},
        {"east of the map: 0.01 inside", V_Vector(40, 3, 40), 0.0f, 40.0f - (kGroundHeight + 15.99f) - 0.01f},
        {"south of the map", V_Vector(2, -7, 20), 0.0f, 20.0f - 14.0f - 0.01f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(Editor_EffectManager::HeightCallback(c.point, c.offset, 0), c.expected, 1e-4f) << c.what;
}

TEST_F(EffectWorld, GroundNormalFollowsTheSlopeAndIsUpWithoutGround)
{
    // Height equal to x is a 45 degree slope, whose unit normal is about (-0.71, 0, 0.71). The
    // limits of 0.5 leave room for interpolation.
    GiveGround(V_TERRAIN_LAYER_TOP, kGroundSize, [](float x, float) { return x; });
    V_Vector normal;
    Editor_EffectManager::GroundNormalCallback(V_Vector(5, 5, 20), normal, 0);
    EXPECT_LT(normal.x, -0.5f) << "a slope rising east faces west";
    EXPECT_GT(normal.z, 0.5f);

    // The bottom layer has no ground: straight up.
    Doc().m_CurrentTerrainLayer = V_TERRAIN_LAYER_BOTTOM;
    // The vector still holds the slope's normal from the first call, so the exact values below
    // also show that the callback writes its result when there is no ground.
    Editor_EffectManager::GroundNormalCallback(V_Vector(5, 5, 20), normal, 0);
    EXPECT_EQ(normal.x, 0.0f);
    EXPECT_EQ(normal.y, 0.0f);
    EXPECT_EQ(normal.z, 1.0f);
    Doc().m_CurrentTerrainLayer = V_TERRAIN_LAYER_TOP;
}

TEST_F(EffectWorld, CollisionsWithTheGround)
{
    GiveGround(V_TERRAIN_LAYER_TOP, kGroundSize, [](float, float) { return kGroundHeight; });
    // In the touching case the centre stops at 12.25, above the ground, but a radius of 0.5
    // reaches down to 11.75. That counts as a hit at the very end of the move, with the contact at
    // 12.5. In the last case the move drops 12 units from 16 to 4 and meets the ground after 4 of
    // them, so the fraction is 1/3.
    const struct
    {
        const char* what;
        V_Vector start, end;
        float radius;
        bool hits;
        float fraction, contactZ;
    } cases[] = {
        {"a zero-length move meets nothing, even in the ground", V_Vector(5, 5, 11), V_Vector(5, 5, 11), 1.0f, false, 0, 0},
        {"a move high above the ground", V_Vector(5, 5, 20), V_Vector(6, 5, 19), 0.5f, false, 0, 0},
        {"the sphere round the end touches: fraction 1, contact pushed out by the radius", V_Vector(5, 5, 14),
         V_Vector(5, 5, 12.25f), 0.5f, true, 1.0f, kGroundHeight + 0.5f},
        {"a move through the ground: the fraction along z", V_Vector(5, 5, 16), V_Vector(5, 5, 4), 0.0f, true,
         (kGroundHeight - 16.0f) / (4.0f - 16.0f), kGroundHeight},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A new query for each case, so that no result of an earlier collision can pass for this
        // one's.
        Editor_EffectManager::CollisionQuery query;
        query.m_Start = c.start;
        query.m_End = c.end;
        query.m_Radius = c.radius;
        ASSERT_EQ(Editor_EffectManager::CollideCallback(query), c.hits);
        // On a miss the result fields are not looked at; the zeros in those rows of the table are
        // fillers.
        if (!c.hits)
            continue;
        EXPECT_NEAR(query.m_Fraction, c.fraction, 1e-4f);
        EXPECT_NEAR(query.m_Contact.z, c.contactZ, 1e-3f);
        EXPECT_NEAR(query.m_Normal.z, 1.0f, 1e-4f);
        EXPECT_NE(query.m_SurfaceCode, Editor_EffectManager::kWaterSurfaceCode);
    }
}

// A lake standing over the ground is met before the ground under it, and heights over it are taken from its surface.
TEST_F(EffectWorld, ALakeIsMetBeforeTheGroundUnderIt)
{
    V_Terrain& ground = GiveGround(V_TERRAIN_LAYER_TOP, kGroundSize, [](float, float) { return 2.0f; });
    // The water manager has to be up before a lake can get its water object; it is shut down again
    // at the end of the test.
    ASSERT_TRUE(V_WaterManager::Init(Editor_WaterManager::kNumLakes, V_WaterArchives(),
                                     Editor_WaterManager::WaterDepthCallback, Editor_WaterManager::WindCallback));
    // Lake 3 over the vertices of columns and rows 4 to 10, ringed by its shore, its water at 5.
    constexpr uint32_t kLakeID = 3;
    // The loops cover 9 by 9 vertices. The inner 7 by 7 are marked as the lake's interior, and the
    // remaining ring of 32 as its edge.
    for (uint32_t row = 3; row <= 11; ++row)
        for (uint32_t column = 3; column <= 11; ++column)
        {
            const bool inside = row >= 4 && row <= 10 && column >= 4 && column <= 10;
            uint32_t& flags = ground.GetVertex(row * ground.GetNumVertsAcross() + column)->m_ApplicationFlags;
            // The mask keeps bits 8 to 15 and clears the rest, so no earlier lake ID or state
            // outside those bits mixes with the new one. The shift binds tighter than the |, so
            // the ID is moved into place before it is joined.
            flags = (flags & 0xFF00u) | kLakeID << LAKE_ID_SHIFT | (inside ? LAKE_STATE_INTERIOR : LAKE_STATE_EDGE);
        }
    Editor_WaterManager& lakes = Doc().m_WaterManager;
    // The order matters: the lake is created under the ID painted on the vertices and given its
    // layer, then the lakes are read from the terrain, then the level is set, and the last rebuild
    // works with that level. The water object is checked only after that.
    Editor_Water* pLake = lakes.CreateLakeWithID(kLakeID);
    ASSERT_NE(pLake, nullptr);
    pLake->SetTerrainLayer(V_TERRAIN_LAYER_TOP);
    lakes.RebuildLakesFromTerrain(&Doc());
    pLake->m_WaterLevel = 5.0f;
    lakes.RebuildAllLakes();
    ASSERT_NE(pLake->GetWaterObject(), nullptr);

    Editor_EffectManager::CollisionQuery query;
    // A straight drop through the middle of the lake. Water at 5 is met after 10 of the 15 units;
    // the ground at 2 would have given 13/15.
    query.m_Start = V_Vector(7, 7, 15);
    query.m_End = V_Vector(7, 7, 0);
    EXPECT_TRUE(Editor_EffectManager::CollideCallback(query));
    EXPECT_EQ(query.m_SurfaceCode, Editor_EffectManager::kWaterSurfaceCode);
    EXPECT_NEAR(query.m_Contact.z, 5.0f, 1e-3f);
    EXPECT_NEAR(query.m_Fraction, 10.0f / 15.0f, 1e-4f);
    // Measured from the water: 15 - 1 - 5 - 0.01 = 8.99. Taken from the ground below it would be
    // 11.99.
    EXPECT_NEAR(Editor_EffectManager::HeightCallback(V_Vector(7, 7, 15), 1.0f, 0), 15.0f - 1.0f - 5.0f - 0.01f, 1e-3f);
    // Beside the lake the ground is met.
    query.m_Start = V_Vector(14, 14, 15);
    query.m_End = V_Vector(14, 14, 0);
    EXPECT_TRUE(Editor_EffectManager::CollideCallback(query));
    // The same query is used again and comes in with the water code from the drop above, so the
    // callback has to replace it.
    EXPECT_NE(query.m_SurfaceCode, Editor_EffectManager::kWaterSurfaceCode);
    EXPECT_NEAR(query.m_Contact.z, 2.0f, 1e-3f);

    // Lakes go first, while the water manager that was started before them is still up.
    lakes.FreeAllLakes();
    V_WaterManager::Shutdown();
}

TEST_F(EffectWorld, WindAndSunComeFromTheLevel)
{
    GiveGround(V_TERRAIN_LAYER_TOP, kGroundSize, [](float, float) { return 0.0f; });
    // The direction has length 5, not 1. The expected wind keeps its 3 to 4 ratio and has length
    // 0.5 at a speed of 10.
    Doc().m_LevelSystem.SetWindDirection(V_TERRAIN_LAYER_TOP, V_Vector(3, 4, 0), V_Vector(3, 4, 0));
    Doc().m_LevelSystem.SetWindSpeed(V_TERRAIN_LAYER_TOP, 10.0f);
    V_Vector wind;
    Editor_EffectManager::WindCallback(V_Vector(), wind, 0);
    EXPECT_NEAR(wind.x, 0.3f, 1e-5f);
    EXPECT_NEAR(wind.y, 0.4f, 1e-5f);
    EXPECT_EQ(wind.z, 0.0f);

    // The light stands 10 units straight up, and the direction handed to effects points the other
    // way, from the light downwards, at unit length.
    Doc().m_LightManager.GetGlobalLight(V_TERRAIN_LAYER_TOP)->SetPositionVector(V_Vector(0, 0, 10));
    V_Vector direction;
    // Starts as transparent black, so the white checked below can only have come from the
    // callback.
    V_Color color(0.0f, 0.0f, 0.0f, 0.0f);
    Editor_EffectManager::SunLightCallback(direction, color);
    EXPECT_NEAR(direction.z, -1.0f, 1e-5f);
    EXPECT_TRUE(color == V_COLOR_WHITE);
    EXPECT_FALSE(Editor_EffectManager::PointQueryCallback(V_Vector(1, 2, 3)));
}

TEST_F(EffectWorld, EffectsAreNamedWithTheFirstFreeNumberAndFiled)
{
    // Campfire 0 and Campfire 2 are taken.
    for (const char16_t* name : {u"Campfire 0", u"Campfire 2"})
        Doc().m_UsedNames.Add(V_String(name), false);
    Editor_Effect* pEffect = Effects().CreateEffect(kCampfireRow, 40);
    ASSERT_NE(pEffect, nullptr);
    // The gap between 0 and 2 is filled, rather than counting on to 3.
    EXPECT_EQ(NameOf(*pEffect), u"Campfire 1");
    EXPECT_EQ(Effects().FindItem(40), pEffect);
    EXPECT_NE(pEffect->GetEngineEffect(), nullptr);
    EXPECT_EQ(pEffect->m_EffectIndex, int32_t{kCampfireRow});
    EXPECT_EQ(pEffect->m_SecondEffectIndex, int32_t{kCampfireRow});

    // Both assertions are announced before the call that raises them. Row 9 is beyond the sample
    // rows, so the range check fails first, then the check for the row's data, and the caller gets
    // null.
    VorneTest::ExpectAssertion(u"effectIndex < m_NumEditorEffectDatas");
    VorneTest::ExpectAssertion(u"pEffectData");
    EXPECT_EQ(Effects().CreateEffect(9, 41), nullptr);
}

TEST_F(EffectWorld, EffectsKeepTwoUnitsApartOnTheirOwnLayer)
{
    GiveFlatGround();
    PlaceEffect(1, V_Vector(5, 5, 0));
    // The limit itself is allowed: 2.0 apart is free and 1.99 is not. Standing 1.5 straight above
    // is still too near, while the same spot on the other layer is free.
    const struct
    {
        const char* what;
        V_Vector position;
        uint32_t layer;
        bool valid;
    } cases[] = {
        {"2.0 apart", V_Vector(7, 5, 0), V_TERRAIN_LAYER_TOP, true},
        {"1.99 apart", V_Vector(6.99f, 5, 0), V_TERRAIN_LAYER_TOP, false},
        {"apart in height only", V_Vector(5, 5, 1.5f), V_TERRAIN_LAYER_TOP, false},
        {"on the other layer", V_Vector(5, 5, 0), V_TERRAIN_LAYER_BOTTOM, true},
    };
    for (const auto& c : cases)
    {
        // A bare candidate that is never filed with the manager. Its GUID differs from the placed
        // effect's 1, so the two count as different effects.
        Editor_Effect candidate;
        candidate.SetPlaceableType(PLACEABLE_OBJECT_TYPE_EFFECT);
        candidate.SetGUID(2);
        candidate.SetTerrainLayer(c.layer);
        candidate.Editor_Placeable::SetPosition(c.position);
        // The manager and the hub are asked the same question and must agree.
        EXPECT_EQ(Effects().IsPlacementFree(&candidate), c.valid) << c.what;
        EXPECT_EQ(Hub().IsPlacementFree(&candidate), c.valid) << c.what;
    }
    // The effect itself does not block where it stands.
    EXPECT_TRUE(Effects().IsPlacementFree(Effects().FindItem(1)));
}

TEST_F(EffectWorld, APreviewReplacesTheLastAndRowMinusOneLeavesNone)
{
    ASSERT_TRUE(Effects().CreateTempEffect(kFireworksRow));
    Editor_Effect* pFirst = Effects().GetTempEffect();
    ASSERT_NE(pFirst, nullptr);
    EXPECT_TRUE(pFirst->IsHighlighted());
    EXPECT_EQ(pFirst->GetGUID(), 0xFFFFFFFEu);
    ASSERT_NE(pFirst->GetActualEffect(), nullptr);
    EXPECT_TRUE(pFirst->GetActualEffect()->IsRunning());
    EXPECT_EQ(Effects().GetNumItems(), 0u) << "the preview is no placed item";

    // The preview is fetched afresh after this call, since pFirst belongs to the one being
    // replaced.
    ASSERT_TRUE(Effects().CreateTempEffect(kCampfireRow));
    EXPECT_EQ(Effects().GetTempEffect()->m_EffectIndex, int32_t{kCampfireRow});
    // V_MAX_ULONG is row -1 as an unsigned number. The call returns false, yet it still takes the
    // old preview away.
    EXPECT_FALSE(Effects().CreateTempEffect(V_MAX_ULONG));
    EXPECT_EQ(Effects().GetTempEffect(), nullptr);
    // Every engine effect went back.
    EXPECT_EQ(Doc().m_EffectManager.GetAllEffects().GetSize(), 0u);
}

TEST_F(EffectWorld, AnEffectWithoutLiveLightsCollectsNone)
{
    Editor_Effect* pEffect = Effects().CreateEffect(kCampfireRow, 3);
    ASSERT_NE(pEffect, nullptr);
    V_CopyList<V_Light*> lights;
    pEffect->CollectLights(lights);
    EXPECT_EQ(lights.GetSize(), 0u);
}

// The handle shows in the select sub-mode with effect handles on, in the colour of the effect's state, and not at all
// in the place sub-mode.
TEST_F(EffectWorld, TheHandleIsDrawnInTheSelectSubModeOnlyInItsStateColour)
{
    MakeNewLevel();
    // The height is read from the terrain, so the effect stands on the ground and the camera looks
    // straight at it.
    const V_Vector centre(32, 32, Doc().m_LevelSystem.GetTerrain(V_TERRAIN_LAYER_TOP)->GetHeightAt(32, 32));
    Editor_Effect* pEffect = PlaceEffect(5, centre);
    ASSERT_NE(pEffect, nullptr);
    Doc().m_EditMode = EDITMODE_OBJECTS;
    LookDownAt(centre, 6.0f);
    // Counts exact colour matches. The mask drops the top byte, so alpha plays no part in the
    // comparison.
    const auto countPixels = [](const DrawnFrame& frame, DWORD colour)
    {
        uint32_t count = 0;
        for (DWORD pixel : frame.pixels)
            count += (pixel & 0xFFFFFFu) == colour ? 1u : 0u;
        return count;
    };
    constexpr DWORD kYellow = 0xFFFF00u, kGrey = 0xBFBFBFu;
    // Whether a colour appears is compared, not how many pixels, so the handle's size on screen
    // does not matter. Both colours are checked in each case: a selected handle must show no grey
    // and a plain one no yellow.
    const struct
    {
        const char* name;
        uint32_t subMode;
        bool selected, handles;
        uint32_t yellow, grey; // 0: none, 1: some
    } cases[] = {
        {"effect_handle_selected", PLACEABLE_SELECT_SUBMODE, true, true, 1, 0},
        {"effect_handle_plain", PLACEABLE_SELECT_SUBMODE, false, true, 0, 1},
        {"effect_handle_placing", 1, true, true, 0, 0},
        {"effect_handle_hidden", PLACEABLE_SELECT_SUBMODE, true, false, 0, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Doc().m_PlaceSelectMode = c.subMode;
        Doc().m_ShowEffectHandles = c.handles;
        pEffect->SetSelected(c.selected);
        const DrawnFrame frame = DrawFrame(c.name, [&] { pEffect->Draw(); });
        EXPECT_EQ(countPixels(frame, kYellow) > 0, c.yellow == 1);
        EXPECT_EQ(countPixels(frame, kGrey) > 0, c.grey == 1);
    }
}
