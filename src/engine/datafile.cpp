/*
 * Reads and writes a file of keyed records. Each record is an 80-byte header (a magic number, a
 * 36-byte section field, a 36-byte name field and a little-endian payload size) followed by its
 * payload, with texts in Windows-1252. Every lookup and change starts with scan, which walks the
 * headers from the start and stops at the first record it cannot follow, so the bytes before that
 * point are the intact file. A change that only adds to an intact file is appended in place. Any
 * removal, or any change to a damaged file, rebuilds the intact records as a whole new file, after
 * keeping a copy of a damaged one. Headers and payloads may be scrambled with Key, each as its own
 * buffer, and OpenDataFile chooses the key by whether the plain file reads.
 */
#include "engine/datafile.h"

#include "platform/i18n.h"
#include "platform/regularfile.h"
#include "platform/safefile.h"

#include <QDateTime>
#include <QFileInfo>
#include <QSet>
#include <QtEndian>
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// The header holds the magic number at 0, the section field at 4, the name field at 40 and the
// size at 76: 4 + 36 + 36 + 4 = 80 bytes.
constexpr int32_t RecordMagic = 274;
constexpr qint64 HeaderSize = 80;
constexpr qint64 TextFieldSize = 36;
constexpr qint64 SectionOffset = 4;
constexpr qint64 NameOffset = 40;
constexpr qint64 SizeOffset = 76;
// A text field always keeps room for its NUL.
constexpr qsizetype MaxTextLength = TextFieldSize - 1;

// Windows-1252 bytes 0x80..0x9F; the five bytes the code page leaves undefined map to the
// control characters of the same number, as Windows itself does, so they survive a round trip.
constexpr std::array<char16_t, 32> Cp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Code points below 0x80 and from 0xA0 to 0xFF are the same bytes in the code page. The rest are
// looked up in Cp1252High, whose index plus 0x80 is the byte, and anything not found becomes '?'.
char encodeChar(char32_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return static_cast<char>(c);
    const auto it = std::find(Cp1252High.begin(), Cp1252High.end(), c);
    if (it != Cp1252High.end())
        return static_cast<char>(0x80 + (it - Cp1252High.begin()));
    return '?';
}

// The text in the file's code page; characters the code page cannot hold become '?'.
QByteArray toCodePage(const QString& text) {
    QByteArray bytes;
    for (const char32_t c : text.toUcs4())
        bytes.append(encodeChar(c));
    return bytes;
}

// This is the reverse of toCodePage: only bytes 0x80..0x9F go through Cp1252High, and every other
// byte is the code point of the same number.
QString fromCodePage(const char* bytes, qsizetype count) {
    QString text;
    text.reserve(count);
    for (qsizetype i = 0; i < count; ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        text.append(b >= 0x80 && b < 0xA0 ? QChar(Cp1252High[b - 0x80]) : QChar(b));
    }
    return text;
}

QString fromCodePage(const QByteArray& bytes) {
    return fromCodePage(bytes.constData(), bytes.size());
}

// The bytes up to the first NUL, or all of them when there is none.
QByteArray upToNul(const char* bytes, qsizetype count) {
    const void* nul = std::memchr(bytes, 0, static_cast<size_t>(count));
    return QByteArray(bytes, nul ? static_cast<const char*>(nul) - bytes : count);
}

// A text argument as the file would hold it, so that what was written is found again by the
// same text even when the code page had to replace some of its characters.
QString asStored(const QString& text) {
    return fromCodePage(toCodePage(text));
}

// The comparison ignores case after decoding, so "Viewer" finds a record stored as "VIEWER".
bool sameText(const QByteArray& stored, const QString& wanted) {
    return QString::compare(fromCodePage(stored), wanted, Qt::CaseInsensitive) == 0;
}

bool matches(const QByteArray& section, const QByteArray& name, const QString& wantedSection,
             const QString& wantedName) {
    // An empty wanted name matches any name in the section, so a lookup or firstMatch then takes
    // the section's first record.
    return sameText(section, wantedSection) && (wantedName.isEmpty() || sameText(name, wantedName));
}

