#pragma once
// A view that records every notification the document's other views receive, with the edit mode of that moment.

#include "editor/document/CMedDoc.h"
#include "mfc/app/CView.h"

#include <cstdint>
#include <vector>

namespace MedTest
{
class HintLog : public CView
{
public:
    struct Hint
    {
        LPARAM hint;
        uintptr_t code;
        EditMode mode;
    };
    void OnDraw(CDC*) override {}
    void OnUpdate(CView*, LPARAM lHint, CObject* pHint) override
    {
        m_Hints.push_back({lHint, reinterpret_cast<uintptr_t>(pHint), m_pDoc->m_EditMode});
    }
    std::vector<uintptr_t> Codes() const
    {
        std::vector<uintptr_t> codes;
        for (const Hint& hint : m_Hints)
            codes.push_back(hint.code);
        return codes;
    }
    CMedDoc* m_pDoc = nullptr;
    std::vector<Hint> m_Hints;
};
} // namespace MedTest
