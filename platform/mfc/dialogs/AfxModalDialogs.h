#pragma once
// Whether a modal dialog of the program is up: a template dialog, a property sheet, a colour, file or folder chooser
// or a message box. Windows disables the owner of a modal dialog, so that nothing of it takes input meanwhile; a
// frame asks this instead (CFrameWnd::InModalState).

// True while any modal dialog runs its loop.
bool AfxIsModalDialogUp();
// The window framework watches from its start to its end.
void AfxWatchModalDialogs(bool watch);
