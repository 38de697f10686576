/*
 * Checks files that live in memory, written by V_File or lent by the caller, and a disk write
 * given up halfway.
 */
#include "V_Standard/files/V_File.h"
#include "V_Standard/files/V_FileFields.h"

#include "Win32TestFolder.h"

#include <gtest/gtest.h>

#include <vector>

TEST(V_FileMemory, WritesCollectInMemoryAndSeekBackOverwrites)
{
    V_File file;
    ASSERT_TRUE(file.OpenMemoryForWrite(u"contents"));
    EXPECT_TRUE(file.IsOpenWritable());
    std::vector<uint8_t> block(10000, 0x5A);
    ASSERT_TRUE(V_WriteU32(file, 7));
    ASSERT_TRUE(file.Write(block.data(), 1, static_cast<uint32_t>(block.size())));
    ASSERT_TRUE(file.Seek(0));
    ASSERT_TRUE(V_WriteU32(file, 9));
    uint32_t size = 0;
    ASSERT_TRUE(file.GetSize(size));
    // Writing 9 over the 7 at the start must not shorten the file: four bytes and the block of
    // 10000 remain.
    EXPECT_EQ(size, 4u + 10000);
    const uint8_t* data = file.GetMemoryData();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(V_ReadU32(data), 9u);
    EXPECT_EQ(data[4 + 9999], 0x5A);
    EXPECT_TRUE(file.Close());
    // Close ends the life of the collected bytes for the caller, so data is not to be used beyond
    // it.
    EXPECT_EQ(file.GetMemoryData(), nullptr);
}

TEST(V_FileMemory, BytesOfTheCallerReadWithoutACopy)
{
    const std::vector<uint8_t> bytes = {1, 0, 0, 0, 2};
    V_File file;
    ASSERT_TRUE(file.OpenMemoryBytes(bytes.data(), static_cast<uint32_t>(bytes.size()), u"bytes"));
    uint32_t value = 0;
    EXPECT_TRUE(V_ReadU32(file, value));
    EXPECT_EQ(value, 1u);
    // One byte is left after the first value, too few for another four.
    EXPECT_FALSE(V_ReadU32(file, value));
    EXPECT_FALSE(file.Write(bytes.data(), 1, 1));
    // The same pointer comes back, so the caller's bytes must stay alive while the file is open.
    EXPECT_EQ(file.GetMemoryData(), bytes.data());
}

TEST(V_FileMemory, AnAbandonedWriteKeepsTheOldFile)
{
    Win32TestFolder folder;
    const std::u16string path = folder.Path(u"old.bin");
    const uint8_t old[] = {'o', 'l', 'd'};
    ASSERT_EQ(V_File::WriteFileFromBuffer(path.c_str(), old, 3), 3u);
    V_File file;
    ASSERT_TRUE(file.OpenForWrite(path.c_str()));
    ASSERT_TRUE(V_WriteU32(file, 12345));
    file.AbandonWriting();
    // Close answers false after an abandoned write, although nothing went wrong on disk.
    EXPECT_FALSE(file.Close());
    uint8_t back[3] = {};
    EXPECT_EQ(V_File::ReadWholeFile(path.c_str(), back, 3), 3u);
    EXPECT_EQ(back[0], 'o');
    EXPECT_EQ(V_File::GetFileSize(path.c_str()), 3u);
}
