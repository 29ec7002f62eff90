/*
 * Maps each TOptions field to a section, a key and, for the thumbnail sizes, a range in the
 * settings store, and both reading and writing go through that one table. ReadOptions fills a
 * default-made record from the store. It then swaps a stored cache folder that names no folder for
 * the default one. WriteOptions writes only the fields a caller names, finds each in the table by
 * member pointer, and does all of it inside one WriteTogether call.
 */
#include "core/programoptions.h"

#include "platform/settingsstore.h"

#include <QFileInfo>
#include <QStandardPaths>
#include <stdexcept>

namespace {

using O = TOptions;
constexpr const char* Options = "Options";
constexpr const char* Viewer = "Viewer";

// The thumbnail cell's height to its width, as the size boxes allow them.
constexpr TValueRange AspectRange =
    Between(double(MinThumbHeight) / MaxThumbWidth, double(MaxThumbHeight) / MinThumbWidth);

// The keys in the order of reading. The display switches live with the viewer's own values.
constexpr TSettingKey<TOptions> OptionKeys[] = {
    {Options, "ShowPicture", &O::ShowPicture},
    {Viewer, "ShowFilename", &O::ShowFilename},
    {Viewer, "ShowExposureData", &O::ShowExposureData},
    {Viewer, "ShowFileData", &O::ShowFileData},
    {Viewer, "ShowAdvanced", &O::ShowAdvanced},
    {Viewer, "ShowPrintMark", &O::ShowPrintMark},
    {Viewer, "Reduce", &O::Reduce},
    {Viewer, "Magnify", &O::Magnify},
    {Viewer, "ResetZoom", &O::ResetZoom},
    {Viewer, "MouseWheelZoom", &O::MouseWheelZoom},
    {Options, "ThumbsWidth", &O::ThumbsWidth, Between(MinThumbWidth, MaxThumbWidth)},
    {Options, "ThumbsHeight", &O::ThumbsHeight, Between(MinThumbHeight, MaxThumbHeight)},
    {Options, "ThumbsAspect", &O::ThumbsAspect, AspectRange},
    {Options, "ReadThumbsAdvance", &O::ReadThumbsAdvance},
    {Options, "ThumbsHideCaptions", &O::ThumbsHideCaptions},
    {Options, "ThumbsCompress", &O::ThumbsCompress},
    {Options, "CacheThumbs", &O::CacheThumbs},
    {Options, "ExifThumbs", &O::ExifThumbs},
    {Options, "CacheSingleFile", &O::CacheSingleFile},
    {Options, "CacheFileLocation", &O::CacheFileLocation},
    {Options, "SpecificFolder", &O::SpecificFolder},
    {Options, "StartupFolder", &O::StartupFolder},
};

} // namespace

// The array is handed out as the table that ReadSettings and FindSettingKey walk.
TSettingsTable<TOptions> OptionsTable() {
    return OptionKeys;
}

TOptions ReadOptions(const TSettingsStore& store) {
    TOptions options;
    ReadSettings(store, OptionsTable(), options);
    // This runs after reading, so an empty, missing or deleted cache folder falls back to
    // DefaultThumbsFolder() before any caller sees it.
    options.CacheFileLocation = CacheFolderOrDefault(options.CacheFileLocation);
    return options;
}

void WriteOptions(TSettingsStore& store, const TOptions& options,
                  std::initializer_list<TOptionField> fields) {
    store.WriteTogether([&] {
        for (const TOptionField& field : fields) {
            // std::visit takes the member pointer out of the variant, so one lookup serves the
            // bool, int32_t, double and QString fields alike.
            const auto* key = std::visit(
                [](auto member) { return FindSettingKey(OptionsTable(), member); }, field);
            // A field with no entry in OptionKeys throws logic_error rather than being skipped.
            if (!key)
                throw std::logic_error("an option field without a key in the settings store");
            WriteSetting(store, *key, options);
        }
    });
}

QString CacheFolderOrDefault(const QString& stored) {
    // For example, a stored path to a regular file is no folder, so the default is used.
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
