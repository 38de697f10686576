// Reads arbitrary bytes as a UV-animation file ("UVAD") or a texture-animation file ("TANM") through their resource
// managers, from memory: the first byte picks the format (even UV, odd texture). No input may crash, read out of
// range or raise a report. A definition that loads writes again to a file that reads back to the same bytes, and an
// animation bound to it runs through short and long steps, backwards in time and on past its end.
#include "V_Effects/V_TextureAnimation.h"
#include "V_Effects/V_UVAnimation.h"
#include "V_Effects/data/V_TextureAnimationData.h"
#include "V_Effects/data/V_UVAnimationData.h"
#include "V_Standard/files/V_File.h"
#include "V_Standard/fuzz/FuzzEngine.h"
#include "V_Standard/math/V_Random.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace
{
constexpr const char16_t* kFile = u"\\fuzz\\animation.bin";
// Times of the runs: a frame, a long pause, a step back, the wrap of the millisecond clock.
constexpr uint32_t kTimes[] = {16, 17, 5000, 4000, 123456789, 0xFFFFFFF0u, 0xFFFFFFFFu, 40};

V_String FileName()
{
    V_String name;
    name = kFile;
    return name;
}

void StartOnce()
{
    static const bool s_Started = []
    {
        FuzzStartEngine();
        V_UVAnimationDataManager::Initialize(0, 1, nullptr);
        V_TextureAnimationDataManager::Initialize(0, 1, nullptr);
        V_UVAnimation::GetGenerator().Seed(1);
        return true;
    }();
    (void)s_Started;
}

template <typename Write> std::vector<uint8_t> Written(Write write)
{
    V_File file;
    uint32_t size = 0;
    if (!file.OpenMemoryForWrite(u"fuzz.out") || !write(file) || !file.GetSize(size))
        std::abort();
    return std::vector<uint8_t>(file.GetMemoryData(), file.GetMemoryData() + size);
}

// The definition's file, and that file read into a second definition and written again, must be the same bytes.
template <typename Data, typename Write, typename Read> void ExpectRoundTrip(const Data& data, Write write, Read read)
{
    const std::vector<uint8_t> bytes = Written([&](V_File& file) { return write(data, file); });
    Data again;
    V_File back;
    if (!back.OpenMemoryBytes(bytes.data(), static_cast<uint32_t>(bytes.size()), u"fuzz.out") || !read(again, back) ||
        Written([&](V_File& file) { return write(again, file); }) != bytes)
        std::abort();
}

void RunUVAnimation()
{
    const V_UVAnimationDataHandle hData = V_UVAnimationDataManager::AcquireFromFile(FileName());
    if (!hData)
        return;
    ExpectRoundTrip(
        *V_UVAnimationDataManager::GetElement(hData),
        [](const V_UVAnimationData& d, V_File& f) { return d.WriteImage(f); },
        [](V_UVAnimationData& d, V_File& f) { return d.ReadImage(f); });
    {
        V_UVAnimation animation;
        animation.SetData(hData);
        animation.Start(0);
        for (const uint32_t time : kTimes)
        {
            animation.Update(time);
            animation.IsFinished();
        }
        animation.Restart(V_UVAnimationDataManager::GetElement(hData));
        animation.Update(kTimes[0]);
    }
    V_UVAnimationDataManager::Release(hData);
}

void RunTextureAnimation()
{
    const V_TextureAnimationDataHandle hData = V_TextureAnimationDataManager::AcquireFromFile(FileName());
    if (!hData)
        return;
    ExpectRoundTrip(
        *V_TextureAnimationDataManager::GetElement(hData),
        [](const V_TextureAnimationData& d, V_File& f) { return d.WriteToFile(f); },
        [](V_TextureAnimationData& d, V_File& f) { return d.ReadFromFile(f); });
    V_TextureAnimation animation;
    animation.SetData(hData);
    animation.RandomizeFrame();
    animation.Start(0);
    for (const uint32_t time : kTimes)
    {
        animation.Update(time);
        animation.IsFinished();
        animation.GetCurrentTexture();
    }
    animation.Kill();
    V_TextureAnimationDataManager::Release(hData);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 1u << 16)
        return 0;
    StartOnce();
    V_File::SetMemoryFile(kFile, data + 1, static_cast<uint32_t>(size - 1));
    if (data[0] % 2 == 0)
        RunUVAnimation();
    else
        RunTextureAnimation();
    V_File::SetMemoryFile(kFile, nullptr, 0);
    return 0;
}
