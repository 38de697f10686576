/*
 * Checks the object sort against answers worked out the slow way. The fixture owns one sort and
 * its objects; Add sets an object's bounds before inserting it and uses its index in m_Objects as
 * id, so an id from a query leads straight back to the object. Ends turns those bounds into the
 * quantized units the sort compares in, and the brute-force references rest on it instead of on
 * the sort's linked lists. One test keeps changing a random scene between queries, while fixed
 * scenes pin down borders, capacity and early stopping.
 */
#include "V_Rasterizer/scene/V_ObjectSort.h"

#include "ScriptedMessageBoxes.h"
#include "V_Rasterizer/scene/V_SortableObject.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <set>
#include <vector>

namespace
{
// A sortable object in at most one sort, as the system's own sortable objects are.
class Sorted : public V_SortableObject
{
public:
    // The object must be in no sort when this is called, because the single handle is overwritten.
    // If the sort refuses, the handle stays invalid and m_pSort and m_ID are left alone.
    bool AddToSort(V_ObjectSort* pSort, uint32_t id) override
    {
        m_Handle = pSort->AddObject(id, this);
        if (m_Handle == V_OBJECT_SORT_INVALID_HANDLE)
            return false;
        m_pSort = pSort;
        m_ID = id;
        return true;
    }
    void RemoveFromSortAt(uint32_t) override { RemoveFromSort(m_pSort); }
    void RemoveFromSort(V_ObjectSort* pSort) override
    {
        // Being asked to leave a sort it is not in does nothing, which also covers
        // RemoveFromSortAt on an object in no sort, where m_pSort is null.
        if (pSort == nullptr || pSort != m_pSort)
            return;
        // The pointer and handle are cleared only after this call, so GetSortHandle still gives
        // the valid handle while the sort unlinks the object. m_ID is kept, and the random test
        // reuses it to insert the object again.
        pSort->RemoveObject(this);
        m_pSort = nullptr;
        m_Handle = V_OBJECT_SORT_INVALID_HANDLE;
    }
    uint16_t GetSortHandleAt(uint32_t) const override { return m_Handle; }
    uint16_t GetSortHandle(const V_ObjectSort* pSort) const override
    {
        return pSort == m_pSort ? m_Handle : V_OBJECT_SORT_INVALID_HANDLE;
    }
    uint32_t GetNumSorts() const override { return m_pSort != nullptr ? 1 : 0; }
    V_ObjectSort* GetSortAt(uint32_t) const override { return m_pSort; }

    uint32_t m_ID = 0;

private:
    V_ObjectSort* m_pSort = nullptr;
    uint16_t m_Handle = V_OBJECT_SORT_INVALID_HANDLE;
};

using IdSet = std::multiset<uint32_t>;

// Gathers ids into the set behind the user pointer. The set is a multiset, so an object reported
// twice by one query makes the comparison fail instead of vanishing as a duplicate.
bool Collect(uint32_t id, void* pUserData)
{
    static_cast<IdSet*>(pUserData)->insert(id);
    return true;
}

constexpr float kWidth = 300.0f;
constexpr float kHeight = 200.0f;

class SortFixture : public ::testing::Test
{
protected:
    void SetUp() override { m_Sort.Init(kWidth, kHeight, 5.0f, 512, 400); }

    void TearDown() override
    {
        // Takes the objects out while both they and the sort are alive. m_Objects is declared
        // after m_Sort and so is destroyed first; without this step the objects would be freed
        // while still registered.
        for (auto& object : m_Objects)
            object->RemoveFromAllSorts();
    }

    Sorted* Add(float x, float y, float hx, float hy)
    {
        auto object = std::make_unique<Sorted>();
        object->SetPosition(V_Vector(x, y, 0.0f));
        object->SetExtent(V_Vector(hx, hy, 1.0f));
        // The id is taken before the push, so the first object gets 0 and each id equals the
        // object's index.
        EXPECT_TRUE(object->AddToSort(&m_Sort, static_cast<uint32_t>(m_Objects.size())));
        m_Objects.push_back(std::move(object));
        // The pointer stays good as more objects are added, since the vector moves only the owning
        // pointers and not the objects.
        return m_Objects.back().get();
    }

