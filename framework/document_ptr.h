#pragma once
// CDocumentPtr: holds one reference to a reference-counted document (a file
// document, or a record document), so that a document opened without a
// window stays open exactly as long as someone holds it.
//
// Taking a document calls its AddRef; letting it go (destruction, Reset,
// assigning another) calls Release, which closes a document that has no
// other holder and no window. Copies hold references of their own.
//
//     CDocumentPtr doc(app.OpenWorkform(path, kOpenNoWindow | kOpenReadOnly));
//     if (doc) list.AddFromDefinition(doc.As<CWorkformDoc>()->ToDefinition());
//     // leaving the scope closes the document

#include <concepts>
#include <type_traits>
#include <utility>

#include "platform/core/document.h"

// What a reference-counted document offers its holders.
class IReferencedDocument {
public:
    virtual void AddRef() = 0;
    virtual void Release() = 0;

protected:
    ~IReferencedDocument() = default;
};

class CDocumentPtr {
public:
    CDocumentPtr() = default;
    // Takes pDoc (may be null). A document pointer of a class that is not
    // known to be reference-counted is looked at when it is taken: a
    // document that is not reference-counted is not held (the pointer stays
    // empty), since nothing would keep it open.
    template <class T>
        requires std::derived_from<T, CDocument>
    explicit CDocumentPtr(T* pDoc) {
        if constexpr (std::is_convertible_v<T*, IReferencedDocument*>) {
            m_pRef = pDoc;
        } else {
            m_pRef = dynamic_cast<IReferencedDocument*>(pDoc);
        }
        if (m_pRef != nullptr) {
            m_pDoc = pDoc;
            m_pRef->AddRef();
        }
    }
    CDocumentPtr(const CDocumentPtr& other) : m_pDoc(other.m_pDoc), m_pRef(other.m_pRef) {
        if (m_pRef != nullptr) m_pRef->AddRef();
    }
    CDocumentPtr(CDocumentPtr&& other) noexcept
        : m_pDoc(std::exchange(other.m_pDoc, nullptr)), m_pRef(std::exchange(other.m_pRef, nullptr)) {}
    CDocumentPtr& operator=(CDocumentPtr other) noexcept {
        std::swap(m_pDoc, other.m_pDoc);
        std::swap(m_pRef, other.m_pRef);
        return *this;
    }
    ~CDocumentPtr() { Reset(); }

    // Releases the document held (it may close); holds nothing after.
    void Reset() {
        IReferencedDocument* ref = std::exchange(m_pRef, nullptr);
        m_pDoc = nullptr;
        if (ref != nullptr) ref->Release();
    }

    CDocument* Get() const { return m_pDoc; }
    CDocument* operator->() const { return m_pDoc; }
    explicit operator bool() const { return m_pDoc != nullptr; }
    // The document as T, or nullptr when it is not one.
    template <class T>
    T* As() const {
        return dynamic_cast<T*>(m_pDoc);
    }

private:
    CDocument* m_pDoc = nullptr;
    IReferencedDocument* m_pRef = nullptr;
};
