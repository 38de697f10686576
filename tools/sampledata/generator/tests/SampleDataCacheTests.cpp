#include "SampleDataCache.h"

#include "SampleDataGenerator.h"
#include "Win32TestFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

namespace
{
// Every file under a folder by its name relative to the folder, with its bytes.
std::map<std::string, std::string> FilesUnder(const std::string& folder)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
    {
        if (!entry.is_regular_file())
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        files[std::filesystem::relative(entry.path(), folder).string()] =
            std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return files;
}
} // namespace

// Each copy is the set as the generator writes it, whatever a test did to an earlier copy and whether or not a
// forked child (a death test's) has left the process.
TEST(SampleDataCache, EveryCopyIsTheGeneratedSetWhateverBecameOfEarlierCopies)
{
    Win32TestFolder fresh;
    ASSERT_TRUE(SampleDataGenerator::Write(fresh.Path(u"Set")));
    ASSERT_TRUE(SampleDataGenerator::Write(fresh.Path(u"Level")));
    ASSERT_TRUE(SampleDataGenerator::WriteSampleLevel(fresh.Path(u"Level")));
    const auto set = FilesUnder(fresh.Native() + "/Set");
    const auto withLevel = FilesUnder(fresh.Native() + "/Level");
    ASSERT_FALSE(set.empty());
    ASSERT_EQ(withLevel.size(), set.size() + 1);

    Win32TestFolder first;
    ASSERT_TRUE(SampleDataCache::Write(first.Path(u"Data")));
    EXPECT_EQ(FilesUnder(first.Native() + "/Data"), set);
    // A test changes its copy: one file emptied, one removed, one added.
    const std::string data = first.Native() + "/Data/";
    std::filesystem::resize_file(data + set.begin()->first, 0);
    std::filesystem::remove(data + set.rbegin()->first);
    std::ofstream(data + "Extra.txt") << "extra";

    Win32TestFolder second;
    ASSERT_TRUE(SampleDataCache::Write(second.Path(u"Data")));
    EXPECT_EQ(FilesUnder(second.Native() + "/Data"), set);
    ASSERT_TRUE(SampleDataCache::WriteSampleLevel(second.Path(u"Data")));
    EXPECT_EQ(FilesUnder(second.Native() + "/Data"), withLevel);

}