    // The object's ends on one axis in quantized units, worked out from its own bounds.
    void Ends(const Sorted& object, int axis, uint16_t& low, uint16_t& high) const
    {
        V_Vector extent;
        object.GetScaledExtent(extent);
        const float centre = axis == 0 ? object.GetPosition().x : object.GetPosition().y;
        const float half = axis == 0 ? extent.x : extent.y;
        const float size = axis == 0 ? kWidth : kHeight;
        // Clamping before quantizing puts an object wholly off the map on its border: a centre of
        // -10 with half size 3 runs from -13 to -7, and both ends become 0. Such an object then
        // counts as zero-size on that axis.
        low = m_Sort.Quantize(std::clamp(centre - half, 0.0f, size));
        high = m_Sort.Quantize(std::clamp(centre + half, 0.0f, size));
    }

    IdSet AtPoint(float x, float y)
    {
        IdSet found;
        m_Sort.FindObjectsAtPoint(Collect, &found, x, y, false);
        return found;
    }

    IdSet InRegion(float x0, float y0, float x1, float y1)
    {
        IdSet found;
        m_Sort.FindObjectsInRegion(x0, y0, x1, y1, Collect, &found, false);
        return found;
    }

    // Expects the point on the map, since it is quantized without clamping. Objects currently out
    // of the sort are skipped, because they stay in m_Objects after removal.
    IdSet BruteAtPoint(float x, float y) const
    {
        IdSet expected;
        const uint16_t point[2] = {m_Sort.Quantize(x), m_Sort.Quantize(y)};
        for (const auto& object : m_Objects)
        {
            if (!object->IsInSort(&m_Sort))
                continue;
            bool holds = true;
            for (int axis = 0; axis < 2; ++axis)
            {
                uint16_t low, high;
                Ends(*object, axis, low, high);
                // The interval is open at the low end and closed at the high end. With ends 10 and
                // 20, point 10 misses and 20 hits. An object whose ends coincide would never match
                // that rule, so it is accepted when the point equals both.
                holds = holds && ((low < point[axis] && point[axis] <= high) || (low == high && high == point[axis]));
            }
            if (holds)
                expected.insert(object->m_ID);
        }
        return expected;
    }

    IdSet BruteInRegion(float x0, float y0, float x1, float y1) const
    {
        IdSet expected;
        // The corners may come in either order and lie off the map; taking minimum and maximum
        // first and clamping afterwards gives a valid range in both cases.
        const uint16_t from[2] = {m_Sort.Quantize(std::clamp(std::min(x0, x1), 0.0f, kWidth)),
                                  m_Sort.Quantize(std::clamp(std::min(y0, y1), 0.0f, kHeight))};
        const uint16_t to[2] = {m_Sort.Quantize(std::clamp(std::max(x0, x1), 0.0f, kWidth)),
                                m_Sort.Quantize(std::clamp(std::max(y0, y1), 0.0f, kHeight))};
        for (const auto& object : m_Objects)
        {
            if (!object->IsInSort(&m_Sort))
                continue;
            bool overlaps = true;
            for (int axis = 0; axis < 2; ++axis)
            {
                uint16_t low, high;
                Ends(*object, axis, low, high);
                // Both comparisons include equality, unlike the point rule, so ranges that merely
                // touch count as overlapping.
                overlaps = overlaps && low <= to[axis] && high >= from[axis];
            }
            if (overlaps)
                expected.insert(object->m_ID);
        }
        return expected;
    }

    // Both lists run in coordinate order between their first and last markers.
    void ExpectListsOrdered() const
    {
        for (int axis = 0; axis < 2; ++axis)
        {
            const V_ObjectSortNode* nodes = m_Sort.GetNodes(axis);
            const uint32_t first = m_Sort.GetFirstMarkerNode();
            const uint32_t markers = axis == 0 ? m_Sort.GetNumXMarkers() : m_Sort.GetNumYMarkers();
            EXPECT_EQ(nodes[first].m_Prev, 0xFFFF);
            uint32_t count = 0;
            uint32_t last = first;
            for (uint32_t n = first; n != 0xFFFF; n = nodes[n].m_Next, ++count)
            {
                if (n != first)
                {
                    // Equal coordinates may follow each other in either order; only a step
                    // downwards is an error.
                    EXPECT_LE(nodes[nodes[n].m_Prev].m_Coordinate, nodes[n].m_Coordinate);
                }
                last = n;
            }
            // The markers hold consecutive node indices, so the last one is first + markers - 1.
            // Ending there shows that no object's end is linked beyond the far border.
            EXPECT_EQ(last, first + markers - 1);
            // Each object in the sort has two nodes per axis, one for each end. With the fixture's
            // 61 x markers and 300 objects the walk must meet 661 nodes, so a lost node shows up
            // here even if the order is right.
            EXPECT_EQ(count, markers + 2 * m_Sort.GetNumObjects());
        }
    }

