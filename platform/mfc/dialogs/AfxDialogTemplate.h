#pragma once
// Internal to the window layer: windows made from dialog templates.

#include "mfc/window/AfxResources.h"

// The font of a template (its face and point size), shared by every window made from a template with that font.
HFONT AfxDialogFont(const AfxDialogResource& resource);
// A rectangle of the template in dialog units, in pixels of the template's font.
RECT AfxDialogPixels(const AfxDialogResource& resource, short x, short y, short cx, short cy);
// Makes the template's controls as children of the dialog window, in template order; false when one fails.
bool AfxCreateDialogItems(HWND dialog, const AfxDialogResource& resource);
// The class name that makes a dialog window.
inline const char16_t* const AFX_DIALOG_CLASS = u"#32770";
