#pragma once
// The class allocation operators of the model instances that hold 16-byte vectors and matrices: aligned blocks
// registered under the class's own source name. The forms of delete that take a size, a file and a line were never
// meant to be called; they say so, then free.

#include "V_Standard/containers/V_AlignedHeap.h"
#include "V_Standard/system/V_Assert.h"

#include <cstddef>
#include <cstdint>

template <const char16_t* SourceFile> class V_ModelInstanceHeap : public V_AlignedHeap<SourceFile>
{
public:
    using V_AlignedHeap<SourceFile>::operator new;
    using V_AlignedHeap<SourceFile>::operator new[];
    using V_AlignedHeap<SourceFile>::operator delete;
    using V_AlignedHeap<SourceFile>::operator delete[];

    static void* operator new(size_t size, const char16_t* sourceFile, int32_t)
    {
        return V_AllocateAligned16(size, SourceFile, sourceFile);
    }
    static void* operator new[](size_t size, const char16_t* sourceFile, int32_t)
    {
        return V_AllocateAligned16(size, SourceFile, sourceFile);
    }
    static void operator delete(void* pointer, const char16_t*, int32_t) { V_FreeAligned16(pointer); }
    static void operator delete[](void* pointer, const char16_t*, int32_t) { V_FreeAligned16(pointer); }
    static void operator delete(void* pointer, size_t, const char16_t*, const char16_t*)
    {
        V_Assert::RaiseAndBreak(u"", SourceFile, __LINE__,
                                u"delete( void*, _ulong, const _char*, const _char* ) - Wrong Memory Function Called.");
        V_FreeAligned16(pointer);
    }
    static void operator delete[](void* pointer, size_t, const char16_t*, const char16_t*)
    {
        V_Assert::RaiseAndBreak(
            u"", SourceFile, __LINE__,
            u"delete [] ( void*, _ulong, const _char*, const _char* ) - Wrong Memory Function Called.");
        V_FreeAligned16(pointer);
    }
};
