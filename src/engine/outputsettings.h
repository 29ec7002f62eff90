#pragma once

#include <array>
#include <cstdint>

// The output settings of section "Layout": page size and resolution of the PDF file, size,
// resolution and background of the saved image. The values read from the settings store
// are used as they are; the ranges below are what the settings dialogs allow, and the page
// geometry copes with anything else.
struct TOutputSettings {
    int32_t PDFSizeIndex = 1; // row of PageSizes; 1 is "A4"
    int32_t PdfDpi = 150;
    int32_t OutImageWidth = 768;
    int32_t OutImageHeight = 1024;
    int32_t OutImageDpi = 96;
    int32_t OutImageColor = 0xFFFFFF; // red in the low byte, then green, then blue

    static constexpr std::array<int32_t, 5> PdfDpiChoices{72, 150, 300, 600, 1200};
    static constexpr int32_t MinImageSide = 500;
    static constexpr int32_t MinImageDpi = 50;
    static constexpr int32_t MaxImageDpi = 1200;

    bool operator==(const TOutputSettings&) const = default;
};
