#pragma once
// Internal to the window layer: the drawing objects behind GDI handles.

#include "mfc/gdi/CGdiObject.h"

#include <wx/bitmap.h>
#include <wx/brush.h>
#include <wx/colour.h>
#include <wx/font.h>
#include <wx/pen.h>

struct AfxGdiRecord
{
    enum Kind
    {
        Pen,
        Brush,
        Font,
        Bitmap,
        Region
    } kind;
    wxPen pen;
    wxBrush brush;
    wxFont font;
    wxBitmap bitmap;
    RECT region = {0, 0, 0, 0};
    bool stock = false;
    // Which C++ object stands for the handle (FromHandle); null for stock objects.
    CGdiObject* object = nullptr;
};

AfxGdiRecord* AfxGdiOf(HGDIOBJ object);
HGDIOBJ AfxNewGdi(AfxGdiRecord::Kind kind);
wxColour AfxWxColour(COLORREF colour);
COLORREF AfxColorRef(const wxColour& colour);
wxFont AfxWxFontOf(HFONT font);
wxFont AfxDefaultGuiFont();
// A registered bitmap resource; not ok when there is none.
wxBitmap AfxLoadBitmapResource(UINT id);
