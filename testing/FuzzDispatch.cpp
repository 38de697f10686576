// The entry points of a program that holds several fuzz targets (vorne_fuzz_program in cmake/Vorne.cmake): the
// name it was started by, a link named after one target, picks that target, whose own entry points run as if the
// program were that target alone. The generated FuzzTargets.inc lists the program's targets.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// VORNE_FUZZ_TARGET names a target; VORNE_FUZZ_TARGET_INITIALIZED one that also has LLVMFuzzerInitialize.
#define VORNE_FUZZ_TARGET(name) extern "C" int name##_TestOneInput(const uint8_t* data, size_t size);
#define VORNE_FUZZ_TARGET_INITIALIZED(name)                                                                          \
    VORNE_FUZZ_TARGET(name)                                                                                          \
    extern "C" int name##_Initialize(int* argc, char*** argv);
#include "FuzzTargets.inc"
#undef VORNE_FUZZ_TARGET
#undef VORNE_FUZZ_TARGET_INITIALIZED

namespace
{
struct FuzzDispatchTarget
{
    const char* m_Name;
    int (*m_TestOneInput)(const uint8_t* data, size_t size);
    int (*m_Initialize)(int* argc, char*** argv);
};

#define VORNE_FUZZ_TARGET(name) {#name, name##_TestOneInput, nullptr},
#define VORNE_FUZZ_TARGET_INITIALIZED(name) {#name, name##_TestOneInput, name##_Initialize},
constexpr FuzzDispatchTarget kFuzzDispatchTargets[] = {
#include "FuzzTargets.inc"
};
#undef VORNE_FUZZ_TARGET
#undef VORNE_FUZZ_TARGET_INITIALIZED

const FuzzDispatchTarget* s_FuzzDispatchTarget = nullptr;
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    const char* path = (*argv)[0];
    const char* slash = std::strrchr(path, '/');
    const char* name = slash ? slash + 1 : path;
    for (const FuzzDispatchTarget& target : kFuzzDispatchTargets)
        if (std::strcmp(target.m_Name, name) == 0)
            s_FuzzDispatchTarget = &target;
    if (!s_FuzzDispatchTarget)
    {
        std::fprintf(stderr, "%s holds these fuzz targets; start it through a link named after one:\n", name);
        for (const FuzzDispatchTarget& target : kFuzzDispatchTargets)
            std::fprintf(stderr, "  %s\n", target.m_Name);
        std::exit(2);
    }
    return s_FuzzDispatchTarget->m_Initialize ? s_FuzzDispatchTarget->m_Initialize(argc, argv) : 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return s_FuzzDispatchTarget->m_TestOneInput(data, size);
}
