#pragma once
// The modify commands of groups, triggers and guard points, and spawn points: each keeps the object's parameter
// record before the change and the one to apply, and applies one or the other to the object of the record's GUID,
// looked up at every run. The old record is the object's state when the command is made (an entity's position and
// angles from its snapshots, which are current except during a drag, when they hold the place it started from).

#include "editor/document/CMedDoc.h"
#include "editor/markup/MonsterSpawnCmd.h"

#include <cstdint>

template <typename Object, typename Parameters> class MonsterSpawnParametersCommand : public MonsterSpawnCmd
{
public:
    void Init(CMedDoc* pDoc, const Parameters& newParameters)
    {
        if (!StoreDocument(pDoc))
            return;
        const Object* pObject = Find(newParameters.m_GUID);
        if (!Found(pObject, m_InitAssertion))
            return;
        TakeOldParameters(*pObject, m_OldParameters);
        m_NewParameters = newParameters;
    }
    // Whether running it would change the object: a command that changes nothing is not made a history step.
    bool ChangesAnything() const { return !SameParameters(m_OldParameters, m_NewParameters); }
    bool Execute() override { return Apply(m_NewParameters) && ExecuteChildren(); }
    bool UnExecute() override { return UnExecuteChildren() && Apply(m_OldParameters); }
    uint32_t GetMemorySize() const override { return UndoableCmd::GetMemorySize() + m_OwnSize; }

    Parameters m_OldParameters;
    Parameters m_NewParameters;

protected:
    MonsterSpawnParametersCommand(const char16_t* name, const char16_t* initAssertion, const char16_t* runAssertion,
                                  uint32_t ownSize)
        : MonsterSpawnCmd(name), m_InitAssertion(initAssertion), m_RunAssertion(runAssertion), m_OwnSize(ownSize)
    {
    }

    virtual Object* Find(uint32_t guid) const = 0;
    virtual void TakeOldParameters(const Object& object, Parameters& parameters) const = 0;
    virtual bool SameParameters(const Parameters& a, const Parameters& b) const = 0;

private:
    // False (after the assertion) when the object is gone: nothing is touched then.
    bool Apply(const Parameters& parameters)
    {
        if (!CheckDocument(false))
            return false;
        Object* pObject = Find(m_OldParameters.m_GUID);
        if (!Found(pObject, m_RunAssertion))
            return false;
        pObject->SetParameters(parameters);
        NotifyPanel();
        return true;
    }

    const char16_t* m_InitAssertion;
    const char16_t* m_RunAssertion;
    uint32_t m_OwnSize;
};
