/*
 * Gives the fuzz targets one scratch folder per process, writes each input into it, and ends the
 * process through Require on a broken promise. The folder is made on first use and held in a
 * static QTemporaryDir, so it is removed at normal exit.
 */
#include "fuzztargets.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

namespace fuzz {

QString ScratchFolder() {
    // In memory where the system offers it: every input is written there, thousands a second.
    static const QString base = QFileInfo(QStringLiteral("/dev/shm")).isWritable()
                                    ? QStringLiteral("/dev/shm")
                                    : QDir::tempPath();
    static QTemporaryDir folder(base + QStringLiteral("/quillane-fuzz-XXXXXX"));
    return folder.path();
}

QString ScratchFile(const QString& name, const uint8_t* data, size_t size) {
    const QString path = ScratchFolder() + u'/' + name;
    QFile file(path);
    // Truncation makes sure a shorter input leaves no tail of the one before it under the same
    // name.
    Require(file.open(QIODevice::WriteOnly | QIODevice::Truncate), "the scratch file opens");
    Require(file.write(reinterpret_cast<const char*>(data), qint64(size)) == qint64(size),
            "the scratch file is written");
    return path;
}

void Require(bool condition, const char* promise) {
    if (condition)
        return;
    std::fprintf(stderr, "Broken promise: %s\n", promise);
    // Aborting rather than exiting makes the fuzzer record the input as a crash.
    std::abort();
}

} // namespace fuzz
