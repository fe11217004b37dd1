/*
 * Lets code find a class record by name, create objects from it and test ancestry. Registrars fill
 * one map while static objects are constructed; FromName searches it, and the CObject queries go
 * through the virtual GetRuntimeClass, so they answer for the object's actual class.
 */
#include "platform/core/object.h"

#include <cassert>
#include <map>

namespace {

// The registry of class records by name. A function-local static, so that
// registrars in other translation units may run before or after this file's
// static objects.
std::map<std::string_view, const CRuntimeClass*>& Registry() {
    static std::map<std::string_view, const CRuntimeClass*> registry;
    return registry;
}

}  // namespace

CRuntimeClassRegistrar::CRuntimeClassRegistrar(const CRuntimeClass* pClass) {
    // The map keys are views of the class name, so that text must outlive the registry. emplace
    // keeps the first record under a name, and registering the same record again is harmless.
    [[maybe_unused]] const auto [it, inserted] = Registry().emplace(pClass->m_lpszClassName, pClass);
    // Two classes with one name would make stored objects ambiguous.
    assert(inserted || it->second == pClass);
}

CObject* CRuntimeClass::CreateObject() const {
    return m_pfnCreateObject != nullptr ? m_pfnCreateObject() : nullptr;
}

bool CRuntimeClass::IsDerivedFrom(const CRuntimeClass* pBaseClass) const {
    // Compares record addresses, not names, from this class up to the root. A class counts as
    // derived from itself, and a null pBaseClass gives false.
    for (const CRuntimeClass* p = this; p != nullptr; p = p->m_pBaseClass) {
        if (p == pBaseClass) return true;
    }
    return false;
}

bool CRuntimeClass::IsSerializable() const {
    return m_pfnCreateObject != nullptr && m_wSchema != NO_SCHEMA;
}

const CRuntimeClass* CRuntimeClass::FromName(std::string_view className) {
    const auto& registry = Registry();
    const auto it = registry.find(className);
    return it != registry.end() ? it->second : nullptr;
}

CObject* CRuntimeClass::CreateObject(std::string_view className) {
    const CRuntimeClass* pClass = FromName(className);
    return pClass != nullptr ? pClass->CreateObject() : nullptr;
}

// The null base pointer here ends the walk in IsDerivedFrom.
const CRuntimeClass CObject::classCObject = {"CObject", static_cast<int>(sizeof(CObject)), NO_SCHEMA,
                                              nullptr, nullptr};
static const CRuntimeClassRegistrar bx_registrar_CObject(&CObject::classCObject);

const CRuntimeClass* CObject::GetRuntimeClass() const {
    return &classCObject;
}

void CObject::Serialize(CArchive&) {}

bool CObject::IsKindOf(const CRuntimeClass* pClass) const {
    return GetRuntimeClass()->IsDerivedFrom(pClass);
}

bool CObject::IsSerializable() const {
    return GetRuntimeClass()->IsSerializable();
}
