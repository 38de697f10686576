#pragma once
// Game databases for the loader tests: a few tables written into a fresh folder and opened as the process's
// database, or the whole sample data set with the current folder moved into it as the editor's start-up does.

#include "editor/database/MedDatabase.h"

#include "V_Resource/V_ToolResource.h"
#include "V_Standard/files/V_PathName.h"
#include "Win32TestFolder.h"
#include "sampledata/ResourcePackWriter.h"
#include "sampledata/TableFileWriter.h"

#include <string>
#include <utility>
#include <vector>

namespace MedTest
{
inline TableCell I(int32_t value)
{
    return TableCell::Integer(value);
}
inline TableCell R(float value)
{
    return TableCell::Real(value);
}
inline TableCell T(const char16_t* text)
{
    return TableCell::Text(text);
}
constexpr uint32_t kInt = V_TOOLRESOURCE_COLUMN_INTEGER;
constexpr uint32_t kReal = V_TOOLRESOURCE_COLUMN_REAL;
constexpr uint32_t kText = V_TOOLRESOURCE_COLUMN_TEXT;

inline TableFileWriter MakeTable(std::vector<TableColumn> columns, std::vector<TableRow> rows)
{
    TableFileWriter writer;
    writer.m_Columns = std::move(columns);
    writer.m_Rows = std::move(rows);
    return writer;
}

inline V_PathName PathOf(const std::u16string& text)
{
    V_PathName path;
    path = text.c_str();
    return path;
}

// Writes the tables as a database in the folder (Database\ZYN.vrp) and opens it.
inline bool OpenDatabase(const Win32TestFolder& folder,
                         const std::vector<std::pair<std::u16string, TableFileWriter>>& tables)
{
    ResourcePackWriter pack;
    pack.m_Languages = {0};
    for (const auto& [name, table] : tables)
    {
        pack.m_TableNames.push_back(name);
        if (!table.WriteToFile(PathOf(folder.Path(u"Database\\" + name + u".vqr"))))
            return false;
    }
    return pack.WriteToFile(PathOf(folder.Path(u"Database\\ZYN.vrp"))) &&
           V_ToolResource::Initialize(PathOf(folder.Path(u"Database\\ZYN.vrp")));
}

// The sample data set in a fresh folder, which is the current folder while the object lives.
class SampleDataFolder
{
public:
    SampleDataFolder();
    ~SampleDataFolder();
    SampleDataFolder(const SampleDataFolder&) = delete;
    SampleDataFolder& operator=(const SampleDataFolder&) = delete;

    bool IsWritten() const { return m_IsWritten; }
    const Win32TestFolder& Folder() const { return m_Folder; }
    // Opens the sample database, as the document's constructor does before the archives.
    bool OpenDatabase() const;

private:
    Win32TestFolder m_Folder;
    char16_t m_PreviousFolder[260] = {};
    bool m_IsWritten = false;
};
} // namespace MedTest
