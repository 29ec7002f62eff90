/*
 * Fuzzes the PDF completeness check: any byte string it judges a complete PDF must also begin with
 * the "%PDF-" header.
 */
#include "fuzztargets.h"

#include "platform/pdfcheck.h"

namespace fuzz {

int PdfIndex(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const bool complete = IsCompletePdf(bytes);
    Require(!complete || bytes.startsWith("%PDF-"), "a complete PDF starts as one");
    return 0;
}

} // namespace fuzz
