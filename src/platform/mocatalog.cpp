/*
 * Reads a gettext MO catalogue into a map from original text to translation and answers Qt's
 * translation lookups from it. Load reads the file, if it is a regular file of at most 32 MiB, and
 * hands the bytes to Parse. Parse uses MoReader to check the header and table bounds, collects
 * each entry's first form, then decodes the translations with the charset from the header entry.
 * TMoTranslator wraps one catalogue together with its language name.
 */
#include "platform/mocatalog.h"

#include "platform/regularfile.h"

#include <QFile>
#include <QStringDecoder>
#include <QtEndian>

namespace {

constexpr quint32 MoMagic = 0x950412de;
// Larger than any catalogue of ours by far; keeps a stray huge file from being read whole.
constexpr qint64 MaxCatalogueBytes = 32 * 1024 * 1024;
// Seven 32-bit words; only the magic, revision, count and the two table offsets are read.
constexpr int HeaderBytes = 28;

class MoReader {
public:
    explicit MoReader(const QByteArray& bytes) : bytes_(bytes) {}

    TOutcome ReadHeader() {
        if (bytes_.size() < HeaderBytes)
            return TOutcome::Failure(QStringLiteral("the file is shorter than a catalogue header"));
        // The magic's byte order decides how Word reads every later field, so bigEndian_ is set
        // before the revision is read.
        const quint32 magic = qFromLittleEndian<quint32>(bytes_.constData());
        if (magic == MoMagic)
            bigEndian_ = false;
        else if (qFromBigEndian<quint32>(bytes_.constData()) == MoMagic)
            bigEndian_ = true;
        else
            return TOutcome::Failure(
                QStringLiteral("the file is not a gettext catalogue (bad magic number)"));
        const quint32 revision = Word(4);
        // The major revision is in the high 16 bits: 0x00010001 gives 1 and is accepted,
        // 0x00020000 gives 2 and is refused.
        if ((revision >> 16) > 1)
            return TOutcome::Failure(
                QStringLiteral("unknown catalogue revision %1").arg(revision >> 16));
        count_ = Word(8);
        originals_ = Word(12);
        translations_ = Word(16);
        if (!TableFits(originals_) || !TableFits(translations_))
            return TOutcome::Failure(QStringLiteral("the string tables lie outside the file"));
        return TOutcome::Success();
    }

    quint32 Count() const { return count_; }

    // The bytes of entry i of a table, without the closing NUL; false when they lie
    // outside the file.
    bool Original(quint32 i, QByteArray& out) const { return String(originals_, i, out); }
    bool Translation(quint32 i, QByteArray& out) const { return String(translations_, i, out); }

private:
    quint32 Word(qint64 offset) const {
        const char* p = bytes_.constData() + offset;
        return bigEndian_ ? qFromBigEndian<quint32>(p) : qFromLittleEndian<quint32>(p);
    }

    bool TableFits(quint32 offset) const {
        // Each entry is 8 bytes (length, offset), and the sum is taken in 64 bits so that it
        // cannot wrap. With count 100 at offset 28, the file needs at least 828 bytes.
        return qint64(offset) + qint64(count_) * 8 <= bytes_.size();
    }

    bool String(quint32 table, quint32 i, QByteArray& out) const {
        // Entry reads stay inside the table because Parse only passes i below the count that
        // TableFits checked.
        const qint64 entry = qint64(table) + qint64(i) * 8;
        const qint64 length = Word(entry);
        const qint64 offset = Word(entry + 4);
        if (offset + length > bytes_.size())
            return false;
        out = bytes_.mid(offset, length);
        return true;
    }

    // A reference: the reader must not outlive the bytes given to it, which in Parse are its
    // argument.
    const QByteArray& bytes_;
    bool bigEndian_ = false;
    quint32 count_ = 0;
    quint32 originals_ = 0;
    quint32 translations_ = 0;
};

// The charset named in the catalogue's header entry (the translation of the empty text),
// "UTF-8" when it names none.
QByteArray HeaderCharset(const QByteArray& header) {
    for (const QByteArray& line : header.split('\n')) {
        if (!line.trimmed().toLower().startsWith("content-type:"))
            continue;
        // The name is found in a lowercased copy but cut from the line itself, so
        // "charset=ISO-8859-1" yields "ISO-8859-1" as spelled.
        const qsizetype at = line.toLower().indexOf("charset=");
        if (at >= 0)
            return line.mid(at + 8).trimmed();
    }
    return "UTF-8";
}

// A message with plural forms keeps its forms NUL-separated; the program uses the first.
QByteArray FirstForm(const QByteArray& text) {
    const qsizetype nul = text.indexOf('\0');
    return nul < 0 ? text : text.left(nul);
}

} // namespace

TOutcome TMoCatalog::Parse(const QByteArray& bytes) {
    entries_.clear();
    MoReader reader(bytes);
    if (TOutcome header = reader.ReadHeader(); !header)
        return header;
    QList<std::pair<QByteArray, QByteArray>> raw;
    raw.reserve(reader.Count());
    // Decoding waits until the loop ends, because the charset is known only once the header entry
    // has been read.
    QByteArray charset = "UTF-8";
    for (quint32 i = 0; i < reader.Count(); ++i) {
        QByteArray original, translation;
        if (!reader.Original(i, original) || !reader.Translation(i, translation))
            return TOutcome::Failure(QStringLiteral("entry %1 lies outside the file").arg(i));
        // The entry with the empty original is the header, not a message.
        if (original.isEmpty())
            charset = HeaderCharset(translation);
        else
            raw.append({FirstForm(original), FirstForm(translation)});
    }
    QStringDecoder decoder(charset.constData());
    if (!decoder.isValid())
        return TOutcome::Failure(
            QStringLiteral("unknown charset \"%1\"").arg(QString::fromLatin1(charset)));
    for (const auto& [original, translation] : raw) {
        // Empty translations are not stored, so Translate returns a null string for them, as for
        // unknown texts.
        if (!translation.isEmpty())
            entries_.insert(original, decoder.decode(translation));
    }
    // The decoder's error state lasts across calls, so this single check covers every translation;
    // one bad translation empties the whole catalogue.
    if (decoder.hasError()) {
        entries_.clear();
        return TOutcome::Failure(
            QStringLiteral("a translation is not valid %1").arg(QString::fromLatin1(charset)));
    }
    return TOutcome::Success();
}

TOutcome TMoCatalog::Load(const QString& fileName) {
    // Cleared first so that a failed read leaves an empty catalogue.
    entries_.clear();
    // Read only when it is a regular file: a FIFO in its place would hold the start for ever.
    QByteArray bytes;
    if (const TOutcome read = ReadRegularFile(fileName, MaxCatalogueBytes, bytes); !read)
        return read;
    return Parse(bytes);
}

QString TMoCatalog::Translate(const QByteArray& original) const {
    return entries_.value(original);
}

TMoTranslator::TMoTranslator(TMoCatalog catalog, QString language, QObject* parent)
    : QTranslator(parent), catalog_(std::move(catalog)), language_(std::move(language)) {}

QString TMoTranslator::translate(const char* context, const char* sourceText, const char*,
                                 int) const {
    if (context && qstrcmp(context, LanguageQueryContext) == 0)
        return language_;
    // An empty result is how a QTranslator signals that it has no translation, so Qt falls back to
    // the source text.
    return sourceText ? catalog_.Translate(QByteArray(sourceText)) : QString();
}

bool TMoTranslator::isEmpty() const {
    return catalog_.IsEmpty();
}
