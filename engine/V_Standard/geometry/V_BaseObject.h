#pragma once
// The base of the engine's placed objects: a transform and the object's identifier. Derived classes override the
// setters to keep their bounds up to date.

#include "V_Standard/containers/V_ID.h"
#include "V_Standard/math/V_Quat.h"
#include "V_Standard/math/V_Vector.h"

class V_File;

class V_BaseObject
{
public:
    V_BaseObject();
    virtual ~V_BaseObject() = default;
    V_BaseObject(const V_BaseObject&) = default;
    V_BaseObject& operator=(const V_BaseObject&) = default;

    virtual void SetPosition(const V_Vector& position) { m_Position = position; }
    virtual void SetRotation(const V_Quat& rotation) { m_Rotation = rotation; }
    virtual void SetScale(const V_Vector& scale) { m_Scale = scale; }
    virtual void SetSecondScale(const V_Vector& scale) { m_SecondScale = scale; }

    const V_Vector& GetPosition() const { return m_Position; }
    const V_Quat& GetRotation() const { return m_Rotation; }
    const V_Vector& GetScale() const { return m_Scale; }
    const V_Vector& GetSecondScale() const { return m_SecondScale; }

    // Everything back to the new state, identifier included.
    void Reset();
    // The transform back to the new state; the identifier and the two words stay.
    void ResetTransform();

    uint32_t GetID() const;
    void SetID(uint32_t index, uint32_t type) { m_ID = V_ID::Make(index, type); }
    void ValidateID();
    void RenewID();
    void InvalidateID();
    uint32_t GetIDType() const { return V_ID::GetType(m_ID); }
    uint32_t GetRawID() const { return m_ID; }
    bool IsIDInvalid() const { return V_ID::IsInvalid(m_ID); }

    // Record of 68 bytes: position, rotation (w first), scale and second scale as four floats each, then the
    // identifier as u32.
    bool ReadTransform(V_File& file);
    bool WriteTransform(V_File& file) const;
    static bool WriteVersion(V_File& file);
    static bool ReadVersion(V_File& file);

protected:
    V_Vector m_Position;
    V_Quat m_Rotation;
    V_Vector m_Scale;
    V_Vector m_SecondScale;
    uint32_t m_ID = V_ID_NONE;
    uint32_t m_Word0 = 0;
    uint32_t m_Word1 = 0;
};
