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

// The type prefixes that QSettings' reader looks for: a byte array and a string that holds a
// null character are wrapped, and a plain string's leading '@' is doubled.
QString typedText(const QVariant& value) {
    if (value.metaType().id() == QMetaType::QByteArray)
        return QStringLiteral("@ByteArray(") + QString::fromLatin1(value.toByteArray()) + u')';
    QString text = value.toString();
    if (text.contains(QChar::Null))
        return QStringLiteral("@String(") + text + u')';
    if (text.startsWith(u'@'))
        text.prepend(u'@');
    return text;
}

// Text goes out as UTF-8; the binary forms keep one byte a character, those above 0x7E
// escaped.
bool writtenAsUtf8(const QString& text) {
    return !text.startsWith(QLatin1String("@ByteArray(")) &&
           !text.startsWith(QLatin1String("@Variant(")) &&
           !text.startsWith(QLatin1String("@DateTime("));
}

// The escape of a character that has a short one, or nullptr.
const char* shortEscape(char16_t c) {
    switch (c) {
    case u'\0':
        return "\\0";
    case u'\a':
        return "\\a";
    case u'\b':
        return "\\b";
    case u'\f':
        return "\\f";
    case u'\n':
        return "\\n";
    case u'\r':
        return "\\r";
    case u'\t':
        return "\\t";
    case u'\v':
        return "\\v";
    case u'"':
        return "\\\"";
    case u'\\':
        return "\\\\";
    default:
        return nullptr;
    }
}

// The text with QSettings' escapes. The reader takes hex digits after "\x" or "\0" as part
// of that escape, so a hex digit that follows one is escaped too.
QByteArray escapedText(const QString& text, bool asUtf8) {
    QStringEncoder toUtf8(QStringEncoder::Utf8);
    QByteArray result;
    bool escapeNextIfHex = false;
    for (const QChar qc : text) {
        const char16_t c = qc.unicode();
        if (escapeNextIfHex && isHexDigit(c)) {
            result += "\\x" + QByteArray::number(c, 16);
            continue;
        }
        escapeNextIfHex = false;
        if (const char* escape = shortEscape(c)) {
            result += escape;
            escapeNextIfHex = c == u'\0';
        } else if (c <= 0x1F || (c >= 0x7F && !asUtf8)) {
            result += "\\x" + QByteArray::number(c, 16);
            escapeNextIfHex = true;
        } else if (asUtf8) {
            result += toUtf8(QStringView(&qc, 1));
        } else {
            result += char(c);
        }
    }
    return result;
}

// Quotes around what would otherwise read as a list or lose its outer spaces.
QByteArray quotedIfNeeded(QByteArray escaped, const QString& text) {
    const bool separator = text.contains(u';') || text.contains(u',') || text.contains(u'=');
    if (separator || escaped.startsWith(' ') || escaped.endsWith(' ')) {
        escaped.prepend('"');
        escaped += '"';
    }
    return escaped;
}

// The value as QSettings' INI writer turns it into text.
QByteArray escapedValue(const QVariant& value) {
    const QString text = typedText(value);
    return quotedIfNeeded(escapedText(text, writtenAsUtf8(text)), text);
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
