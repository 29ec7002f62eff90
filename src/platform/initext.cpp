#include "platform/initext.h"

#include <QList>
#include <QStringEncoder>
#include <algorithm>

namespace {

bool isHexDigit(char32_t c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// A section or key name as QSettings spells it in the file.
QByteArray escapedKey(const QString& key) {
    static const char hex[] = "0123456789ABCDEF";
    QByteArray result;
    for (const QChar qc : key) {
        const char16_t c = qc.unicode();
        if (c == u'/') {
            result += '\\';
        } else if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') ||
                   (c >= u'0' && c <= u'9') || c == u'_' || c == u'-' || c == u'.') {
            result += char(c);
        } else if (c <= 0xFF) {
            result += '%';
            result += hex[c / 16];
            result += hex[c % 16];
        } else {
            result += "%U";
            for (int shift = 12; shift >= 0; shift -= 4)
                result += hex[(c >> shift) & 0xF];
        }
    }
    return result;
}

// The value as QSettings' INI writer turns it into text: the type prefixes that its reader
// looks for, then the escapes, and quotes around what would otherwise read as a list or
// lose its outer spaces.
QByteArray escapedValue(const QVariant& value) {
    QString text;
    if (value.metaType().id() == QMetaType::QByteArray) {
        text = QStringLiteral("@ByteArray(") + QString::fromLatin1(value.toByteArray()) + u')';
    } else {
        text = value.toString();
        if (text.contains(QChar::Null))
            text = QStringLiteral("@String(") + text + u')';
        else if (text.startsWith(u'@'))
            text.prepend(u'@');
    }
    const bool asUtf8 = !text.startsWith(QLatin1String("@ByteArray(")) &&
                        !text.startsWith(QLatin1String("@Variant(")) &&
                        !text.startsWith(QLatin1String("@DateTime("));
    QStringEncoder toUtf8(QStringEncoder::Utf8);
    QByteArray result;
    bool needsQuotes = false;
    bool escapeNextIfHex = false;
    for (const QChar qc : text) {
        const char16_t c = qc.unicode();
        if (c == u';' || c == u',' || c == u'=')
            needsQuotes = true;
        if (escapeNextIfHex && isHexDigit(c)) {
            result += "\\x" + QByteArray::number(c, 16);
            continue;
        }
        escapeNextIfHex = false;
        switch (c) {
        case u'\0':
            result += "\\0";
            escapeNextIfHex = true;
            break;
        case u'\a':
            result += "\\a";
            break;
        case u'\b':
            result += "\\b";
            break;
        case u'\f':
            result += "\\f";
            break;
        case u'\n':
            result += "\\n";
            break;
        case u'\r':
            result += "\\r";
            break;
        case u'\t':
            result += "\\t";
            break;
        case u'\v':
            result += "\\v";
            break;
        case u'"':
        case u'\\':
            result += '\\';
            result += char(c);
            break;
        default:
            if (c <= 0x1F || (c >= 0x7F && !asUtf8)) {
                result += "\\x" + QByteArray::number(c, 16);
                escapeNextIfHex = true;
            } else if (asUtf8) {
                result += toUtf8(QStringView(&qc, 1));
            } else {
                result += char(c);
            }
        }
    }
    if (needsQuotes || result.startsWith(' ') || result.endsWith(' ')) {
        result.prepend('"');
        result += '"';
    }
    return result;
}

// The entries of the file, each with its line break: a line, or lines joined by a backslash
// before the break or by a quote that is still open, as QSettings' reader joins them.
QList<QByteArray> splitEntries(const QByteArray& text) {
    QList<QByteArray> entries;
    qsizetype start = 0;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (start < n) {
        bool inQuotes = false;
        i = start;
        while (i < n) {
            const char c = text[i];
            if (c == '\\') {
                i += 2;
                continue;
            }
            if (c == '"')
                inQuotes = !inQuotes;
            else if ((c == '\n' || c == '\r') && !inQuotes)
                break;
            ++i;
        }
        i = std::min(i, n);
        if (i < n)
            i += text[i] == '\r' && i + 1 < n && text[i + 1] == '\n' ? 2 : 1;
        entries << text.mid(start, i - start);
        start = i;
    }
    return entries;
}

enum class EntryKind { Other, Section, Key };

// What an entry is, with the section's or the key's name as the file spells it.
EntryKind classify(const QByteArray& entry, QByteArray& spelledName) {
    const QByteArray line = entry.trimmed();
    if (line.startsWith('[')) {
        const qsizetype close = line.indexOf(']');
        spelledName = line.mid(1, close < 0 ? -1 : close - 1);
        return EntryKind::Section;
    }
    if (line.isEmpty() || line.startsWith(';'))
        return EntryKind::Other;
    const qsizetype equals = line.indexOf('=');
    if (equals < 0)
        return EntryKind::Other;
    spelledName = line.left(equals).trimmed();
    return EntryKind::Key;
}

} // namespace

QByteArray SetIniValue(const QByteArray& text, const QString& section, const QString& name,
                       const std::optional<QVariant>& value) {
    const QByteArray wantedSection = escapedKey(section);
    const QByteArray wantedKey = escapedKey(name);
    QList<QByteArray> entries = splitEntries(text);

    bool inSection = false;
    int blocksSeen = 0;
    qsizetype placeAt = -1;    // where the key stood first
    qsizetype afterFirst = -1; // after the last entry of the section's first block
    for (qsizetype i = 0; i < entries.size();) {
        QByteArray spelled;
        const EntryKind kind = classify(entries[i], spelled);
        if (kind == EntryKind::Section) {
            inSection = spelled == wantedSection;
            if (inSection && ++blocksSeen == 1)
                afterFirst = i + 1;
        } else if (inSection && kind == EntryKind::Key && spelled == wantedKey) {
            entries.removeAt(i);
            if (placeAt < 0)
                placeAt = i;
            if (afterFirst > i)
                --afterFirst;
            continue;
        } else if (inSection && blocksSeen == 1 && !entries[i].trimmed().isEmpty()) {
            afterFirst = i + 1;
        }
        ++i;
    }

    if (value) {
        const QByteArray line = wantedKey + '=' + escapedValue(*value) + '\n';
        const qsizetype at = placeAt >= 0 ? placeAt : afterFirst;
        if (at >= 0) {
            if (at > 0 && !entries[at - 1].endsWith('\n') && !entries[at - 1].endsWith('\r'))
                entries[at - 1] += '\n';
            entries.insert(at, line);
        } else {
            QByteArray block;
            if (!entries.isEmpty()) {
                if (!entries.last().endsWith('\n') && !entries.last().endsWith('\r'))
                    block += '\n';
                block += '\n';
            }
            entries << block + '[' + wantedSection + "]\n" + line;
        }
    }
    return entries.join();
}
