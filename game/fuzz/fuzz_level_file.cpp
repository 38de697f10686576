// Reads arbitrary bytes as a level file, from memory, into one level that lives for the whole run: every outcome
// must be a clean true or false, and the storage a failed read leaves must free cleanly.
#include "game/Level.h"
#include "V_Standard/V_File.h"
#include "V_Standard/V_Standard.h"
#include "win32/Win32MessageBox.h"

#include <cstddef>
#include <cstdint>

namespace
{
Level& TheLevel()
{
    static Level* level = []
    {
        V_Standard::Init();
        // The reports a readable but unsupported file raises ("This map too old to load") are answered Ignore.
        SetMessageBoxHandler([](HWND, const std::u16string&, const std::u16string&, UINT) { return IDIGNORE; });
        return new Level;
    }();
    return *level;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1u << 20)
        return 0;
    Level& level = TheLevel();
    level.ClearStorage();
    V_File file;
    if (file.OpenMemoryBytes(data, static_cast<uint32_t>(size), u"fuzz.hvm"))
        level.LoadFromFile(file);
    file.Close();
    level.ClearStorage();
    return 0;
}
