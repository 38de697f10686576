#pragma once
// The game database tables the editor document loads and sizes its resource managers from, with every column its
// loaders read and the rows the system looks up by name. Part of the sample data set (tooling).

#include "sampledata/TableFileWriter.h"

#include <string>
#include <vector>

struct SampleTableFile
{
    std::u16string m_Name;
    TableFileWriter m_Writer;
};

class SampleEditorTables
{
public:
    static std::vector<SampleTableFile> Build();
};
