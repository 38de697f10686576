#pragma once
// The step of an up-down control whose owner keeps the position itself (the notification's result stops the
// control): the proposal, position minus delta, is held within lowest..highest; a step at the limit it already
// stands at changes nothing, as does a zero delta.

#include <cstdint>

// False when nothing changes; otherwise the new position.
bool StepUpDown(int32_t position, int32_t delta, int32_t lowest, int32_t highest, int32_t& value);
