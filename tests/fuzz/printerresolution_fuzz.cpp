/*
 * Fuzzes both printer-resolution readers with the same bytes, once as UTF-8 text of a user's
 * choice and once as raw driver code. Each result must be non-negative and may be nonzero only
 * when its marker text appears in the input.
 */
#include "fuzztargets.h"

#include "platform/printqueue.h"

namespace fuzz {

int PrinterResolution(const uint8_t* data, size_t size) {
    const QString choice = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const int dpi = ResolutionFromChoice(choice);
    Require(dpi >= 0, "a resolution is never negative");
    Require(dpi == 0 || choice.contains(QLatin1String("dp"), Qt::CaseInsensitive),
            "only a choice with its unit is read as a resolution");
    const int code = ResolutionFromDriverCode(
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size)));
    Require(code >= 0, "a resolution is never negative");
    Require(code == 0 || choice.contains(QLatin1String("/HWResolution")),
            "only a device resolution in the code is read as one");
    return 0;
}

} // namespace fuzz
