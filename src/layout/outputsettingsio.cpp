#include "layout/outputsettingsio.h"

#include "layout/engine/geometry.h"
#include "platform/settingsstore.h"

#include <QString>
#include <algorithm>

namespace {

const QString Section = QStringLiteral("Layout");

} // namespace

TOutputSettings ClampOutputSettings(TOutputSettings s) {
    const TOutputSettings defaults;
    if (s.PDFSizeIndex < 0 || s.PDFSizeIndex >= int32_t(PageSizes.size()))
        s.PDFSizeIndex = defaults.PDFSizeIndex;
    if (std::ranges::find(TOutputSettings::PdfDpiChoices, s.PdfDpi) ==
        TOutputSettings::PdfDpiChoices.end())
        s.PdfDpi = defaults.PdfDpi;
    s.OutImageWidth = std::clamp(s.OutImageWidth, TOutputSettings::MinImageSide, MaxImageSide);
    s.OutImageHeight = std::clamp(s.OutImageHeight, TOutputSettings::MinImageSide, MaxImageSide);
    s.OutImageDpi =
        std::clamp(s.OutImageDpi, TOutputSettings::MinImageDpi, TOutputSettings::MaxImageDpi);
    s.OutImageColor &= 0xFFFFFF;
    return s;
}

TOutputSettings ReadOutputSettings(const TSettingsStore& store) {
    const TOutputSettings d;
    TOutputSettings s;
    s.PDFSizeIndex = store.ReadInteger(Section, QStringLiteral("PDFSizeIndex"), d.PDFSizeIndex);
    s.PdfDpi = store.ReadInteger(Section, QStringLiteral("PdfDpi"), d.PdfDpi);
    s.OutImageWidth = store.ReadInteger(Section, QStringLiteral("OutImageWidth"), d.OutImageWidth);
    s.OutImageHeight =
        store.ReadInteger(Section, QStringLiteral("OutImageHeight"), d.OutImageHeight);
    s.OutImageDpi = store.ReadInteger(Section, QStringLiteral("OutImageDpi"), d.OutImageDpi);
    s.OutImageColor = store.ReadInteger(Section, QStringLiteral("OutImageColor"), d.OutImageColor);
    return ClampOutputSettings(s);
}

void WritePdfOutputSettings(TSettingsStore& store, const TOutputSettings& s) {
    store.WriteInteger(Section, QStringLiteral("PDFSizeIndex"), s.PDFSizeIndex);
    store.WriteInteger(Section, QStringLiteral("PdfDpi"), s.PdfDpi);
}

void WriteImageOutputSettings(TSettingsStore& store, const TOutputSettings& s) {
    store.WriteInteger(Section, QStringLiteral("OutImageWidth"), s.OutImageWidth);
    store.WriteInteger(Section, QStringLiteral("OutImageHeight"), s.OutImageHeight);
    store.WriteInteger(Section, QStringLiteral("OutImageDpi"), s.OutImageDpi);
    store.WriteInteger(Section, QStringLiteral("OutImageColor"), s.OutImageColor);
}