QByteArray textField(const QString& text) {
    // Each character encodes to exactly one byte, so the limit counts characters. Keeping to 35
    // leaves at least the field's last byte NUL, and shorter texts are padded with NULs to 36.
    const QByteArray bytes = toCodePage(text);
    if (bytes.size() > MaxTextLength)
        throw DataFileError(tr_("The section or name \"%1\" is longer than %2 characters.")
                                .arg(text)
                                .arg(MaxTextLength));
    QByteArray field(TextFieldSize, '\0');
    std::memcpy(field.data(), bytes.constData(), static_cast<size_t>(bytes.size()));
    return field;
}

} // namespace

DataFileError::DataFileError(const QString& message) : std::runtime_error(message.toStdString()) {}

DataFileFormatError::DataFileFormatError() : DataFileError(tr_("Invalid file format.")) {}

// The file is opened at once, so a constructed TDataFile always holds an open file; openFile
// otherwise throws DataFileError.
TDataFile::TDataFile(const QString& fileName, OpenMode mode) : fileName_(fileName), mode_(mode) {
    openFile();
}

void TDataFile::openFile() {
    // Opened without waiting on what is no file of ours (a FIFO, a device, a folder), which is
    // refused with a message naming what it is.
    QString why;
    int error = 0;
    const bool readOnly = mode_ == OpenMode::ReadOnly;
    int fd = OpenRegularFile(fileName_, readOnly ? O_RDONLY : O_RDWR, &why, &error);
    bool created = false;
    // Only a missing file in a writable mode goes on to be created; every other failure of the
    // first open is reported as it is.
    if (fd < 0 && error == ENOENT && !readOnly) {
        // O_NONBLOCK keeps this open from waiting on something that is no regular file. It is
        // cleared below once fstat shows a regular file.
        fd = ::open(QFile::encodeName(fileName_).constData(),
                    O_RDWR | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
        struct stat st {};
        if (fd < 0) {
            why = SystemErrorText(errno);
        } else if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            // Something else took the name meanwhile.
            ::close(fd);
            fd = -1;
            why = NotRegularFileMessage(fileName_);
        } else {
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        }
        // This is set even when creation failed, so the message below says "create" rather than
        // "open".
        created = true;
    }
    if (fd >= 0) {
        // Unbuffered, so that every write reaches the file at once and a failure shows at
        // the write that caused it.
        const QIODevice::OpenMode how =
            (readOnly ? QIODevice::ReadOnly : QIODevice::ReadWrite) | QIODevice::Unbuffered;
        // With AutoCloseHandle, file_ owns fd from here on and closes it. When the open fails, the
        // descriptor is closed by hand instead.
        if (file_.open(fd, how, QFileDevice::AutoCloseHandle))
            return;
        why = file_.errorString();
        ::close(fd);
    }
    // What is no regular file is named, with the path, by the message itself.
    if (error == EINVAL)
        throw DataFileError(why);
    const QString message =
        created ? tr_("Cannot create file \"%1\". %2") : tr_("Cannot open file \"%1\". %2");
    throw DataFileError(message.arg(fileName_, why));
}

// what is translated here, with %1 for the file's name and %2 for file_'s error text.
void TDataFile::raiseIo(const char* what) const {
    throw DataFileError(tr_(what).arg(fileName_, file_.errorString()));
}

void TDataFile::requireWritable() const {
    if (mode_ == OpenMode::ReadOnly)
        throw DataFileError(tr_("The file \"%1\" is open for reading only.").arg(fileName_));
}

void TDataFile::seekTo(qint64 pos) {
    if (!file_.seek(pos))
        raiseIo(N_("Cannot read file \"%1\". %2"));
}

// A short read throws rather than returning fewer bytes, so callers may index the whole count.
QByteArray TDataFile::readExactly(qint64 count) {
    QByteArray bytes = file_.read(count);
    if (bytes.size() != count)
        raiseIo(N_("Cannot read file \"%1\". %2"));
    return bytes;
}

