// The folder tree opening the way to a folder deep down: a chain of folders 400 and 1,800
// levels deep (made on first use below $QUILLANE_BENCH_FOLDER, default
// /tmp/quillane-tree-bench, which becomes the home, so that the tree's top is the chain's),
// shown in a fresh tree each time, from Activate until the deepest folder is selected and
// the folders on the way are watched.

#include "shell/foldertree.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <benchmark/benchmark.h>

namespace {

QString benchFolder() {
    const QString set = qEnvironmentVariable("QUILLANE_BENCH_FOLDER");
    return set.isEmpty() ? QDir::tempPath() + QStringLiteral("/quillane-tree-bench") : set;
}

QString deepestOf(int depth) {
    QString path = benchFolder() + QStringLiteral("/deep%1").arg(depth);
    for (int level = 1; level < depth; ++level)
        path += QStringLiteral("/d");
    return path;
}

void BM_ShowDeepFolder(benchmark::State& state) {
    const QString deepest = deepestOf(static_cast<int>(state.range(0)));
    if (!QFileInfo(deepest).isDir() && !QDir().mkpath(deepest)) {
        state.SkipWithError("cannot make the chain of folders");
        return;
    }
    for (auto _ : state) {
        TFolderTree tree;
        tree.resize(300, 600);
        tree.show();
        tree.Activate();
        tree.ShowFolder(deepest);
        if (tree.FocusedFolder() != deepest) {
            state.SkipWithError("the deepest folder was not selected");
            return;
        }
    }
}
BENCHMARK(BM_ShowDeepFolder)->Arg(400)->Arg(1800)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QDir().mkpath(benchFolder());
    qputenv("HOME", QFile::encodeName(benchFolder()));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
