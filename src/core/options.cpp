#include "core/options.h"

#include "core/thumbnailcell.h"
#include "platform/settingsstore.h"

#include <QFileInfo>
#include <QStandardPaths>

bool ShowPicture = true;
int ThumbsWidth = DefaultThumbnailCell.width();
int ThumbsHeight = DefaultThumbnailCell.height();
double ThumbsAspect = DefaultThumbnailAspect;
bool ReadThumbsAdvance = false;
bool ThumbsHideCaptions = false;
bool ThumbsCompress = false;
bool CacheThumbs = true;
bool ExifThumbs = true;
bool CacheSingleFile = true;
QString CacheFileLocation;
bool SpecificFolder = false;
QString StartupFolder;

bool ShowFilename = true;
bool ShowExposureData = true;
bool ShowFileData = true;
bool ShowAdvanced = false;
bool ShowPrintMark = true;
bool Reduce = true;
bool Magnify = false;
bool ResetZoom = true;
bool MouseWheelZoom = false;

void LoadOptions() {
    const TSettingsStore store;
    const QString options = QStringLiteral("Options");
    const QString viewer = QStringLiteral("Viewer");

    ShowPicture = store.ReadBool(options, QStringLiteral("ShowPicture"), true);

    ShowFilename = store.ReadBool(viewer, QStringLiteral("ShowFilename"), true);
    ShowExposureData = store.ReadBool(viewer, QStringLiteral("ShowExposureData"), true);
    ShowFileData = store.ReadBool(viewer, QStringLiteral("ShowFileData"), true);
    ShowAdvanced = store.ReadBool(viewer, QStringLiteral("ShowAdvanced"), false);
    ShowPrintMark = store.ReadBool(viewer, QStringLiteral("ShowPrintMark"), true);
    Reduce = store.ReadBool(viewer, QStringLiteral("Reduce"), true);
    Magnify = store.ReadBool(viewer, QStringLiteral("Magnify"), false);
    ResetZoom = store.ReadBool(viewer, QStringLiteral("ResetZoom"), true);
    MouseWheelZoom = store.ReadBool(viewer, QStringLiteral("MouseWheelZoom"), false);

    ThumbsWidth =
        store.ReadInteger(options, QStringLiteral("ThumbsWidth"), DefaultThumbnailCell.width());
    ThumbsHeight =
        store.ReadInteger(options, QStringLiteral("ThumbsHeight"), DefaultThumbnailCell.height());
    ThumbsAspect =
        store.ReadFloat(options, QStringLiteral("ThumbsAspect"), DefaultThumbnailAspect);
    ReadThumbsAdvance = store.ReadBool(options, QStringLiteral("ReadThumbsAdvance"), false);
    ThumbsHideCaptions = store.ReadBool(options, QStringLiteral("ThumbsHideCaptions"), false);
    ThumbsCompress = store.ReadBool(options, QStringLiteral("ThumbsCompress"), false);
    CacheThumbs = store.ReadBool(options, QStringLiteral("CacheThumbs"), true);
    ExifThumbs = store.ReadBool(options, QStringLiteral("ExifThumbs"), true);
    CacheSingleFile = store.ReadBool(options, QStringLiteral("CacheSingleFile"), true);
    CacheFileLocation = CacheFolderOrDefault(
        store.ReadString(options, QStringLiteral("CacheFileLocation"), QString()));
    SpecificFolder = store.ReadBool(options, QStringLiteral("SpecificFolder"), false);
    StartupFolder = store.ReadString(options, QStringLiteral("StartupFolder"), QString());
}

QString CacheFolderOrDefault(const QString& stored) {
    if (stored.isEmpty() || !QFileInfo(stored).isDir())
        return DefaultThumbsFolder();
    return stored;
}

QString DefaultThumbsFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) +
           QStringLiteral("/thumbs/");
}

QString UserDataFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}
