#pragma once
// The all-ones 32-bit value the engine stores for "none" where an identifier, index or count is expected.

#include <cstdint>

inline constexpr uint32_t V_MAX_ULONG = 0xFFFFFFFFu;

// "No resource" where a resource identifier is held signed.
inline constexpr int32_t V_INVALID_RESOURCE_ID = -1;
