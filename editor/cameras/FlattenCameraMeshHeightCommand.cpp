/*
 * Gives the base class one stored value as every vertex's new height, so neither the old height
 * nor the brush weight affects the result.
 */
#include "editor/cameras/FlattenCameraMeshHeightCommand.h"

FlattenCameraMeshHeightCommand::FlattenCameraMeshHeightCommand() : CameraMeshCmd(u"Flatten Camera Mesh", 4, false) {}

void FlattenCameraMeshHeightCommand::Init(CMedDoc* pDoc)
{
    InitTick(pDoc);
}

float FlattenCameraMeshHeightCommand::NewHeight(const CameraMeshVertex*, uint32_t, uint32_t, uint32_t, uint32_t, float,
                                                float) const
{
    // Stays 0 until the caller sets it after Init.
    return m_FlattenHeight;
}

uint32_t FlattenCameraMeshHeightCommand::GetMemorySize() const
{
    // The flatten height.
    return kCommonFieldsSize + 4 + 8 * GetNumKeptHeights() + 4 * m_ChildCmds.GetSize();
}
