/*
 * Works out the numbers behind placing an item and builds the tree of placeable types, without
 * touching a window. The random rules read a type's row and draw from the generator passed in, so
 * the same row and generator state give the same result. The tree is built in two stages: loaded
 * hierarchy rows and then type rows go into one flat vector linked by index, and that vector is
 * copied into nested, sorted items at the end.
 */
#include "editor/objects/ObjectPanelRules.h"

#include "editor/shell/UpDownStep.h"

#include "V_Standard/math/V_Random.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace
{
constexpr float kHalfTurn = 180.0f;

// An angle from [-range, range], with the range capped at a half turn: 270 draws from [-180, 180].
float DrawAngle(float range, V_Random& random)
{
    // Nothing is drawn for such an axis, so it does not advance the generator.
    if (range <= 0.0f)
        return 0.0f;
    const float limit = std::min(range, kHalfTurn);
    return random.GetFloat(-limit, limit);
}

// The tree as it is built: items in one vector, each naming its children by index, so that adding never moves an
// item another one names.
struct FlatItem
{
    // Borrowed from the caller's root name or table rows; Nest copies the text before
    // BuildKindTree returns.
    const V_String* pName = nullptr;
    int32_t typeRow = -1;
    std::vector<size_t> children;
};

// Copies an item and, by recursion, everything under it. The recursion ends because a child is
// appended after its parent and so has a higher index.
ObjectPanelRules::AvailableItem Nest(const std::vector<FlatItem>& items, size_t index)
{
    ObjectPanelRules::AvailableItem item{*items[index].pName, items[index].typeRow, {}};
    for (size_t child : items[index].children)
        item.m_Children.push_back(Nest(items, child));
    // Stable, so equal names keep the order they were added in: hierarchy rows first, then types,
    // each in table order.
    std::stable_sort(item.m_Children.begin(), item.m_Children.end(),
                     [](const auto& a, const auto& b) { return a.m_Name.Compare(b.m_Name, false) < 0; });
    return item;
}
} // namespace

float ObjectPanelRules::SnapRotationZ(float z)
{
    // The comparisons are strict below zero and inclusive above, which sends ties towards 0: -135
    // gives -90 and -45 gives 0.
    if (z < -135.0f)
        return -180.0f;
    if (z < -45.0f)
        return -90.0f;
    if (z <= 45.0f)
        return 0.0f;
    if (z <= 135.0f)
        return 90.0f;
    return 180.0f;
}

V_Vector ObjectPanelRules::RandomRotation(const EditorObjectData& type, V_Random& random)
{
    V_Vector angles;
    angles.x = DrawAngle(type.m_RandomRotation[0], random);
    angles.y = DrawAngle(type.m_RandomRotation[1], random);
    angles.z = DrawAngle(type.m_RandomRotation[2], random);
    // The snap follows the draw, so a z range of 45 or less always ends at 0.
    if (type.m_SnapsToGrid)
        angles.z = SnapRotationZ(angles.z);
    return angles;
}

V_Vector ObjectPanelRules::RandomScale(const EditorObjectData& type, V_Random& random)
{
    const float* down = type.m_RandomScaleDown;
    const float* up = type.m_RandomScaleUp;
    if (type.m_KeepsRatio)
    {
        // Lower bounds 0.8, 0.9, 0.7 with upper bounds 1.2, 1.1, 1.3 draw one factor from 0.9 to
        // 1.1, which fits every axis.
        const float factor = random.GetFloat(std::max({down[0], down[1], down[2]}), std::min({up[0], up[1], up[2]}));
        return V_Vector(factor, factor, factor);
    }
    V_Vector scale;
    scale.x = random.GetFloat(down[0], up[0]);
    scale.y = random.GetFloat(down[1], up[1]);
    scale.z = random.GetFloat(down[2], up[2]);
    return scale;
}

ObjectPanelRules::LockBox ObjectPanelRules::LockBoxState(uint32_t numSelected, uint32_t numLocked)
{
    // Tested first, as an empty selection would otherwise pass 0 >= 0 below and show as checked.
    if (numLocked == 0)
        return LockBox::Unchecked;
    return numLocked >= numSelected ? LockBox::Checked : LockBox::Mixed;
}

ObjectPanelRules::VariantStep ObjectPanelRules::StepModelVariant(int32_t position, int32_t delta, int32_t count)
{
    VariantStep step;
    step.changed = StepUpDown(position, delta, 1, count, step.variant);
    return step;
}

ObjectPanelRules::AvailableItem ObjectPanelRules::BuildKindTree(const V_String& rootName,
                                                                std::span<const EditorObjectHierarchyData> hierarchy,
                                                                std::span<const EditorObjectData> types)
{
    constexpr size_t kNone = SIZE_MAX;
    // The loaded rows under each loaded parent row; a parent out of the table has none.
    std::vector<std::vector<size_t>> childRows(hierarchy.size());
    std::vector<size_t> topRows;
    for (size_t row = 0; row < hierarchy.size(); ++row)
    {
        if (!hierarchy[row].m_IsPresent)
            continue;
        const int32_t parent = hierarchy[row].m_Parent;
        if (parent < 0)
            topRows.push_back(row);
        else if (static_cast<size_t>(parent) < hierarchy.size() && hierarchy[static_cast<size_t>(parent)].m_IsPresent)
            childRows[static_cast<size_t>(parent)].push_back(row);
    }

    std::vector<FlatItem> items(1);
    items[0].pName = &rootName;
    // Rows that are not loaded, or that hang in a loop of parents, keep kNone, which later sends
    // their types to the root.
    std::vector<size_t> itemOfRow(hierarchy.size(), kNone);
    // Depth first from the top-level rows; each row has one parent, so a loop of parents is never entered.
    std::vector<std::pair<size_t, size_t>> pending; // (row, parent item)
    // Pushed backwards because the stack pops from its end; the rows then come out in table order.
    for (auto row = topRows.rbegin(); row != topRows.rend(); ++row)
        pending.emplace_back(*row, 0);
    while (!pending.empty())
    {
        const auto [row, parentItem] = pending.back();
        pending.pop_back();
        // The size before the push is the index the new item is about to get.
        itemOfRow[row] = items.size();
        items[parentItem].children.push_back(items.size());
        items.push_back({&hierarchy[row].m_Name, -1, {}});
        for (auto child = childRows[row].rbegin(); child != childRows[row].rend(); ++child)
            pending.emplace_back(*child, itemOfRow[row]);
    }

    for (size_t row = 0; row < types.size(); ++row)
    {
        if (!types[row].m_IsPresent)
            continue;
        const int32_t position = types[row].m_HierarchyPosition;
        // Item 0, the root, takes types whose position is negative, past the table or without an
        // item.
        const size_t parentItem = position >= 0 && static_cast<size_t>(position) < itemOfRow.size() &&
                                          itemOfRow[static_cast<size_t>(position)] != kNone
                                      ? itemOfRow[static_cast<size_t>(position)]
                                      : 0;
        items[parentItem].children.push_back(items.size());
        items.push_back({&types[row].m_Name, static_cast<int32_t>(row), {}});
    }
    return Nest(items, 0);
}
