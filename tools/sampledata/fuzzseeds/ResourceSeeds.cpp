// Seeds of the game database's fuzz target: a resource pack and table files of several versions.
#include "FuzzSeedSet.h"

#include "sampledata/ResourcePackWriter.h"
#include "sampledata/TableFileWriter.h"

void AddResourceSeeds(FuzzSeedSet& seeds)
{
    ResourcePackWriter pack;
    pack.m_TableNames = {u"T"};
    seeds.Add("fuzz_database", pack.Build());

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
        seeds.Add("fuzz_database", table.Build());
    }
}
