// Every seed and every saved crash input of the fuzz targets, replayed through the same
// entry functions as plain tests: a crash input that was fixed stays fixed.

#include "fuzztargets.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <ostream>

namespace fuzz {
// Test names and failures show the target's name.
void PrintTo(const Target& target, std::ostream* out) {
    *out << target.name;
}
} // namespace fuzz

namespace {

class FuzzReplay : public testing::TestWithParam<fuzz::Target> {};

// The files of tests/fuzz/<kind>/<target>/.
QStringList inputsOf(const char* kind, const char* target) {
    QDir folder(QStringLiteral(QUILLANE_FUZZ_DATA "/%1/%2").arg(kind, target));
    QStringList paths;
    for (const QString& name : folder.entryList(QDir::Files, QDir::Name))
        paths.push_back(folder.filePath(name));
    return paths;
}

void replay(const fuzz::Target& target, const QStringList& paths) {
    for (const QString& path : paths) {
        SCOPED_TRACE(path.toStdString());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        target.entry(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()));
    }
}

} // namespace

TEST_P(FuzzReplay, SeedsPass) {
    const QStringList seeds = inputsOf("corpus", GetParam().name);
    EXPECT_FALSE(seeds.isEmpty()) << "every target has seeds";
    replay(GetParam(), seeds);
}

TEST_P(FuzzReplay, SavedCrashInputsPass) {
    replay(GetParam(), inputsOf("crashes", GetParam().name));
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzReplay, testing::ValuesIn(fuzz::Targets),
                         [](const testing::TestParamInfo<fuzz::Target>& info) {
                             return std::string(info.param.name);
                         });
