// Start-up time: from the start of a process to the end of the main window's show sequence on
// the bundled data, beside a bare Qt window with the same widgets and no data. Each iteration
// starts this program again as a child in the program's mode and then in the bare one, and times
// each until the child reports that its window is shown, with its resident memory at that moment.
// A second program mode goes on until the browser engine, started once the window is on screen,
// has been asked for the portal.
#include "app/SlateClassico.h"
#include "app/Startup.h"
#include "app/Tgl.h"
#include "config.h"
#include "data/Tdm.h"
#include "ui/Command.h"
#include "ui/LazyForm.h"
#include "web/BrowserView.h"
#include "web/WebEngine.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHBoxLayout>
#include <QProcess>
#include <QScopeGuard>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#if WITH_WEBENGINE
#include <QWebEngineView>
#endif

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

const char *shellMode = "--child-shell";
const char *portalMode = "--child-portal";
const char *bareMode = "--child-bare";

// Tells the parent that the window is shown, with the resident memory of this process in kB.
void reportShown() {
    QFile status(QStringLiteral("/proc/self/status"));
    QByteArray resident = "0";
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("VmRSS:"))
                resident = line.mid(6).trimmed().split(' ').first();
        }
    }
    std::printf("shown %s\n", resident.constData());
    std::fflush(stdout);
}

// The program's start-up as main() runs it, over the staged program folder; with `portal`, on
// until the browser has been asked for the portal.
int runShell(QApplication &application, bool portal) {
    prepareApplication(QStringLiteral(STAGE_DIR));
    SlateClassico::apply(application);
    auto window = std::make_unique<Tgl>();
    gl = window.get();
    auto module = std::make_unique<Tdm>();
    dm = module.get();
    window->bindDataSources();
    window->setFolders(QStringLiteral(STAGE_DIR), QStringLiteral(STAGE_DIR));
    const auto dialogsGo = qScopeGuard([] { LazyFormBase::destroyMade(); });
    LazyFormBase::makeOnDemand(window.get());
    window->showMaximized();
    if (portal && window->crm->hasBrowser()) {
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &application, [&window] {
            if (window->crm->browser())
                QCoreApplication::quit();
        });
        poll.start(1);
        QApplication::exec();
    }
    reportShown();
    return 0;
}

// The same widgets in a plain window: a header of eighteen picture buttons over six pages with
// two trees, two tables and the browser view, nothing loaded.
int runBare(QApplication &) {
    QWidget window(nullptr, Qt::Window | Qt::FramelessWindowHint);
    auto *layout = new QVBoxLayout(&window);
    auto *tabs = new QTabBar(&window);
    for (const char *caption : {"Kompendor BHP 2019", "Baza dokumentów", "Biuro", "Dodatki"})
        tabs->addTab(QString::fromUtf8(caption));
    layout->addWidget(tabs);
    auto *buttons = new QHBoxLayout;
    for (int i = 0; i < 18; ++i) {
        auto *button = new QToolButton(&window);
        button->setText(QStringLiteral("Przycisk"));
        button->setIconSize(QSize(80, 80));
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        buttons->addWidget(button);
    }
    layout->addLayout(buttons);
    auto *pages = new QTabWidget(&window);
    QStandardItemModel model(0, 1);
    for (int i = 0; i < 6; ++i)
        pages->addTab(new QWidget, QStringLiteral("strona"));
    for (const int index : {0, 5}) {
        auto *splitter = new QSplitter(pages->widget(index));
        new QTreeWidget(splitter);
        (new QTableView(splitter))->setModel(&model);
        (new QHBoxLayout(pages->widget(index)))->addWidget(splitter);
    }
#if WITH_WEBENGINE
    (new QHBoxLayout(pages->widget(4)))->addWidget(new QWebEngineView);
#endif
    layout->addWidget(pages);
    window.showMaximized();
    reportShown();
    return 0;
}

struct Start {
    double milliseconds = 0;
    double residentMiB = 0;
};

// Starts this program once more in `mode` and times it until the child reports its window shown.
Start startOnce(const char *mode) {
    QProcess child;
    child.setWorkingDirectory(QStringLiteral(STAGE_DIR));
    QElapsedTimer timer;
    timer.start();
    child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(mode)});
    if (!child.waitForReadyRead(60000))
        return {};
    Start start{double(timer.nsecsElapsed()) / 1e6, 0};
    while (!child.canReadLine() && child.waitForReadyRead(1000)) {
    }
    start.residentMiB = child.readLine().split(' ').value(1).trimmed().toDouble() / 1024;
    child.waitForFinished(60000);
    return start;
}

double median(QList<double> values) {
    std::sort(values.begin(), values.end());
    const qsizetype middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// The program's start against the bare window's, run in turns so that a change in the machine's
// load falls on both alike; each iteration is one start of each. The ratios of the medians are
// the figures to read, and only on an idle machine: under load both sides wait for the
// processor alike and the ratio shrinks towards 1.
void startUp(benchmark::State &state, const char *mode) {
    QList<double> program;
    QList<double> bare;
    QList<double> programMemory;
    QList<double> bareMemory;
    for (auto _ : state) {
        const Start shell = startOnce(mode);
        const Start reference = startOnce(bareMode);
        if (shell.milliseconds == 0 || reference.milliseconds == 0) {
            state.SkipWithError("a child did not show its window");
            break;
        }
        state.SetIterationTime(shell.milliseconds / 1000);
        program.append(shell.milliseconds);
        bare.append(reference.milliseconds);
        programMemory.append(shell.residentMiB);
        bareMemory.append(reference.residentMiB);
    }
    if (program.isEmpty())
        return;
    state.counters["median_ms"] = median(program);
    state.counters["bare_median_ms"] = median(bare);
    state.counters["time_ratio"] = median(program) / median(bare);
    state.counters["resident_MiB"] = median(programMemory);
    state.counters["memory_ratio"] = median(programMemory) / median(bareMemory);
}

} // namespace

BENCHMARK_CAPTURE(startUp, shell_on_bundled_data, shellMode)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(6.0);
BENCHMARK_CAPTURE(startUp, shell_until_portal_asked, portalMode)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(6.0);

int main(int argc, char **argv) {
    const auto mode = [&](const char *name) {
        return argc == 2 && std::strcmp(argv[1], name) == 0;
    };
    if (mode(shellMode) || mode(portalMode) || mode(bareMode)) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        WebEngine::prepareProcess();
        QApplication application(argc, argv);
        return mode(bareMode) ? runBare(application) : runShell(application, mode(portalMode));
    }
    QCoreApplication core(argc, argv);
    std::printf("time_ratio and memory_ratio: the program's start against a bare window with the "
                "same widgets, medians of interleaved starts; the time ratio is only meaningful "
                "on an idle machine (under load it shrinks towards 1).\n");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
