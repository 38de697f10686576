// Throughput of explode and implode over a mixed 16 MiB corpus, against a plain copy of the same bytes.
#include "pkware/PkWare.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace
{
constexpr size_t kCorpusSize = 16u << 20;
// The corpus divides evenly into 256 sections, so none is cut short, and each 128 KiB implode
// segment covers exactly two of them.
constexpr size_t kSection = 64u << 10;

// Sections of text-like, random and repetitive bytes in turn, as archives mix them.
const std::vector<char>& Corpus()
{
    // Built on the first call and then kept. The benchmarks ask for it before their timed loops,
    // so building it is not measured.
    static const std::vector<char> corpus = [] {
        // The fixed seed gives the same bytes in every run, which keeps results comparable. All
        // sections draw from this one generator, so changing the draws in one also changes the
        // random bytes of those after it.
        std::mt19937 rng(2026);
        static const char* const words[] = {"terrain ", "water ", "the ", "of ", "archive ", "block ",
                                            "level ", "editor\n", "and ", "texture ", "model ", "a "};
        std::vector<char> bytes;
        bytes.reserve(kCorpusSize);
        for (size_t section = 0; bytes.size() < kCorpusSize; ++section)
        {
            const size_t end = std::min(bytes.size() + kSection, kCorpusSize);
            switch (section % 3)
            {
            case 0:
                while (bytes.size() < end)
                    for (const char* w = words[rng() % 12]; *w != 0 && bytes.size() < end; ++w)
                        bytes.push_back(*w);
                break;
            case 1:
                while (bytes.size() < end)
                    bytes.push_back(static_cast<char>(rng()));
                break;
            default:
                // A pattern of 112 bytes: 16 random values from 0 to 3, then 96 bytes of 0x40. Its
                // phase follows the offset in the whole corpus: section 2 starts at 131072, where
                // (131072 / 16) % 7 = 2, so it opens among the 0x40 bytes.
                while (bytes.size() < end)
                    bytes.push_back(static_cast<char>((bytes.size() / 16) % 7 == 0 ? rng() % 4 : 0x40));
                break;
            }
        }
        return bytes;
    }();
    return corpus;
}

const std::vector<char>& Packed()
{
    static const std::vector<char> packed = [] {
        const std::vector<char>& corpus = Corpus();
        // A literal costs 9 bits for 8, so even random bytes grow by only about an eighth: at
        // worst some 18 MiB against the 20 MiB reserved here.
        std::vector<char> out(corpus.size() + corpus.size() / 4);
        uint32_t size = 0;
        // Uses the default 1024-byte dictionary. A failure leaves the result empty, which
        // BM_Explode then reports through its own checks.
        if (!PkImplodeBuffer(corpus.data(), static_cast<uint32_t>(corpus.size()), out.data(),
                             static_cast<uint32_t>(out.size()), &size))
            size = 0;
        out.resize(size);
        return out;
    }();
    return packed;
}

void BM_Implode(benchmark::State& state)
{
    const std::vector<char>& corpus = Corpus();
    std::vector<char> out(corpus.size() + corpus.size() / 4);
    uint32_t size = 0;
    for (auto _ : state)
    {
        if (!PkImplodeBuffer(corpus.data(), static_cast<uint32_t>(corpus.size()), out.data(),
                             static_cast<uint32_t>(out.size()), &size, static_cast<unsigned int>(state.range(0))))
            state.SkipWithError("implode failed");
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(corpus.size()));
    // Packed size over input size, so lower is better; every iteration packs the same bytes, so
    // the last size stands for all.
    state.counters["ratio"] = double(size) / double(corpus.size());
}
BENCHMARK(BM_Implode)->Arg(1024)->Arg(4096)->Unit(benchmark::kMillisecond);

void BM_Explode(benchmark::State& state)
{
    const std::vector<char>& corpus = Corpus();
    const std::vector<char>& packed = Packed();
    std::vector<char> out(corpus.size());
    uint32_t size = 0;
    for (auto _ : state)
    {
        if (!PkExplodeBuffer(packed.data(), static_cast<uint32_t>(packed.size()), out.data(),
                             static_cast<uint32_t>(out.size()), &size) ||
            size != corpus.size())
            state.SkipWithError("explode failed");
        benchmark::DoNotOptimize(out.data());
    }
    // Measured in expanded bytes, like the copy below.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(corpus.size()));
}
BENCHMARK(BM_Explode)->Unit(benchmark::kMillisecond);

void BM_Memcpy(benchmark::State& state)
{
    const std::vector<char>& corpus = Corpus();
    std::vector<char> out(corpus.size());
    for (auto _ : state)
    {
        std::memcpy(out.data(), corpus.data(), corpus.size());
        benchmark::DoNotOptimize(out.data());
        // Makes the compiler assume the copied bytes are read, so the copy cannot be dropped as a
        // dead store.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(corpus.size()));
}
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond);
} // namespace
