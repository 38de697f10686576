#pragma once
// The commands of camera paths and their nodes, as the camera panel and the Cameras mode of the 3D view make them.
// A node's place is its eye and its target.

#include "editor/document/CMedDoc.h"
#include "editor/paths/Editor_CameraPathManager.h"
#include "editor/paths/PathCommands.h"

#include "V_Standard/math/V_Vector.h"

#include <cstdint>

struct CameraPathKind
{
    using Path = Editor_CameraPath;
    using Node = Editor_CameraPathNode;
    using Manager = Editor_CameraPathManager;
    struct Place
    {
        V_Vector m_Eye;
        V_Vector m_Target;
    };
    static constexpr uint32_t kPlaceSize = 32;

    static Manager& GetManager(CMedDoc& doc) { return doc.m_CameraPathManager; }
    static void SetPlace(Node& node, const Place& place)
    {
        node.m_Eye = place.m_Eye;
        node.m_Target = place.m_Target;
    }

    static constexpr const char16_t* kPathBaseName = u"Camera Path";
    static constexpr const char16_t* kNodeBaseName = u"CPNode";
    static constexpr const char16_t* kPlacePathLabel = u"New Camera Path";
    static constexpr const char16_t* kRenamePathLabel = u"Change Camera Path Name";
    static constexpr const char16_t* kDeletePathLabel = u"Delete Camera Path";
    static constexpr const char16_t* kPlaceNodeLabel = u"New Camera Path Node";
    static constexpr const char16_t* kRenameNodeLabel = u"Change Camera Path Node Name";
    static constexpr const char16_t* kMoveNodeLabel = u"Move Camera Path Node";
    static constexpr const char16_t* kMoveNodeDownLabel = u"Move Camera Path Node Down";
    static constexpr const char16_t* kMoveNodeUpLabel = u"Move Camera Path Node Up";
    static constexpr const char16_t* kDeleteNodeLabel = u"Delete Camera Path Node";

    static constexpr const char16_t* kPlaceNodeTrace =
        u"----Couldn't find insert after node while placing camera path node\n";
    static constexpr const char16_t* kPlaceNodeFunction = u"PlaceCameraPathNodeCmd::Execute";
    static constexpr const char16_t* kDragTrace = u"----Couldn't find insert after node while placing camera path node\n";
    static constexpr const char16_t* kDragExecuteFunction = u"DragAndDropCameraPathNodeCommand::Execute";
    static constexpr const char16_t* kDragUnExecuteFunction = u"DragAndDropCameraPathNodeCommand::UnExecute";
    static constexpr const char16_t* kDeleteNodeUndoTrace =
        u"----Error: couldn't find node to insert after when undoing camera node deletion\n";
    static constexpr const char16_t* kDeleteNodeUndoFunction = u"DeleteCameraPathNodeCmd::UnExecute";

    // The view codes: a path made, renamed or restored; a node made, renamed or restored; a path deleted; a node
    // deleted, moved up or down or dropped.
    static constexpr uintptr_t kPathAddedCode = 46;
    static constexpr uintptr_t kNodeAddedCode = 47;
    static constexpr uintptr_t kPathRemovedCode = 50;
    static constexpr uintptr_t kNodeRemovedCode = 51;

    // In the Cameras mode the camera panel selects the path or node of the name when it next rebuilds its tree: a
    // path or node made in the 3D view, or dropped in the tree, is the one selected afterwards.
    static void SelectAfterRebuild(CMedDoc& doc, const V_String* pPathName, const V_String* pNodeName);
};

using PlaceCameraPathCmd = PathCommands::PlacePathCmd<CameraPathKind>;
using ChangeCameraPathScriptNameCmd = PathCommands::RenameCmd<CameraPathKind, false>;
using DeleteCameraPathCmd = PathCommands::DeletePathCmd<CameraPathKind>;
using PlaceCameraPathNodeCmd = PathCommands::PlaceNodeCmd<CameraPathKind>;
using ChangeCameraPathNodeScriptNameCmd = PathCommands::RenameCmd<CameraPathKind, true>;
using MoveCameraPathNodeCmd = PathCommands::MoveNodeCmd<CameraPathKind>;
using MoveCameraPathNodeDownCmd = PathCommands::MoveNodeStepCmd<CameraPathKind, false>;
using MoveCameraPathNodeUpCmd = PathCommands::MoveNodeStepCmd<CameraPathKind, true>;
using DragAndDropCameraPathNodeCommand = PathCommands::DragAndDropNodeCmd<CameraPathKind>;
using DeleteCameraPathNodeCmd = PathCommands::DeleteNodeCmd<CameraPathKind>;
