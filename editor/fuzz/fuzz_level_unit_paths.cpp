// Reads arbitrary bytes as a level's string table followed by its unit movement path section, as Open reads them,
// and runs the document's unit path import on what was read, on a document built once on the sample data set.
// Every input must end with the paths made or the section refused, with no crash, report or allocation of a
// gigabyte; what the import made is freed before the next input.
#include "FuzzEditor.h"

#include "game/Level.h"

#include "V_Standard/files/V_File.h"
#include "editor/paths/Editor_UnitMovementPathManager.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    TheFuzzEditor();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CMedDoc& doc = *TheFuzzEditor().pDocument;
    if (size > 1u << 20)
        return 0;
    V_File file;
    if (!file.OpenMemoryBytes(data, static_cast<uint32_t>(size), u"level.hvm"))
        return 0;
    Level& level = doc.m_LevelSystem;
    if (level.LoadStringBuffer(file, level.m_StringTable) && level.LoadUnitMovementPaths(file))
        doc.ImportUnitMovementPaths();
    level.FreeUnitMovementPathData();
    level.m_StringTable.Clear();
    doc.m_UnitMovementPathManager.DeleteAll();
    doc.m_UsedNames.Resize(100, 10);
    return 0;
}
