/*
 * Gives each framework class a static record of its name, size, creator and base, without using
 * the compiler's own type information. The DECLARE macros go into the class and the matching
 * IMPLEMENT macros into one source file. GetRuntimeClass returns the record of the real class of
 * an object, from which IsKindOf walks up the bases.
 */
#pragma once
// The root of the framework's classes, with the run-time class records that the document template uses to create
// the document, frame and views by class.

#include "mfc/core/AfxTypes.h"

class CObject;

// Records are compared by address, so a class must have exactly one.
struct CRuntimeClass
{
    const char* m_lpszClassName;
    int m_nObjectSize;
    // Null for classes declared with DECLARE_DYNAMIC, whose CreateObject therefore returns null.
    CObject* (*m_pfnCreateObject)();
    const CRuntimeClass* (*m_pfnGetBaseClass)();

    // A new object of the class, or null when the class cannot be created dynamically.
    CObject* CreateObject() const;
    bool IsDerivedFrom(const CRuntimeClass* base) const;
};

class CObject
{
public:
    virtual ~CObject() = default;
    virtual const CRuntimeClass* GetRuntimeClass() const;
    bool IsKindOf(const CRuntimeClass* cls) const;

    static const CRuntimeClass classCObject;
    static const CRuntimeClass* _GetBaseClass() { return nullptr; }

protected:
    CObject() = default;
};

// RUNTIME_CLASS(CWnd) becomes &CWnd::classCWnd.
#define RUNTIME_CLASS(class_name) (&class_name::class##class_name)

// Leaves the access at public, so members that follow it need their own specifier if they are to
// be hidden.
#define DECLARE_DYNAMIC(class_name)                                                                                 \
public:                                                                                                             \
    static const CRuntimeClass class##class_name;                                                                   \
    const CRuntimeClass* GetRuntimeClass() const override;

#define DECLARE_DYNCREATE(class_name)                                                                               \
    DECLARE_DYNAMIC(class_name)                                                                                     \
    static CObject* CreateObject();

// The base must have a record of its own, or the pasted name does not compile.
#define AFX_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, pfnNew)                                            \
    const CRuntimeClass class_name::class##class_name = {#class_name, static_cast<int>(sizeof(class_name)), pfnNew, \
                                                         []() -> const CRuntimeClass* {                              \
                                                             return RUNTIME_CLASS(base_class_name);                 \
                                                         }};                                                        \
    const CRuntimeClass* class_name::GetRuntimeClass() const { return RUNTIME_CLASS(class_name); }

#define IMPLEMENT_DYNAMIC(class_name, base_class_name) AFX_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, nullptr)

// Needs a default constructor. The object comes from plain new and no record of it is kept here.
#define IMPLEMENT_DYNCREATE(class_name, base_class_name)                                                            \
    CObject* class_name::CreateObject() { return new class_name; }                                                  \
    AFX_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, class_name::CreateObject)
