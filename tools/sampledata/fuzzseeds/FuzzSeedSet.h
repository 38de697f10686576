#pragma once
// The seed inputs of the fuzz targets: small valid files of each reader's format, written by the project's own
// writers, so that a short fuzzing run starts past the headers and checks instead of guessing them.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

class FuzzSeedSet
{
public:
    void Add(const std::string& target, std::vector<uint8_t> bytes);
    // The first byte of a target's input picks what the rest is read as (targets that read several formats).
    void AddWithSelector(const std::string& target, uint8_t selector, const std::vector<uint8_t>& bytes);
    // Writes <folder>/<target>/seed_<n> for every seed; false when a file could not be written.
    bool WriteTo(const std::string& folder) const;
    size_t GetNumTargets() const { return m_Seeds.size(); }

private:
    std::map<std::string, std::vector<std::vector<uint8_t>>> m_Seeds;
};

// One function per library with fuzz targets; main calls each.
void AddPlatformSeeds(FuzzSeedSet& seeds);
void AddStandardSeeds(FuzzSeedSet& seeds);
void AddResourceSeeds(FuzzSeedSet& seeds);
void AddRasterizerSeeds(FuzzSeedSet& seeds);
void AddSoundSeeds(FuzzSeedSet& seeds);
void AddLevelSeeds(FuzzSeedSet& seeds);
void AddLevelTerrainSeeds(FuzzSeedSet& seeds);
void AddTerrainSetSeeds(FuzzSeedSet& seeds);
void AddTerrainSeeds(FuzzSeedSet& seeds);
void AddModelSeeds(FuzzSeedSet& seeds);
void AddWaterSeeds(FuzzSeedSet& seeds);
void AddHyperTerrainSeeds(FuzzSeedSet& seeds);
void AddEffectSeeds(FuzzSeedSet& seeds);
void AddClothSeeds(FuzzSeedSet& seeds);
void AddEditorSeeds(FuzzSeedSet& seeds);
