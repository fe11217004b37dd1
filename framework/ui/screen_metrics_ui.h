#pragma once
// Fills the screen values of base/screen_metrics.h from the
// primary screen and the application's style. Call once at start-up, after
// the QApplication exists and before any window is made.
void InitScreenMetrics();
