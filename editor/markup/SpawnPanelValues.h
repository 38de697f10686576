#pragma once
// The spawn panel's texts and the values they stand for: what a typed text stores and how a stored value is shown.

#include "V_Standard/text/V_String.h"

#include <cstdint>

namespace SpawnPanelValues
{
// The largest scale a spawn point takes, in percent.
inline constexpr uint32_t kMaxScalePercent = 500;

// Five decimals with the trailing zeros dropped, a bare point keeping one: 2.0 shows "2.0", 0.25 "0.25".
V_String FormatDecimal(double value);
// The leading unsigned decimal number; 0 without digits.
uint32_t ParseUnsigned(const V_String& text);
// The leading decimal real number; 0.0 without one.
double ParseReal(const V_String& text);
// "Infinite", exactly, is -1 (for ever); otherwise the leading unsigned number.
uint32_t ParseCharges(const V_String& text);
// At most kMaxScalePercent.
uint32_t ParseScalePercent(const V_String& text);
// "Default", exactly, leaves the unit's own experience (the largest float).
float ParseExperience(const V_String& text);
V_String FormatExperience(float experience);
// A scale factor as whole percent, rounded.
uint32_t ScaleToPercent(float scale);
} // namespace SpawnPanelValues
