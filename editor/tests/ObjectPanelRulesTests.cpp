// The object panel's rules that need no window: random turn and size of the item about to be placed, the
// model-variant up-down's step, and a kind's part of the "Available objects" tree.

#include "editor/objects/ObjectPanelRules.h"

#include "V_Standard/math/V_Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace
{
constexpr int kDraws = 2000;

EditorObjectData TypeWithRotation(float x, float y, float z, bool snaps)
{
    EditorObjectData type;
    type.m_RandomRotation[0] = x;
    type.m_RandomRotation[1] = y;
    type.m_RandomRotation[2] = z;
    type.m_SnapsToGrid = snaps;
    return type;
}

std::string Narrow(const V_String& text)
{
    std::string narrow;
    for (uint32_t i = 0; i < text.GetSize(); ++i)
        narrow += static_cast<char>(text.GetBuffer()[i]);
    return narrow;
}

// "Name(child,child)" with a '*' after a type item.
std::string Render(const ObjectPanelRules::AvailableItem& item)
{
    std::string text = Narrow(item.m_Name) + (item.m_TypeRow >= 0 ? "*" + std::to_string(item.m_TypeRow) : "");
    if (item.m_Children.empty())
        return text;
    text += "(";
    for (size_t i = 0; i < item.m_Children.size(); ++i)
        text += (i ? "," : "") + Render(item.m_Children[i]);
    return text + ")";
}
} // namespace

