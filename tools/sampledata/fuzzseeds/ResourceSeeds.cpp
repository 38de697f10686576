// Seeds of the game database's fuzz target: a resource pack, table files of several versions, and name lengths at
// and past the string limits.
#include "FuzzSeedSet.h"

#include "sampledata/ResourcePackWriter.h"
#include "sampledata/TableFileWriter.h"

void AddResourceSeeds(FuzzSeedSet& seeds)
{
    ResourcePackWriter pack;
    pack.m_TableNames = {u"T"};
    seeds.AddWithSelector("fuzz_database", 0, pack.Build());

    for (uint32_t version : {100u, 103u, 106u, 108u})
    {
        TableFileWriter table;
        table.m_Version = version;
        table.m_Columns = {{u"Name", 2}, {u"Count", 0}, {u"Scale", 1}};
        table.m_Rows.push_back({0, u"FIRST", {TableCell::Text(u"first"), TableCell::Integer(3), TableCell::Real(2.5f)}});
        table.m_Rows.push_back({3, u"SECOND", {TableCell::Text(u""), TableCell::Integer(-1), TableCell::Real(0.125f)}});
        table.m_EnumPrefix = u"T_";
        if (version >= 106)
            table.m_Conversions.push_back({u"Textures\\a.tga", u"a", u"b", u"c"});
        seeds.AddWithSelector("fuzz_database", 4, table.Build());
    }

    // Lengths (two bytes) and letters of the expansion's name, its archive suffix and the table's name.
    for (uint16_t nameLength : {uint16_t(3), uint16_t(4090), uint16_t(4095)})
    {
        const std::vector<uint8_t> lengths = {uint8_t(nameLength), uint8_t(nameLength >> 8), 13, 3, 0, 23, 6, 0, 19};
        seeds.AddWithSelector("fuzz_database", 7, lengths);
    }
}
