#pragma once
// The character grid of the Insert Symbol dialog: the characters 32 to 255
// in 28 columns and 8 rows. The list holds its items in column order (item
// i is column i / 8, row i % 8), and the grid reads like a table: row 0
// holds 32 to 59, row 7 holds 228 to 255.

inline constexpr int kSymbolColumns = 28;
inline constexpr int kSymbolRows = 8;
inline constexpr int kSymbolCount = kSymbolColumns * kSymbolRows;  // 224

// The character code at column c (0..27) and row r (0..7): 32 + c + 28 r.
constexpr int SymbolCodeAt(int column, int row) {
    return 32 + column + kSymbolColumns * row;
}

// The character code of list item index (0..223).
constexpr int SymbolCodeOfItem(int index) {
    return SymbolCodeAt(index / kSymbolRows, index % kSymbolRows);
}
