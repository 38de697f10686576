#pragma once
// A change of a slope node's width or slope angle: the command keeps whole copies of the node before and after,
// each with a marker model of its own, and gives the live node (found by GUID) the one that applies.

#include "editor/terrain/Editor_SlopeNode.h"
#include "editor/terrain/SlopeNodeCmd.h"

class ChangeSlopeNodeCmd : public SlopeNodeCmd
{
public:
    ChangeSlopeNodeCmd();

    void Init(CMedDoc* pDoc, const Editor_SlopeNode* pOldSlopeNode, const Editor_SlopeNode* pNewSlopeNode);
    bool Execute() override;
    bool UnExecute() override;
    uint32_t GetMemorySize() const override;

private:
    bool Apply(const Editor_SlopeNode& state);

    Editor_SlopeNode m_OldSlopeNode;
    Editor_SlopeNode m_NewSlopeNode;
};
