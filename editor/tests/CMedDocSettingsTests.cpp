/*
 * Checks how a document's settings travel between its fields and the application's settings file.
 * A test puts values in the file through the application's profile calls or as raw bytes, lets
 * Doc() build the document that reads them, then calls SaveSettings() and looks at the fields, the
 * file or both. The order matters: the settings are read while the document is built, so the file
 * must be prepared before the first Doc() call. To read a saved file back, a test resets m_Doc
 * first, so that the next Doc() builds a new document from the file.
 */
#include "MedDocTestFixture.h"

#include "FileSystemFaults.h"

#include "mfc/window/AfxUser32.h"
#include "win32/Win32Path.h"
#include "win32/Win32Profile.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

using namespace MedTest;

namespace
{
// GetSysColor gives a colour with red in the low byte, while the document keeps red in the high
// one, so the outer bytes change places and green stays: 0x00C0D4F0 becomes 0xF0D4C0.
uint32_t ButtonFace()
{
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    return ((face & 0xFF) << 16) | (face & 0xFF00) | ((face >> 16) & 0xFF);
}

// Looks at the saved file in two ways: ProfileText for the exact bytes, including spacing and
// comments, and StoredInt for a number as the application itself parses it.
class CMedDocSettings : public DocumentFixture
{
protected:
    // A file that is missing or cannot be opened gives an empty string, not an error.
    std::string ProfileText() const
    {
        std::ifstream in(ProfileFile());
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // 12345 comes back for a missing key. No test here expects that number, so a value that was
    // never saved fails its comparison. The cast lets negative numbers compare as signed.
    int32_t StoredInt(const char16_t* key) { return static_cast<int32_t>(m_App->GetProfileInt(u"Settings", key, 12345)); }
};
} // namespace

TEST_F(CMedDocSettings, WithoutStoredValuesEverySettingHasItsDefault)
{
    CMedDoc& doc = Doc();
    EXPECT_EQ(doc.m_BackClipPlane, 300.0f);
    EXPECT_EQ(doc.m_ScrollSpeed, 2.0f);
    EXPECT_EQ(doc.m_ZoomSpeed, 0.5f);
    EXPECT_EQ(doc.m_RotateSpeed, 200.0f);
    EXPECT_FALSE(doc.m_BackUpMap);
    EXPECT_FALSE(doc.m_MuteSounds);
    for (const V_String& name : doc.m_BrushFileNames)
        EXPECT_EQ(Text(name), u"TempBrushes.mbr");
    EXPECT_TRUE(doc.m_VDFPath.IsEmpty());
    EXPECT_EQ(doc.m_PreviewObjectBackgroundColor, ButtonFace());
    EXPECT_EQ(doc.m_PreviewEffectBackgroundColor, ButtonFace());
    for (uint32_t color : doc.m_CustomColors)
        EXPECT_EQ(color, 0u);
    // Tool windows not yet placed.
    for (int32_t position : {doc.m_StatWindowX, doc.m_StatWindowY, doc.m_PreviewWindowX, doc.m_PreviewWindowY,
                             doc.m_HistoryDialogX, doc.m_HistoryDialogY, doc.m_BrushesDialogX, doc.m_BrushesDialogY,
                             doc.m_MiniMapDialogX, doc.m_MiniMapDialogY, doc.m_CameraPathNodeDialogX,
                             doc.m_CameraPathNodeDialogY, doc.m_PropertySheetX, doc.m_PropertySheetY})
        EXPECT_EQ(position, -1);

    // 0xF777E2F7: the bits marked on, written back as they were read (bit 12 unused, bit 23 the hidden history
    // window).
    doc.SaveSettings();
    // Bit 23 is already clear in the default, so the value expected in the file is 0xF777E2F7
    // itself.
    EXPECT_EQ(static_cast<uint32_t>(StoredInt(u"ViewOptions")), 0xF777E2F7u & ~(1u << 23));
    EXPECT_TRUE(doc.m_ShowObjectModels && doc.m_ShowClouds && doc.m_ShowEffects && doc.m_ShowSpawns);
    EXPECT_FALSE(doc.m_Force4To3AspectRatio || doc.m_ViewOption8 || doc.m_ShowNormals || doc.m_ShowGrid ||
                 doc.m_ShowWalkableMeshes || doc.m_ShowLightRanges);
}

TEST_F(CMedDocSettings, SettingsLiveInTheApplicationsIniFileAndRoundTrip)
{
    CMedDoc& doc = Doc();
    for (uint32_t i = 0; i < BRUSH_TOOL_TOTAL; ++i)
        doc.m_BrushFileNames[i] = V_String(u"Brush%d.mbr", static_cast<int32_t>(i));
    doc.m_VDFPath = u"\\data\\vdf";
    // The fraction is there to be lost: the file holds whole numbers, so 512.75 is saved as 512
    // and read back as 512.0.
    doc.m_BackClipPlane = 512.75f;
    doc.m_ScrollSpeed = 7.0f;
    doc.m_ZoomSpeed = 0.7f;
    doc.m_RotateSpeed = 90.0f;
    doc.m_BackUpMap = true;
    doc.m_StatWindowX = 10;
    doc.m_StatWindowY = -20;
    doc.m_PreviewWindowX = 30;
    doc.m_PreviewWindowY = 40;
    // From here some windows get just one of their two coordinates, to show that each is stored on
    // its own; the untouched HistoryDialogY must still read back as -1.
    doc.m_HistoryDialogX = 1;
    doc.m_BrushesDialogY = 2;
    doc.m_MiniMapDialogX = 3;
    doc.m_CameraPathNodeDialogY = 4;
    doc.m_PropertySheetX = 0;
    doc.m_PropertySheetY = 0;
    doc.m_PreviewObjectBackgroundColor = 0x123456;
    doc.m_PreviewEffectBackgroundColor = 0xABCDEF;
    // Gives each slot its own value. The keys count from 1, so index 15 is saved as "CustomColor
    // 16" with 15 * 0x010101 = 0x0F0F0F, which is 986895 in the file.
    for (uint32_t i = 0; i < 16; ++i)
        doc.m_CustomColors[i] = 0x010101u * i;
    // These three are turned against their defaults, so a flag that was not saved would show up
    // after the reload. m_ShowMarkers is left alone and must stay on.
    doc.m_ShowGrid = true;
    doc.m_ShowClouds = false;
    doc.m_ShowSpawns = false;
    doc.SaveSettings();

    const std::string ini = ProfileText();
    for (const char* expected : {"[BrushFiles]", "[Paths]", "[Settings]", "[BrushColors]", "Zoom Speed=7",
                                 "Back Clip Plane=512", "CustomColor 16=986895", "StatWindowY=-20"})
        EXPECT_NE(ini.find(expected), std::string::npos) << expected << "\n" << ini;
    EXPECT_EQ(ini.find("TileSets"), std::string::npos);

    // Without the reset, the checks below would see the values set above instead of those read
    // from the file.
    m_Doc.reset();
    CMedDoc& again = Doc();
    for (uint32_t i = 0; i < BRUSH_TOOL_TOTAL; ++i)
        EXPECT_EQ(Text(again.m_BrushFileNames[i]), Text(V_String(u"Brush%d.mbr", static_cast<int32_t>(i))));
    EXPECT_EQ(Text(again.m_VDFPath), u"\\data\\vdf");
    EXPECT_EQ(again.m_BackClipPlane, 512.0f);
    EXPECT_EQ(again.m_ScrollSpeed, 7.0f);
    EXPECT_FLOAT_EQ(again.m_ZoomSpeed, 0.7f);
    EXPECT_EQ(again.m_RotateSpeed, 90.0f);
    EXPECT_TRUE(again.m_BackUpMap);
    EXPECT_EQ(again.m_StatWindowX, 10);
    EXPECT_EQ(again.m_StatWindowY, -20);
    EXPECT_EQ(again.m_PreviewWindowY, 40);
    EXPECT_EQ(again.m_HistoryDialogX, 1);
    EXPECT_EQ(again.m_HistoryDialogY, -1);
    EXPECT_EQ(again.m_BrushesDialogY, 2);
    EXPECT_EQ(again.m_MiniMapDialogX, 3);
    EXPECT_EQ(again.m_CameraPathNodeDialogY, 4);
    // A docked Properties bar writes 0 and 0, which read back as a position.
    EXPECT_EQ(again.m_PropertySheetX, 0);
    EXPECT_EQ(again.m_PropertySheetY, 0);
    EXPECT_EQ(again.m_PreviewObjectBackgroundColor, 0x123456u);
    EXPECT_EQ(again.m_PreviewEffectBackgroundColor, 0xABCDEFu);
    EXPECT_EQ(again.m_CustomColors[15], 0x0F0F0Fu);
    EXPECT_TRUE(again.m_ShowGrid);
    EXPECT_FALSE(again.m_ShowClouds);
    EXPECT_FALSE(again.m_ShowSpawns);
    EXPECT_TRUE(again.m_ShowMarkers);
}

TEST_F(CMedDocSettings, ATextLongerThanAStringHoldsIsRefusedAndTheDefaultStands)
{
    // The settings file is the user's to edit: a value past the 4,096 characters a string holds raised a report per
    // value while the document was built.
    const std::u16string longest(4096, u'a');
    // One character past the limit, next to a string exactly at it: River must load all 4,096
    // characters, while Lake and the VDF path fall back to their defaults.
    const std::u16string tooLong(4097, u'b');
    m_App->WriteProfileString(u"BrushFiles", u"Lake", tooLong.c_str());
    m_App->WriteProfileString(u"BrushFiles", u"River", longest.c_str());
    m_App->WriteProfileString(u"Paths", u"VDF", tooLong.c_str());
    CMedDoc& doc = Doc();
    EXPECT_EQ(Text(doc.m_BrushFileNames[BRUSH_LAKE]), u"TempBrushes.mbr");
    EXPECT_EQ(Text(doc.m_BrushFileNames[BRUSH_RIVER]), longest);
    EXPECT_TRUE(doc.m_VDFPath.IsEmpty());
}

TEST_F(CMedDocSettings, ZoomSpeedIsKeptInTenths)
{
    m_App->WriteProfileInt(u"Settings", u"Zoom Speed", 7);
    CMedDoc& doc = Doc();
    EXPECT_FLOAT_EQ(doc.m_ZoomSpeed, 0.7f);
    doc.SaveSettings();
    // 0.7f lies slightly below 0.7, so cutting off its exact product with 10 would give 6. The
    // file must still say 7.
    EXPECT_EQ(StoredInt(u"Zoom Speed"), 7);
}

TEST_F(CMedDocSettings, AnObjectPreviewColourAloneColoursBothPreviews)
{
    // The effect colour's own key stays absent, so that preview must take the object's colour and
    // not the button face it gets when neither key is stored.
    m_App->WriteProfileInt(u"Settings", u"PreviewObjectBackgroundColor", 0x00336699);
    EXPECT_EQ(Doc().m_PreviewObjectBackgroundColor, 0x00336699u);
    EXPECT_EQ(Doc().m_PreviewEffectBackgroundColor, 0x00336699u);
}

TEST_F(CMedDocSettings, ViewOptionsSetEachFlagFromItsBit)
{
    // Every bit set but 0 (object models) and 31 (spawns); bits 12 and 23 are not flags.
    m_App->WriteProfileInt(u"Settings", u"ViewOptions", 0x7FFFFFFE);
    CMedDoc& doc = Doc();
    EXPECT_FALSE(doc.m_ShowObjectModels);
    EXPECT_FALSE(doc.m_ShowSpawns);
    EXPECT_TRUE(doc.m_Force4To3AspectRatio && doc.m_ViewOption8 && doc.m_ShowNormals && doc.m_ShowGrid &&
                doc.m_ShowWalkableMeshes && doc.m_ShowLightRanges && doc.m_ShowTraps);
    doc.SaveSettings();
    // The two bits without a flag are dropped on saving, which turns 0x7FFFFFFE into 0x7F7FEFFE.
    EXPECT_EQ(static_cast<uint32_t>(StoredInt(u"ViewOptions")), 0x7FFFFFFEu & ~(1u << 12) & ~(1u << 23));
}

TEST_F(CMedDocSettings, SpeedsAreReadUnsigned)
{
    // A negative number in the file reads as that number plus 2^32 (2^32 itself, in a float's precision). Unchanged,
    // it is saved as it was written: its float would come back as 2^32, whose low 32 bits are 0.
    m_App->WriteProfileInt(u"Settings", u"Scroll Speed", -1);
    // 16777217 is 2^24 + 1, the first whole number a float cannot hold. It becomes 16777216 in the
    // field, so finding 16777217 after the save proves that the stored value was not rewritten
    // from the float.
    m_App->WriteProfileInt(u"Settings", u"Rotate Speed", 16777217);
    CMedDoc& doc = Doc();
    EXPECT_EQ(doc.m_ScrollSpeed, 4294967295.0f);
    doc.SaveSettings();
    EXPECT_EQ(StoredInt(u"Scroll Speed"), -1);
    EXPECT_EQ(StoredInt(u"Rotate Speed"), 16777217);
    m_Doc.reset();
    EXPECT_EQ(Doc().m_ScrollSpeed, 4294967295.0f);

    // A new value past the range writes the low 32 bits of its integer part instead of overflowing.
    Doc().m_ScrollSpeed = 5.0e9f;
    Doc().SaveSettings();
    // 5000000000 - 4294967296 = 705032704, which fits a signed 32-bit number.
    EXPECT_EQ(StoredInt(u"Scroll Speed"), static_cast<int32_t>(5000000000ll & 0xFFFFFFFFll));
}

// What the user wrote in the file and the editor does not own survives the editor's save: the byte-order mark, the
// comments, the spacing, text in Windows-1252, and the editor's own values that it read and did not change.
TEST_F(CMedDocSettings, ASaveKeepsWhatTheUserWroteAndTheDocumentDidNotChange)
{
    // The byte E9 is é in Windows-1252 but not valid UTF-8 here, although the file opens with the
    // UTF-8 byte-order mark. The path must be read correctly all the same.
    const std::string before = "\xEF\xBB\xBF[Settings]\r\n; faster than the default\r\nScroll Speed = 7\r\n"
                               "Back Up Map=1\r\n\r\n[Paths]\r\nVDF=C:\\caf\xE9\r\n";
    {
        std::filesystem::create_directories(std::filesystem::path(ProfileFile()).parent_path());
        // Binary mode puts the line ends on disk exactly as spelled. The stream is a temporary, so
        // the file is written and closed before the document reads it.
        std::ofstream(ProfileFile(), std::ios::binary) << before;
    }
    CMedDoc& doc = Doc();
    EXPECT_EQ(doc.m_ScrollSpeed, 7.0f);
    EXPECT_TRUE(doc.m_BackUpMap);
    EXPECT_EQ(Text(doc.m_VDFPath), u"C:\\café");
    doc.m_RotateSpeed = 90.0f;
    doc.SaveSettings();
    const std::string after = ProfileText();
    // rfind with position 0 can match only at the very start, so this compares everything before
    // "Back Up Map" byte for byte, including the spaces around the equals sign.
    EXPECT_EQ(after.rfind(before.substr(0, before.find("Back Up Map")), 0), 0u) << after;
    for (const char* kept : {"Back Up Map=1\r\n", "VDF=C:\\caf\xE9\r\n", "Rotate Speed=90\r\n"})
        EXPECT_NE(after.find(kept), std::string::npos) << kept << "\n" << after;

    m_Doc.reset();
    EXPECT_EQ(Text(Doc().m_VDFPath), u"C:\\café");
    EXPECT_EQ(Doc().m_RotateSpeed, 90.0f);
    EXPECT_TRUE(Doc().m_BackUpMap);
}

// A save that cannot reach the disk says so; the file keeps the settings it had.
TEST_F(CMedDocSettings, ASaveThatFailsSaysSoAndLeavesTheFileAsItWas)
{
    // Creates the file with a known value, so there is something to preserve and to compare with.
    m_App->WriteProfileInt(u"Settings", u"Rotate Speed", 200);
    const std::string before = ProfileText();
    const std::filesystem::path file = ProfileFile();
    const std::filesystem::path folder = file.parent_path();
    const std::filesystem::path aside = folder.string() + ".aside";
    // Each case pairs a fault with the step that undoes it; the next case and the final checks
    // need the file back in its place and writable.
    const struct
    {
        const char* what;
        std::function<void()> fault;
        std::function<void()> mend;
    } cases[] = {
        // A read-only file stands for an immutable one and a read-only mount: the file layer refuses all three alike.
        {"a read-only file", [&] { std::filesystem::permissions(file, std::filesystem::perms::owner_read); },
         [&] {
             std::filesystem::permissions(file,
                                          std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
         }},
        {"a folder that is a file",
         [&]
         {
             std::filesystem::rename(folder, aside);
             std::ofstream(folder) << "not a folder";
         },
         [&]
         {
             std::filesystem::remove(folder);
             std::filesystem::rename(aside, folder);
         }},
    };
    // Built while the file can still be read; the faults are meant to hit the save alone.
    CMedDoc& doc = Doc();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Differs from the stored 200, so the save has a change to write. This holds in the second
        // round too, because the first save failed.
        doc.m_RotateSpeed = 45.0f;
        c.fault();
        VorneTest::ExpectBox(u"ZYNEditor",
                             u"The settings could not be saved to\n" + Win32ToDisplayPath(m_App->ProfileFile()) +
                                 u"\nThe changes made to them are lost.",
                             IDOK, MB_ICONEXCLAMATION);
        doc.SaveSettings();
        // Must come before the comparison: ProfileText opens the file by its usual path, which
        // does not exist while the folder is moved aside.
        c.mend();
        EXPECT_EQ(ProfileText(), before);
    }
    // A full disk.
    {
        // The file may not grow past its present size, yet a save adds settings it does not hold
        // so far. The limit ends with this block, and the file is compared after that.
        const VorneTest::ScopedFileSizeLimit fullDisk(before.size());
        VorneTest::ExpectBox(u"ZYNEditor", u"The settings could not be saved to", IDOK, MB_ICONEXCLAMATION);
        doc.SaveSettings();
    }
    EXPECT_EQ(ProfileText(), before);
}
