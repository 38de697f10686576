#pragma once
// A camera point placed at the editor camera: its eye where the camera stands, its target where it looks. A redo
// makes the point again under the same GUID, at the same eye and target, under the first free name.

#include "editor/cameras/CameraPointCmd.h"

#include "V_Standard/math/V_Vector.h"
#include "V_Standard/system/V_Limits.h"

class PlaceCameraPointsCmd : public CameraPointCmd
{
public:
    PlaceCameraPointsCmd();
    // Takes the next GUID and the editor camera.
    void Init(CMedDoc* pDoc);
    bool Execute() override;
    bool UnExecute() override;
    uint32_t GetMemorySize() const override;

    uint32_t GetGUID() const { return m_GUID; }

private:
    V_Vector m_Eye;
    V_Vector m_Target;
    uint32_t m_GUID = V_MAX_ULONG;
};
