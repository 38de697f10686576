#pragma once
// The document's history as a test reads it: one line per step after "Start History", the step's label followed by
// its children's labels in brackets.

#include "editor/document/CMedDoc.h"

#include <string>
#include <vector>

namespace MedTest
{
inline std::vector<std::u16string> HistorySteps(const CMedDoc& doc)
{
    std::vector<std::u16string> steps;
    const auto* node = doc.m_History.GetHeadNode();
    for (node = node != nullptr ? node->next : nullptr; node; node = node->next)
    {
        std::u16string step(node->element->m_Name.GetBuffer());
        for (auto* child = node->element->m_ChildCmds.GetHeadNode(); child; child = child->next)
            step += u" [" + std::u16string(child->element->m_Name.GetBuffer()) + u"]";
        steps.push_back(step);
    }
    return steps;
}
} // namespace MedTest
