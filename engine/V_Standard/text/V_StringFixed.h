#pragma once
// Fixed-capacity strings: a V_String whose buffer lies inside the object, so it never allocates. The number in a
// class name is the buffer size with the terminating zero; V_StringBig holds 4,096 characters.

#include "V_Standard/text/V_String.h"

#include <cstring>

// Holds the buffer in a base that is built before V_String, so the string is laid over live storage.
template <uint32_t BufferSize> struct V_FixedStringStorage
{
    char16_t m_Buffer[BufferSize];
};

template <uint32_t BufferSize>
class V_FixedString : private V_FixedStringStorage<BufferSize>, public V_String
{
    using Storage = V_FixedStringStorage<BufferSize>;
    static constexpr uint32_t kCapacity = BufferSize - 1;

public:
    V_FixedString() : V_String(kCapacity, Storage::m_Buffer, false) {}
    V_FixedString(char16_t c) : V_FixedString() { SetChar(c); }
    V_FixedString(char c) : V_FixedString()
    {
        const char text[2] = {c, 0};
        *this = text;
    }
    V_FixedString(const char16_t* format, ...) : V_FixedString()
    {
        va_list args;
        va_start(args, format);
        FormatV(format, args);
        va_end(args);
    }
    V_FixedString(const char* format, ...) : V_FixedString()
    {
        va_list args;
        va_start(args, format);
        FormatV(format, args);
        va_end(args);
    }
    V_FixedString(const V_FixedString& other) : V_FixedString() { V_String::operator=(other); }
    V_FixedString(const V_String& other) : V_FixedString() { V_String::operator=(other); }
    explicit V_FixedString(const V_String* other) : V_FixedString() { Assign(other); }
    V_FixedString(uint32_t value) : V_FixedString() { SetUnsigned(value); }
    V_FixedString(int32_t value) : V_FixedString() { SetLong(value); }
    V_FixedString(uint64_t value) : V_FixedString() { SetUnsigned64(value); }
    V_FixedString(double value) : V_FixedString() { SetDouble(value, 5); }
    V_FixedString(float value) : V_FixedString() { SetDouble(static_cast<double>(value), 5); }

    // Same class: the whole inline buffer is copied too, so the two buffers end up identical.
    V_FixedString& operator=(const V_FixedString& other)
    {
        if (&other != this)
        {
            V_String::operator=(other);
            std::memcpy(Storage::m_Buffer, other.Storage::m_Buffer, sizeof(Storage::m_Buffer));
        }
        return *this;
    }
    using V_String::operator=;
};

using V_String2 = V_FixedString<2>;
using V_String4 = V_FixedString<4>;
using V_String8 = V_FixedString<8>;
using V_String16 = V_FixedString<16>;
using V_String32 = V_FixedString<32>;
using V_String48 = V_FixedString<48>;
using V_String64 = V_FixedString<64>;
using V_String256 = V_FixedString<256>;
using V_StringBig = V_FixedString<V_STRING_ABSOLUTE_LARGEST_STRING_SIZE + 1>;
