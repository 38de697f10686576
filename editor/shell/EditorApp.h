#pragma once
// The application object: start-up registers the one document template (document, main frame, 3D view), reads
// the command line, restores the two bars from the saved view flags and shows the main window. It also carries
// File New, File Open and About.

#include "editor/shell/FileNewDialog.h"

#include "mfc/Mfc.h"

#include <string>

// The command line: an optional level file, and "-data <folder>", the folder that holds the game data.
class CEditorCommandLineInfo : public CCommandLineInfo
{
public:
    void ParseParam(LPCTSTR pszParam, BOOL bFlag, BOOL bLast) override;

    // Windows-shaped and absolute; empty when the command line names none.
    std::u16string m_DataFolder;

private:
    bool m_NextIsDataFolder = false;
};

class CEditorApp : public CWinApp
{
public:
    CEditorApp();

    BOOL InitInstance() override;
    void OnFileNew();
    void OnFileOpen();
    void OnAppAbout();
    // Opens the level (the recent files, the shell) and shows it from the game camera above its centre.
    CDocument* OpenDocumentFile(LPCTSTR lpszFileName) override;

    // The folder the game data is read from: the command line's, else the one a run before opened, else the
    // program's folder; a folder without the game data is replaced by one the user picks. It is the current folder
    // while the editor runs, and is kept for the next run once the document has opened its data.
    const std::u16string& GetDataFolder() const { return m_DataFolder; }

    DECLARE_MESSAGE_MAP()

private:
    // The camera over the centre of a level just opened, as the game camera places it; nothing without one.
    void ShowOpenedLevel(CDocument* pDocument);
    // Read-only levels are never offered for saving when they are replaced.
    void ForgetChangesOfReadOnlyLevel();
    // False when the user gives up looking for a folder that holds the game data.
    bool ChooseDataFolder(const std::u16string& commandLineFolder);

    std::u16string m_DataFolder;
    // File New asks the designer through it once the document exists.
    CFileNewLevelSource m_NewLevelSource;
};

// The program's one application object (the executable defines it).
extern CEditorApp theApp;

// Where the data folder is remembered between runs.
inline constexpr const char16_t* EDITORAPP_DATA_SECTION = u"Settings";
inline constexpr const char16_t* EDITORAPP_DATA_ENTRY = u"DataFolder";
