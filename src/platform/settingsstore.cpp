#include "platform/settingsstore.h"

#include "platform/filelock.h"
#include "platform/i18n.h"
#include "platform/initext.h"
#include "platform/regularfile.h"
#include "platform/safefile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSettings>
#include <QStandardPaths>
#include <QVariant>
#include <QtEndian>
#include <cstring>
#include <utility>
#include <vector>

// How values live in the INI file. QSettings hands every plain value back as text, yet the
// store has to tell numbers from texts (an integer is written as text when a text of that
// name is already there), so the kind is kept in the value itself:
//   number  a bare decimal that fits 32 bits:     ThumbsWidth=125
//   text    anything else, as it stands:          Language=de
//           a text that would read as a number, or that begins with the marker, gets a
//           leading apostrophe:                   ShowPicture='1   LayoutPreset='2024
//   binary  Qt's byte-array form:                 ThumbsAspect=@ByteArray(...)
// So a value typed by hand as 1 is the number 1, and '1 is the text "1". Floats are the
// 8 bytes of an IEEE 754 double, little-endian, as a binary value.

namespace {

// "Quillane/quillane.ini", reversed, with "|" standing for the separator.
const QString ScrambledSettingsKey = QStringLiteral("ini.enalliuq|enalliuQ");
constexpr QChar KeyMarker = u'|';
constexpr QChar TextMarker = u'\'';

enum class Kind { None, Number, Text, Binary };

struct Value {
    Kind kind = Kind::None;
    int32_t number = 0;
    QString text;
    QByteArray bytes;
};

std::optional<int32_t> parseNumberForm(const QString& s) {
    if (s.isEmpty())
        return std::nullopt;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (!(c.isDigit() && c.unicode() < 128) && !(i == 0 && c == u'-' && s.size() > 1))
            return std::nullopt;
    }
    bool ok = false;
    const int v = s.toInt(&ok, 10);
    return ok ? std::optional<int32_t>(v) : std::nullopt;
}

Value decode(const QVariant& raw) {
    Value v;
    if (!raw.isValid())
        return v;
    if (raw.metaType().id() == QMetaType::QByteArray) {
        v.kind = Kind::Binary;
        v.bytes = raw.toByteArray();
        return v;
    }
    if (raw.metaType().id() != QMetaType::QString)
        return v; // some other Qt variant typed in by hand: unreadable, reads as the default
    const QString s = raw.toString();
    if (s.startsWith(TextMarker)) {
        v.kind = Kind::Text;
        v.text = s.mid(1);
    } else if (const auto n = parseNumberForm(s)) {
        v.kind = Kind::Number;
        v.number = *n;
    } else {
        v.kind = Kind::Text;
        v.text = s;
    }
    return v;
}

QString encodeText(const QString& text) {
    if (text.startsWith(TextMarker) || parseNumberForm(text))
        return TextMarker + text;
    return text;
}

// An integer as the store reads it: a number, or a text holding a decimal number.
std::optional<int32_t> asInteger(const Value& v) {
    if (v.kind == Kind::Number)
        return v.number;
    if (v.kind == Kind::Text) {
        bool ok = false;
        const int n = v.text.toInt(&ok, 10);
        if (ok)
            return n;
    }
    return std::nullopt;
}

QString keyOf(const QString& section, const QString& name) {
    return section + u'/' + name;
}

} // namespace

QString UnscrambleKeyName(const QString& scrambled) {
    QString path;
    path.reserve(scrambled.size());
    for (qsizetype i = scrambled.size() - 1; i >= 0; --i)
        path += scrambled[i] == KeyMarker ? QChar(u'/') : scrambled[i];
    return path;
}

namespace {

// Far more than any settings file of ours; a larger one is not read.
constexpr qint64 MaxSettingsFileBytes = 16 << 20;

QMutex refusalMutex;
QString refusal; // guarded by refusalMutex
QString told;    // the refusal the program has told the user; guarded by refusalMutex

// Why the file cannot be read as the settings file, or an empty text when it can (or when
// there is none yet): QSettings would block on a FIFO and read a link to /dev/zero for ever.
QString settingsFileRefusal(const QString& path) {
    if (const QString kind = NonRegularFileKind(path); !kind.isEmpty())
        return NotRegularFileMessage(path);
    if (QFileInfo(path).size() > MaxSettingsFileBytes)
        return tr_("\"%1\" is larger than %2 bytes.").arg(path).arg(MaxSettingsFileBytes);
    return {};
}

} // namespace

