// The record lists' column layout: the default layout's stored bytes, laid
// out by hand; a table of damaged images that must fall back to the default
// (and of boundary values that must not); and object 2004 through the
// database document, read-only databases included.

#include <gtest/gtest.h>

#include <string_view>

#include "platform/core/archive.h"
#include "records/db_column_layout.h"
#include "storage/db/db_header_format.h"
#include "tests/records/records_fixture.h"

namespace rectest {
namespace {

using Bytes = std::vector<BYTE>;

void PutInt(Bytes& b, std::int32_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<BYTE>(u >> (8 * i)));
}
// One column as the image holds it (titles below 255 bytes).
void PutColumn(Bytes& b, std::int32_t shown, std::string_view title, std::int32_t code, std::int32_t width) {
    PutInt(b, shown);
    b.push_back(static_cast<BYTE>(title.size()));
    b.insert(b.end(), title.begin(), title.end());
    PutInt(b, code);
    PutInt(b, width);
}

Bytes DefaultImage() {
    Bytes b;
    PutColumn(b, 0, "Record Number", 0, 180);
    PutColumn(b, 1, "Author", 255, 180);
    PutColumn(b, 1, "Title", 254, 180);
    PutColumn(b, 1, "Date", 253, 180);
    PutColumn(b, 0, "Keywords", 45, 180);
    PutColumn(b, 0, "Workform", 252, 180);
    return b;
}

TEST(ColumnLayout, DefaultLayoutBytes) {
    const Bytes bytes = DBColumnLayout::Default().ToBytes();
    ASSERT_EQ(bytes.size(), 122u);
    EXPECT_EQ(bytes, DefaultImage());
    // A few bytes spelled out: the first column is 4 + 14 + 4 + 4 = 26 bytes.
    EXPECT_EQ(bytes[4], 13);     // length of "Record Number"
    EXPECT_EQ(bytes[22], 0xB4);  // its width, 180
    EXPECT_EQ(bytes[26], 1);     // column 2 shown
    EXPECT_EQ(bytes[30], 6);     // "Author"
    EXPECT_EQ(bytes[37], 0xFF);  // code 255
    DBColumnLayout back;
    EXPECT_TRUE(DBColumnLayout::FromBytes(bytes, back));
    EXPECT_EQ(back, DBColumnLayout::Default());
    EXPECT_EQ(back.GetShownCount(), 3);
}

TEST(ColumnLayout, EqualityComparesEveryField) {
    const DBColumnLayout base;
    auto changed = [&](auto edit) {
        DBColumnLayout l;
        edit(l);
        return l == base;
    };
    EXPECT_TRUE(changed([](DBColumnLayout&) {}));
    EXPECT_FALSE(changed([](DBColumnLayout& l) { l.Column(5).width = 181; }));
    EXPECT_FALSE(changed([](DBColumnLayout& l) { l.Column(0).shown = 1; }));
    EXPECT_FALSE(changed([](DBColumnLayout& l) { l.Column(2).title = "title"; }));  // case counts
    EXPECT_FALSE(changed([](DBColumnLayout& l) { l.Column(4).fieldCode = 44; }));
}

// A layout image with one column changed, the rest as the default.
Bytes WithColumn(int index, std::int32_t shown, std::string_view title, std::int32_t code, std::int32_t width) {
    const DBColumnLayout d;
    Bytes b;
    for (int i = 0; i < DBColumnLayout::kColumnCount; ++i) {
        const DBColumnSpec& c = d.Column(i);
        if (i == index)
            PutColumn(b, shown, title, code, width);
        else
            PutColumn(b, c.shown, c.title, c.fieldCode, c.width);
    }
    return b;
}

struct ImageCase {
    const char* what;
    Bytes image;
    bool sound;
};

TEST(ColumnLayout, DamagedImagesFallBackToTheDefault) {
    const Bytes def = DefaultImage();
    Bytes allHidden;
    for (int i = 0; i < 6; ++i) PutColumn(allHidden, 0, "X", 1, 100);
    Bytes longTitle;
    {
        // Column 1 with a 256-byte title in the long string form.
        const DBColumnLayout d;
        for (int i = 0; i < 6; ++i) {
            const DBColumnSpec& c = d.Column(i);
            if (i == 1) {
                PutInt(longTitle, 1);
                longTitle.push_back(0xFF);
                longTitle.push_back(0x00);
                longTitle.push_back(0x01);
                longTitle.insert(longTitle.end(), 256, 'a');
                PutInt(longTitle, 255);
                PutInt(longTitle, 180);
            } else {
                PutColumn(longTitle, c.shown, c.title, c.fieldCode, c.width);
            }
        }
    }
    // The same with a 255-byte title (allowed). Column 1 starts at 26: its
    // title is FF, a 16-bit length, then the text.
    Bytes title255 = longTitle;
    title255.erase(title255.begin() + 26 + 7);
    title255[26 + 5] = 0xFF;
    title255[26 + 6] = 0x00;
    Bytes trailing = def;
    trailing.push_back(0x42);
    const ImageCase cases[] = {
        {"default", def, true},
        {"shown column width 0", WithColumn(1, 1, "Author", 255, 0), false},
        {"hidden column width 0", WithColumn(0, 0, "Record Number", 0, 0), false},
        {"width 9", WithColumn(2, 1, "Title", 254, 9), false},
        {"width 10", WithColumn(2, 1, "Title", 254, 10), true},
        {"width 10000", WithColumn(2, 1, "Title", 254, 10000), true},
        {"width 10001", WithColumn(2, 1, "Title", 254, 10001), false},
        {"negative width", WithColumn(2, 1, "Title", 254, -180), false},
        {"field 45", WithColumn(3, 1, "K", 45, 180), true},
        {"field 46", WithColumn(3, 1, "K", 46, 180), false},
        {"field 251", WithColumn(3, 1, "K", 251, 180), false},
        {"field 252", WithColumn(3, 1, "K", 252, 180), true},
        {"field 256", WithColumn(3, 1, "K", 256, 180), false},
        {"field 0x1FF (255 in its low byte)", WithColumn(3, 1, "K", 0x1FF, 180), false},
        {"field -1", WithColumn(3, 1, "K", -1, 180), false},
        {"every column hidden", allHidden, false},
        {"title of 256 bytes", longTitle, false},
        {"title of 255 bytes", title255, true},
        {"empty title", WithColumn(1, 1, "", 255, 180), true},
        {"shown flag 7 counts as shown", WithColumn(0, 7, "No.", 0, 50), true},
        {"cut short by one byte", Bytes(def.begin(), def.end() - 1), false},
        {"cut inside a title", Bytes(def.begin(), def.begin() + 10), false},
        {"empty image", Bytes{}, false},
        {"title length past the end", Bytes{1, 0, 0, 0, 200, 'a'}, false},
        {"a byte after the six columns", trailing, true},
    };
    for (const ImageCase& c : cases) {
        SCOPED_TRACE(c.what);
        DBColumnLayout out;
        out.Column(0).width = 55;  // must not survive a failed read
        EXPECT_EQ(DBColumnLayout::FromBytes(c.image, out), c.sound);
        if (!c.sound) {
            EXPECT_EQ(out, DBColumnLayout::Default());
        } else {
            EXPECT_TRUE(out.IsSound());
            // A sound image reads back to the same bytes (less anything after
            // the six columns).
            Bytes again = out.ToBytes();
            EXPECT_EQ(again, Bytes(c.image.begin(), c.image.begin() + static_cast<long>(again.size())));
        }
    }
}

// A CObject that stores the bytes it is given, to plant a damaged object.
class RawObject : public CObject {
public:
    explicit RawObject(Bytes b) : m_bytes(std::move(b)) {}
    void Serialize(CArchive& ar) override { ar.Write(m_bytes.data(), static_cast<UINT>(m_bytes.size())); }

private:
    Bytes m_bytes;
};

class ColumnLayoutDocument : public RecordsTest {};

TEST_F(ColumnLayoutDocument, StoredLayoutRoundTripsAndDamageFallsBack) {
    DBDocument* doc = Open("layout.bdt");
    ASSERT_NE(doc, nullptr);
    DBColumnLayout got;
    got.Column(0).shown = 1;
    EXPECT_FALSE(doc->GetRecordListLayout(got));  // none stored
    EXPECT_EQ(got, DBColumnLayout::Default());

    DBColumnLayout mine;
    mine.Column(0).shown = 1;
    mine.Column(0).width = 60;
    mine.Column(3).shown = 0;
    mine.Column(5).title = "Form";
    doc->SetRecordListLayout(mine);
    EXPECT_TRUE(doc->GetRecordListLayout(got));
    EXPECT_EQ(got, mine);

    // Squeezed columns are stored at the smallest width, never 0.
    DBColumnLayout squeezed = mine;
    squeezed.Column(1).width = 0;
    squeezed.Column(2).width = 20000;
    doc->SetRecordListLayout(squeezed);
    ASSERT_TRUE(doc->GetRecordListLayout(got));
    EXPECT_EQ(got.Column(1).width, 10);
    EXPECT_EQ(got.Column(2).width, 10000);

    // A layout without any shown column is not stored.
    DBColumnLayout none = mine;
    for (int i = 0; i < 6; ++i) none.Column(i).shown = 0;
    doc->SetRecordListLayout(none);
    ASSERT_TRUE(doc->GetRecordListLayout(got));
    EXPECT_EQ(got.GetShownCount(), 3);

    // Damage planted in object 2004 reads as the default.
    RawObject bad(WithColumn(1, 1, "Author", 255, 0));
    doc->GetDatabase().SaveObject(bad, dbformat::kObjColumnLayout);
    EXPECT_FALSE(doc->GetRecordListLayout(got));
    EXPECT_EQ(got, DBColumnLayout::Default());
    RawObject cut(Bytes(7, 0));
    doc->GetDatabase().SaveObject(cut, dbformat::kObjColumnLayout);
    EXPECT_FALSE(doc->GetRecordListLayout(got));
    EXPECT_EQ(got, DBColumnLayout::Default());
    EXPECT_TRUE(ui.messages.Messages().empty());
}

TEST_F(ColumnLayoutDocument, SurvivesReopeningAndReadOnlyStoresNothing) {
    DBDocument* doc = Open("ro.bdt");
    ASSERT_NE(doc, nullptr);
    DBColumnLayout mine;
    mine.Column(4).shown = 1;
    doc->SetRecordListLayout(mine);
    Close(doc);

    DBDocument* ro = Open("ro.bdt", kOpenNoWindow | kOpenReadOnly);
    ASSERT_NE(ro, nullptr);
    DBColumnLayout got;
    ASSERT_TRUE(ro->GetRecordListLayout(got));
    EXPECT_EQ(got, mine);
    DBColumnLayout other;
    ro->SetRecordListLayout(other);
    ASSERT_TRUE(ro->GetRecordListLayout(got));
    EXPECT_EQ(got, mine);
    Close(ro);

    DBDocument* again = Open("ro.bdt");
    ASSERT_NE(again, nullptr);
    ASSERT_TRUE(again->GetRecordListLayout(got));
    EXPECT_EQ(got, mine);
}

}  // namespace
}  // namespace rectest
