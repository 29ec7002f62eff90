#include "fuzztargets.h"

#include "platform/mocatalog.h"

namespace fuzz {

int MoCatalog(const uint8_t* data, size_t size) {
    TMoCatalog catalog;
    QString error;
    const bool parsed =
        catalog.Parse(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)), &error);
    Require(parsed || (catalog.IsEmpty() && !error.isEmpty()),
            "a refused catalogue is empty and says why");
    catalog.Translate(QByteArray());
    catalog.Translate(QByteArrayLiteral("File"));
    return 0;
}

} // namespace fuzz
