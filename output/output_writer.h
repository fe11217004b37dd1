#pragma once
// Font, paragraph and page values and the output writer interface with the
// plain-text writer: the pieces of them that the formatting engine drives.
#include <cstring>

#include "platform/core/file.h"
#include "platform/core/object.h"
#include "platform/core/types.h"

struct CFontSpec {
    CFontSpec() = default;
    CFontSpec(const char* faceName, int styleBits, int pointSize) : style(styleBits), size(pointSize) {
        std::strncpy(face, faceName, sizeof face - 1);
    }
    char face[32] = "Times New Roman";
    int style = 0;
    int size = 12;
};

struct CParaTab {
    int position = 0;
    int type = 0;
};

struct CParaFormat {
    int leftIndent = 0;
    int rightIndent = 0;
    int firstIndent = 0;
    int alignment = 0;
    int lineSpacing = 0;
    int spaceAfter = 0;
    int tabCount = 0;
    CParaTab tabs[20] = {};
};

struct CPageSetup {
    int leftMargin = 1800;
    int topMargin = 1440;
    int rightMargin = 1800;
    int bottomMargin = 1440;
    BOOL pageNumbers = FALSE;
    int firstPageNumber = 1;
    BOOL titlePage = FALSE;
    int numberPosition = 0;
    int numberAlignment = 1;
    CFontSpec font;
    CParaFormat para;
};

class COutputWriter : public CObject {
public:
    virtual void BeginDocument() {}
    virtual void EndDocument() {}
    virtual void BeginBody() {}
    virtual void Write(const char* text, int length);
    virtual void WriteString(const char* text) { Write(text, static_cast<int>(std::strlen(text))); }
    virtual void WriteChar(char c) { Write(&c, 1); }
    virtual void EndBody() {}
    virtual void WriteText(const char* /*piece*/, int /*length*/) {}

    CFontSpec font;
    CParaFormat para;
    CPageSetup page;
};

class CFileOutputWriter : public COutputWriter {
public:
    ~CFileOutputWriter() override;
    void OpenFile(const char* path);
    void AttachFile(CFile* pFile) { file = pFile; }

    BOOL ownsFile = FALSE;
    CFile* file = nullptr;
};

class CTextWriter : public CFileOutputWriter {
public:
    void WriteText(const char* piece, int length) override;
    void EndDocument() override;
};
