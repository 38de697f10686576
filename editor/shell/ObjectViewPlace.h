#pragma once
// The objects panel: the left pane after start-up, a form view of dialog 320. Its controls come with the objects
// edit mode; the shell needs its place and width.

#include "mfc/Mfc.h"

class CObjectViewPlace : public CFormView
{
    DECLARE_DYNCREATE(CObjectViewPlace)
public:
    CObjectViewPlace();
};
