#include "fuzztargets.h"

#include "core/storedplace.h"
#include "platform/settingsstore.h"
#include "shell/model/mainwindowstate.h"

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

    // Stored places and sizes, as the windows restore them: in range, and no edge that
    // overflows.
    const auto requireInRange = [](const QRect& rect) {
        Require(rect.width() >= 0 && rect.width() <= MaxStoredExtent && rect.height() >= 0 &&
                    rect.height() <= MaxStoredExtent,
                "a stored size is in range");
        Require(rect.right() == int64_t{rect.left()} + rect.width() - 1 &&
                    rect.bottom() == int64_t{rect.top()} + rect.height() - 1,
                "a stored place does not overflow");
    };
    const TMainWindowState main = ReadMainWindowState(store, QSize(1280, 1024), false);
    requireInRange(QRect(main.Left, main.Top, main.Width, main.Height));
    requireInRange(QRect(0, 0, main.Split1, main.Split2));
    const auto stored = [&store](const char* section, const char* name) {
        return store.ReadInteger(QLatin1String(section), QLatin1String(name), 0);
    };
    requireInRange(StoredWindowRect(0, 0, stored("Restore", "LayoutWidth"),
                                    stored("Restore", "LayoutHeight")));
    requireInRange(StoredWindowRect(stored("Viewer", "FilenamePosLeft"),
                                    stored("Viewer", "FilenamePosTop"), 400, 40));
    requireInRange(StoredWindowRect(stored("Viewer", "FiledataPosLeft"),
                                    stored("Viewer", "FiledataPosTop"), 400, 80));
    return 0;
}

} // namespace fuzz
