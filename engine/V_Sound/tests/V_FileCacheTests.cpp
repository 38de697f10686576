#include "V_Sound/V_FileCache.h"

#include "SoundFixtures.h"
#include "Win32TestFolder.h"
#include "sampledata/ark/ArkWriter.h"
#include "sampledata/common/LittleEndianBuffer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Files of given sizes in a test folder, each filled with its own byte.
class V_FileCacheTest : public ::testing::Test
{
protected:
    std::u16string MakeFile(const char16_t* name, uint32_t size, uint8_t fill)
    {
        const std::u16string path = m_Folder.Path(name);
        EXPECT_TRUE(LittleEndianBuffer::WriteFile(path.c_str(), std::vector<uint8_t>(size, fill)));
        return path;
    }

    // Locks and checks that the bytes handed out are the file's.
    bool LockAndCheck(V_FileCacheHandle hFile, uint32_t size, uint8_t fill)
    {
        const uint8_t* pData = nullptr;
        uint32_t got = 0;
        if (!m_Cache.Lock(hFile, pData, got))
            return false;
        EXPECT_EQ(got, size);
        for (uint32_t i = 0; i < got; ++i)
            if (pData[i] != fill)
                return false;
        return true;
    }

    uint32_t BlockOffset(V_FileCacheHandle hFile)
    {
        uint32_t offset = 0;
        uint32_t size = 0;
        return m_Cache.GetBlock(hFile, offset, size) ? offset : V_MAX_ULONG;
    }

    Win32TestFolder m_Folder;
    V_FileCache m_Cache;
};
} // namespace

TEST_F(V_FileCacheTest, HundredByteCacheGivesBlocksThenOverflowThenReusesTheOldestBlock)
{
    ASSERT_TRUE(m_Cache.SetSize(100));
    const V_FileCacheHandle a = m_Cache.AddFile(MakeFile(u"a", 40, 'a').c_str());
    const V_FileCacheHandle b = m_Cache.AddFile(MakeFile(u"b", 40, 'b').c_str());
    const V_FileCacheHandle c = m_Cache.AddFile(MakeFile(u"c", 40, 'c').c_str());
    ASSERT_TRUE(a && b && c);
    ASSERT_TRUE(LockAndCheck(a, 40, 'a'));
    ASSERT_TRUE(LockAndCheck(b, 40, 'b'));
    EXPECT_EQ(BlockOffset(a), 0u);
    EXPECT_EQ(BlockOffset(b), 40u);
    // Both blocks are locked and only 20 bytes are free: the third file goes to an overflow buffer.
    ASSERT_TRUE(LockAndCheck(c, 40, 'c'));
    EXPECT_EQ(BlockOffset(c), V_MAX_ULONG);
    uint32_t average = 0;
    uint32_t peak = 0;
    EXPECT_EQ(m_Cache.GetOverflowStatistics(average, peak), 1u);
    EXPECT_EQ(m_Cache.GetOverflowBytesNow(), 40u);
    EXPECT_EQ(m_Cache.GetLockCount(), 3u);

    // A 30-byte file takes the unlocked block at 0, which splits into 30 + 10; the first file loses it.
    ASSERT_TRUE(m_Cache.Unlock(a));
    const V_FileCacheHandle d = m_Cache.AddFile(MakeFile(u"d", 30, 'd').c_str());
    ASSERT_TRUE(LockAndCheck(d, 30, 'd'));
    EXPECT_EQ(BlockOffset(d), 0u);
    EXPECT_EQ(BlockOffset(a), V_MAX_ULONG);
    const uint32_t misses = m_Cache.GetMisses();
    ASSERT_TRUE(LockAndCheck(a, 40, 'a'));
    EXPECT_EQ(m_Cache.GetMisses(), misses + 1);
    // The overflow buffer goes at its last unlock.
    ASSERT_TRUE(m_Cache.Unlock(c));
    EXPECT_EQ(m_Cache.GetOverflowBytesNow(), 40u); // 'a' went to an overflow buffer in its turn
    EXPECT_EQ(m_Cache.GetOverflowStatistics(average, peak), 2u);
    EXPECT_EQ(average, 40u);
    EXPECT_EQ(peak, 80u);
}

