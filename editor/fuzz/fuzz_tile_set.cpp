// Reads arbitrary bytes as a terrain set's tile-set file. The reader must answer every input with its result and no
// crash, report or allocation beyond what the bytes hold, and on success hand over types in ascending number.
#include "editor/terrain/TSTileSet.h"

#include "V_Standard/fuzz/FuzzEngine.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzStartEngine();
    if (size > 1u << 20)
        return 0;
    static const std::u16string path = std::u16string(V_PathName::GetStartFolder()) + u"\\Terrain\\Fuzz.ter";
    static const uint8_t none = 0;
    V_File::SetMemoryFile(path.c_str(), size != 0 ? data : &none, static_cast<uint32_t>(size));
    V_CopyList<TSTileType> types;
    types.Init(128, 128);
    {
        TSTileSet set;
        if (set.Load(V_PathName(u"Fuzz"), types, nullptr))
        {
            int32_t previous = -128;
            for (auto* node = types.GetHeadNode(); node != nullptr; node = node->next)
            {
                if (node->element.m_Type < previous)
                    std::abort();
                previous = node->element.m_Type;
            }
        }
    }
    V_File::SetMemoryFile(path.c_str(), nullptr, 0);
    return 0;
}
