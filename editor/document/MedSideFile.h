#pragma once
// The files that carry one kind of placed content from one level to another: the kind's level-file sections laid end
// to end, then the string table their names index, with no header of their own.

#include "game/Level.h"

#include "V_Standard/files/V_File.h"
#include "V_Standard/files/V_StringTable.h"
#include "V_Standard/text/V_String.h"

#include <cstdint>

enum MedSideFileKind : uint32_t
{
    SIDE_FILE_MARKERS,
    SIDE_FILE_CAMERA_PATHS,
    SIDE_FILE_SOUNDS,
    SIDE_FILE_CAMERA_BOUNDARIES,
    SIDE_FILE_KINDS
};

class MedSideFile
{
public:
    // "vmk", "vcp", "vsd" or "vcb".
    static const char16_t* Extension(MedSideFileKind kind);
    // The file dialog's filter.
    static const char16_t* Filter(MedSideFileKind kind);
    // The import's question whether the kind's items already placed go first.
    static const char16_t* Question(MedSideFileKind kind);
    // What the file holds, for messages ("markers").
    static const char16_t* Contents(MedSideFileKind kind);
    // The level's path with the kind's extension in place of its own; ".vmk" and so on for a level without a path.
    static V_String ProposeName(const V_String& levelPath, MedSideFileKind kind);

    // The kind's sections of the level's storage, then its string buffer; false at the first failed write.
    static bool Write(V_File& file, MedSideFileKind kind, const Level& storage);
    // The kind's sections into the storage of a level that holds nothing else, and the names into the table. False
    // when a section is damaged or cut short, or bytes follow the string table.
    static bool Read(V_File& file, MedSideFileKind kind, Level& storage, V_StringTable& table);
    // The kind's storage arrays handed from one level to the other, which frees what it held of the kind.
    static void MoveStorage(MedSideFileKind kind, Level& from, Level& to);
};
