#pragma once
// A camera point deleted. The command keeps a whole copy of it, so that undo brings it back under its GUID and
// name, with its eye and target, at the end of the document's list.

#include "editor/cameras/CameraPointCmd.h"

class Editor_CameraPoint;

class DeleteCameraPointsCmd : public CameraPointCmd
{
public:
    DeleteCameraPointsCmd();
    ~DeleteCameraPointsCmd() override;
    void Init(CMedDoc* pDoc, const Editor_CameraPoint& point);
    bool Execute() override;
    bool UnExecute() override;
    uint32_t GetMemorySize() const override;

private:
    Editor_CameraPoint* m_pCamPt = nullptr;
};
