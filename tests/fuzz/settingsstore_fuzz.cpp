/*
 * Fuzzes reading of the settings file. Each input is written as the ini file under a scratch
 * configuration home. It is read through every typed accessor for a grid of section and key names,
 * and then section by section as the program reads it. Every resulting structure must satisfy its
 * range table, and every stored place and size must keep its edges from overflowing. The folder
 * setup is static, so it runs once per process.
 */
#include "fuzztargets.h"

#include "core/programoptions.h"
#include "core/storedplace.h"
#include "layout/outputsettingsio.h"
#include "layout/windowstate.h"
#include "platform/settingsstore.h"
#include "shell/language.h"
#include "shell/model/mainwindowstate.h"
#include "viewer/viewersettings.h"

#include <QDir>
#include <QFile>
#include <fcntl.h>
#include <sys/stat.h>

namespace fuzz {

int SettingsFile(const uint8_t* data, size_t size) {
    // The store lives under XDG_CONFIG_HOME; this process's is the scratch folder.
    static const bool home = [] {
        // Points the configuration home at the scratch folder.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(ScratchFolder()));
        return QDir().mkpath(ScratchFolder() + QStringLiteral("/Quillane"));
    }();
    Require(home, "the settings folder exists");
    const QString path = ScratchFile(QStringLiteral("Quillane/quillane.ini"), data, size);
    // Each input a new modification time, so no reader mistakes it for the one before.
    static long stamp = 1'000'000'000;
    // Braced initialisers evaluate left to right, so both access and modification time get the new
    // stamp. The first input gets 1,000,000,001 and the next 1,000,000,002, so inputs written
    // within one second still differ.
    const timespec times[2] = {{++stamp, 0}, {stamp, 0}};
    ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0);

    const TSettingsStore store;
    // Four sections by five names give twenty keys. Each key is read as every kind of value so
    // that mismatched types are exercised, and the results are ignored: only crashes count.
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

    // Every section as the program reads it: each value in its range, and places and sizes
    // whose edges do not overflow.
    const auto requireInRange = [](const QRect& rect) {
        Require(rect.width() >= 0 && rect.width() <= MaxStoredExtent && rect.height() >= 0 &&
                    rect.height() <= MaxStoredExtent,
                "a stored size is in range");
        // QRect derives right and bottom from left plus width in int arithmetic. Comparing against
        // a 64-bit sum exposes an edge that wrapped past the int range.
        Require(rect.right() == int64_t{rect.left()} + rect.width() - 1 &&
                    rect.bottom() == int64_t{rect.top()} + rect.height() - 1,
                "a stored place does not overflow");
    };
    const TOptions options = ReadOptions(store);
    Require(SettingsInRange(OptionsTable(), options), "the options are in range");
    Require(options.ThumbsWidth >= MinThumbWidth && options.ThumbsHeight >= MinThumbHeight,
            "a thumbnail cell has room for its thumbnail");

    const TMainWindowState main = ReadMainWindowState(store, QSize(1280, 1024), false);
    Require(SettingsInRange(MainWindowStateTable(), main), "the main window's state is in range");
    requireInRange(QRect(main.Left, main.Top, main.Width, main.Height));
    // The two splitter positions reuse the size check as a width and a height from the origin.
    requireInRange(QRect(0, 0, main.Split1, main.Split2));

    const TLayoutWindowState layout = ReadLayoutWindowState(store, QRect(0, 0, 1280, 1024));
    Require(SettingsInRange(LayoutWindowStateTable(), layout),
            "the layout window's state is in range");
    requireInRange(QRect(QPoint(0, 0), layout.Size()));

    const TViewerSettings viewer = ReadViewerSettings(store);
    Require(SettingsInRange(ViewerSettingsTable(), viewer), "the viewer's values are in range");
    requireInRange(QRect(viewer.FilenamePosLeft, viewer.FilenamePosTop, 400, 40));
    requireInRange(QRect(viewer.FiledataPosLeft, viewer.FiledataPosTop, 400, 80));

    Require(SettingsInRange(OutputSettingsTable(), ReadOutputSettings(store)),
            "the output values are in range");
    ReadLanguageChoice(store);
    return 0;
}

} // namespace fuzz
