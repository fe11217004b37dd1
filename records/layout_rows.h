#pragma once
// The geometry of the record editor's form, without a window: where each
// field row's label, edit and list button go, how rows move when an edit
// grows or shrinks, how far the form scrolls to show the caret, and the
// form's scroll sizes (the scroll that shows the caret is EnsureVisibleShift,
// records/styled_text_find.h). The window layer (records/ui/record_edit_view.h)
// measures the labels and the edits' content heights and applies the
// rectangles; everything here is in pixels of the form (scrolled, logical
// coordinates) unless a name says client.
//
// A row, for a client width W, the widest label w and its height h:
//
//   4 .. w+4        w+8 ........................ W-23 | W-20 .. W
//   [  label  ]     [ edit: content height, >= 15 ]   [ button ]
//                   4 px gap
//   [  label  ]     [ next edit ...
//
// The first label starts at (4, 4), the first edit at (w + 8, 3); with list
// buttons every edit ends at W - 23 (also in rows without a button), else
// at W - 2. Each row moves the next one down by its edit height + 4.

#include <span>
#include <vector>

namespace layout {

inline constexpr int kMinEditHeight = 15;
inline constexpr int kRowGap = 4;
inline constexpr int kButtonSize = 20;

struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool operator==(const Rect&) const = default;
};

struct RowInput {
    int field = 0;          // 1..45
    int contentHeight = 0;  // the edit's wrapped content, in pixels
};

struct Params {
    int clientWidth = 0;
    int labelWidth = 0;   // the widest label text in the bold label font
    int labelHeight = 0;  // its height
    bool buttons = false; // list buttons shown (and the database modifiable)
};

struct Row {
    int field = 0;
    Rect label;
    Rect edit;
    Rect button;  // where the shared list button goes, for term fields
};

// The rows in the order given (field order).
std::vector<Row> layoutRows(const Params& params, std::span<const RowInput> rows);

// The edit height for a content height.
inline int EditHeight(int contentHeight) { return contentHeight < kMinEditHeight ? kMinEditHeight : contentHeight; }

// Row index takes the edit height of contentHeight; the rows after it move
// so that the next one starts 4 px below its edit. Returns how far they
// moved (0 when the height stayed).
int ResizeRow(std::vector<Row>& rows, std::size_t index, int contentHeight);

// The form's total height for scrolling: the last edit's bottom in client
// coordinates + the scroll position + 4.
int TotalHeight(int lastEditBottomClient, int scrollPosition);
// The page of a vertical scroll: the client height less one line (12).
int PageHeight(int clientHeight);

}  // namespace layout
