#pragma once

#include "engine/outputsettings.h"
#include "platform/settingstable.h"

#include <cstdint>

class TSettingsStore;

// The six output values of section "Layout" in the settings store.

// The largest image side the image settings accept (five digits).
inline constexpr int32_t MaxImageSide = 99999;

// Where each value is kept, with the range the settings dialogs allow; the defaults are those
// of a record made by hand.
TSettingsTable<TOutputSettings> OutputSettingsTable();

// Brings every value into the range the settings dialogs allow: a page-size row outside the
// table gives "A4", a resolution that is not offered gives 150, image sides below 500 or
// beyond five digits and image resolutions outside 50 to 1200 go to the nearest bound, and a
// colour beyond red, green and blue gives white.
TOutputSettings ClampOutputSettings(TOutputSettings settings);

// Reads the six values with their defaults, brought into range.
TOutputSettings ReadOutputSettings(const TSettingsStore& store);

// What the OK of the PDF settings writes ("PDFSizeIndex", "PdfDpi") and what the OK of the
// image settings writes ("OutImageWidth", "OutImageHeight", "OutImageDpi", "OutImageColor").
// Both throw SettingsWriteError when the store cannot be written.
void WritePdfOutputSettings(TSettingsStore& store, const TOutputSettings& settings);
void WriteImageOutputSettings(TSettingsStore& store, const TOutputSettings& settings);
