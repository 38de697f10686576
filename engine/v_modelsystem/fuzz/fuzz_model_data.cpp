// Reads arbitrary bytes as a model data file from memory. Every outcome must be a clean true or false with no
// report; a definition that reads must write again and answer its getters, and a failed one must be empty.
#include "v_modelsystem/data/V_ModelData.h"

#include "V_Standard/files/V_File.h"
#include "V_Standard/fuzz/FuzzEngine.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1u << 16)
        return 0;
    FuzzStartEngine();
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
