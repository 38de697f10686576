#include "mfc/dialogs/AfxModalDialogs.h"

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