void TDataFile::raiseWrite(const QString& reason) const {
    throw DataFileError(tr_("Cannot write file \"%1\". %2").arg(fileName_, reason));
}

// Each byte except the first is XORed with the key: byte k uses key byte k-1, cycling through the
// key, so the same call both scrambles and unscrambles. Positions count from the buffer's start. A
// header and a payload are therefore scrambled each on their own, and a prefix of a payload
// unscrambles the same as the whole. With no key the buffer is left as it is.
void TDataFile::ScrambleBuffer(char* buffer, qint64 count) const {
    const qint64 keyLength = Key.size();
    if (keyLength == 0)
        return;
    for (qint64 k = 1; k < count; ++k)
        buffer[k] = static_cast<char>(buffer[k] ^ Key[(k - 1) % keyLength]);
}

// Returns where the readable records end: the file size when every record is whole, else the start
// of the first record that cannot be followed. A visit that returns false also stops the walk and
// returns that record's start. A wrong magic number throws DataFileFormatError, which OpenDataFile
// takes as the sign of a scrambled file.
qint64 TDataFile::scan(const std::function<bool(const RecordHeader&)>& visit) {
    const qint64 fileSize = file_.size();
    qint64 pos = 0;
    // A tail shorter than a header is not a record; it ends the file.
    while (fileSize - pos >= HeaderSize) {
        seekTo(pos);
        QByteArray raw = readExactly(HeaderSize);
        ScrambleBuffer(raw.data(), raw.size());
        if (qFromLittleEndian<qint32>(raw.constData()) != RecordMagic)
            throw DataFileFormatError();
        const qint32 declared = qFromLittleEndian<qint32>(raw.constData() + SizeOffset);
        // A negative size cannot be followed; the damage ends the readable file.
        if (declared < 0)
            return pos;
        RecordHeader header;
        header.section = upToNul(raw.constData() + SectionOffset, TextFieldSize);
        header.name = upToNul(raw.constData() + NameOffset, TextFieldSize);
        header.headerPos = pos;
        header.payloadPos = pos + HeaderSize;
        // A file cut short holds less than its last header claims; what it holds is still
        // read, but the record is the damaged end.
        header.available = std::min<qint64>(declared, fileSize - header.payloadPos);
        if (!visit(header) || header.available < declared)
            return pos;
        // The next header follows the declared payload.
        pos = header.payloadPos + declared;
    }
    return pos;
}

// Takes the first matching record and stops the scan there. It leaves the file at that record's
// payload, which readPayload then reads from.
bool TDataFile::FindRecord(const QString& section, const QString& name, RecordHeader& header) {
    const QString wantedSection = asStored(section);
    const QString wantedName = asStored(name);
    bool found = false;
    scan([&](const RecordHeader& h) {
        if (matches(h.section, h.name, wantedSection, wantedName)) {
            header = h;
            found = true;
        }
        return !found;
    });
    if (found)
        seekTo(header.payloadPos);
    return found;
}

// Counts records up to the first one that cannot be read; this also serves OpenDataFile as a test
// that every header reads.
int32_t TDataFile::RecordCount() {
    int32_t count = 0;
    scan([&](const RecordHeader&) {
        ++count;
        return true;
    });
    return count;
}

bool TDataFile::IsWhole() {
    // Returns false when anything follows the intact records, including a tail shorter than a
    // header.
    return IntactSize() == file_.size();
}

qint64 TDataFile::IntactSize() {
    return scan([](const RecordHeader&) { return true; });
}

// Lists sections in order of first appearance, each spelled as it first appeared; later variants
// that differ only in case are folded into it.
void TDataFile::ReadSections(QStringList& sections) {
    sections.clear();
    // Looked up by a folded form rather than through the list, so that a file of many
    // sections takes linear time.
    QSet<QString> seen;
    scan([&](const RecordHeader& h) {
        const QString section = fromCodePage(h.section);
        if (!seen.contains(section.toCaseFolded())) {
            seen.insert(section.toCaseFolded());
            sections.append(section);
        }
        return true;
    });
}

