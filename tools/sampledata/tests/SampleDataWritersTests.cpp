/*
 * Round trip through the disk: a pack naming one table and that table's file are written to a
 * fresh temporary folder, opened as a database, and the single cell is read back as text.
 */
#include "sampledata/ResourcePackWriter.h"
#include "sampledata/TableFileWriter.h"

#include "V_Resource/V_ToolResource.h"
#include "win32/Win32Path.h"

#include <gtest/gtest.h>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{
// The writers' own files, written through the engine's file object into folders they create, open as a database.
TEST(SampleDataWriters, WrittenPackAndTablesOpenAsADatabase)
{
    // mkdtemp replaces the six X's in place, so this must be a writable array; afterwards it holds
    // the real path used for the folder and the final removal.
    char pattern[] = "/tmp/vorne_writers_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::u16string folder = Win32FromNativePath(pattern) + u"\\Game\\Database\\";

    ResourcePackWriter pack;
    pack.m_TableNames = {u"Cameras"};
    TableFileWriter cameras;
    cameras.m_Columns = {{u"Height", 1}};
    cameras.m_Rows = {{2, u"CAMERA_GAME", {TableCell::Real(35.5f)}}};

    V_String packPath, tablePath;
    packPath = (folder + u"ZYN.vrp").c_str();
    tablePath = (folder + u"Cameras.vqr").c_str();
    EXPECT_TRUE(pack.WriteToFile(packPath));
    EXPECT_TRUE(cameras.WriteToFile(tablePath));

    V_PathName path;
    path = packPath;
    ASSERT_TRUE(V_ToolResource::Initialize(path));
    V_String height;
    ASSERT_TRUE(V_ToolResource::BeginQuery(0));
    ASSERT_TRUE(V_ToolResource::BindColumn(0, &height));
    ASSERT_TRUE(V_ToolResource::FetchRow());
    // 35.5 is exact in binary, so its text needs no rounding.
    EXPECT_EQ(std::u16string(height.GetBuffer()), u"35.5");
    V_ToolResource::Shutdown();
    std::filesystem::remove_all(pattern);
}
} // namespace
