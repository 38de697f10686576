/*
 * Gathers inputs in memory under their target's name, then writes them out in one pass, numbered
 * from 0 in the order they were added.
 */
#include "FuzzSeedSet.h"

#include <filesystem>
#include <fstream>

void FuzzSeedSet::Add(const std::string& target, std::vector<uint8_t> bytes)
{
    m_Seeds[target].push_back(std::move(bytes));
}

void FuzzSeedSet::AddWithSelector(const std::string& target, uint8_t selector, const std::vector<uint8_t>& bytes)
{
    std::vector<uint8_t> input;
    input.reserve(bytes.size() + 1);
    // The selector goes in front: 1 with {7, 8} is stored as {1, 7, 8}.
    input.push_back(selector);
    input.insert(input.end(), bytes.begin(), bytes.end());
    Add(target, std::move(input));
}

bool FuzzSeedSet::WriteTo(const std::string& folder) const
{
    for (const auto& [target, inputs] : m_Seeds)
    {
        const std::filesystem::path dir = std::filesystem::path(folder) / target;
        std::error_code error;
        // A folder that already exists is no error, so a repeated run overwrites seeds of the same
        // number.
        std::filesystem::create_directories(dir, error);
        if (error)
            return false;
        for (size_t i = 0; i < inputs.size(); ++i)
        {
            std::ofstream out(dir / ("seed_" + std::to_string(i)), std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(inputs[i].data()), static_cast<std::streamsize>(inputs[i].size()));
            if (!out)
                return false;
        }
    }
    return true;
}
