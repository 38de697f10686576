/*
 * Covers the binary record of a sound event and the manager that loads such records out of an
 * archive. The records are built in code, turned into bytes by EventBytes and read back from a
 * file, from damaged copies in memory or from an archive written to a test folder. TwoSoundEvent
 * supplies the good record on whose exact bytes the layout and refusal tests depend.
 */
#include "V_Sound/V_SoundEventData.h"
#include "V_Sound/V_SoundEventDataManager.h"

#include "Win32TestFolder.h"
#include "sampledata/ark/ArkWriter.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// The byte offsets checked below hold for exactly two sounds: a third would move the settings on
// by 12 bytes.
V_SoundEventData TwoSoundEvent()
{
    V_SoundEventData data;
    data.AddSound({3, 0, 1.5f});
    data.AddSound({7, 1, 0.25f});
    data.m_Loop = true;
    data.m_Repeat = true;
    data.m_Priority = 70;
    data.m_ChanceToPlay = 0.5f;
    data.m_MinVolume = 0.25f;
    data.m_MaxVolume = 0.75f;
    data.m_MinPitch = 0.9f;
    data.m_MaxPitch = 1.1f;
    data.m_MinDelay = 2.0f;
    data.m_MaxDelay = 4.0f;
    data.m_MaxSimultaneous = 3;
    return data;
}

std::vector<uint8_t> EventBytes(const V_SoundEventData& data)
{
    // WriteToMemory is given no length, so GetFileSize must cover all that it writes.
    std::vector<uint8_t> bytes(data.GetFileSize());
    data.WriteToMemory(bytes.data());
    return bytes;
}
} // namespace

TEST(V_SoundEventData, TwoSoundRecordIsEightyBytesAndRoundTrips)
{
    const V_SoundEventData data = TwoSoundEvent();
    const std::vector<uint8_t> bytes = EventBytes(data);
    // 12 bytes of header, 4 of count, two sounds of 12 bytes and 40 of settings: 12 + 4 + 24 + 40
    // = 80. The settings therefore start at byte 40.
    ASSERT_EQ(bytes.size(), 80u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "VORN");
    EXPECT_EQ(std::string(bytes.begin() + 4, bytes.begin() + 8), "SNEV");
    EXPECT_EQ(bytes[12], 2);
    EXPECT_EQ(bytes[16], 3);  // the first entry
    EXPECT_EQ(bytes[40], 1);  // loop
    EXPECT_EQ(bytes[41], 1);  // repeat
    EXPECT_EQ(bytes[44], 70); // priority

    Win32TestFolder folder;
    V_String path;
    path = folder.Path(u"event.snev").c_str();
    V_SoundEventData saved = data;
    ASSERT_TRUE(saved.SaveToFile(path));
    V_SoundEventData read;
    ASSERT_TRUE(read.LoadFromFile(path));
    ASSERT_EQ(read.GetSoundTotal(), 2u);
    EXPECT_EQ(read.GetSound(1)->m_Entry, 7);
    EXPECT_EQ(read.GetSound(1)->m_ArchiveIndex, 1);
    EXPECT_EQ(read.GetSound(0)->m_Weight, 1.5f);
    // Writing the loaded record again compares the fields that have no check of their own.
    EXPECT_EQ(EventBytes(read), bytes);
}

TEST(V_SoundEventData, RefusesOtherVersionsTagsAndShortFiles)
{
    const std::vector<uint8_t> good = EventBytes(TwoSoundEvent());
    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases;
    cases.push_back({"version 1.1", good});
    // The version is a little-endian float at byte 8: 1.1f is 0x3F8CCCCD, stored as CD CC 8C 3F.
    cases.back().bytes[8] = 0xCD;
    cases.back().bytes[9] = 0xCC;
    cases.back().bytes[10] = 0x8C;
    cases.back().bytes[11] = 0x3F;
    cases.push_back({"another tag", good});
    cases.back().bytes[7] = 'X';
    cases.push_back({"no magic", good});
    cases.back().bytes[0] = 'X';
    cases.push_back({"settings cut short", good});
    cases.back().bytes.pop_back();
    cases.push_back({"a count beyond the bytes", good});
    // With bytes 13 and 14 left at zero the count reads 0x7F0000FF, far more sounds than 80 bytes
    // can hold.
    cases.back().bytes[12] = 0xFF;
    cases.back().bytes[15] = 0x7F;
    cases.push_back({"header only", std::vector<uint8_t>(good.begin(), good.begin() + 12)});
    for (const Case& c : cases)
    {
        V_SoundEventData data;
        EXPECT_FALSE(data.ReadFromMemory(c.bytes.data(), static_cast<uint32_t>(c.bytes.size()))) << c.what;
    }
    // The untouched bytes must load, or the refusals above would prove nothing.
    V_SoundEventData data;
    EXPECT_TRUE(data.ReadFromMemory(good.data(), static_cast<uint32_t>(good.size())));
}

