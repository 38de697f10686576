// Imports arbitrary bytes as a side file into the document, as the Import menu does, over the data set's sample
// level opened once: the first byte picks the kind (its remainder of the four kinds: markers, camera paths with
// camera points, sounds, camera boundaries), the rest is the file. Its question is answered Yes. No input may crash,
// raise a report or ask for a gigabyte: a file that is not whole is refused with the document's message, and a
// record that cannot be imported is skipped, with a message. After each input the kind's items go again and the
// names in use are those of the opened level, so every input meets the same document.
#include "FuzzOpenDocument.h"

#include "editor/document/MedSideFile.h"
#include "SampleDataGenerator.h"
#include "SampleEditorLevel.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace
{
// The names in use once the level has opened.
std::vector<V_String>& OpenedNames()
{
    static std::vector<V_String> s_Names;
    return s_Names;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The data set's level is written with a device of its own, before the document's starts.
    if (!SampleDataGenerator::WriteSampleLevel(FuzzSampleDataFolder()))
        std::abort();
    FuzzOpenDocument& open = TheFuzzOpenDocument();
    const FuzzInDataFolder inDataFolder;
    const std::u16string level = FuzzSampleDataFolder() + u"\\" + SampleEditorLevel::kPath;
    if (!open.pDocument->OnOpenDocument(level.c_str()))
        std::abort();
    for (uint32_t i = 0; i < open.pDocument->m_UsedNames.GetSize(); ++i)
        OpenedNames().push_back(open.pDocument->m_UsedNames[i]);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzOpenDocument& open = TheFuzzOpenDocument();
    if (size < 1 || size > 1u << 20)
        return 0;
    const auto kind = static_cast<MedSideFileKind>(data[0] % SIDE_FILE_KINDS);
    static const std::u16string s_Path = FuzzSampleDataFolder() + u"\\fuzz.side";
    V_File::SetMemoryFile(s_Path.c_str(), data + 1, static_cast<uint32_t>(size - 1));
    {
        V_String path;
        path = s_Path.c_str();
        CMedDoc& doc = *open.pDocument;
        doc.ReadSideFile(kind, path);
        doc.RemoveSideFileItems(kind);
        doc.ResetHistory(true);
        doc.m_UsedNames.Resize(100, 10);
        for (const V_String& name : OpenedNames())
            doc.m_UsedNames.Add(name, true);
    }
    V_File::SetMemoryFile(s_Path.c_str(), nullptr, 0);
    return 0;
}
