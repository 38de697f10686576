#pragma once
// The reader of a terrain set's tile-set file: the set's tile types, each a name and a type number, in type-number
// order.

#include "V_Rasterizer/materials/V_Material.h"
#include "V_Standard/containers/V_CopyList.h"
#include "V_Standard/containers/V_PointerList.h"
#include "V_Standard/files/V_File.h"
#include "V_Standard/files/V_PathName.h"
#include "V_Standard/text/V_String.h"

#include <cstdint>
#include <vector>

struct TSResourceRef
{
    V_String m_Name;
    int32_t m_ID = -1;
};

struct TSTileType
{
    V_String m_Name;
    int8_t m_Type = 0;
    TSResourceRef m_Resource;
    int32_t m_Value = 0;
};

// A loaded entry with its texture; nothing fills these yet, the set only frees them.
struct TSTileSetEntry
{
    int32_t m_Number = 0;
    int32_t m_ID = -1;
    V_String m_Name;
    HVTEXTURE m_hTexture = nullptr;
    std::vector<TSTileSetEntry> m_Children;
};

class TSTileSet
{
public:
    TSTileSet();
    ~TSTileSet();
    TSTileSet(const TSTileSet&) = delete;
    TSTileSet& operator=(const TSTileSet&) = delete;

    // Reads <name>.ter from the archive, or without one from the Terrain folder of the game data folder, and on
    // success puts the set's types into types. A missing, damaged or unknown-version file answers false and leaves
    // types alone.
    bool Load(const V_PathName& name, V_CopyList<TSTileType>& types, V_ArkHandle hArchive);

    // The rest of an open file after its version word; false when the file does not hold what it announces.
    bool ReadVersion1(V_File& file);
    bool ReadVersion2(V_File& file);
    bool ReadVersion3(V_File& file);
    bool ReadVersion4(V_File& file);

    V_PointerList<TSTileSetEntry> m_Entries;
    uint32_t m_NumEntries = 0;
    V_PathName m_Path;
    TSResourceRef m_Reference;
    V_CopyList<TSTileType> m_Types;
    V_CopyList<V_PathName> m_OtherFiles;
    V_CopyList<V_PathName> m_Files;

private:
    bool ReadBody(V_File& file, uint32_t version);
    bool ReadType(V_File& file, uint32_t version, TSTileType& type);
};
