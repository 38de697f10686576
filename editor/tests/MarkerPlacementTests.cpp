// Where a marker of a limited type may go: the search in rings of terrain vertices round the cursor for water of
// the type's depth, dry land or passable ground free of other markers, walkable meshes over the ground, and the
// check of a dragged marker's new place.

#include "PlacedItemsFixture.h"

#include "editor/lakes/Editor_Water.h"
#include "editor/lakes/Editor_WaterManager.h"
#include "editor/markup/Editor_MarkerManager.h"
#include "game/pathing/PassabilityMap.h"

#include <algorithm>
#include <functional>
#include <vector>

using namespace MedTest;

namespace
{
constexpr float kWaterLevel = 5.0f;
constexpr uint32_t kLimitedType = 1;

enum class Limit
{
    None,
    Water,
    Land,
    Passable,
};

// Every candidate a search offered, for the tests of the rings' shape.
std::vector<V_Vector> g_OfferedCandidates;

void RecordCandidate(Editor_Terrain*, const V_Vector& candidate, MarkerPlacementQuery&, Editor_MarkerManager*)
{
    g_OfferedCandidates.push_back(candidate);
}

class MarkerPlacement : public PlacedItemsFixture
{
protected:
    void TearDown() override
    {
        if (m_Doc)
            m_Doc->m_WaterManager.FreeAllLakes();
        PlacedItemsFixture::TearDown();
    }

    Editor_MarkerManager& Markers() { return Doc().m_MarkerManager; }

    // The type placed next gets the limit (the sample types carry other ones).
    void UseType(Limit limit, float minDepth = 0.0f, float maxDepth = 0.0f)
    {
        auto& type = const_cast<EditorMarkerTypeData&>(*Markers().GetMarkerTypeData(kLimitedType));
        type.m_LimitToWater = limit == Limit::Water;
        type.m_LimitToLand = limit == Limit::Land;
        type.m_LimitToPassableTerrain = limit == Limit::Passable;
        type.m_MinWaterDepth = minDepth;
        type.m_MaxWaterDepth = maxDepth;
        Markers().m_CurrentMarkerType = kLimitedType;
    }

    // Ground of tiles x tiles at the fixture's height but where the function gives one.
    V_Terrain& Ground(float tiles, const std::function<float(uint32_t, uint32_t)>& height = nullptr)
    {
        return GiveGround(V_TERRAIN_LAYER_TOP, tiles,
                          [height](float x, float y) {
                              return height ? height(static_cast<uint32_t>(x), static_cast<uint32_t>(y))
                                            : kMarkupGround;
                          });
    }

    // A lake with its surface at kWaterLevel over the vertices the function names.
    void Lake(V_Terrain& ground, const std::function<bool(uint32_t, uint32_t)>& wet)
    {
        Editor_Water* pLake = Doc().m_WaterManager.CreateLake();
        ASSERT_NE(pLake, nullptr);
        pLake->SetTerrainLayer(V_TERRAIN_LAYER_TOP);
        pLake->m_WaterLevel = kWaterLevel;
        const uint32_t across = ground.GetNumVertsAcross();
        for (uint32_t row = 0; row < ground.GetNumVertsDeep(); ++row)
            for (uint32_t column = 0; column < across; ++column)
                if (wet(column, row))
                {
                    V_TerrainVertex* pVertex = ground.GetVertex(row * across + column);
                    pVertex->m_ApplicationFlags =
                        (pVertex->m_ApplicationFlags & 0xFFFFu) | (pLake->GetLakeID() << LAKE_ID_SHIFT);
                }
    }

    // The preview for the cursor on the ground at (x, y), looked at from straight above.
    void Preview(float x, float y, float groundZ = kMarkupGround)
    {
        const V_Vector cursor(x, y, groundZ);
        Markers().UpdatePlacementPreview(cursor, V_Vector(x, y, groundZ + 50.0f), V_Vector(0.0f, 0.0f, -1.0f));
    }

    void ExpectPreviewAt(const V_Vector& expected)
    {
        ASSERT_TRUE(Markers().IsPreviewValid());
        const V_Vector& at = Markers().GetPreviewPosition();
        EXPECT_FLOAT_EQ(at.x, expected.x);
        EXPECT_FLOAT_EQ(at.y, expected.y);
        EXPECT_NEAR(at.z, expected.z, 1e-3f);
    }
};
} // namespace

