#include "fuzztargets.h"

#include "platform/printqueue.h"

namespace fuzz {

int PrinterResolution(const uint8_t* data, size_t size) {
    const QString choice = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const int dpi = ResolutionFromChoice(choice);
    Require(dpi >= 0, "a resolution is never negative");
    Require(dpi == 0 || choice.contains(QLatin1String("dp"), Qt::CaseInsensitive),
            "only a choice with its unit is read as a resolution");
    return 0;
}

} // namespace fuzz
