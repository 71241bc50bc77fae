#pragma once

#include <QApplication>
#include <QSize>
#include <QVBoxLayout>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <functional>

// The Qt side of the widget benchmarks: a window to build a subsystem's page into, and the
// program's main, which runs the benchmarks under an offscreen application.

// A window with one page, shown as the user sees it before the timing starts.
struct BenchWindow {
    QWidget window;
    QWidget *page;

    explicit BenchWindow(QSize size)
        : page(new QWidget(&window)) {
        window.resize(size);
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(page);
    }

    void show() {
        window.show();
        QApplication::processEvents();
    }
};

// Runs the registered benchmarks once `prepare` has made their files.
inline int runWidgetBenchmarks(int argc, char **argv, const std::function<void()> &prepare) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    prepare();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