TEST_F(MarkerPlacement, AWaterTypeTakesTheNearestVertexOfItsDepthAtTheWaterLevel)
{
    // Depths by vertex of the cursor's tile (4, 4) and a ring further out; every vertex of the ground is in the lake
    // and 3 deep where the case says nothing else.
    struct Depth
    {
        uint32_t column, row;
        float depth;
    };
    const struct
    {
        const char* name;
        float minDepth, maxDepth;
        std::vector<Depth> depths;
        bool found;
        uint32_t column, row;
    } cases[] = {
        {"3 deep in 2 to 5: the corner nearest the cursor", 2.0f, 5.0f, {}, true, 4, 4},
        {"exactly the minimum is too shallow, exactly the maximum is deep enough",
         3.0f,
         5.0f,
         {{5, 4, 5.0f}},
         true,
         5,
         4},
        {"deeper than the maximum is refused", 2.0f, 5.0f, {{4, 4, 5.5f}, {4, 5, 5.5f}}, true, 5, 4},
        {"nothing deep enough anywhere", 3.0f, 9.0f, {}, false, 0, 0},
        {"a later ring when the first has none", 3.5f, 9.0f, {{3, 6, 4.0f}, {7, 7, 4.0f}}, true, 3, 6},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        V_Terrain& ground = Ground(16.0f,
                                   [&c](uint32_t column, uint32_t row)
                                   {
                                       for (const Depth& d : c.depths)
                                           if (d.column == column && d.row == row)
                                               return kWaterLevel - d.depth;
                                       return kWaterLevel - 3.0f;
                                   });
        Lake(ground, [](uint32_t, uint32_t) { return true; });
        UseType(Limit::Water, c.minDepth, c.maxDepth);
        Preview(4.3f, 4.4f);
        if (c.found)
            ExpectPreviewAt(V_Vector(static_cast<float>(c.column), static_cast<float>(c.row), kWaterLevel));
        else
            EXPECT_FALSE(Markers().IsPreviewValid());
        Doc().m_WaterManager.FreeAllLakes();
        ReleaseGround();
    }
}

TEST_F(MarkerPlacement, ALandTypeLeavesALakeForTheFirstRingWithADryVertex)
{
    // The cursor's tile is all wet; of the next ring only (6, 6) is dry, and (2, 4) of the ring after, though
    // nearer to the cursor, is not looked at.
    V_Terrain& ground = Ground(16.0f);
    Lake(ground, [](uint32_t column, uint32_t row)
         { return column < 10 && row < 10 && !(column == 6 && row == 6) && !(column == 2 && row == 4); });
    UseType(Limit::Land);
    Preview(4.05f, 4.5f);
    ExpectPreviewAt(V_Vector(6.0f, 6.0f, kMarkupGround));
    // On dry land the cursor's own tile.
    Preview(12.2f, 12.1f);
    ExpectPreviewAt(V_Vector(12.0f, 12.0f, kMarkupGround));
    // A marker dragged into the lake may not stay; on the dry vertex it may, and water types only in water.
    Editor_Marker* pMarker = Markers().CreateMarker(kLimitedType, Doc().TakeNextGUID());
    ASSERT_NE(pMarker, nullptr);
    pMarker->SetTerrainLayer(V_TERRAIN_LAYER_TOP);
    const struct
    {
        Limit limit;
        V_Vector at;
        bool allowed;
    } checks[] = {
        {Limit::Land, V_Vector(4.0f, 4.0f, 0.0f), false},    {Limit::Land, V_Vector(6.0f, 6.0f, 0.0f), true},
        {Limit::Land, V_Vector(12.0f, 12.0f, 0.0f), true},   {Limit::Water, V_Vector(4.0f, 4.0f, 0.0f), true},
        {Limit::Water, V_Vector(12.0f, 12.0f, 0.0f), false}, {Limit::None, V_Vector(4.0f, 4.0f, 0.0f), true},
        {Limit::Passable, V_Vector(4.0f, 4.0f, 0.0f), true},
    };
    for (const auto& check : checks)
    {
        UseType(check.limit, 0.5f, 10.0f);
        pMarker->SetPosition(check.at);
        // The marker standing there does not count against itself.
        EXPECT_EQ(Markers().CheckMarkerPosition(pMarker, check.at), check.allowed)
            << static_cast<int>(check.limit) << " at " << check.at.x;
    }
}

