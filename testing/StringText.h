#pragma once
// An engine string's characters as a standard string, so that tests compare and print them.

#include "V_Standard/text/V_String.h"

#include <string>

namespace VorneTest
{
inline std::u16string Text(const V_String& s)
{
    return std::u16string(s.GetBuffer(), s.GetSize());
}
} // namespace VorneTest
