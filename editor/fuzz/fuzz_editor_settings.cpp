// Reads arbitrary bytes as the editor's settings file (the INI file that stands for its registry key) into a
// document built once on the sample data set, as the document's construction and the application's recent-file
// list read it. No input may crash, raise a report or ask for a gigabyte. (Writing the settings rewrites the file
// once per value, which would take most of the time; what is read is what a write starts from.)
#include "FuzzSampleData.h"
#include "editor/document/CMedDoc.h"

#include "mfc/app/CWinApp.h"
#include "win32/Win32Folders.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace
{
struct Editor
{
    CWinApp* pApp = nullptr;
    CMedDoc* pDocument = nullptr;
};

// Built once, before the first input, and taken down when the process ends (before the leak check, which would
// count the archives the document holds).
Editor& TheEditor()
{
    static Editor s_Editor = []
    {
        const std::u16string& folder = FuzzSampleDataFolder();
        const std::string config = Win32ToNativePath(folder + u"\\config");
        setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        Win32SetTestModuleFileName((folder + u"\\ZYNEditor").c_str());
        Editor editor;
        editor.pApp = new CWinApp(u"ZYNEditor");
        editor.pApp->SetRegistryKey(u"Vorne Entertainment\\Ashen Crown");
        // The first write makes the file's folders.
        if (!editor.pApp->WriteProfileInt(u"Settings", u"Back Clip Plane", 300))
            std::abort();
        const FuzzInDataFolder inDataFolder;
        editor.pDocument = new CMedDoc;
        editor.pDocument->m_bAutoDelete = FALSE;
        std::atexit(
            []
            {
                delete s_Editor.pDocument;
                delete s_Editor.pApp;
            });
        return editor;
    }();
    return s_Editor;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    TheEditor();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Editor& editor = TheEditor();
    if (size > 1u << 16)
        return 0;
    const std::u16string& settings = editor.pApp->ProfileFile();
    if (V_File::WriteFileFromBuffer(settings.c_str(), data, static_cast<uint32_t>(size)) != size)
        std::abort();
    editor.pDocument->LoadSettings();
    editor.pApp->LoadStdProfileSettings(8);
    return 0;
}