    V_ObjectSort m_Sort;
    std::vector<std::unique_ptr<Sorted>> m_Objects;
};
} // namespace

TEST(V_ObjectSort, InitRefusesIdentifiersAndSlotsPastTheLimits)
{
    V_ObjectSort sort;
    // The limits differ by one: an id may equal the maximum, but the number of slots must stay
    // below it. Each refused value is one above the largest accepted by the later Init call, 32766
    // for ids and 32765 for slots.
    VorneTest::ExpectAssertion(u"maxID <= V_OBJECT_SORT_VALID_ID_MAX");
    sort.Init(10.0f, 10.0f, 5.0f, 32767, 10);
    VorneTest::ExpectAssertion(u"maxSortable < V_OBJECT_SORT_VALID_ID_MAX");
    sort.Init(10.0f, 10.0f, 5.0f, 100, 32766);
    EXPECT_EQ(sort.GetQuantum(), 0.0f) << "refused";
    sort.Init(1.0f, 1.0f, 5.0f, 32766, 32765);
    EXPECT_GT(sort.GetQuantum(), 0.0f);
    EXPECT_EQ(sort.GetNumXMarkers(), 2u) << "a map narrower than the spacing still has two markers";
    sort.Init(100.0f, 12.0f, 5.0f, 10, 10);
    // 100 / 5 gives 20 intervals and so 21 markers. A height of 12 holds two whole intervals,
    // which gives 3.
    EXPECT_EQ(sort.GetNumXMarkers(), 21u);
    EXPECT_EQ(sort.GetNumYMarkers(), 3u);
}

// The fixed seed makes a failure repeatable with the same build. Positions reach 10 units past the
// map on every side, so border clamping is exercised along with ordinary moves.
TEST_F(SortFixture, RandomScenesMatchABruteForceReference)
{
    std::mt19937 random(77);
    std::uniform_real_distribution<float> x(-10.0f, kWidth + 10.0f);
    std::uniform_real_distribution<float> y(-10.0f, kHeight + 10.0f);
    std::uniform_real_distribution<float> half(0.0f, 8.0f);
    for (int i = 0; i < 300; ++i)
        Add(x(random), y(random), i % 25 == 0 ? 0.0f : half(random), half(random));

    for (int round = 0; round < 60; ++round)
    {
        SCOPED_TRACE(round);
        // Twenty changes run each of the four cases five times per round. Moves and resizes may
        // also hit an object that is out of the sort, whose new bounds must then count when it is
        // inserted again.
        for (int change = 0; change < 20; ++change)
        {
            Sorted& object = *m_Objects[random() % m_Objects.size()];
            V_Vector position = object.GetPosition();
            switch (change % 4)
            {
            case 0: // a small step, walked from the node's place
                position.x += 1.0f;
                position.y -= 0.5f;
                object.SetPosition(position);
                break;
            case 1: // a jump, inserted again from the markers
                object.SetPosition(V_Vector(x(random), y(random), 0.0f));
                break;
            case 2:
                object.SetExtent(V_Vector(half(random), half(random), 1.0f));
                break;
            default:
                if (object.IsInSort(&m_Sort))
                    object.RemoveFromSort(&m_Sort);
                else
                    object.AddToSort(&m_Sort, object.m_ID);
                break;
            }
        }
        ExpectListsOrdered();
        for (int query = 0; query < 20; ++query)
        {
            // Points are clamped because the reference does not handle positions off the map; the
            // rectangles below are left unclamped because it does.
            const float px = std::clamp(x(random), 0.0f, kWidth);
            const float py = std::clamp(y(random), 0.0f, kHeight);
            EXPECT_EQ(AtPoint(px, py), BruteAtPoint(px, py)) << px << ", " << py;
            const float x0 = x(random);
            const float y0 = y(random);
            // Every third rectangle is only half a unit wide and high, so small regions are tested
            // as well as large ones.
            const float x1 = query % 3 == 0 ? x0 + 0.5f : x(random);
            const float y1 = query % 3 == 0 ? y0 + 0.5f : y(random);
            EXPECT_EQ(InRegion(x0, y0, x1, y1), BruteInRegion(x0, y0, x1, y1));
        }
    }
}

