#include "editor/terrain/SlopeNodeSet.h"

#include "editor/terrain/Editor_SlopeNode.h"

#include "V_Standard/system/V_MemoryManager.h"

SlopeNodeSet::SlopeNodeSet()
{
    m_Nodes.Init(8, 8);
}

SlopeNodeSet::~SlopeNodeSet()
{
    m_Name.Clear();
    m_UniqueIDForNextNode = 0;
    DeleteAllNodes();
}

void SlopeNodeSet::DeleteAllNodes()
{
    while (Editor_SlopeNode* pNode = m_Nodes.RemoveHead())
        V_DeleteObject(pNode);
}
