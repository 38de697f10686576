#pragma once
// Identifiers of managed objects: a slot index, a reuse count that makes identifiers of a reused slot stale, an
// invalid flag and a type, packed into 32 bits. All 32 bits are compared, so a stale identifier never matches.

#include <cstdint>

constexpr uint32_t V_ID_MAX_INDEX = 0xFFFF;
constexpr uint32_t V_ID_MAX_COUNT = 15;
constexpr uint32_t V_ID_MAX_TYPE = 127;
// No identifier at all; it is invalid.
constexpr uint32_t V_ID_NONE = 0xFFFFFFFFu;

class V_ID
{
public:
    static constexpr uint32_t INDEX_MASK = 0x0000FFFFu;
    static constexpr int COUNT_SHIFT = 16;
    static constexpr uint32_t COUNT_MASK = 0x000F0000u;
    static constexpr uint32_t INVALID_FLAG = 0x00100000u;
    static constexpr int TYPE_SHIFT = 21;
    static constexpr uint32_t TYPE_MASK = 0x0FE00000u;

    // A new identifier: count 0 and still invalid. An index or type out of range is refused with V_ID_NONE.
    static uint32_t Make(uint32_t index, uint32_t type);
    // The next count (14 wraps to 0), flag cleared.
    static uint32_t IncrementCount(uint32_t id);
    static uint32_t SetIndex(uint32_t id, uint32_t index);
    static uint32_t SetCount(uint32_t count, uint32_t id);
    static uint32_t SetType(uint32_t type, uint32_t id);
    static uint32_t SetInvalid(uint32_t id) { return id | INVALID_FLAG; }

    static bool IsInvalid(uint32_t id) { return (id & INVALID_FLAG) != 0; }
    static uint32_t GetIndex(uint32_t id) { return id & INDEX_MASK; }
    static uint32_t GetCount(uint32_t id) { return (id & COUNT_MASK) >> COUNT_SHIFT; }
    static uint32_t GetType(uint32_t id) { return (id & TYPE_MASK) >> TYPE_SHIFT; }
};
