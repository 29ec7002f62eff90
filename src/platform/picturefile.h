#pragma once

#include <QImage>
#include <QSize>
#include <QString>
#include <stdexcept>

// The picture file layer: everything the program reads from or writes to picture files.
// No shared mutable state: any thread may call any function here.
namespace picturefile {

// A picture file that cannot be read or written; the message is meant for the user.
class PictureError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What the header of a picture file says, found from the content, not the extension.
// All zero when the header cannot be read.
struct PictureInfo {
    QString format; // short lower-case name ("jpeg", "png", ...); empty when not recognised
    int width = 0;
    int height = 0;
    int bitsPerSample = 0;
    int samplesPerPixel = 0;
    int bitsPerPixel() const { return bitsPerSample * samplesPerPixel; }
};

// Reads only the header; never decodes pixels, never throws.
PictureInfo ProbePicture(const QString& path) noexcept;

struct LoadRequest {
    // About the size the picture will be drawn at; a JPEG is decoded at the largest
    // reduction 1/8, 1/4 or 1/2 that still covers it. Empty or non-positive: full size.
    QSize requested;
    // Turn the picture upright as its stored orientation says.
    bool applyOrientation = true;
};

// Decodes the picture; throws PictureError with a clear message on any failure.
QImage LoadPicture(const QString& path, const LoadRequest& request = {});

} // namespace picturefile
