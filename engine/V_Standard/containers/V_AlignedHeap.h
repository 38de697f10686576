#pragma once
// The heap forms of the 16-byte-aligned math types: blocks from the registry's aligned allocator, registered as one
// aligned element under the type's source-file name, with the caller's text when given. A type takes them by
// deriving from V_AlignedHeap<its name>.

#include <cstddef>

void* V_AllocateAligned16(size_t size, const char16_t* sourceFile, const char16_t* userText);
void V_FreeAligned16(void* pointer);

template <const char16_t* SourceFile> class V_AlignedHeap
{
public:
    static void* operator new(size_t size) { return V_AllocateAligned16(size, SourceFile, nullptr); }
    static void* operator new[](size_t size) { return V_AllocateAligned16(size, SourceFile, nullptr); }
    static void* operator new(size_t size, const char16_t* userText)
    {
        return V_AllocateAligned16(size, SourceFile, userText);
    }
    static void* operator new[](size_t size, const char16_t* userText)
    {
        return V_AllocateAligned16(size, SourceFile, userText);
    }
    static void operator delete(void* pointer) { V_FreeAligned16(pointer); }
    static void operator delete[](void* pointer) { V_FreeAligned16(pointer); }
    static void operator delete(void* pointer, const char16_t*) { V_FreeAligned16(pointer); }
    static void operator delete[](void* pointer, const char16_t*) { V_FreeAligned16(pointer); }
};

inline constexpr char16_t V_VECTOR_SOURCE_FILE[] = u"V_Vector";
inline constexpr char16_t V_MATRIX_SOURCE_FILE[] = u"V_Matrix";
