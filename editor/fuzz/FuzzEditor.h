#pragma once
// The application and the document the editor's fuzz targets work on, built once on the sample data set before the
// first input and taken down when the process ends (before the leak check, which would count the archives the
// document holds).

#include "FuzzSampleData.h"
#include "editor/document/CMedDoc.h"

#include "mfc/app/CWinApp.h"
#include "win32/Win32Folders.h"
#include "win32/Win32Profile.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

// Where the editor's settings file goes: in memory where the system has a folder there, so that the settings a
// target saves (through the synced save the editor uses) cost no flush to the disk. Removed when the process ends.
inline std::string FuzzSettingsFolder(const std::string& fallback)
{
    // Plain characters: the clean-up at exit runs after the destructors of static strings.
    static char s_Folder[] = "/dev/shm/fuzz-settings-XXXXXX";
    static const bool s_Made = []
    {
        if (::mkdtemp(s_Folder) == nullptr)
            return false;
        std::atexit([] { std::filesystem::remove_all(s_Folder); });
        return true;
    }();
    return s_Made ? std::string(s_Folder) : fallback;
}

struct FuzzEditor
{
    CWinApp* pApp = nullptr;
    CMedDoc* pDocument = nullptr;
};

inline FuzzEditor& TheFuzzEditor()
{
    static FuzzEditor s_Editor = []
    {
        const std::u16string& folder = FuzzSampleDataFolder();
        setenv("XDG_CONFIG_HOME", FuzzSettingsFolder(Win32ToNativePath(folder + u"\\config")).c_str(), 1);
        Win32SetTestModuleFileName((folder + u"\\ZYNEditor").c_str());
        FuzzEditor editor;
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

// The bytes as the editor's settings file. Written as a program that edits the file would write it, without the
// synced save of the editor's own writes, which would cost each input a flush to the disk; the settings layer reads
// the file again because its bytes changed.
inline void FuzzWriteSettingsFile(FuzzEditor& editor, const uint8_t* data, size_t size)
{
    static const std::string s_Native = Win32ToNativePath(editor.pApp->ProfileFile());
    // Unbuffered, in one write: a stream's buffer would be allocated and freed for every input.
    std::FILE* file = std::fopen(s_Native.c_str(), "wb");
    if (file == nullptr || std::setvbuf(file, nullptr, _IONBF, 0) != 0 ||
        (size != 0 && std::fwrite(data, 1, size, file) != size) || std::fclose(file) != 0)
        std::abort();
}

// Ends an input of a settings target as every input begins: the editor holding the settings of an empty file, and
// the settings layer holding nothing, so that an input frees what it allocated.
inline void FuzzForgetSettings(FuzzEditor& editor)
{
    FuzzWriteSettingsFile(editor, nullptr, 0);
    editor.pApp->LoadStdProfileSettings(8);
    Win32ForgetProfiles();
}
