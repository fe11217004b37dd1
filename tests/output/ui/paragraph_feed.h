#pragma once
// A feed of numbered one-line paragraphs for a page writer, one a call, as
// the bibliography job feeds entries; it ends the writer's document when
// the last has been fed.

#include <string>

#include "output/page_writer.h"

class CParagraphFeed : public IPageFeed {
public:
    CParagraphFeed(CPageWriter& writer, int count) : m_writer(writer), m_count(count) {}
    bool Next() override {
        if (m_fed == m_count) {
            if (!m_ended) {
                m_ended = true;
                m_writer.EndBody();
                m_writer.EndDocument();
            }
            return false;
        }
        const std::string text = "Paragraph " + std::to_string(++m_fed) + " of the long document.\r";
        m_writer.Write(text.data(), static_cast<int>(text.size()));
        return true;
    }
    int Fed() const { return m_fed; }

private:
    CPageWriter& m_writer;
    int m_count;
    int m_fed = 0;
    bool m_ended = false;
};
