#pragma once
// The screen values the program reads once at start-up: resolutions, scroll
// bar and icon sizes. The window layer fills them from the primary screen
// (framework/ui/screen_metrics_ui.h) before any window is made; until then,
// and in tests without a screen, they hold the usual 96-dpi values.

struct ScreenMetrics {
    int dpiX = 96;                 // horizontal dots per inch
    int dpiY = 96;                 // vertical dots per inch: points <-> font heights
    int vScrollBarWidth = 16;      // width of a vertical scroll bar
    int hScrollBarHeight = 16;     // height of a horizontal scroll bar
    int iconWidth = 32;
    int iconHeight = 32;
};

const ScreenMetrics& GetScreenMetrics();
void SetScreenMetrics(const ScreenMetrics& metrics);

// value * numerator / denominator rounded to the nearest integer, halves away
// from zero, computed in 64 bits (no overflow for int arguments); a result
// beyond the range of int is the nearest int (INT_MAX or INT_MIN); 0 when
// the denominator is 0.
int MulDivRound(int value, int numerator, int denominator);