struct TSettingsStore::Impl {
    const QString path = TSettingsStore::StorePath();
    // Checked before QSettings is let near the file, which it opens and reads to its end
    // without asking what it is. A refused file reads as no file: every value its default.
    const QString refused = settingsFileRefusal(path);
    const std::unique_ptr<QSettings> settings =
        refused.isEmpty() ? std::make_unique<QSettings>(path, QSettings::IniFormat) : nullptr;

    Impl() {
        if (!refused.isEmpty()) {
            const QMutexLocker lock(&refusalMutex);
            if (refused != told)
                refusal = refused;
        }
    }

    // Once the user has been told that the file is refused and nothing is saved, a write
    // goes nowhere without a word; before that, it fails with the refusal.
    bool refusalTold() const {
        const QMutexLocker lock(&refusalMutex);
        return refused == told;
    }

    // One value to set (or, with no value, to remove), waiting for the change that writes it.
    struct Edit {
        QString section;
        QString name;
        std::optional<QVariant> raw;
    };
    // While WriteTogether runs, the writes wait here, and the reads see them.
    int together = 0;
    std::vector<Edit> waiting;

    const Edit* waitingEdit(const QString& key) const {
        for (auto edit = waiting.rbegin(); edit != waiting.rend(); ++edit)
            if (keyOf(edit->section, edit->name) == key)
                return &*edit;
        return nullptr;
    }

    QVariant raw(const QString& key) const {
        if (const Edit* edit = waitingEdit(key))
            return edit->raw.value_or(QVariant());
        return settings ? settings->value(key) : QVariant();
    }
    bool contains(const QString& key) const {
        if (const Edit* edit = waitingEdit(key))
            return edit->raw.has_value();
        return settings && settings->contains(key);
    }

    Value read(const QString& section, const QString& name) const {
        return decode(raw(keyOf(section, name)));
    }

    void write(const QString& section, const QString& name, const std::optional<QVariant>& raw) {
        waiting.push_back({section, name, raw});
        if (together == 0)
            writeWaiting();
    }

    void writeTogether(const std::function<void()>& edits) {
        ++together;
        try {
            edits();
        } catch (...) {
            if (--together == 0)
                waiting.clear();
            throw;
        }
        if (--together == 0)
            writeWaiting();
    }

    // QSettings only reads the file: its own write cuts the file short on a full disk and
    // reports success. The new text goes through our checked writer instead, which leaves
    // the old file whole when it cannot write the new one. The file is read again under the
    // lock, so that what another copy of the program wrote since it was read stays, and all
    // the waiting edits go into one new file.
    void writeWaiting() {
        const std::vector<Edit> edits = std::exchange(waiting, {});
        if (edits.empty())
            return;
        if (!refused.isEmpty()) {
            if (refusalTold())
                return;
            fail(refused);
        }
        const QString folder = QFileInfo(path).absolutePath();
        QDir().mkpath(folder);
        const TFileLock lock(path);
        if (!lock.Taken())
            fail(lock.Taken().Reason());
        QByteArray text;
        const QFileInfo before(path);
        const QDateTime modified = before.exists() ? before.lastModified() : QDateTime();
        if (before.exists()) {
            if (const TOutcome read = ReadRegularFile(path, MaxSettingsFileBytes, text); !read)
                fail(read.Reason());
        }
        QByteArray edited = text;
        for (const Edit& edit : edits)
            edited = SetIniValue(edited, edit.section, edit.name, edit.raw);
        if (edited == text && before.exists())
            return;
        if (const TOutcome written = WriteFileSafely(path, edited, TLinkTrust::OwnLinksOnly);
            !written)
            fail(written.Reason());
        keepCachesHonest(path, modified);
        if (settings)
            settings->sync();
    }

