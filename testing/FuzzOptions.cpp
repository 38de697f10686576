// Linked into every fuzz target. AddressSanitizer holds freed memory back for 256 MB of later allocations by default;
// a fuzz input allocates and frees far less than that, so every input ran on pages the kernel had to fault in again
// and the targets spent most of their time there. A quarantine of 16 MB still holds everything one input frees.
// Every allocation records its caller's stack, 30 frames by default: the targets that allocate much (models, tables)
// spent a sixth of their time walking stacks. A report keeps the innermost 8 frames of an allocation and its free; a
// crash run again with ASAN_OPTIONS=malloc_context_size=30 shows the whole stacks.
// The other options are those of every test executable (cmake/Vorne.cmake says which and why).
extern "C" const char* __asan_default_options();

extern "C" const char* __asan_default_options()
{
    return "quarantine_size_mb=16:malloc_context_size=8:" VORNE_SANITIZER_DEFAULT_OPTIONS;
}
