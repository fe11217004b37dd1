#pragma once
// What the window benchmarks share: showing a window and painting it once
// before a timing ends.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QWidget>

namespace bench {

// Shows window, lets Qt lay it out and paints it into a pixmap.
inline void Paint(QWidget& window) {
    window.show();
    QApplication::processEvents();
    benchmark::DoNotOptimize(window.grab());
}

}  // namespace bench
