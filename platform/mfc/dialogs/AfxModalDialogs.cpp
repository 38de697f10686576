#include "mfc/dialogs/AfxModalDialogs.h"

#include "win32/Win32Keyboard.h"

#include <wx/defs.h>
#include <wx/modalhook.h>

namespace
{
// Every modal dialog of the toolkit, the platform's own choosers and message boxes too, passes through the hooks as
// it starts and ends its loop.
class ModalDialogCounter : public wxModalDialogHook
{
public:
    int m_Open = 0;

protected:
    int Enter(wxDialog*) override
    {
        ++m_Open;
        return wxID_NONE;
    }
    void Exit(wxDialog*) override
    {
        if (m_Open > 0)
            --m_Open;
        // The click that opened the dialog and the clicks in it were the dialog's: a platform chooser's own
        // widgets send the framework no button events, so a press it saw would stay down, or stay remembered,
        // and reach the window under the pointer once the dialog is gone.
        Win32ReleaseMouseButtons();
    }
};

// Never destroyed: the toolkit's list of hooks may be gone before the program's statics are.
ModalDialogCounter& Counter()
{
    static ModalDialogCounter* s_pCounter = new ModalDialogCounter;
    return *s_pCounter;
}

bool s_Watching = false;
} // namespace

bool AfxIsModalDialogUp()
{
    return s_Watching && Counter().m_Open > 0;
}

void AfxWatchModalDialogs(bool watch)
{
    if (watch == s_Watching)
        return;
    s_Watching = watch;
    if (watch)
        Counter().Register();
    else
    {
        Counter().Unregister();
        Counter().m_Open = 0;
    }
}
