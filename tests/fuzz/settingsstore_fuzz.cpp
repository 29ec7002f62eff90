#include "fuzztargets.h"

#include "platform/settingsstore.h"

#include <QDir>
#include <QFile>
#include <fcntl.h>
#include <sys/stat.h>

namespace fuzz {

int SettingsFile(const uint8_t* data, size_t size) {
    // The store lives under XDG_CONFIG_HOME; this process's is the scratch folder.
    static const bool home = [] {
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(ScratchFolder()));
        return QDir().mkpath(ScratchFolder() + QStringLiteral("/Quillane"));
    }();
    Require(home, "the settings folder exists");
    const QString path = ScratchFile(QStringLiteral("Quillane/quillane.ini"), data, size);
    // Each input a new modification time, so no reader mistakes it for the one before.
    static long stamp = 1'000'000'000;
    const timespec times[2] = {{++stamp, 0}, {stamp, 0}};
    ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0);

    const TSettingsStore store;
    for (const char* section : {"Options", "Viewer", "Restore", "Layout"})
        for (const char* name : {"A", "ThumbsWidth", "Language", "LastFolder", "Zoom"}) {
            const QString s = QLatin1String(section), n = QLatin1String(name);
            store.ValueExists(s, n);
            store.ReadBool(s, n, false);
            store.ReadInteger(s, n, 0);
            store.ReadFloat(s, n, 0.0);
            store.ReadString(s, n, QString());
            store.ReadBinary(s, n);
            store.ReadBlock(s, n);
        }
    return 0;
}

} // namespace fuzz
