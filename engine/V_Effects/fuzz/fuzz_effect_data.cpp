// Reads arbitrary bytes as an effect data file ("EFTD") from memory. Every outcome must be a clean true or false
// with no report; a definition that reads must write again, and its written file must read back and write the same
// bytes again; a failed read must leave the definition empty.
#include "V_Effects/data/V_EffectData.h"

#include "V_Standard/files/V_File.h"
#include "V_Standard/fuzz/FuzzEngine.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace
{
bool IsEmpty(const V_EffectData& effect)
{
    return effect.GetNumKeyFramedEmitterDatas() == 0 && effect.GetNumLaunchedEmitterDatas() == 0 &&
           effect.GetNumParticleDatas() == 0 && effect.GetNumBeamNodeDatas() == 0 && effect.GetNumBeamDatas() == 0 &&
           effect.GetNumLightDatas() == 0;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1u << 16)
        return 0;
    FuzzStartEngine();
    V_EffectData effect;
    V_File file;
    if (!file.OpenMemoryBytes(data, static_cast<uint32_t>(size), u"fuzz.eft") || !effect.ReadFromFile(file))
    {
        if (!IsEmpty(effect))
            __builtin_trap();
        return 0;
    }
    V_File out;
    if (!out.OpenMemoryForWrite(u"out.eft") || !effect.WriteToFile(out))
        __builtin_trap();
    uint32_t written = 0;
    out.GetSize(written);
    V_EffectData again;
    V_File in;
    V_File second;
    uint32_t rewritten = 0;
    if (!in.OpenMemoryBytes(out.GetMemoryData(), written, u"again.eft") || !again.ReadFromFile(in) ||
        !second.OpenMemoryForWrite(u"second.eft") || !again.WriteToFile(second) || !second.GetSize(rewritten) ||
        rewritten != written || std::memcmp(second.GetMemoryData(), out.GetMemoryData(), written) != 0)
        __builtin_trap();
    second.AbandonWriting();
    out.AbandonWriting();
    return 0;
}
