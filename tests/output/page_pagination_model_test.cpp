// Pagination against the rules it must keep, over random documents: words
// of random lengths (some longer than a line), line feeds, form feeds,
// tabs, and line spacing and space after that leave pages not filled by
// whole lines, so lines overflow and are carried. Every document must keep
// every character in order, stack its lines without gaps or overlaps from
// the text area's top, keep every line inside the text area, and leave no
// orphan at a page's end and no widow at a page's top.

#include <gtest/gtest.h>

#include <random>

#include "page_test_support.h"

namespace {

using pagetest::Composition;

struct Document {
    std::string text;
    std::string letters;  // every character but spaces and controls, in order
};

Document RandomDocument(std::mt19937& random) {
    Document doc;
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    int paragraphs = pick(20, 160);
    for (int p = 0; p < paragraphs; ++p) {
        int words = pick(1, 50);
        for (int w = 0; w < words; ++w) {
            int length = pick(0, 19) == 0 ? pick(60, 170) : pick(1, 12);
            std::string word;
            for (int i = 0; i < length; ++i) word += static_cast<char>('a' + pick(0, 25));
            doc.letters += word;
            doc.text += word;
            int after = pick(0, 40);
            if (w + 1 == words) {
                if (pick(0, 30) == 0) {
                    // Ends in "FF" (letters are otherwise lower case): see
                    // the widow check below.
                    doc.text += "FF\f";
                    doc.letters += "FF";
                } else {
                    doc.text += "\r";
                }
            } else if (after == 0) {
                doc.text += "\n";
            } else if (after == 1) {
                doc.text += "\t";
            } else {
                doc.text += " ";
            }
        }
    }
    return doc;
}

TEST(Pagination, RandomDocumentsKeepEveryRule) {
    for (unsigned seed = 1; seed <= 40; ++seed) {
        std::mt19937 random(seed);
        Document doc = RandomDocument(random);
        Composition run;
        int spacing = static_cast<int>(seed % 3);
        int after = static_cast<int>(seed / 3 % 3);
        run.writer.page.para.lineSpacing = spacing;
        run.writer.page.para.spaceAfter = after;
        run.writer.page.para.leftIndent = seed % 2 == 0 ? 720 : 0;
        run.writer.page.para.firstIndent = seed % 2 == 0 ? -720 : 0;
        run.Compose(doc.text);
        SCOPED_TRACE("seed " + std::to_string(seed));

        CPageComposer& composer = run.Composer();
        const RECT area = composer.TextArea();
        std::string letters;
        CStyledPage previous;
        for (int p = 0; p < composer.PageCount(); ++p) {
            const CStyledPage page = composer.GetPage(p);  // a copy: the next read replaces it
            ASSERT_GE(page.lines.GetCount(), 1) << "page " << p;
            for (int i = 0; i < page.lines.GetCount(); ++i) {
                const CPageLine& line = page.lines[i];
                int expectedTop = i == 0 ? area.top : page.lines[i - 1].rect.bottom + page.lines[i - 1].extraSpace;
                ASSERT_EQ(line.rect.top, expectedTop) << "page " << p << " line " << i;
                ASSERT_LE(line.rect.bottom, area.bottom) << "page " << p << " line " << i;
                for (const CPageCell& cell : line.cells) {
                    ASSERT_LE(cell.rect.right, area.right) << "page " << p << " line " << i;
                    for (char c : cell.text.GetText()) {
                        ASSERT_NE(c, '\r');
                        if (c != ' ' && c != '\t' && c != '\n' && c != '\f') letters += c;
                    }
                }
            }
            const CPageLine& last = page.lines.GetTail();
            bool moreFollows = p + 1 < composer.PageCount();
            if (moreFollows && page.lines.GetCount() > 1) {
                EXPECT_FALSE(last.kind == 2 && last.endKind == 1) << "orphan at the end of page " << p;
            }
            // A paragraph ended by a form feed closes its page at once: its
            // last line, alone at the top of a page, is not pulled back
            // (the rule is applied where a paragraph ends with CR).
            if (p > 0) {
                const CPageLine& first = page.lines.GetHead();
                std::string text = JoinedCellTexts(first);
                bool formFeed = text.size() >= 2 && text.compare(text.size() - 2, 2, "FF") == 0;
                EXPECT_FALSE(first.kind == 1 && first.endKind == 2 && !formFeed)
                    << "widow at the top of page " << p << " after " << previous.lines.GetCount() << " lines";
            }
            previous = page;
        }
        EXPECT_EQ(letters, doc.letters);
    }
}

// Pages one to three lines high: the moves give way, composition ends, and
// every character is still composed once, in order, with no empty page.
TEST(Pagination, RandomDocumentsOnPagesOfAFewLines) {
    for (unsigned seed = 1; seed <= 12; ++seed) {
        std::mt19937 random(seed);
        Document doc = RandomDocument(random);
        Composition run;
        int lines = static_cast<int>(seed % 3) + 1;
        run.writer.page.bottomMargin = 15840 - 1440 - 240 * lines;
        run.writer.page.para.spaceAfter = static_cast<int>(seed % 2);
        run.Compose(doc.text);
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::string letters;
        for (int p = 0; p < run.Composer().PageCount(); ++p) {
            const CStyledPage page = run.Composer().GetPage(p);
            ASSERT_GE(page.lines.GetCount(), 1) << "page " << p;
            for (const CPageLine& line : page.lines) {
                for (char c : JoinedCellTexts(line)) {
                    if (c != ' ' && c != '|') letters += c;
                }
            }
        }
        EXPECT_EQ(letters, doc.letters);
    }
}

// Word wrap takes the last break that fits: over random paragraphs of short
// words, no line is wider than 72 characters and the next line's first word
// (with the space after it, unless it ends the paragraph) would not have
// fitted after it.
TEST(Pagination, EveryWrappedLineTakesTheLastBreakThatFits) {
    std::mt19937 random(99);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    std::string text;
    for (int p = 0; p < 200; ++p) {
        int words = pick(1, 120);
        for (int w = 0; w < words; ++w) {
            text += std::string(static_cast<std::size_t>(pick(1, 14)), static_cast<char>('a' + pick(0, 25)));
            text += w + 1 == words ? "\r" : " ";
        }
    }
    Composition run;
    run.Compose(text);
    std::vector<CPageLine> lines;
    for (int p = 0; p < run.Composer().PageCount(); ++p) {
        for (const CPageLine& line : run.Composer().GetPage(p).lines) lines.push_back(line);
    }
    int wrapped = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string here = JoinedCellTexts(lines[i]);
        ASSERT_LE(here.size(), 72u) << i;
        if (lines[i].endKind != 1) continue;
        ASSERT_LT(i + 1, lines.size());
        std::string next = JoinedCellTexts(lines[i + 1]);
        std::size_t space = next.find(' ');
        bool lastWord = space == std::string::npos && lines[i + 1].endKind == 2;
        std::size_t needed = here.size() + 1 + (space == std::string::npos ? next.size() : space) + (lastWord ? 0 : 1);
        EXPECT_GT(needed, 72u) << i << ": \"" << here << "\" then \"" << next << "\"";
        ++wrapped;
    }
    EXPECT_GT(wrapped, 500);
}

}  // namespace