TEST_F(MarkerPlacement, OtherMarkersAndImpassableTilesPushTheSearchOnward)
{
    V_Terrain& ground = Ground(16.0f);
    (void)ground;
    Editor_Marker* pOther = Markers().CreateMarker(0, Doc().TakeNextGUID());
    ASSERT_NE(pOther, nullptr);
    pOther->SetPosition(V_Vector(4.5f, 4.5f, kMarkupGround));
    // All four corners of the cursor's tile are within half a unit of the marker in its centre.
    UseType(Limit::Passable);
    Preview(4.6f, 4.45f);
    ExpectPreviewAt(V_Vector(6.0f, 4.0f, kMarkupGround));
    // A type without limits stays at the cursor, on the marker.
    UseType(Limit::None);
    Preview(4.6f, 4.45f);
    ExpectPreviewAt(V_Vector(4.6f, 4.45f, kMarkupGround));
    EXPECT_FLOAT_EQ(Markers().GetPreviewCursorPoint().y, 4.45f);

    // An impassable tile refuses its lower-left vertex to a passable type.
    Markers().DeleteMarker(pOther);
    PassabilityMap* pPassMap = Doc().m_LevelSystem.GetPassMap(V_TERRAIN_LAYER_TOP, 0);
    ASSERT_NE(pPassMap, nullptr);
    UseType(Limit::Passable);
    Preview(4.3f, 4.4f);
    ExpectPreviewAt(V_Vector(4.0f, 4.0f, kMarkupGround));
    pPassMap->SetImpassable(4, 4);
    Preview(4.3f, 4.4f);
    ExpectPreviewAt(V_Vector(4.0f, 5.0f, kMarkupGround));
    Editor_Marker* pMarker = Markers().CreateMarker(kLimitedType, Doc().TakeNextGUID());
    ASSERT_NE(pMarker, nullptr);
    pMarker->SetTerrainLayer(V_TERRAIN_LAYER_TOP);
    EXPECT_FALSE(Markers().CheckMarkerPosition(pMarker, V_Vector(4.2f, 4.2f, 0.0f)));
    EXPECT_TRUE(Markers().CheckMarkerPosition(pMarker, V_Vector(5.2f, 4.2f, 0.0f)));
}

TEST_F(MarkerPlacement, ARoofIsLandForLandTypesButABridgeIsNoWaterForWaterTypes)
{
    V_Terrain& ground = Ground(16.0f, [](uint32_t, uint32_t) { return 1.0f; });
    const float deckHeight = 4.0f;
    Editor_Object* pDeck =
        PlaceObject(PLACEABLE_OBJECT_TYPE_OBJECT, kDeckRow, Doc().TakeNextGUID(), V_Vector(8.0f, 8.0f, deckHeight));
    ASSERT_NE(pDeck->GetWalkableMesh(), nullptr);
    Lake(ground, [](uint32_t, uint32_t) { return true; });
    const struct
    {
        Limit limit;
        V_Vector expected;
    } cases[] = {
        {Limit::Land, V_Vector(8.2f, 8.3f, deckHeight)},
        {Limit::Passable, V_Vector(8.2f, 8.3f, deckHeight)},
        // Under the bridge, the lake's vertex nearest the cursor.
        {Limit::Water, V_Vector(8.0f, 8.0f, kWaterLevel)},
        {Limit::None, V_Vector(8.2f, 8.3f, deckHeight)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(static_cast<int>(c.limit));
        UseType(c.limit, 1.0f, 10.0f);
        Preview(8.2f, 8.3f, 1.0f);
        ExpectPreviewAt(c.expected);
    }
    // Without a mesh over it a land type finds no dry ground in the lake.
    UseType(Limit::Land);
    Preview(2.2f, 2.3f, 1.0f);
    EXPECT_FALSE(Markers().IsPreviewValid());
}

TEST_F(MarkerPlacement, RingsGrowOnlyWhereTheGroundGoesOn)
{
    const struct
    {
        const char* name;
        float tiles, x, y;
        float lowest, highest; // of the candidates' coordinates
        size_t offered;
    } cases[] = {
        // From the corner (0, 0) rings 0 to 1, 0 to 2, ... 0 to 15; the next would reach every border.
        {"the corner", 16.0f, 0.2f, 0.3f, 0.0f, 15.0f, 0},
        // Rings 1 to 2 and 0 to 3; 0 to 4 reaches every border and is not tested, so x = 4 and y = 4 never are.
        {"four by four", 4.0f, 1.5f, 1.5f, 0.0f, 3.0f, 8 + 16},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Ground(c.tiles);
        g_OfferedCandidates.clear();
        MarkerPlacementQuery query;
        query.m_CursorPoint = V_Vector(c.x, c.y, 0.0f);
        EXPECT_FALSE(Markers().FindValidPosition(query.m_CursorPoint, RecordCandidate, query));
        ASSERT_FALSE(g_OfferedCandidates.empty());
        float lowest = 1e9f, highest = -1e9f;
        for (const V_Vector& p : g_OfferedCandidates)
        {
            lowest = std::min({lowest, p.x, p.y});
            highest = std::max({highest, p.x, p.y});
        }
        EXPECT_EQ(lowest, c.lowest);
        EXPECT_EQ(highest, c.highest);
        if (c.offered != 0)
            EXPECT_EQ(g_OfferedCandidates.size(), c.offered);
        ReleaseGround();
    }

    // On the four by four ground the only dry vertices are on the far borders: the land search finds nothing.
    V_Terrain& ground = Ground(4.0f);
    Lake(ground, [](uint32_t column, uint32_t row) { return column < 4 && row < 4; });
    UseType(Limit::Land);
    Preview(1.5f, 1.5f);
    EXPECT_FALSE(Markers().IsPreviewValid());
}
