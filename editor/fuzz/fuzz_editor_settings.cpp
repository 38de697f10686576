// Reads arbitrary bytes as the editor's settings file (the INI file that stands for its registry key) into a
// document built once on the sample data set, as the document's construction and the application's recent-file
// list read it. No input may crash, raise a report or ask for a gigabyte. (Writing the settings rewrites the file
// once per value, which would take most of the time; what is read is what a write starts from.)
#include "FuzzEditor.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    TheFuzzEditor();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzEditor& editor = TheFuzzEditor();
    if (size > 1u << 16)
        return 0;
    const std::u16string& settings = editor.pApp->ProfileFile();
    if (V_File::WriteFileFromBuffer(settings.c_str(), data, static_cast<uint32_t>(size)) != size)
        std::abort();
    editor.pDocument->LoadSettings();
    editor.pApp->LoadStdProfileSettings(8);
    return 0;
}
