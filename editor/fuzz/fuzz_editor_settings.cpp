// Reads arbitrary bytes as the editor's settings file (the INI file that stands for its registry key) into a
// document built once on the sample data set, as the document's construction and the application's recent-file
// list read it. No input may crash, raise a report or ask for a gigabyte.
#include "FuzzEditor.h"

#include "win32/Win32Profile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    TheFuzzEditor();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzEditor& editor = TheFuzzEditor();
    if (size > WIN32_PROFILE_LARGEST_FILE)
        return 0;
    FuzzWriteSettingsFile(editor, data, size);
    // As the editor's start reads them: the file once.
    Win32ProfileBatch batch;
    editor.pDocument->LoadSettings();
    editor.pApp->LoadStdProfileSettings(8);
    batch.Commit();
    FuzzForgetSettings(editor);
    return 0;
}
