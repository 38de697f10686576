// Seeds of the editor's fuzz targets: settings files with every section the editor reads (one as the editor writes
// it, one as a user may have edited it), the rows of every sample database table behind the table loaders' selector
// byte, a side file of each kind, with a record of every field and without records, behind the side-file reader's and
// the document import's, levels for the document's open, a level's string table with its unit movement paths, and
// a tile-set file of each version.
#include "FuzzSeedSet.h"

#include "SampleDataGenerator.h"
#include "SampleEditorLevel.h"
#include "SampleEditorTables.h"
#include "editor/document/MedSideFile.h"
#include "sampledata/TableRowsCodec.h"
#include "sampledata/TileSetFileWriter.h"
#include "sampledata/level/SampleLevel.h"

#include "win32/Win32Path.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

namespace
{
std::vector<uint8_t> Text(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

// The side file of the kind written from the level's storage, behind its selector byte; empty when it could not be.
std::vector<uint8_t> SideFile(MedSideFileKind kind, const Level& level)
{
    V_File file;
    uint64_t size = 0;
    std::vector<uint8_t> bytes{static_cast<uint8_t>(kind)};
    if (!file.OpenMemoryForWrite(u"side.bin") || !MedSideFile::Write(file, kind, level) || !file.GetSize64(size))
        return {};
    bytes.insert(bytes.end(), file.GetMemoryData(), file.GetMemoryData() + size);
    return bytes;
}

// The data set's sample level (two layers of ground and records of every kind, naming the data set's rows), as the
// data set's writer makes it, in a folder of its own; empty when it could not be written.
std::vector<uint8_t> DataSetLevel()
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         ("fuzzseeds-data-" + std::to_string(std::random_device()()) + "-" +
                                          std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    std::vector<uint8_t> bytes;
    const std::u16string root = Win32FromNativePath(folder.string());
    if (SampleDataGenerator::Write(root) && SampleDataGenerator::WriteSampleLevel(root))
    {
        std::ifstream in(Win32ToNativePath(root + u"\\" + SampleEditorLevel::kPath), std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::error_code error;
    std::filesystem::remove_all(folder, error);
    return bytes;
}

// The level's string table and its unit movement path section, as the unit path import's target reads them.
std::vector<uint8_t> UnitPaths(const Level& level)
{
    V_File file;
    uint64_t size = 0;
    if (!file.OpenMemoryForWrite(u"level.hvm") || !level.SaveStringBuffer(file) || !level.SaveUnitMovementPaths(file) ||
        !file.GetSize64(size))
        return {};
    return std::vector<uint8_t>(file.GetMemoryData(), file.GetMemoryData() + size);
}

// The settings file as the editor's close leaves it on a first run: every key the document and the application
// write, with their defaults.
std::string EditorSettingsFile()
{
    std::string text = "[BrushFiles]\n";
    for (const char* tool : {"Lake", "River", "Height", "Texture", "Smooth", "Move", "Paint", "Select", "Veggie",
                             "Flatten", "Roughen", "PathData"})
        text += std::string(tool) + "=TempBrushes.mbr\n";
    text += "\n[Paths]\nVDF=\n\n[Settings]\nBack Clip Plane=300\nScroll Speed=2\nZoom Speed=5\nRotate Speed=200\n"
            "Back Up Map=0\nStatWindowX=-1\nStatWindowY=-1\nMuteSounds=0\nViewOptions=-143138057\n"
            "PreviewWindowX=-1\nPreviewWindowY=-1\nPreviewObjectBackgroundColor=15790320\n"
            "PreviewEffectBackgroundColor=15790320\n";
    for (const char* window :
         {"HistoryDialog", "BrushesDialog", "MiniMapDialog", "CameraPathNodeDialog", "PropertySheet"})
        text += std::string(window) + "X=-1\n" + window + "Y=-1\n";
    text += "\n[BrushColors]\n";
    for (int i = 1; i <= 16; ++i)
        text += "CustomColor " + std::to_string(i) + "=0\n";
    return text + "\n[Recent File List]\nFile1=\\maps\\one.hvm\n";
}
} // namespace

void AddEditorSeeds(FuzzSeedSet& seeds)
{
    for (const std::string settings : {"fuzz_editor_settings", "fuzz_editor_settings_round_trip"})
    {
        seeds.Add(settings, Text(EditorSettingsFile()));
        seeds.Add(settings, Text("[BrushFiles]\nLake=Lake.mbr\nHeight=Hills.mbr\n[Paths]\nVDF=\\data\\vdf\n"
                                 "[Settings]\nBack Clip Plane=512\nScroll Speed=7\nZoom Speed=4\nRotate Speed=90\n"
                                 "Back Up Map=1\nViewOptions=-143131913\nPreviewWindowX=30\nPropertySheetY=-1\n"
                                 "[BrushColors]\nCustomColor 1=986895\nCustomColor 16=-1\n"
                                 "[Recent File List]\nFile1=\\maps\\one.hvm\nFile2=\\maps\\two.hvm\n"));
        seeds.Add(settings, Text("[settings]\r\nscroll speed = 3\r\n\r\n[Paths]\r\nVDF=\r\n"));
        // What a user's editor leaves: a byte-order mark, comments, a key before any section, Windows-1252 text.
        seeds.Add(settings, Text("\xEF\xBB\xBF; mine\nOrphan=1\n[Paths]\nVDF=C:\\caf\xE9\n[Settings]\n"
                                 "Scroll Speed=-1\nZoom Speed=16777217\n"));
    }

    const std::vector<SampleTableFile> tables = SampleEditorTables::Build();
    for (size_t t = 0; t < tables.size(); ++t)
        seeds.AddWithSelector("fuzz_table_loaders", static_cast<uint8_t>(t),
                              TableRowsCodec::Encode(tables[t].m_Writer.m_Columns, tables[t].m_Writer.m_Rows));

    Level full;
    SampleLevel::Fill(full);
    // A level without camera boundaries cannot write their section without a report.
    const Level empty;
    for (uint32_t kind = 0; kind < SIDE_FILE_KINDS; ++kind)
    {
        // The side-file reader's target and the document's import of side files read the same inputs.
        for (const char* target : {"fuzz_side_files", "fuzz_document_side_files"})
        {
            seeds.Add(target, SideFile(static_cast<MedSideFileKind>(kind), full));
            if (kind != SIDE_FILE_CAMERA_BOUNDARIES)
                seeds.Add(target, SideFile(static_cast<MedSideFileKind>(kind), empty));
        }
    }

    // The document's open: a level of every record kind without ground, and the data set's level with its ground.
    seeds.Add("fuzz_document_level", SampleLevel::SaveToBytes(full));
    seeds.Add("fuzz_document_level", DataSetLevel());

    seeds.Add("fuzz_level_unit_paths", UnitPaths(full));
    // A path whose velocity curve runs fast, then slow.
    for (uint32_t i = 0; i < full.m_NumUnitMovementPaths; ++i)
    {
        V_VectorSpline& velocity = full.m_pUnitMovementPathData[i].m_VelocitySpline;
        velocity.Reset();
        for (const V_Vector& point :
             {V_Vector(0.0f, 0.0f, 0.0f), V_Vector(0.5f, 0.8f, 0.0f), V_Vector(1.0f, 1.0f, 0.0f)})
            velocity.AddControlPoint(point);
        velocity.ComputeTangents(true);
    }
    seeds.Add("fuzz_level_unit_paths", UnitPaths(full));

    for (uint32_t version = 1; version <= 4; ++version)
    {
        TileSetFileWriter tileSet;
        tileSet.m_Version = version;
        tileSet.m_ReferenceName = u"Reference";
        tileSet.m_Types = {{u"Grass", 1, u"GrassTexture", 3, 7}, {u"Edge", 0xFF, u"", -1, 0}, {u"Dirt", 0, u"D", 2, 1}};
        tileSet.m_Files = {u"Grassland.tst"};
        seeds.Add("fuzz_tile_set", tileSet.Build());
    }
}
