#pragma once
// The commands of unit movement paths and their nodes, as the unit movement path panel and the Unit Movement Paths
// mode of the 3D view make them. A node's place is its position; a new node goes to the end of its path.

#include "editor/document/CMedDoc.h"
#include "editor/paths/Editor_UnitMovementPathManager.h"
#include "editor/paths/PathCommands.h"

#include "V_Standard/math/V_Vector.h"

#include <cstdint>

struct UnitMovementPathKind
{
    using Path = Editor_UnitMovementPath;
    using Node = Editor_UnitMovementPathNode;
    using Manager = Editor_UnitMovementPathManager;
    using Place = V_Vector;
    static constexpr uint32_t kPlaceSize = 16;

    static Manager& GetManager(CMedDoc& doc) { return doc.m_UnitMovementPathManager; }
    static void SetPlace(Node& node, const Place& place) { node.m_Position = place; }

    static constexpr const char16_t* kPathBaseName = u"Unit Movement Path";
    static constexpr const char16_t* kNodeBaseName = u"UMNode";
    static constexpr const char16_t* kPlacePathLabel = u"New Unit Movement Path";
    static constexpr const char16_t* kRenamePathLabel = u"Change Unit Movement Path Name";
    static constexpr const char16_t* kDeletePathLabel = u"Delete UnitMovement Path";
    static constexpr const char16_t* kPlaceNodeLabel = u"New UnitMovement Path Node";
    static constexpr const char16_t* kRenameNodeLabel = u"Change UnitMovement Path Node Name";
    static constexpr const char16_t* kMoveNodeLabel = u"Move UnitMovement Path Node";
    static constexpr const char16_t* kDeleteNodeLabel = u"Delete UnitMovement Path Node";

    // Nodes are only ever appended when placed, so the placing trace is never written.
    static constexpr const char16_t* kPlaceNodeTrace = u"";
    static constexpr const char16_t* kPlaceNodeFunction = u"PlaceUnitMovementPathNodeCommand::Execute";
    static constexpr const char16_t* kDragTrace =
        u"----Couldn't find insert after node while placing UnitMovement path node\n";
    static constexpr const char16_t* kDragExecuteFunction = u"DragAndDropUnitMovementPathNodeCommand::Execute";
    static constexpr const char16_t* kDragUnExecuteFunction = u"DragAndDropUnitMovementPathNodeCommand::UnExecute";
    static constexpr const char16_t* kDeleteNodeUndoTrace =
        u"----Error: couldn't find node to insert after when undoing UnitMovement node deletion\n";
    static constexpr const char16_t* kDeleteNodeUndoFunction = u"DeleteUnitMovementPathNodeCommand::UnExecute";

    // The unit movement path panel rebuilds its tree on every change.
    static constexpr uintptr_t kPathAddedCode = 77;
    static constexpr uintptr_t kNodeAddedCode = 77;
    static constexpr uintptr_t kPathRemovedCode = 77;
    static constexpr uintptr_t kNodeRemovedCode = 77;

    // The unit movement path panel keeps no selection over its rebuilds.
    static void SelectAfterRebuild(CMedDoc&, const V_String*, const V_String*) {}
};

using PlaceUnitMovementPathCommand = PathCommands::PlacePathCmd<UnitMovementPathKind>;
using ChangeUnitMovementPathScriptNameCommand = PathCommands::RenameCmd<UnitMovementPathKind, false>;
using DeleteUnitMovementPathCommand = PathCommands::DeletePathCmd<UnitMovementPathKind>;
using PlaceUnitMovementPathNodeCommand = PathCommands::PlaceNodeCmd<UnitMovementPathKind>;
using RenameUnitMovementPathNodeCommand = PathCommands::RenameCmd<UnitMovementPathKind, true>;
using MoveUnitMovementPathNodeCommand = PathCommands::MoveNodeCmd<UnitMovementPathKind>;
using DragAndDropUnitMovementPathNodeCommand = PathCommands::DragAndDropNodeCmd<UnitMovementPathKind>;
using DeleteUnitMovementPathNodeCommand = PathCommands::DeleteNodeCmd<UnitMovementPathKind>;