// Reads at most limit bytes of the first matching payload, fewer when the record is cut short, and
// unscrambles them. A result of nullopt means there is no such record.
std::optional<QByteArray> TDataFile::readPayload(const QString& section, const QString& name,
                                                 qint64 limit) {
    RecordHeader header;
    if (!FindRecord(section, name, header))
        return std::nullopt;
    QByteArray payload = readExactly(std::min(limit, header.available));
    ScrambleBuffer(payload.data(), payload.size());
    return payload;
}

int32_t TDataFile::ReadData(const QString& section, const QString& name, void* buffer,
                            int32_t capacity) {
    // Returns -1 when there is no record, else the number of bytes copied, which is at most
    // capacity. For example, a 10-byte record read into a capacity of 4 copies 4 bytes.
    const auto payload = readPayload(section, name, std::max<int32_t>(capacity, 0));
    if (!payload)
        return -1;
    // An empty record may meet an empty (null) buffer, which memcpy must not be given.
    if (!payload->isEmpty())
        std::memcpy(buffer, payload->constData(), static_cast<size_t>(payload->size()));
    return static_cast<int32_t>(payload->size());
}

int32_t TDataFile::ReadStream(const QString& section, const QString& name, QByteArray& stream) {
    auto payload = readPayload(section, name, std::numeric_limits<qint64>::max());
    if (!payload)
        return -1;
    stream = std::move(*payload);
    return static_cast<int32_t>(stream.size());
}

QString TDataFile::ReadString(const QString& section, const QString& name, const QString& def) {
    QByteArray payload;
    if (ReadStream(section, name, payload) < 0)
        return def;
    // The value ends at its first NUL; a payload without one is taken whole.
    return fromCodePage(upToNul(payload.constData(), payload.size()));
}

int32_t TDataFile::ReadInteger(const QString& section, const QString& name, int32_t def) {
    // A payload shorter than four bytes gives the default; a longer one is read by its first four.
    const auto payload = readPayload(section, name, sizeof(qint32));
    if (!payload || payload->size() < qsizetype(sizeof(qint32)))
        return def;
    return qFromLittleEndian<qint32>(payload->constData());
}

double TDataFile::ReadFloat(const QString& section, const QString& name, double def) {
    // A payload shorter than eight bytes gives the default.
    const auto payload = readPayload(section, name, sizeof(double));
    if (!payload || payload->size() < qsizetype(sizeof(double)))
        return def;
    return qFromLittleEndian<double>(payload->constData());
}

bool TDataFile::ReadBool(const QString& section, const QString& name, bool def) {
    // Any nonzero first byte reads as true, and an empty payload gives the default.
    const auto payload = readPayload(section, name, 1);
    if (!payload || payload->isEmpty())
        return def;
    return payload->at(0) != 0;
}

// Splits at CR, LF or CRLF, each break ending one line. Text after the last break is a line too,
// but a final break adds no empty line. For example, "a\r\nb\n\nc" gives "a", "b", "" and "c".
void TDataFile::ReadStrings(const QString& section, const QString& name, QStringList& lines) {
    lines.clear();
    QByteArray payload;
    if (ReadStream(section, name, payload) < 0)
        return;
    const QByteArray text = upToNul(payload.constData(), payload.size());
    qsizetype start = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c != '\r' && c != '\n') {
            ++i;
            continue;
        }
        lines.append(fromCodePage(text.constData() + start, i - start));
        ++i;
        if (c == '\r' && i < text.size() && text[i] == '\n')
            ++i;
        start = i;
    }
    if (start < text.size())
        lines.append(fromCodePage(text.constData() + start, text.size() - start));
}

// Builds a drop predicate that is true for the first matching record only, so a write or delete
// touches one record even when several share the section and name.
std::function<bool(const TDataFile::RecordHeader&)> TDataFile::firstMatch(const QString& section,
                                                                          const QString& name) {
    return [wantedSection = asStored(section), wantedName = asStored(name),
            found = false](const RecordHeader& h) mutable {
        if (found || !matches(h.section, h.name, wantedSection, wantedName))
            return false;
        found = true;
        return true;
    };
}

