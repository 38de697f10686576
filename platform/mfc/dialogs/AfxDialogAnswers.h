#pragma once
// Tests answer dialogs and prompts in place of a person. Apart from the dialog classes so that code which only
// shows dialogs need not read <functional>.

#include "win32/Win32Types.h"

#include <functional>
#include <string>

class CWnd;
struct CHOOSECOLOR;

// The function runs once the next modal dialog (or property sheet) is up and shown, inside its modal loop, and is
// forgotten after that call.
void AfxRunWhenModal(std::function<void(CWnd* dialog)> action);

// What a test sees of a file prompt, and how it answers: true with a path of this system chooses it.
struct AfxFileDialogRequest
{
    bool open;
    std::u16string title;
    std::u16string filter;
    std::u16string defaultExtension;
    std::u16string fileName;
    DWORD flags;
};
void AfxSetFileDialogAnswer(std::function<bool(const AfxFileDialogRequest&, std::string& nativePath)> answer);

// What a test sees of a folder prompt (its title and starting folder), and how it answers: true with a path of this
// system chooses that folder.
void AfxSetFolderDialogAnswer(std::function<bool(const std::u16string& title, const std::u16string& folder,
                                                 std::string& nativePath)> answer);

// The function gets the colour request and returns whether a colour was chosen.
void AfxSetColorDialogAnswer(std::function<BOOL(CHOOSECOLOR& choice)> answer);
