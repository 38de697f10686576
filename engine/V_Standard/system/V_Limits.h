#pragma once
// The engine's "none" and "unbounded" values: the all-ones 32-bit value stored where an identifier, index or count
// is expected, and the largest float.

#include <cstdint>

inline constexpr uint32_t V_MAX_ULONG = 0xFFFFFFFFu;
inline constexpr float V_MAX_FLOAT = 3.4028235e38f;

// "No resource" where a resource identifier is held signed.
inline constexpr int32_t V_INVALID_RESOURCE_ID = -1;