TEST(V_SoundEventData, SoundsAreFoundAddedAndRemovedByEntryAndArchive)
{
    V_SoundEventData data;
    data.AddSound({1, 0, 1.0f});
    data.AddSound({2, 0, 2.0f});
    data.AddSound({3, 0, 3.0f});
    // The weight takes no part in the match: 9.0 finds the sound stored with 2.0, while another
    // archive index finds nothing.
    EXPECT_NE(data.FindSound({2, 0, 9.0f}), nullptr);
    EXPECT_EQ(data.FindSound({2, 1, 2.0f}), nullptr);
    data.RemoveSound({2, 0, 0.0f});
    ASSERT_EQ(data.GetSoundTotal(), 2u);
    EXPECT_EQ(data.GetSound(0)->m_Entry, 1);
    EXPECT_EQ(data.GetSound(1)->m_Entry, 3);
    // Removing a sound that is not there changes nothing.
    data.RemoveSound({9, 0, 0.0f});
    EXPECT_EQ(data.GetSoundTotal(), 2u);
    data.RemoveSound({1, 0, 0.0f});
    data.RemoveSound({3, 0, 0.0f});
    EXPECT_EQ(data.GetSoundTotal(), 0u);
    EXPECT_EQ(data.FindSound({3, 0, 0.0f}), nullptr);
    const V_SoundEventData copy = TwoSoundEvent();
    data = copy;
    EXPECT_EQ(data.GetSoundTotal(), 2u);
    EXPECT_EQ(data.m_MaxDelay, 4.0f);
}

TEST(V_SoundEventDataManager, LoadsEveryIdentifierFromItsArchive)
{
    Win32TestFolder folder;
    ArkWriter writer;
    for (int32_t id = 0; id < 10; ++id)
    {
        V_SoundEventData data;
        data.AddSound({id, 0, 1.0f});
        const std::vector<uint8_t> bytes = EventBytes(data);
        // Five bytes are too short for even the 12-byte header. The file still takes place 6, so
        // the identifiers after it keep their entries.
        if (id == 6)
            writer.AddFile(u"broken.snev", std::string(5, 'x'), false);
        else
            writer.AddFile(u"event" + std::u16string(1, static_cast<char16_t>(u'0' + id)) + u".snev", bytes.data(),
                           static_cast<uint32_t>(bytes.size()), id % 2 == 0);
    }
    const std::u16string path = folder.Path(u"SoundEvents.Ark");
    ASSERT_TRUE(writer.Write(path.c_str()));
    const V_ArkHandle hArchive = V_File::OpenArchive(path.c_str(), false, false);
    ASSERT_NE(hArchive, nullptr);

    V_SoundEventDataManager::Init(10, 10, hArchive);
    for (uint32_t id = 0; id < 10; ++id)
    {
        const V_SoundEventDataHandle hData = V_SoundEventDataManager::AcquireData(id);
        if (id == 6)
        {
            EXPECT_EQ(hData, nullptr);
            continue;
        }
        const V_SoundEventData* pData = V_SoundEventDataManager::GetData(hData);
        ASSERT_NE(pData, nullptr) << id;
        EXPECT_EQ(pData->GetResourceID(), id);
        EXPECT_EQ(pData->GetSound(0)->m_Entry, static_cast<int32_t>(id));
        // The manager's own reference and this one.
        EXPECT_EQ(pData->GetRefCount(), 2u);
        V_SoundEventDataManager::ReleaseData(hData);
    }
    // The manager was started on this archive, so it is shut down before the archive closes.
    V_SoundEventDataManager::Shutdown();
    V_File::CloseArchive(hArchive);
}
