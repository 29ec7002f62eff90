#include "layout/outputsettingsio.h"

#include "engine/geometry.h"
#include "platform/settingsstore.h"

#include <tuple>

namespace {

using O = TOutputSettings;
constexpr const char* Layout = "Layout";

// What each dialog writes on its OK.
constexpr TSettingGroups Pdf = 1, Image = 2;

constexpr auto PageSizeCount = std::tuple_size_v<std::remove_cvref_t<decltype(PageSizes)>>;
constexpr TValueRange ImageSide = Between(TOutputSettings::MinImageSide, MaxImageSide);

// In the order of reading and writing: a row of the page-size table, one of the offered
// resolutions, the image sides and resolution as the image dialog allows them.
constexpr TSettingKey<TOutputSettings> OutputKeys[] = {
    {Layout, "PDFSizeIndex", &O::PDFSizeIndex, BetweenOrDefault(0, PageSizeCount - 1), Pdf},
    {Layout, "PdfDpi", &O::PdfDpi, OneOf(TOutputSettings::PdfDpiChoices), Pdf},
    {Layout, "OutImageWidth", &O::OutImageWidth, ImageSide, Image},
    {Layout, "OutImageHeight", &O::OutImageHeight, ImageSide, Image},
    {Layout, "OutImageDpi", &O::OutImageDpi,
     Between(TOutputSettings::MinImageDpi, TOutputSettings::MaxImageDpi), Image},
    {Layout, "OutImageColor", &O::OutImageColor, AnyColour, Image},
};

} // namespace

TSettingsTable<TOutputSettings> OutputSettingsTable() {
    return OutputKeys;
}

TOutputSettings ClampOutputSettings(TOutputSettings s) {
    KeepSettingsInRange(OutputSettingsTable(), s, TOutputSettings{});
    return s;
}

TOutputSettings ReadOutputSettings(const TSettingsStore& store) {
    TOutputSettings s;
    ReadSettings(store, OutputSettingsTable(), s);
    return s;
}

void WritePdfOutputSettings(TSettingsStore& store, const TOutputSettings& s) {
    WriteSettings(store, OutputSettingsTable(), s, Pdf);
}

void WriteImageOutputSettings(TSettingsStore& store, const TOutputSettings& s) {
    WriteSettings(store, OutputSettingsTable(), s, Image);
}
