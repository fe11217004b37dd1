#pragma once
// CObject and its run-time class records.
//
// Every class that archives itself, or that must be created from its stored
// class name, derives from CObject and carries a CRuntimeClass record: the
// class name, the object size, the schema number written with its objects, the
// base class and, for classes made by name, a create function.
//
//   class DBThing : public CObject {
//       DECLARE_SERIAL(DBThing)
//   public:
//       void Serialize(CArchive& ar) override;
//   };
//   IMPLEMENT_SERIAL(DBThing, CObject, 1)      // in dbthing.cpp
//
// DECLARE_DYNAMIC / IMPLEMENT_DYNAMIC give the record only (IsKindOf works);
// DECLARE_DYNCREATE / IMPLEMENT_DYNCREATE add the create function (the class
// needs a default constructor, which may be protected or private);
// members declared after a DECLARE_ macro are public.
// DECLARE_SERIAL / IMPLEMENT_SERIAL add a schema number, so that CArchive can
// write the class into a file and make it again when reading.
//
// Registration: each IMPLEMENT_ macro places a small static object in its
// translation unit that adds the record to the list CRuntimeClass::FromName
// searches, when the program's static objects are constructed. Classes live in
// static libraries, and the linker takes an object file out of a library only
// when something refers to a symbol in it; a class whose .cpp file is never
// referenced is not linked and therefore not registered, and loading an
// archive that names it fails with badClass. A class that is read from files
// must be referred to from the code that reads them (its Serialize, its
// RUNTIME_CLASS, a constructor call), which is true of every class a document
// or store knows; a test that needs a class registered can refer to
// RUNTIME_CLASS(TheClass).
//
// Schema numbers are written into files with each class: they are frozen
// once files hold them. OR-ing VERSIONABLE_SCHEMA into the schema lets the
// class read objects stored with other schema numbers (GetObjectSchema tells
// which); without it a different stored number is CArchiveException badSchema.

#include <concepts>
#include <string_view>

#include "platform/core/types.h"

class CArchive;
class CObject;

// The schema of a class that is not serializable.
inline constexpr UINT NO_SCHEMA = 0xFFFF;
// Or-ed into a schema number: objects of other schemas may be read.
inline constexpr UINT VERSIONABLE_SCHEMA = 0x80000000u;

struct CRuntimeClass {
    const char* m_lpszClassName;
    int m_nObjectSize;
    UINT m_wSchema;                       // NO_SCHEMA when not serializable
    CObject* (*m_pfnCreateObject)();      // nullptr when not creatable
    const CRuntimeClass* m_pBaseClass;    // nullptr for CObject

    // A new object of this class (owned by the caller), or nullptr when the
    // class has no create function.
    CObject* CreateObject() const;
    // True when this class is pBaseClass or derives from it.
    bool IsDerivedFrom(const CRuntimeClass* pBaseClass) const;
    // Creatable and with a schema: CArchive can write and read its objects.
    bool IsSerializable() const;

    // The registered class of that exact name (case-sensitive), or nullptr.
    static const CRuntimeClass* FromName(std::string_view className);
    // A new object of the registered class of that name, or nullptr.
    static CObject* CreateObject(std::string_view className);
};

// Adds a class record to the registry; used by the IMPLEMENT_ macros.
struct CRuntimeClassRegistrar {
    explicit CRuntimeClassRegistrar(const CRuntimeClass* pClass);
};

class CObject {
public:
    virtual ~CObject() = default;

    virtual const CRuntimeClass* GetRuntimeClass() const;
    // Writes the object's data to ar or reads it back (ar.IsStoring()).
    // CObject's own does nothing.
    virtual void Serialize(CArchive& ar);

    bool IsKindOf(const CRuntimeClass* pClass) const;
    bool IsSerializable() const;

    static const CRuntimeClass classCObject;
    static const CRuntimeClass* GetThisClass() { return &classCObject; }

protected:
    CObject() = default;
    CObject(const CObject&) = default;
    CObject& operator=(const CObject&) = default;
};

#define RUNTIME_CLASS(class_name) (&class_name::class##class_name)

// A checked downcast: the object as class_name*, or nullptr when it is not
// of that class.
#define DYNAMIC_DOWNCAST(class_name, object) \
    (bx_detail_dynamic_downcast<class_name>(object))

template <class T>
T* bx_detail_dynamic_downcast(CObject* p) {
    return (p != nullptr && p->IsKindOf(T::GetThisClass())) ? static_cast<T*>(p) : nullptr;
}
template <class T>
const T* bx_detail_dynamic_downcast(const CObject* p) {
    return (p != nullptr && p->IsKindOf(T::GetThisClass())) ? static_cast<const T*>(p) : nullptr;
}

#define DECLARE_DYNAMIC(class_name)                                        \
public:                                                                    \
    static const CRuntimeClass class##class_name;                          \
    static const CRuntimeClass* GetThisClass() { return &class##class_name; } \
    const CRuntimeClass* GetRuntimeClass() const override;                 \
                                                                           \
public:

#define DECLARE_DYNCREATE(class_name)  \
    DECLARE_DYNAMIC(class_name)        \
public:                                \
    static CObject* CreateObject();    \
                                       \
public:

#define DECLARE_SERIAL(class_name) DECLARE_DYNCREATE(class_name)

#define BX_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, schema, create) \
    const CRuntimeClass class_name::class##class_name = {                       \
        #class_name, static_cast<int>(sizeof(class_name)), (schema), (create),   \
        RUNTIME_CLASS(base_class_name)};                                         \
    const CRuntimeClass* class_name::GetRuntimeClass() const {                   \
        return RUNTIME_CLASS(class_name);                                        \
    }                                                                            \
    static const CRuntimeClassRegistrar bx_registrar_##class_name(RUNTIME_CLASS(class_name));

#define IMPLEMENT_DYNAMIC(class_name, base_class_name) \
    BX_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, NO_SCHEMA, nullptr)

#define IMPLEMENT_DYNCREATE(class_name, base_class_name)                    \
    CObject* class_name::CreateObject() { return new class_name; }          \
    BX_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, NO_SCHEMA,       \
                              &class_name::CreateObject)

#define IMPLEMENT_SERIAL(class_name, base_class_name, schema)               \
    CObject* class_name::CreateObject() { return new class_name; }          \
    BX_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, (schema),        \
                              &class_name::CreateObject)
