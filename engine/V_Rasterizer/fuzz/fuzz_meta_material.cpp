// Reads arbitrary bytes as a meta-material file (version word included) from memory, on a headless device started
// once. The texture manager is not started, so texture identifiers load nothing (the texture readers have their
// own target). No input may crash, read out of range or raise an assertion; a meta-material that loads is selected
// and copied.

#include "FuzzHeadlessRasterizer.h"
#include "V_Rasterizer/materials/V_MetaMaterial.h"
#include "V_Standard/files/V_FileFields.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool started = FuzzStartHeadlessRasterizer();
    (void)started;
    if (size > (1u << 20))
        return 0;
    V_File file;
    if (!file.OpenMemoryBytes(data, static_cast<uint32_t>(size), u"fuzz.mm"))
        return 0;
    uint32_t version = 0;
    V_MetaMaterial meta;
    if (!V_ReadU32(file, version) || version != 100 || !meta.Read(file))
        return 0;
    meta.SelectFirstSupported();
    V_MetaMaterial copy;
    copy = meta;
    return 0;
}