TEST_F(SortFixture, PointQueriesAtTheQuantizedEnds)
{
    const Sorted* pObject = Add(100.0f, 100.0f, 10.0f, 10.0f);
    float xLow, xHigh, yLow, yHigh;
    // The ends are read back from the sort instead of being taken as 90 and 110, because
    // quantizing may shift them and the queries below must fall exactly on the stored values.
    m_Sort.GetObjectExtent(pObject, xLow, xHigh, yLow, yHigh);
    EXPECT_NEAR(xLow, 90.0f, m_Sort.GetQuantum());
    EXPECT_EQ(AtPoint(xHigh, 100.0f), IdSet{0}) << "the high end holds the point";
    EXPECT_EQ(AtPoint(xLow, 100.0f), IdSet{}) << "the low end does not";
    EXPECT_EQ(InRegion(0.0f, 0.0f, xLow, yLow), IdSet{0}) << "a rectangle touching a corner finds it";
    EXPECT_EQ(AtPoint(-1.0f, 100.0f), IdSet{}) << "off the map";

    // A zero-size object is found at its own point, and only there.
    Add(50.0f, 50.0f, 0.0f, 0.0f);
    Add(48.0f, 50.0f, 0.0f, 0.0f);
    EXPECT_EQ(AtPoint(50.0f, 50.0f), IdSet{1});
    EXPECT_EQ(AtPoint(48.0f, 50.0f), IdSet{2});
}

TEST_F(SortFixture, CornerObjectsLinkAfterTheFirstMarkers)
{
    // The low ends lie at -2 and are clamped to 0, the same coordinate as the first marker. The
    // marker must still come first in the list.
    const Sorted* pObject = Add(0.0f, 0.0f, 2.0f, 2.0f);
    const uint16_t handle = pObject->GetSortHandle(&m_Sort);
    for (int axis = 0; axis < 2; ++axis)
    {
        const V_ObjectSortNode* nodes = m_Sort.GetNodes(axis);
        EXPECT_EQ(nodes[handle].m_Prev, m_Sort.GetFirstMarkerNode());
        EXPECT_EQ(nodes[handle].m_Coordinate, 0u);
    }
    ExpectListsOrdered();
    EXPECT_EQ(AtPoint(1.0f, 1.0f), IdSet{0});
    // A zero-size object there puts both its ends right after the first markers.
    Add(0.0f, 0.0f, 0.0f, 0.0f);
    ExpectListsOrdered();
    // Object 0 is not found here: its low end is 0, and 0 < 0 fails. Object 1 has both ends at 0
    // and matches by the zero-size rule.
    EXPECT_EQ(AtPoint(0.0f, 0.0f), IdSet{1});
}

TEST(V_ObjectSort, FullSortRefusesAndTheLargestSizeNeverShrinks)
{
    V_ObjectSort small;
    small.Init(50.0f, 50.0f, 5.0f, 10, 2);
    Sorted a, b, c;
    a.SetExtent(V_Vector(5.0f, 1.0f, 0.0f));
    EXPECT_TRUE(a.AddToSort(&small, 0));
    EXPECT_TRUE(b.AddToSort(&small, 1));
    EXPECT_FALSE(c.AddToSort(&small, 2));
    EXPECT_EQ(small.GetNumObjects(), 2u);
    // A half size of 5 makes the object 10 wide, and the stored maximum is slightly larger. It
    // must stay the same after the object that set it has gone.
    EXPECT_FLOAT_EQ(small.GetMaxObjectSizeX(), 10.01f);
    a.RemoveFromSort(&small);
    EXPECT_FLOAT_EQ(small.GetMaxObjectSizeX(), 10.01f);
    EXPECT_TRUE(c.AddToSort(&small, 2)) << "a freed slot is taken again";
    b.RemoveFromSort(&small);
    c.RemoveFromSort(&small);
}

