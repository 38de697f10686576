/*
 * Checks the header a file begins with: an unset one is refused, the type is matched apart from
 * the version, and the bytes survive a trip through a disk file.
 */
#include "V_Standard/files/V_FileHeader.h"

#include "V_Standard/files/V_File.h"
#include "Win32TestFolder.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(V_FileHeader, DefaultHeaderIsNeitherValidNorOfAnyType)
{
    V_FileHeader header;
    EXPECT_FALSE(header.IsValid());
    EXPECT_FALSE(header.IsType(0xFFFFFFFF));
    EXPECT_EQ(header.GetVersion(), -1.0f);
}

TEST(V_FileHeader, TypeIsCheckedWhateverTheVersionAndIsWrittenInFileOrder)
{
    const uint32_t ark = V_MakeFileTag('V', 'A', 'R', 'K');
    V_FileHeader header;
    header.Set(ark, 123.5f);
    EXPECT_TRUE(header.IsType(ark));
    EXPECT_FALSE(header.IsType(V_MakeFileTag('M', 'A', 'T', 'L')));

    uint8_t bytes[V_FILE_HEADER_SIZE];
    header.WriteToMemory(bytes);
    // Twelve bytes: a fixed mark, the tag in reading order and the version as a little-endian
    // float. 123.5 is 0x42F70000, hence 00 00 F7 42. The zero bytes are why memcmp is used.
    EXPECT_EQ(std::memcmp(bytes, "VORNVARK\x00\x00\xF7\x42", 12), 0);

    Win32TestFolder folder;
    const std::u16string path = folder.Path(u"header.bin");
    V_File file;
    ASSERT_TRUE(file.OpenForWrite(path.c_str()));
    ASSERT_TRUE(header.WriteToFile(file));
    ASSERT_TRUE(file.Close());
    ASSERT_TRUE(file.OpenForRead(path.c_str()));
    V_FileHeader read;
    ASSERT_TRUE(read.ReadFromFile(file));
    EXPECT_TRUE(read.IsType(ark));
    EXPECT_EQ(read.GetVersion(), 123.5f);
    EXPECT_FALSE(read.ReadFromFile(file)) << "past the end";
}
