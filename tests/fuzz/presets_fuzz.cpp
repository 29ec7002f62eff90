#include "fuzztargets.h"

#include "engine/datafile.h"
#include "engine/layoutsettings.h"
#include "engine/presets.h"

namespace fuzz {

int PresetsFile(const uint8_t* data, size_t size) {
    const QString path = ScratchFile(QStringLiteral("presets.dat"), data, size);
    TPresets presets(path);
    try {
        presets.LoadPresetList();
    } catch (const DataFileError&) {
        return 0;
    }
    const QStringList& list = presets.PresetList();
    Require(list.contains(NonePreset), "the list always offers the working settings");
    // Each preset as the window loads it when chosen; a few are enough to reach every key.
    for (const QString& name : list.mid(0, 4)) {
        TLayoutSettings settings = DefaultLayoutSettings();
        try {
            presets.LoadPreset(name, settings);
        } catch (const DataFileError&) {
            continue;
        }
        Require(settings.Columns >= 1 && settings.Columns <= 15 && settings.Rows >= 1 &&
                    settings.Rows <= 15,
                "the grid comes back in range");
    }
    // The window's start: the stored choice, then that preset's settings.
    TPresets opened(path);
    TLayoutSettings settings = DefaultLayoutSettings();
    try {
        opened.Open(list.value(list.size() - 1), settings);
    } catch (const DataFileError&) {
    }
    Require(opened.PresetList().contains(NonePreset) &&
                opened.PresetList().contains(opened.CurrentPreset(), Qt::CaseInsensitive),
            "the choice is one of the list");
    return 0;
}

} // namespace fuzz