// Removes the records that drop selects and adds appended at the end, as one change to the file.
void TDataFile::change(const std::function<bool(const RecordHeader&)>& drop,
                       const QByteArray& appended) {
    requireWritable();
    // Byte ranges of the records to remove, in file order.
    std::vector<std::pair<qint64, qint64>> dropped;
    const qint64 intactEnd = scan([&](const RecordHeader& h) {
        if (drop(h))
            dropped.emplace_back(h.headerPos, h.payloadPos + h.available);
        return true;
    });
    if (dropped.empty() && appended.isEmpty())
        return;
    const qint64 fileSize = file_.size();
    const bool damaged = intactEnd < fileSize;
    // An intact file with nothing to remove only grows at its end, so nothing needs rewriting.
    if (!damaged && dropped.empty()) {
        appendInPlace(appended, fileSize);
        return;
    }
    // A damaged file is copied whole first, because the rewrite below cuts its damaged end off.
    if (damaged)
        keepDamagedCopy();
    seekTo(0);
    // Only the intact bytes are rebuilt. The dropped ranges, in file order, each run from a
    // record's header to the end of its available payload.
    const QByteArray old = readExactly(intactEnd);
    QByteArray content;
    content.reserve(intactEnd + appended.size());
    qint64 from = 0;
    for (const auto& [start, end] : dropped) {
        // A record cut by the damage goes with the damaged end.
        if (start >= intactEnd)
            break;
        content.append(old.constData() + from, start - from);
        from = end;
    }
    content.append(old.constData() + from, intactEnd - from);
    content.append(appended);
    replaceWith(content);
}

// Writes at offset end through the file's descriptor.
void TDataFile::appendInPlace(const QByteArray& bytes, qint64 end) {
    const TOutcome written = WriteAllAt(file_.handle(), bytes.constData(), bytes.size(), end);
    if (!written) {
        // Leave no half-written record behind for the next scan to trip over.
        file_.resize(end);
        raiseWrite(written.Reason());
    }
}

// The path is reopened only after the write succeeded, so on failure file_ still holds the old
// file.
void TDataFile::replaceWith(const QByteArray& content) {
    if (const TOutcome written = WriteFileSafely(fileName_, content); !written)
        raiseWrite(written.Reason());
    // The open file is the old one, now replaced; from here on the new one is worked on.
    file_.close();
    openFile();
}

// Copies the whole file, damaged tail included, to the first free name among ".damaged",
// ".damaged-2", ".damaged-3" and so on. The warning is kept in warnings_ while the change goes on.
void TDataFile::keepDamagedCopy() {
    QString copy = fileName_ + QStringLiteral(".damaged");
    for (int n = 2; QFileInfo::exists(copy); ++n)
        copy = fileName_ + QStringLiteral(".damaged-%1").arg(n);
    seekTo(0);
    if (const TOutcome kept = WriteFileSafely(copy, readExactly(file_.size())); !kept)
        throw DataFileError(tr_("The end of the file \"%1\" is damaged, and a copy of it "
                                "cannot be kept as \"%2\". %3")
                                .arg(fileName_, copy, kept.Reason()));
    warnings_ << DamagedFileWarning(fileName_, copy);
}

// Removes the first record under section and name; when there is none, the file is left untouched.
void TDataFile::DeleteKey(const QString& section, const QString& name) {
    change(firstMatch(section, name), {});
}

// Removes every record of the section, whatever its name.
void TDataFile::EraseSection(const QString& section) {
    const QString wantedSection = asStored(section);
    change([&](const RecordHeader& h) { return sameText(h.section, wantedSection); }, {});
}

