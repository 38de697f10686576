// Reads arbitrary bytes as a model data file from memory. Every outcome must be a clean true or false with no
// report; a definition that reads must write again and answer its getters, and a failed one must be empty.
#include "v_modelsystem/data/V_ModelData.h"

#include "V_Standard/V_Standard.h"
#include "V_Standard/files/V_File.h"
#include "win32/Win32MessageBox.h"

#include <cstddef>
#include <cstdint>

namespace
{
void StartOnce()
{
    static const bool started = []
    {
        V_Standard::Init();
        SetMessageBoxHandler([](HWND, const std::u16string&, const std::u16string&, UINT) -> int { __builtin_trap(); });
        return true;
    }();
    (void)started;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1u << 16)
        return 0;
    StartOnce();
    V_ModelData model;
    V_File file;
    if (!file.OpenMemoryBytes(data, static_cast<uint32_t>(size), u"fuzz.mdl") || !model.Read(file))
    {
        if (model.GetMeshResourceCount() != 0 || model.GetAnimationStatesCount() != 0)
            __builtin_trap();
        return 0;
    }
    for (uint32_t state = 0; state < model.GetAnimationStatesCount(); ++state)
        for (uint32_t variant = 0; variant < model.GetAnimationStateAt(state).GetAnimationCount(); ++variant)
            model.GetAnimationStateAt(state).GetAnimation(variant)->IsAnimated();
    for (uint32_t mesh = 0; mesh < model.GetMeshResourceCount(); ++mesh)
        model.GetMeshVisibility(mesh);
    V_File out;
    if (!out.OpenMemoryForWrite(u"out.mdl") || !model.Write(out))
        __builtin_trap();
    out.AbandonWriting();
    return 0;
}
