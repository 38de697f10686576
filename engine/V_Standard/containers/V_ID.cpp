/*
 * Builds and edits packed identifiers; values out of range assert, then Make refuses them while
 * the setters mask them, so they cannot spill into neighbouring fields.
 */
#include "V_Standard/containers/V_ID.h"

#include "V_Standard/system/V_Assert.h"

uint32_t V_ID::Make(uint32_t index, uint32_t type)
{
    V_ASSERT(index <= V_ID_MAX_INDEX);
    V_ASSERT(type <= V_ID_MAX_TYPE);
    if (index > V_ID_MAX_INDEX || type > V_ID_MAX_TYPE)
        return V_ID_NONE;
    // Index 5 with type 3 gives 0x00700005.
    return index | INVALID_FLAG | type << TYPE_SHIFT;
}

uint32_t V_ID::IncrementCount(uint32_t id)
{
    uint32_t count = GetCount(id);
    V_ASSERT(count < V_ID_MAX_COUNT);
    // Never yields 15: 14 + 1 reaches the maximum and becomes 0.
    count = count + 1 >= V_ID_MAX_COUNT ? 0 : count + 1;
    return ((id & ~(COUNT_MASK | INVALID_FLAG)) | count << COUNT_SHIFT);
}

uint32_t V_ID::SetIndex(uint32_t id, uint32_t index)
{
    V_ASSERT(index <= V_ID_MAX_INDEX);
    return (id & ~INDEX_MASK) | (index & INDEX_MASK);
}

// Takes the value before the identifier, the reverse of SetIndex.
uint32_t V_ID::SetCount(uint32_t count, uint32_t id)
{
    V_ASSERT(count <= V_ID_MAX_COUNT);
    return (id & ~COUNT_MASK) | (count << COUNT_SHIFT & COUNT_MASK);
}

uint32_t V_ID::SetType(uint32_t type, uint32_t id)
{
    V_ASSERT(type <= V_ID_MAX_TYPE);
    return (id & ~TYPE_MASK) | (type << TYPE_SHIFT & TYPE_MASK);
}