TEST(ObjectPanelRules, RandomRotationDrawsWithinEachAxisRange)
{
    const struct
    {
        const char* what;
        EditorObjectData type;
        float limit[3];
    } cases[] = {
        {"no ranges", TypeWithRotation(0, 0, 0, false), {0, 0, 0}},
        {"z 30, x 10", TypeWithRotation(10, 0, 30, false), {10, 0, 30}},
        {"z above a half turn", TypeWithRotation(0, 5, 200, false), {0, 5, 180}},
        {"negative range", TypeWithRotation(-20, 0, 0, false), {0, 0, 0}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        V_Random random;
        random.Seed(7);
        float widest[3] = {};
        for (int draw = 0; draw < kDraws; ++draw)
        {
            const V_Vector angles = ObjectPanelRules::RandomRotation(c.type, random);
            const float values[3] = {angles.x, angles.y, angles.z};
            for (int axis = 0; axis < 3; ++axis)
            {
                EXPECT_LE(std::fabs(values[axis]), c.limit[axis]);
                widest[axis] = std::max(widest[axis], std::fabs(values[axis]));
            }
        }
        // The draws reach out to the range's ends.
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_GE(widest[axis], 0.95f * c.limit[axis]) << "axis " << axis;
    }
}

TEST(ObjectPanelRules, SnappedRotationIsAQuarterTurnWithTiesTowardsZero)
{
    const struct
    {
        float z;
        float snapped;
    } cases[] = {
        {-180, -180}, {-135.01f, -180}, {-135, -90}, {-90, -90}, {-45.01f, -90}, {-45, 0}, {0, 0},
        {45, 0},      {45.01f, 90},     {135, 90},   {135.01f, 180}, {180, 180},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ObjectPanelRules::SnapRotationZ(c.z), c.snapped) << c.z;

    V_Random random;
    random.Seed(3);
    std::set<float> seen;
    const EditorObjectData type = TypeWithRotation(0, 0, 200, true);
    for (int draw = 0; draw < kDraws; ++draw)
        seen.insert(ObjectPanelRules::RandomRotation(type, random).z);
    EXPECT_EQ(seen, (std::set<float>{-180, -90, 0, 90, 180}));
}

TEST(ObjectPanelRules, RandomScaleKeepsTheRatioOrDrawsEachAxis)
{
    EditorObjectData type;
    type.m_RandomScaleDown[0] = 0.5f;
    type.m_RandomScaleDown[1] = 0.8f;
    type.m_RandomScaleDown[2] = 0.6f;
    type.m_RandomScaleUp[0] = 2.0f;
    type.m_RandomScaleUp[1] = 1.2f;
    type.m_RandomScaleUp[2] = 1.5f;
    V_Random random;
    random.Seed(11);

    type.m_KeepsRatio = true;
    for (int draw = 0; draw < kDraws; ++draw)
    {
        const V_Vector scale = ObjectPanelRules::RandomScale(type, random);
        ASSERT_EQ(scale.x, scale.y);
        ASSERT_EQ(scale.x, scale.z);
        // The largest lower and the smallest upper bound.
        EXPECT_GE(scale.x, 0.8f);
        EXPECT_LE(scale.x, 1.2f);
    }

    type.m_KeepsRatio = false;
    bool differ = false;
    for (int draw = 0; draw < kDraws; ++draw)
    {
        const V_Vector scale = ObjectPanelRules::RandomScale(type, random);
        const float values[3] = {scale.x, scale.y, scale.z};
        for (int axis = 0; axis < 3; ++axis)
        {
            EXPECT_GE(values[axis], type.m_RandomScaleDown[axis]);
            EXPECT_LE(values[axis], type.m_RandomScaleUp[axis]);
        }
        differ = differ || scale.x != scale.y;
    }
    EXPECT_TRUE(differ);
}

// The up-down proposes its position minus the delta; variants stay within 1..n, and a step at the limit the
// position is at already changes (and reloads) nothing.
TEST(ObjectPanelRules, VariantStepStaysWithinTheVariants)
{
    const struct
    {
        int32_t position, delta, count;
        bool changed;
        int32_t variant;
    } cases[] = {
        {2, 1, 3, true, 1},   {1, -1, 3, true, 2},  {2, -1, 3, true, 3},      {1, 1, 3, false, 0},
        {3, -1, 3, false, 0}, {2, 0, 3, false, 0},  {2, -5, 3, true, 3},      {3, 7, 3, true, 1},
        {1, -1, 1, false, 0}, {1, 1, 0, false, 0},  {INT32_MIN + 1, INT32_MAX, 3, true, 1},
    };
    for (const auto& c : cases)
    {
        const ObjectPanelRules::VariantStep step =
            ObjectPanelRules::StepModelVariant(c.position, c.delta, c.count);
        EXPECT_EQ(step.changed, c.changed) << c.position << " " << c.delta << " " << c.count;
        if (c.changed)
        {
            EXPECT_EQ(step.variant, c.variant) << c.position << " " << c.delta << " " << c.count;
        }
    }
}

// The lock box shows a selection's common state; a selection of locked and unlocked items shows neither.
TEST(ObjectPanelRules, LockBoxShowsTheSelectionsCommonState)
{
    using LockBox = ObjectPanelRules::LockBox;
    const struct
    {
        uint32_t selected, locked;
        LockBox box;
    } cases[] = {
        {0, 0, LockBox::Unchecked}, {1, 0, LockBox::Unchecked}, {1, 1, LockBox::Checked},
        {3, 3, LockBox::Checked},   {3, 1, LockBox::Mixed},     {3, 2, LockBox::Mixed},
        {3, 0, LockBox::Unchecked},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ObjectPanelRules::LockBoxState(c.selected, c.locked), c.box) << c.selected << " " << c.locked;
}

// Loaded hierarchy rows sit under their loaded parents, type rows under the row of their hierarchy position, each
// level sorted by name with letter case aside. A row whose parent chain never reaches a top-level row (a parent
// out of the table, not loaded, or a loop) gets no item, and a type row without a place goes under the root.
TEST(ObjectPanelRules, AvailableTreeFollowsTheHierarchy)
{
    const auto hierarchyRow = [](const char16_t* name, int32_t parent, bool present = true)
    {
        EditorObjectHierarchyData row;
        row.m_Name = name;
        row.m_Parent = parent;
        row.m_IsPresent = present;
        return row;
    };
    const std::vector<EditorObjectHierarchyData> hierarchy = {
        hierarchyRow(u"Trees", -1),       // 0
        hierarchyRow(u"pines", 0),        // 1
        hierarchyRow(u"Rocks", -1),       // 2
        hierarchyRow(u"Orphan", 40),      // 3
        hierarchyRow(u"Loop A", 5),       // 4
        hierarchyRow(u"Loop B", 4),       // 5
        hierarchyRow(u"Absent", -1, false), // 6
        hierarchyRow(u"Under Absent", 6), // 7
        hierarchyRow(u"Oaks", 0),         // 8
    };
    const auto typeRow = [](const char16_t* name, int32_t position, bool present = true)
    {
        EditorObjectData row;
        row.m_Name = name;
        row.m_HierarchyPosition = position;
        row.m_IsPresent = present;
        return row;
    };
    const std::vector<EditorObjectData> types = {
        typeRow(u"Fir", 1),     typeRow(u"boulder", 2), typeRow(u"Lost", 3),   typeRow(u"Gone", 0, false),
        typeRow(u"Apple", 0),   typeRow(u"Nowhere", -1), typeRow(u"Looped", 4), typeRow(u"Far", 99),
    };
    const ObjectPanelRules::AvailableItem root =
        ObjectPanelRules::BuildKindTree(V_String(u"Objects"), hierarchy, types);
    EXPECT_EQ(Render(root), "Objects(Far*7,Looped*6,Lost*2,Nowhere*5,Rocks(boulder*1),"
                            "Trees(Apple*4,Oaks,pines(Fir*0)))");

    EXPECT_EQ(Render(ObjectPanelRules::BuildKindTree(V_String(u"Units"), {}, {})), "Units");
}
