/*
 * Computes the form's row rectangles in one pass from top to bottom, then adjusts them in place
 * when an edit's content height changes. Both paths take the height from EditHeight and keep
 * kRowGap between edits, so a resized form matches a fresh layout.
 */
#include "records/layout_rows.h"

namespace layout {

namespace {

constexpr int kMargin = 4;
constexpr int kEditTop = 3;
constexpr int kEditLabelGap = 4;   // the edit starts 4 px right of the label
constexpr int kRightWithButtons = 23;
constexpr int kRightWithout = 2;
constexpr int kLine = 12;

void MoveDown(Rect& r, int dy) {
    r.top += dy;
    r.bottom += dy;
}

}  // namespace

std::vector<Row> layoutRows(const Params& params, std::span<const RowInput> inputs) {
    const int W = params.clientWidth;
    Rect label{kMargin, kMargin, params.labelWidth + kMargin, params.labelHeight + kMargin};
    Rect button{W - kButtonSize, kMargin, W, kMargin + kButtonSize};
    const int editLeft = params.labelWidth + kMargin + kEditLabelGap;
    const int editRight = W - (params.buttons ? kRightWithButtons : kRightWithout);
    int editTop = kEditTop;
    std::vector<Row> rows;
    rows.reserve(inputs.size());
    for (const RowInput& in : inputs) {
        const int H = EditHeight(in.contentHeight);
        rows.push_back(Row{in.field, label, Rect{editLeft, editTop, editRight, editTop + H}, button});
        // Label, button and edit top advance by the same step: a content height of 30 moves the
        // next edit from 3 to 37 and its label from 4 to 38.
        MoveDown(label, H + kRowGap);
        MoveDown(button, H + kRowGap);
        editTop += H + kRowGap;
    }
    return rows;
}

int ResizeRow(std::vector<Row>& rows, std::size_t index, int contentHeight) {
    if (index >= rows.size())
        return 0;
    Row& row = rows[index];
    row.edit.bottom = row.edit.top + EditHeight(contentHeight);
    // The last row has nothing below it to move, so the result is 0 even if its edit changed
    // height.
    if (index + 1 >= rows.size())
        return 0;
    // The shift comes from where the next edit stands now. Growing the first edit from 15 to 28
    // puts its bottom at 31, and 31 + 4 - 22 moves the later rows by 13.
    const int dy = row.edit.bottom + kRowGap - rows[index + 1].edit.top;
    if (dy == 0)
        return 0;
    for (std::size_t i = index + 1; i < rows.size(); ++i) {
        MoveDown(rows[i].label, dy);
        MoveDown(rows[i].edit, dy);
        MoveDown(rows[i].button, dy);
    }
    return dy;
}

int TotalHeight(int lastEditBottomClient, int scrollPosition) {
    return lastEditBottomClient + scrollPosition + kMargin;
}

int PageHeight(int clientHeight) { return clientHeight - kLine; }

}  // namespace layout
