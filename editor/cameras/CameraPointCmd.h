#pragma once
// What the camera point commands share. A command keeps the GUID of its point, never a pointer, and finds the point
// in the document's list each time it runs; points leave and join the list, the name pool and the views together.

#include "editor/document/UndoableCmd.h"

#include "V_Standard/math/V_Vector.h"
#include "V_Standard/text/V_String.h"

#include <cstdint>

class Editor_CameraPoint;

class CameraPointCmd : public UndoableCmd
{
public:
    // A point was made, renamed or restored; a point was deleted (the camera panel then rebuilds its list).
    static constexpr uintptr_t kPointAddedCode = 36;
    static constexpr uintptr_t kPointRemovedCode = 37;
    static constexpr intptr_t kViewHint = 5;

protected:

    CameraPointCmd(const char16_t* name, int32_t icon);

    Editor_CameraPoint* FindPoint(uint32_t guid) const;
    // Appends the point to the document's list and takes its name.
    void PutIn(Editor_CameraPoint* pPoint) const;
    // Gives up the point's name, takes it out of the document's lists and deletes it.
    void TakeOut(Editor_CameraPoint* pPoint) const;
    // Renames the point and moves its name in the pool; false when the point is gone.
    bool Rename(uint32_t guid, const V_String& name) const;
    // The editor camera: the eye and target of the last view set on the rasterizer.
    static void GetEditorCamera(V_Vector& eye, V_Vector& target);
};
