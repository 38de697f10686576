// Reads arbitrary bytes as a cloth file from memory. Every outcome must be a clean true or false with no report; a
// cloth that loads must save, load back and save the same bytes, and take a step; a failed one holds nothing.
#include "V_Cloth/V_ClothManager.h"

#include "V_Standard/files/V_File.h"
#include "V_Standard/fuzz/FuzzEngine.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace
{
void StartOnce()
{
    static const bool started = []
    {
        FuzzStartEngine();
        V_ClothManager::SetCapacity(1);
        V_ClothManager::Init(nullptr, nullptr, 1, true);
        return true;
    }();
    (void)started;
}

std::vector<uint8_t> SaveCloth(const V_ClothClass& cloth)
{
    V_File file;
    uint32_t size = 0;
    if (!file.OpenMemoryForWrite(u"fuzz.clo") || !cloth.Save(file) || !file.GetSize(size))
        __builtin_trap();
    std::vector<uint8_t> bytes(file.GetMemoryData(), file.GetMemoryData() + size);
    file.Close();
    return bytes;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1u << 16)
        return 0;
    StartOnce();
    V_ClothClass cloth;
    V_File file;
    if (!file.OpenMemoryBytes(data, static_cast<uint32_t>(size), u"fuzz.clo") || !cloth.Load(file))
    {
        if (cloth.IsCreated() || cloth.GetNumClothNodes() != 0xFFFFFFFFu)
            __builtin_trap();
        return 0;
    }
    const std::vector<uint8_t> saved = SaveCloth(cloth);
    V_ClothClass again;
    V_File reread;
    if (!reread.OpenMemoryBytes(saved.data(), static_cast<uint32_t>(saved.size()), u"again.clo") || !again.Load(reread) ||
        SaveCloth(again) != saved)
        __builtin_trap();
    std::vector<uint16_t> strip(cloth.GetNumIndices());
    if (!cloth.FillIndexStrip(strip.data(), cloth.GetNumIndices()))
        __builtin_trap();
    for (uint16_t index : strip)
        if (index >= cloth.GetVertexCount())
            __builtin_trap();
    // Small cloths take a step too: the self-collision pass is quadratic in the nodes, and the stretch pass may run
    // every spring as many times as the file asks (up to 65,535) in each sub-step.
    float largest = 0.0f;
    if (cloth.GetNumClothNodes() <= 100 &&
        uint64_t{cloth.GetNumSprings()} * cloth.m_Properties.m_ConstraintIterations <= 100'000)
        V_ClothManager::StepCloth(&cloth, 30, largest, true);
    return 0;
}
