#include "editor/shell/ObjectViewPlace.h"

#include "editor/resources/EditorResources.h"

IMPLEMENT_DYNCREATE(CObjectViewPlace, CFormView)

CObjectViewPlace::CObjectViewPlace() : CFormView(IDD_OBJECTVIEWPLACE) {}
