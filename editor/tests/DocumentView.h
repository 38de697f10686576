#pragma once
// A view that only carries the document, so that placeables find it through the main frame.

#include "mfc/app/CView.h"

namespace MedTest
{
class DocumentView : public CView
{
public:
    void OnDraw(CDC*) override {}
};
} // namespace MedTest