// Replaces the first record under section and name, or adds one: the old record is dropped and the
// new one goes to the file's end. A section or name over 35 bytes throws before anything is
// written.
int32_t TDataFile::WriteData(const QString& section, const QString& name, int32_t count,
                             const void* buffer) {
    requireWritable();
    if (count < 0)
        throw DataFileError(
            tr_("Cannot write a negative number of bytes to file \"%1\".").arg(fileName_));
    QByteArray header(HeaderSize, '\0');
    qToLittleEndian<qint32>(RecordMagic, header.data());
    header.replace(SectionOffset, TextFieldSize, textField(section));
    header.replace(NameOffset, TextFieldSize, textField(name));
    qToLittleEndian<qint32>(count, header.data() + SizeOffset);
    QByteArray payload(static_cast<const char*>(buffer), count);
    ScrambleBuffer(header.data(), header.size());
    ScrambleBuffer(payload.data(), payload.size());

    change(firstMatch(section, name), header + payload);
    return count;
}

int32_t TDataFile::WriteStream(const QString& section, const QString& name,
                               const QByteArray& stream) {
    return WriteData(section, name, static_cast<int32_t>(stream.size()), stream.constData());
}

void TDataFile::WriteString(const QString& section, const QString& name, const QString& value) {
    const QByteArray text = toCodePage(value);
    // A NUL inside the value ends it, as it would for any reader.
    const QByteArray stored = upToNul(text.constData(), text.size()) + '\0';
    // For example, "ab" is stored as the three bytes a, b and NUL, and ReadString cuts at that
    // NUL.
    WriteStream(section, name, stored);
}

void TDataFile::WriteInteger(const QString& section, const QString& name, int32_t value) {
    char bytes[sizeof(qint32)];
    qToLittleEndian<qint32>(value, bytes);
    WriteData(section, name, sizeof(bytes), bytes);
}

void TDataFile::WriteFloat(const QString& section, const QString& name, double value) {
    char bytes[sizeof(double)];
    qToLittleEndian<double>(value, bytes);
    WriteData(section, name, sizeof(bytes), bytes);
}

void TDataFile::WriteBool(const QString& section, const QString& name, bool value) {
    const char byte = value ? 1 : 0;
    WriteData(section, name, 1, &byte);
}

void TDataFile::WriteStrings(const QString& section, const QString& name,
                             const QStringList& lines) {
    QByteArray text;
    // Every line ends with CRLF, the last included, and ReadStrings reads it back without an empty
    // line after it.
    for (const QString& line : lines)
        text += toCodePage(line) + "\r\n";
    WriteStream(section, name, text);
}

// Builds a name beside fileName stamped with the current local time to the second. While a file or
// symbolic link already has that name, "-2", "-3" and so on are added.
QString DamagedCopyName(const QString& fileName) {
    const QString stem = fileName + QStringLiteral(".damaged-") +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd-HHmmss"));
    QString copy = stem;
    for (int n = 2; QFileInfo::exists(copy) || QFileInfo(copy).isSymLink(); ++n)
        copy = stem + QStringLiteral("-%1").arg(n);
    return copy;
}

QString DamagedFileWarning(const QString& fileName, const QString& copy) {
    return tr_("The end of the file \"%1\" was damaged and could not be read. It was "
               "cut off so that new values can be read back; the damaged file was kept "
               "as \"%2\".")
        .arg(fileName, copy);
}

QString StoredDataFileText(const QString& text) {
    return asStored(text);
}

// Tries the file as plain records first. A wrong magic number in any header means it is read with
// DataFileScrambleKey from then on, while other read errors propagate. An empty or new file has no
// header to fail, so it stays plain.
std::unique_ptr<TDataFile> OpenDataFile(const QString& fileName, TDataFile::OpenMode mode) {
    auto file = std::make_unique<TDataFile>(fileName, mode);
    try {
        file->RecordCount();
    } catch (const DataFileFormatError&) {
        file->Key = DataFileScrambleKey;
    }
    return file;
}

// The format error comes from the scan that change runs before writing anything, so the retry with
// the key starts from an unchanged file.
void EraseSectionPlainOrScrambled(TDataFile& file, const QString& section) {
    file.Key.clear();
    try {
        file.EraseSection(section);
    } catch (const DataFileFormatError&) {
        file.Key = DataFileScrambleKey;
        file.EraseSection(section);
    }
}
