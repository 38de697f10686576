#pragma once
// A camera point moved to the editor camera: every point of its GUID takes the camera's eye and target. It is
// listed in the history without a label or icon, and never fails for a point that is gone.

#include "editor/cameras/CameraPointCmd.h"

#include "V_Standard/math/V_Vector.h"
#include "V_Standard/system/V_Limits.h"

class Editor_CameraPoint;

class MoveCameraWaypointCommand : public CameraPointCmd
{
public:
    MoveCameraWaypointCommand();
    void Init(CMedDoc* pDoc, const Editor_CameraPoint& point);
    bool Execute() override;
    bool UnExecute() override;
    uint32_t GetMemorySize() const override;

private:
    void MoveTo(const V_Vector& eye, const V_Vector& target) const;

    V_Vector m_OldEye;
    V_Vector m_OldTarget;
    V_Vector m_NewEye;
    V_Vector m_NewTarget;
    uint32_t m_GUID = V_MAX_ULONG;
};
