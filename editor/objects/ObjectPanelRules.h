#pragma once
// The object panel's rules that need no window: the random turn and size given to the item about to be placed, the
// step of the model-variant up-down, and the shape of a kind's part of the "Available objects" tree.

#include "editor/objects/EditorObjectData.h"

#include "V_Standard/math/V_Vector.h"
#include "V_Standard/text/V_String.h"

#include <cstdint>
#include <span>
#include <vector>

class V_Random;

class ObjectPanelRules
{
public:
    // Angles in degrees about x, y and z: each axis with a range r above 0 draws from [-r, r] ([-180, 180] for r
    // above 180), the others are 0; a type that snaps to the grid turns z to the nearest quarter, ties going
    // towards 0 (45 gives 0, 135 gives 90).
    static V_Vector RandomRotation(const EditorObjectData& type, V_Random& random);
    static float SnapRotationZ(float z);
    // A type that keeps its ratio draws one factor for all three axes, from the largest lower bound to the smallest
    // upper bound; the others draw each axis from its own pair.
    static V_Vector RandomScale(const EditorObjectData& type, V_Random& random);

    // The model-variant up-down asked to move by delta from its position, over variants 1 to count.
    struct VariantStep
    {
        // A new variant to show and load; false leaves everything as it is.
        bool changed = false;
        int32_t variant = 0;
    };
    // The proposal (position minus delta) is held within 1..count; a step that stays at the limit it is at already
    // changes nothing, as does a zero delta.
    static VariantStep StepModelVariant(int32_t position, int32_t delta, int32_t count);

    // The lock box of a selection: checked when every item is locked, unchecked when none is (or nothing is
    // selected), mixed otherwise.
    enum class LockBox
    {
        Unchecked,
        Checked,
        Mixed,
    };
    static LockBox LockBoxState(uint32_t numSelected, uint32_t numLocked);

    // An item of the "Available objects" tree: a hierarchy row or, with a type row, a type to place.
    struct AvailableItem
    {
        V_String m_Name;
        // The type row; -1 for a hierarchy item.
        int32_t m_TypeRow = -1;
        std::vector<AvailableItem> m_Children;
    };
    // A kind's root with its hierarchy (loaded rows under their loaded parents; a row whose parent chain does not
    // reach a top-level row gets no item) and its loaded type rows under the item of their hierarchy position, or
    // under the root when that row has no item. Children are sorted by name, letter case aside.
    static AvailableItem BuildKindTree(const V_String& rootName, std::span<const EditorObjectHierarchyData> hierarchy,
                                       std::span<const EditorObjectData> types);
};
