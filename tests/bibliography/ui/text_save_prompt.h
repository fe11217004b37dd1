#pragma once
// The save dialog of the bibliography window tests: each answer the next of
// paths saved as text, or a Cancel once they are used up; asked counts the
// questions.

#include <deque>

#include "output/writer_factory.h"
#include "platform/core/types.h"

namespace bibtest {

class TextSavePrompt : public IFormatFilePrompt {
public:
    TextSavePrompt() : m_previous(ui::SetFormatFilePrompt(this)) {}
    ~TextSavePrompt() override { ui::SetFormatFilePrompt(m_previous); }
    TextSavePrompt(const TextSavePrompt&) = delete;
    TextSavePrompt& operator=(const TextSavePrompt&) = delete;
    bool Prompt(CFormatFileRequest& request) override {
        ++asked;
        if (paths.empty()) return false;
        request.filterIndex = 5;  // Text Only
        request.path = paths.front();
        paths.pop_front();
        return true;
    }
    std::deque<CString> paths;
    int asked = 0;

private:
    IFormatFilePrompt* m_previous;
};

}  // namespace bibtest
