#pragma once
// What the tests of camera paths and unit movement paths share: paths handed to their manager with their nodes,
// the script names of a list, and a view frustum to test nodes against.

#include "MedDocTestFixture.h"

#include "game/Level.h"

#include "V_Standard/containers/V_PointerList.h"
#include "V_Standard/geometry/V_Frustum.h"
#include "V_Standard/math/V_Matrix.h"
#include "V_Standard/math/V_Quat.h"
#include "V_Standard/math/V_Vector.h"
#include "V_Standard/system/V_MemoryManager.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace MedTest
{
// A new path of the manager, its nodes handed to the manager and appended to the path in the order given, its
// splines built.
template <typename Path, typename Manager, typename Node>
Path* AddManagedPath(Manager& manager, const char16_t* name, int32_t id, std::initializer_list<Node*> nodes)
{
    Path* pPath = V_NewObject<Path>(V_THIS_FILE, __LINE__);
    pPath->m_ScriptName = name;
    pPath->m_ID = id;
    EXPECT_TRUE(manager.AddPath(pPath));
    for (Node* pNode : nodes)
    {
        EXPECT_TRUE(manager.AddNode(pNode));
        pPath->m_NodeList.AddTail(pNode);
    }
    pPath->RebuildSplines(true);
    return pPath;
}

template <typename T> std::vector<std::u16string> ScriptNames(V_PointerList<T>& list)
{
    std::vector<std::u16string> names;
    for (auto* hNode = list.GetHeadNode(); hNode; hNode = hNode->next)
        names.push_back(Text(hNode->element->m_ScriptName));
    return names;
}

// Paths by name, each with the names of its nodes.
using NamedPaths = std::vector<std::pair<const char16_t*, std::vector<const char16_t*>>>;

// One stored record per named path, its nodes' records in order, every name in the level's string table: the
// functions fill the rest of a path's record and of a node's (given its x, 4 apart from 0).
template <typename Record, typename NodeRecord, typename FillPath, typename FillNode>
Record* NewNamedPathRecords(Level& level, const NamedPaths& paths, FillPath fillPath, FillNode fillNode)
{
    V_Pool<V_String> pool(4, 4);
    for (const auto& [path, nodes] : paths)
    {
        pool.Add(PathText(path), false);
        for (const char16_t* node : nodes)
            pool.Add(PathText(node), false);
    }
    level.m_StringTable = pool;
    Record* pRecords = V_NewArray<Record>(static_cast<uint32_t>(paths.size()), V_THIS_FILE, __LINE__);
    for (size_t p = 0; p < paths.size(); ++p)
    {
        Record& record = pRecords[p];
        fillPath(record);
        level.m_StringTable.Find(PathText(paths[p].first), record.m_NameID);
        float x = 0.0f;
        for (const char16_t* node : paths[p].second)
        {
            NodeRecord nodeRecord;
            level.m_StringTable.Find(PathText(node), nodeRecord.m_NameID);
            fillNode(nodeRecord, x);
            x += 4.0f;
            record.m_NodeList.AddTail(nodeRecord);
        }
    }
    return pRecords;
}

// The frustum of a camera at the origin looking along forward (+y), its near plane 1 ahead.
inline V_Frustum FrustumFromOrigin(V_Vector& forward)
{
    V_Vector right, up;
    V_Quat().GetAxes(right, forward, up);
    V_Matrix view;
    view.m[0] = right.x, view.m[4] = right.y, view.m[8] = right.z;
    view.m[1] = up.x, view.m[5] = up.y, view.m[9] = up.z;
    view.m[2] = -forward.x, view.m[6] = -forward.y, view.m[10] = -forward.z;
    V_Frustum frustum;
    frustum.Build(view, V_Vector(), 1.0f, 100.0f, 0.5f, 0.5f);
    return frustum;
}
} // namespace MedTest
