#pragma once
// A camera point renamed. The caller checks that the new name is free.

#include "editor/cameras/CameraPointCmd.h"

#include "V_Standard/system/V_Limits.h"
#include "V_Standard/text/V_String.h"

class Editor_CameraPoint;

class ChangeCameraPointScriptNameCmd : public CameraPointCmd
{
public:
    ChangeCameraPointScriptNameCmd();
    void Init(CMedDoc* pDoc, const Editor_CameraPoint& point, const V_String& newName);
    bool Execute() override;
    bool UnExecute() override;
    uint32_t GetMemorySize() const override;

private:
    V_String m_OldName;
    V_String m_NewName;
    uint32_t m_GUID = V_MAX_ULONG;
};
