#include "platform/pdfcheck.h"

#include <QFile>
#include <algorithm>
#include <optional>

namespace {

bool IsSpace(char c) {
    return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0';
}

// Reads forward through a byte range; every read stays inside it.
class Cursor {
public:
    Cursor(const QByteArray& bytes, qsizetype at) : bytes_(bytes), at_(at) {}

    void SkipSpace() {
        while (at_ < bytes_.size() && IsSpace(bytes_[at_]))
            ++at_;
    }
    bool Keyword(const char* word) {
        SkipSpace();
        const qsizetype length = qsizetype(qstrlen(word));
        if (bytes_.size() - at_ < length || qstrncmp(bytes_.constData() + at_, word, length) != 0)
            return false;
        at_ += length;
        return true;
    }
    // A whole number of at most 15 digits: larger ones are no offsets or counts of a file.
    std::optional<qint64> Number() {
        SkipSpace();
        qint64 value = 0;
        int digits = 0;
        while (at_ < bytes_.size() && bytes_[at_] >= '0' && bytes_[at_] <= '9') {
            if (++digits > 15)
                return std::nullopt;
            value = value * 10 + (bytes_[at_++] - '0');
        }
        if (digits == 0)
            return std::nullopt;
        return value;
    }
    std::optional<char> Letter() {
        SkipSpace();
        if (at_ >= bytes_.size())
            return std::nullopt;
        return bytes_[at_++];
    }

private:
    const QByteArray& bytes_;
    qsizetype at_;
};

// Whether "number generation obj" begins at the offset, as the table says it does. Only the
// few bytes such a line takes are looked at, however many entries point at one place.
bool ObjectStartsAt(const QByteArray& bytes, qint64 offset, qint64 number, qint64 generation) {
    if (offset < 0 || offset >= bytes.size() || bytes[qsizetype(offset)] < '0' ||
        bytes[qsizetype(offset)] > '9')
        return false;
    const QByteArray line = QByteArray::fromRawData(
        bytes.constData() + offset, std::min<qsizetype>(64, bytes.size() - qsizetype(offset)));
    Cursor at(line, 0);
    return at.Number() == number && at.Number() == generation && at.Keyword("obj");
}

} // namespace

bool IsCompletePdf(const QByteArray& bytes) {
    if (!bytes.startsWith("%PDF-"))
        return false;
    qsizetype end = bytes.size();
    while (end > 0 && IsSpace(bytes[end - 1]))
        --end;
    if (end < 5 || qstrncmp(bytes.constData() + end - 5, "%%EOF", 5) != 0)
        return false;
    // The last startxref: it names where the table begins.
    const qsizetype start = bytes.lastIndexOf("startxref", end);
    if (start < 0 || end - start > 1024)
        return false;
    Cursor trailer(bytes, start + 9);
    const std::optional<qint64> table = trailer.Number();
    if (!table || *table >= start)
        return false;

    Cursor entries(bytes, qsizetype(*table));
    if (!entries.Keyword("xref"))
        return false;
    bool anyObject = false;
    // Subsections, each "first count" and count entries, until the trailer. Every entry takes
    // bytes of the file, so a count that claims more than there is ends at the file's end.
    for (;;) {
        if (entries.Keyword("trailer"))
            return anyObject;
        const std::optional<qint64> first = entries.Number();
        const std::optional<qint64> count = entries.Number();
        if (!first || !count || *count > bytes.size() / 18)
            return false;
        for (qint64 i = 0; i < *count; ++i) {
            const std::optional<qint64> offset = entries.Number();
            const std::optional<qint64> generation = entries.Number();
            const std::optional<char> kind = entries.Letter();
            if (!offset || !generation || !kind)
                return false;
            if (*kind == 'n') {
                if (!ObjectStartsAt(bytes, *offset, *first + i, *generation))
                    return false;
                anyObject = true;
            } else if (*kind != 'f') {
                return false;
            }
        }
    }
}

bool IsCompletePdfFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const qint64 size = file.size();
    if (size <= 0)
        return false;
    // Mapped rather than read: the file was just written and is in the system's cache.
    uchar* mapped = file.map(0, size);
    if (mapped)
        return IsCompletePdf(
            QByteArray::fromRawData(reinterpret_cast<const char*>(mapped), qsizetype(size)));
    return IsCompletePdf(file.readAll());
}