    // QSettings keeps the files it has parsed and reads one again only when its size or its
    // modification time (in milliseconds) has changed; two writes of the same size within a
    // millisecond would leave every QSettings of this process with the older values.
    static void keepCachesHonest(const QString& path, const QDateTime& modified) {
        if (!modified.isValid() || QFileInfo(path).lastModified() > modified)
            return;
        QFile file(path);
        if (file.open(QIODevice::ReadWrite))
            file.setFileTime(modified.addMSecs(1), QFileDevice::FileModificationTime);
    }

    [[noreturn]] void fail(const QString& reason) const {
        throw SettingsWriteError(
            tr_("The settings could not be saved to \"%1\": %2").arg(path, reason).toStdString());
    }
};

TSettingsStore::TSettingsStore() : d(std::make_unique<Impl>()) {}

TSettingsStore::~TSettingsStore() = default;

QString TSettingsStore::TakeRefusal() {
    const QMutexLocker lock(&refusalMutex);
    if (!refusal.isEmpty())
        told = refusal;
    return std::exchange(refusal, QString());
}

QString TSettingsStore::StorePath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u'/' +
           UnscrambleKeyName(ScrambledSettingsKey);
}

bool TSettingsStore::ReadBool(const QString& section, const QString& name, bool def) const {
    return ReadInteger(section, name, def ? 1 : 0) != 0;
}

int32_t TSettingsStore::ReadInteger(const QString& section, const QString& name,
                                    int32_t def) const {
    return asInteger(d->read(section, name)).value_or(def);
}

double TSettingsStore::ReadFloat(const QString& section, const QString& name, double def) const {
    const Value v = d->read(section, name);
    if (v.kind != Kind::Binary || v.bytes.size() != sizeof(double))
        return def;
    const quint64 bits = qFromLittleEndian<quint64>(v.bytes.constData());
    double result;
    std::memcpy(&result, &bits, sizeof result);
    return result;
}

QString TSettingsStore::ReadString(const QString& section, const QString& name,
                                   const QString& def) const {
    const Value v = d->read(section, name);
    switch (v.kind) {
    case Kind::Text:
        return v.text;
    case Kind::Number:
        return QString::number(v.number);
    default:
        return def;
    }
}

std::optional<QByteArray> TSettingsStore::ReadBlock(const QString& section,
                                                    const QString& name) const {
    const Value v = d->read(section, name);
    if (v.kind != Kind::Binary || v.bytes.size() < 4)
        return std::nullopt;
    const qint32 count = qFromLittleEndian<qint32>(v.bytes.constData());
    if (count <= 0)
        return QByteArray();
    if (count > v.bytes.size() - 4)
        return std::nullopt;
    return v.bytes.mid(4, count);
}

QByteArray TSettingsStore::ReadBinary(const QString& section, const QString& name) const {
    return ReadBlock(section, name).value_or(QByteArray());
}

bool TSettingsStore::ValueExists(const QString& section, const QString& name) const {
    return d->contains(keyOf(section, name));
}

void TSettingsStore::WriteBool(const QString& section, const QString& name, bool value) {
    WriteString(section, name, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void TSettingsStore::WriteInteger(const QString& section, const QString& name, int32_t value) {
    if (d->read(section, name).kind == Kind::Text)
        WriteString(section, name, QString::number(value));
    else
        d->write(section, name, QVariant(QString::number(value)));
}

void TSettingsStore::WriteFloat(const QString& section, const QString& name, double value) {
    quint64 bits;
    std::memcpy(&bits, &value, sizeof bits);
    QByteArray bytes(sizeof bits, Qt::Uninitialized);
    qToLittleEndian(bits, bytes.data());
    d->write(section, name, QVariant(bytes));
}

void TSettingsStore::WriteString(const QString& section, const QString& name,
                                 const QString& value) {
    d->write(section, name, QVariant(encodeText(value)));
}

void TSettingsStore::WriteBinary(const QString& section, const QString& name,
                                 const QByteArray& bytes) {
    QByteArray block(4, Qt::Uninitialized);
    qToLittleEndian(static_cast<qint32>(bytes.size()), block.data());
    d->write(section, name, QVariant(block + bytes));
}

void TSettingsStore::DeleteValue(const QString& section, const QString& name) {
    if (d->contains(keyOf(section, name)))
        d->write(section, name, std::nullopt);
}

void TSettingsStore::WriteTogether(const std::function<void()>& edits) {
    d->writeTogether(edits);
}
