/*
 * Parses the input as a compiled catalogue, requires that a refused parse leaves it empty with a
 * reason, then looks up an empty key and an ordinary word either way.
 */
#include "fuzztargets.h"

#include "platform/mocatalog.h"

namespace fuzz {

int MoCatalog(const uint8_t* data, size_t size) {
    TMoCatalog catalog;
    const TOutcome parsed =
        catalog.Parse(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    Require(parsed || (catalog.IsEmpty() && !parsed.Reason().isEmpty()),
            "a refused catalogue is empty and says why");
    catalog.Translate(QByteArray());
    catalog.Translate(QByteArrayLiteral("File"));
    return 0;
}

} // namespace fuzz
