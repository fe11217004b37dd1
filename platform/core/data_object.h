#pragma once
// Data offered in named formats: what a drag carries to its drop target and
// what Paste finds on the clipboard, seen by the core as format -> bytes.
// The window layer wraps its own drag data (platform/ui/qt_drag.h); the
// clipboard is read through IClipboard (ui_services.h). Everything read
// from a data object comes from outside the program: its bytes are checked
// by whoever parses them.
//
//   IDataObject           what a drop target or Paste reads
//   CMemDataObject        formats held in memory (a drag's source data)
//   CClipboardDataObject  the formats of a clipboard, read when asked

#include <map>
#include <optional>
#include <vector>

#include "platform/core/types.h"

class IClipboard;

class IDataObject {
public:
    virtual ~IDataObject() = default;
    // Whether the data is offered in format.
    virtual bool HasFormat(const CString& format) const = 0;
    // Its bytes in format; nothing when it is not offered so.
    virtual std::optional<std::vector<BYTE>> GetData(const CString& format) const = 0;
};

class CMemDataObject : public IDataObject {
public:
    void SetData(const CString& format, std::vector<BYTE> bytes) { m_formats[format] = std::move(bytes); }
    bool HasFormat(const CString& format) const override { return m_formats.count(format) != 0; }
    std::optional<std::vector<BYTE>> GetData(const CString& format) const override;
    // Every format held, by name.
    const std::map<CString, std::vector<BYTE>>& GetFormats() const { return m_formats; }

private:
    std::map<CString, std::vector<BYTE>> m_formats;
};

class CClipboardDataObject : public IDataObject {
public:
    // clipboard must outlive this object.
    explicit CClipboardDataObject(IClipboard& clipboard) : m_clipboard(clipboard) {}
    bool HasFormat(const CString& format) const override;
    std::optional<std::vector<BYTE>> GetData(const CString& format) const override;

private:
    IClipboard& m_clipboard;
};