TEST_F(V_FileCacheTest, LockedFilesAreNeverEvictedAndSizeChangesWaitForTheLocks)
{
    ASSERT_TRUE(m_Cache.SetSize(50));
    const V_FileCacheHandle a = m_Cache.AddFile(MakeFile(u"a", 50, 'a').c_str());
    const V_FileCacheHandle b = m_Cache.AddFile(MakeFile(u"b", 50, 'b').c_str());
    ASSERT_TRUE(LockAndCheck(a, 50, 'a'));
    ASSERT_TRUE(LockAndCheck(a, 50, 'a'));
    EXPECT_EQ(m_Cache.GetHits(), 1u);
    ASSERT_TRUE(m_Cache.Unlock(a));
    // One lock is still held: the second file cannot take the block.
    ASSERT_TRUE(LockAndCheck(b, 50, 'b'));
    EXPECT_EQ(BlockOffset(a), 0u);
    EXPECT_EQ(BlockOffset(b), V_MAX_ULONG);
    EXPECT_FALSE(m_Cache.SetSize(200));
    EXPECT_FALSE(m_Cache.Flush());
    EXPECT_FALSE(m_Cache.RemoveAllFiles());
    EXPECT_EQ(m_Cache.GetSize(), 50u);
    ASSERT_TRUE(m_Cache.Unlock(a));
    ASSERT_TRUE(m_Cache.Unlock(b));
    EXPECT_FALSE(m_Cache.Unlock(b));
    EXPECT_TRUE(m_Cache.SetSize(200));
    // After a new size nothing is loaded any more.
    EXPECT_EQ(BlockOffset(a), V_MAX_ULONG);
}

TEST_F(V_FileCacheTest, FilesAreRegisteredOnceAndLargeOrMissingOnesAreHandled)
{
    ASSERT_TRUE(m_Cache.SetSize(64));
    const std::u16string big = MakeFile(u"big", 100, 'g');
    EXPECT_EQ(m_Cache.AddFile(big.c_str()), m_Cache.AddFile(big.c_str()));
    EXPECT_EQ(m_Cache.AddFile(m_Folder.Path(u"missing").c_str()), nullptr);
    // Larger than the whole cache: always an overflow buffer.
    const V_FileCacheHandle hBig = m_Cache.AddFile(big.c_str());
    ASSERT_TRUE(LockAndCheck(hBig, 100, 'g'));
    EXPECT_EQ(BlockOffset(hBig), V_MAX_ULONG);
    EXPECT_TRUE(m_Cache.Unlock(hBig));

    ArkWriter writer;
    writer.AddFile(u"one.wav", std::string(10, '1'), false);
    writer.AddFile(u"two.wav", std::string(20, '2'), true);
    const std::u16string arkPath = m_Folder.Path(u"Sounds.Ark");
    ASSERT_TRUE(writer.Write(arkPath.c_str()));
    const V_ArkHandle hArchive = V_File::OpenArchive(arkPath.c_str(), false, false);
    ASSERT_NE(hArchive, nullptr);
    const V_FileCacheHandle two = m_Cache.AddFile(1u, hArchive);
    EXPECT_EQ(two, m_Cache.AddFile(1u, hArchive));
    EXPECT_NE(two, m_Cache.AddFile(0u, hArchive));
    EXPECT_EQ(m_Cache.AddFile(V_MAX_ULONG, hArchive), nullptr);
    EXPECT_EQ(m_Cache.AddFile(7u, hArchive), nullptr);
    EXPECT_TRUE(LockAndCheck(two, 20, '2'));
    EXPECT_TRUE(m_Cache.Unlock(two));
    EXPECT_TRUE(m_Cache.RemoveAllFiles());
    V_File::CloseArchive(hArchive);
}
