#include "viewer/viewersettings.h"

#include "platform/settingsstore.h"
#include "viewer/slideshow.h"

#include <algorithm>
#include <climits>
#include <variant>

namespace {

const QString Section = QStringLiteral("Viewer");

struct TIntegerValue {
    int32_t TViewerSettings::*field;
    int32_t low;
    int32_t high;
    // A colour outside its range is no colour at all and reads as the default; any other
    // value is brought to the nearer end of its range.
    bool outsideIsDefault = false;
};
struct TBoolValue {
    bool TViewerSettings::*field;
};

constexpr int32_t NoLimit = INT32_MAX;
constexpr int32_t MaxColor = 0xFFFFFF;

// The values in the order they are read and written; the defaults are those of
// TViewerSettings. Overlay positions are kept as stored, even off the screen, since "Restore
// Default Position" brings an overlay back.
struct TValue {
    const char* key;
    std::variant<TIntegerValue, TBoolValue> target;
};
const TValue Values[] = {
    {"FilenamePosTop", TIntegerValue{&TViewerSettings::FilenamePosTop, -NoLimit, NoLimit}},
    {"FilenamePosLeft", TIntegerValue{&TViewerSettings::FilenamePosLeft, -NoLimit, NoLimit}},
    {"FiledataPosTop", TIntegerValue{&TViewerSettings::FiledataPosTop, -NoLimit, NoLimit}},
    {"FiledataPosLeft", TIntegerValue{&TViewerSettings::FiledataPosLeft, -NoLimit, NoLimit}},
    {"FilenameColor", TIntegerValue{&TViewerSettings::FilenameColor, 0, MaxColor, true}},
    {"FiledataColor", TIntegerValue{&TViewerSettings::FiledataColor, 0, MaxColor, true}},
    {"FilenameTransparent", TBoolValue{&TViewerSettings::FilenameTransparent}},
    {"FiledataTransparent", TBoolValue{&TViewerSettings::FiledataTransparent}},
    {"ShowControlPanel", TBoolValue{&TViewerSettings::ShowControlPanel}},
    {"SlideshowDelay", TIntegerValue{&TViewerSettings::SlideshowDelay, MinSlideshowSeconds * 1000,
                                     MaxSlideshowSeconds * 1000}},
};

} // namespace

TViewerSettings ReadViewerSettings(const TSettingsStore& store) {
    const TViewerSettings defaults;
    TViewerSettings settings;
    for (const TValue& value : Values) {
        const QString key = QString::fromLatin1(value.key);
        if (const auto* integer = std::get_if<TIntegerValue>(&value.target)) {
            const int32_t read = store.ReadInteger(Section, key, defaults.*(integer->field));
            int32_t& field = settings.*(integer->field);
            if (integer->outsideIsDefault)
                field = read >= integer->low && read <= integer->high ? read
                                                                      : defaults.*(integer->field);
            else
                field = std::clamp(read, integer->low, integer->high);
        } else {
            const auto& flag = std::get<TBoolValue>(value.target);
            settings.*(flag.field) = store.ReadBool(Section, key, defaults.*(flag.field));
        }
    }
    return settings;
}

void WriteViewerSettings(TSettingsStore& store, const TViewerSettings& settings) {
    for (const TValue& value : Values) {
        const QString key = QString::fromLatin1(value.key);
        if (const auto* integer = std::get_if<TIntegerValue>(&value.target))
            store.WriteInteger(Section, key, settings.*(integer->field));
        else
            store.WriteBool(Section, key, settings.*(std::get<TBoolValue>(value.target).field));
    }
}

QColor ColorFromStored(int32_t stored) {
    return QColor(stored & 0xFF, (stored >> 8) & 0xFF, (stored >> 16) & 0xFF);
}

int32_t StoredFromColor(const QColor& color) {
    return color.red() | (color.green() << 8) | (color.blue() << 16);
}
