// Reads arbitrary bytes as a level file, from memory, into a fresh level: every outcome must be a clean true or
// false, and whatever a failed read leaves must free cleanly with the level.
#include "game/Level.h"
#include "V_Standard/V_File.h"
#include "V_Standard/V_Standard.h"
#include "win32/Win32MessageBox.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace
{
void StartOnce()
{
    static const bool started = []
    {
        V_Standard::Init();
        // The reports a readable but unsupported file raises ("This map too old to load") are answered Ignore.
        SetMessageBoxHandler([](HWND, const std::u16string&, const std::u16string&, UINT) { return IDIGNORE; });
        return true;
    }();
    (void)started;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1u << 20)
        return 0;
    StartOnce();
    // A level per input: what one input allocates is all freed before the next, so no leak check is set off.
    std::unique_ptr<Level> level = std::make_unique<Level>();
    V_File file;
    if (file.OpenMemoryBytes(data, static_cast<uint32_t>(size), u"fuzz.hvm"))
        level->LoadFromFile(file);
    return 0;
}