TEST_F(SortFixture, StopFlagEndsTheQueryAtTheFirstRefusal)
{
    for (int i = 0; i < 5; ++i)
        Add(20.0f, 20.0f, 3.0f, 3.0f);
    int calls = 0;
    // The callback counts through the user pointer and always refuses, so the count shows whether
    // the query went on after a refusal.
    auto refuse = [](uint32_t, void* pCalls)
    {
        ++*static_cast<int*>(pCalls);
        return false;
    };
    m_Sort.FindObjectsAtPoint(refuse, &calls, 20.0f, 20.0f, true);
    EXPECT_EQ(calls, 1);
    calls = 0;
    m_Sort.FindObjectsInRegion(0.0f, 0.0f, 50.0f, 50.0f, refuse, &calls, false);
    EXPECT_EQ(calls, 5) << "without the flag a refusal goes on";
}

TEST_F(SortFixture, NearestSearchMatchesTheClosestExtent)
{
    std::mt19937 random(5);
    std::uniform_real_distribution<float> x(0.0f, kWidth);
    std::uniform_real_distribution<float> y(0.0f, kHeight);
    std::uniform_real_distribution<float> half(0.0f, 4.0f);
    for (int i = 0; i < 120; ++i)
        Add(x(random), y(random), half(random), half(random));
    // Squared gap between two boxes in quantized units, with 0 on an axis where they overlap. For
    // a point at 50 and ends at 60 and 70 the gap is 10. The sum needs 64 bits: 65535 squared,
    // taken twice, exceeds 32 bits.
    auto distanceSq = [&](const Sorted& object, const uint16_t from[2], const uint16_t to[2])
    {
        uint64_t total = 0;
        for (int axis = 0; axis < 2; ++axis)
        {
            uint16_t low, high;
            Ends(object, axis, low, high);
            const uint64_t gap = high < from[axis] ? from[axis] - high : (low > to[axis] ? low - to[axis] : 0);
            total += gap * gap;
        }
        return total;
    };
    for (int query = 0; query < 50; ++query)
    {
        const float px = x(random);
        const float py = y(random);
        const uint16_t point[2] = {m_Sort.Quantize(px), m_Sort.Quantize(py)};
        uint64_t best = UINT64_MAX;
        for (const auto& object : m_Objects)
            best = std::min(best, distanceSq(*object, point, point));
        float distance = 0.0f;
        const uint32_t found = m_Sort.FindNearestObject(nullptr, nullptr, px, py, &distance);
        ASSERT_LT(found, m_Objects.size());
        // Distances are compared instead of ids, since several objects can be equally near and any
        // of them is a right answer.
        EXPECT_EQ(distanceSq(*m_Objects[found], point, point), best);
        // The squared distance is in quantized units, so its root is multiplied by the quantum to
        // get map units.
        EXPECT_NEAR(distance, std::sqrt(static_cast<float>(best)) * m_Sort.GetQuantum(), 1e-3f);

        // From an object: itself excluded, and only objects the filter lets through.
        Sorted& from = *m_Objects[query];
        uint16_t low[2], high[2];
        Ends(from, 0, low[0], high[0]);
        Ends(from, 1, low[1], high[1]);
        auto evenOnly = [](uint32_t id, void*) { return id % 2 == 0; };
        uint64_t bestEven = UINT64_MAX;
        for (const auto& object : m_Objects)
            if (object.get() != &from && object->m_ID % 2 == 0)
                bestEven = std::min(bestEven, distanceSq(*object, low, high));
        // The exclusion of the object itself is really tested when its id is even; an odd one
        // would be dropped by the filter anyway.
        const uint32_t nearest = m_Sort.FindNearestToObject(&from, evenOnly, nullptr);
        ASSERT_LT(nearest, m_Objects.size());
        EXPECT_NE(nearest, from.m_ID);
        EXPECT_EQ(nearest % 2, 0u);
        EXPECT_EQ(distanceSq(*m_Objects[nearest], low, high), bestEven);
    }
}
