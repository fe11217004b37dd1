#pragma once
// What page_bench's two parts share: its workloads take the measurer as a
// parameter; the fixed measurer's part is page_bench.cpp, the Qt measurer's
// part page_qt_bench.cpp (it needs the window layer's fonts).

#include <functional>
#include <memory>
#include <string>

#include "output/page_writer.h"
#include "output/text_measurer.h"

using PageMeasurerMaker = std::function<std::unique_ptr<ITextMeasurer>()>;
// Registers page_bench's workloads as "WORKLOAD/NAME" with a measurer.
using RegisterPageWorkloads = std::function<void(const std::string& name, const PageMeasurerMaker& make)>;
// Composes page_bench's entries on writer with measurer; returns the pages.
using ComposePageEntries = std::function<int(CPageWriter& writer, ITextMeasurer& measurer)>;

// The Qt measurer's part: starts Qt on the offscreen platform, registers the
// workloads as ".../qt" and adds drawing a composed page through the QPainter
// canvas ("draw_page/qt").
void RegisterQtMeasurerWorkloads(const RegisterPageWorkloads& registerWorkloads, const ComposePageEntries& compose);
