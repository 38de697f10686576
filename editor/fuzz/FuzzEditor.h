#pragma once
// The application and the document the editor's fuzz targets work on, built once on the sample data set before the
// first input and taken down when the process ends (before the leak check, which would count the archives the
// document holds).

#include "FuzzSampleData.h"
#include "editor/document/CMedDoc.h"

#include "mfc/app/CWinApp.h"
#include "win32/Win32Folders.h"

#include <cstdlib>
#include <string>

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
        const std::string config = Win32ToNativePath(folder + u"\\config");
        setenv("XDG_CONFIG_HOME", config.c_str(), 1);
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
