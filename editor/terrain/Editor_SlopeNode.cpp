#include "editor/terrain/Editor_SlopeNode.h"

#include "editor/placeables/Editor_MarkerModel.h"

Editor_SlopeNode::Editor_SlopeNode()
{
    SetPlaceableType(PLACEABLE_OBJECT_TYPE_SLOPE_NODE);
}

Editor_SlopeNode::~Editor_SlopeNode()
{
    Editor_MarkerModel::Destroy(m_pModel);
}
