#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

// Every failure of the record file: the file cannot be opened, read or written, or a write
// was asked of a file opened for reading. The message is meant for the user.
class DataFileError : public std::runtime_error {
public:
    explicit DataFileError(const QString& message);
    QString message() const { return QString::fromUtf8(what()); }
};

// A record header that is not one of ours: the file is damaged, foreign, or scrambled with
// another key than the one in force.
class DataFileFormatError : public DataFileError {
public:
    DataFileFormatError();
};

// The key of scrambled files, the same for every file. It only obscures the file from a
// casual look; it does not protect it, since it travels with the program.
inline constexpr char DataFileScrambleKey[] = "kWqRtZpLmNbVxCaSdFgHjKeYuIo3P";
static_assert(sizeof(DataFileScrambleKey) - 1 == 29);

// Named values in one file, addressed by a section and a name as in an ini file, stored as a
// sequence of records: an 80-byte header (magic, section, name, payload size) and the
// payload. Nothing is cached: every lookup scans the file from its start, and every change
// reaches the disk before it returns.
// Changes are all-or-nothing. A record for a new key is appended in place and cut off again
// when the append fails; a change that removes a record (a rewrite, a delete) writes the
// whole new file beside the old one and puts it in place only when all of it is written, so
// a full disk leaves the old value readable. A file whose end is damaged (a cut record, a
// negative size, a tail shorter than a header) would hide every record written after the
// damage; the first change therefore keeps a copy of the damaged file beside it, cuts the
// unreadable end off, and says so in Warnings().
// Section and name are matched without regard to letter case; an empty name matches every
// name of the section. Texts are stored in the Windows-1252 code page.
class TDataFile {
public:
    enum class OpenMode { ReadOnly, ReadWrite };

    // Read-write opens an existing file or creates an empty one; read-only opens an existing
    // file and never creates one. Raises DataFileError when the file cannot be opened.
    explicit TDataFile(const QString& fileName, OpenMode mode = OpenMode::ReadWrite);
    TDataFile(const TDataFile&) = delete;
    TDataFile& operator=(const TDataFile&) = delete;

    // The scramble key in force; empty means plain. Every byte read or written passes
    // through it, so it may be changed between operations.
    QByteArray Key;

    const QString& FileName() const { return fileName_; }

    // Number of records. Raises the format error on a header that does not read with the
    // key in force, which is how the users tell a plain file from a scrambled one.
    int32_t RecordCount();
    // Whether the file ends where its last record ends: false for a file cut short inside a
    // record, or one whose end is damaged (a negative size, a tail shorter than a header).
    // The readers still read what such a file holds; a caller that wants all or nothing asks.
    bool IsWhole();
    // Where the readable records end: the file's size unless its end is damaged.
    qint64 IntactSize();
    // The distinct section texts (letter case ignored), in the order of first appearance.
    void ReadSections(QStringList& sections);

    // Copies at most capacity bytes of the payload into buffer; the number of bytes copied,
    // or -1 when there is no such record.
    int32_t ReadData(const QString& section, const QString& name, void* buffer, int32_t capacity);
    // Replaces stream with the whole payload; its size, or -1 (stream untouched) when there
    // is no such record.
    int32_t ReadStream(const QString& section, const QString& name, QByteArray& stream);
    QString ReadString(const QString& section, const QString& name, const QString& def);
    int32_t ReadInteger(const QString& section, const QString& name, int32_t def);
    double ReadFloat(const QString& section, const QString& name, double def);
    bool ReadBool(const QString& section, const QString& name, bool def);
    // Lines split at CR LF, lone CR or lone LF; a missing record gives an empty list.
    void ReadStrings(const QString& section, const QString& name, QStringList& lines);

    // Replaces the record of (section, name) by one holding the given bytes; returns count.
    int32_t WriteData(const QString& section, const QString& name, int32_t count,
                      const void* buffer);
    int32_t WriteStream(const QString& section, const QString& name, const QByteArray& stream);
    void WriteString(const QString& section, const QString& name, const QString& value);
    void WriteInteger(const QString& section, const QString& name, int32_t value);
    void WriteFloat(const QString& section, const QString& name, double value);
    void WriteBool(const QString& section, const QString& name, bool value);
    void WriteStrings(const QString& section, const QString& name, const QStringList& lines);

    // Removes the first record that matches.
    void DeleteKey(const QString& section, const QString& name);
    // Removes every record of the section.
    void EraseSection(const QString& section);

    // What the changes so far had to repair on the way, one sentence each for the user;
    // the changes themselves succeeded.
    const QStringList& Warnings() const { return warnings_; }

private:
    struct RecordHeader {
        QByteArray section; // as stored, unscrambled, up to the first NUL
        QByteArray name;
        qint64 headerPos = 0;
        qint64 payloadPos = 0;
        qint64 available = 0; // payload bytes the file really holds
    };

    // Walks the records from the start of the file until visit returns false. Returns the
    // end of the last whole record: the file's size unless its end is damaged.
    qint64 scan(const std::function<bool(const RecordHeader&)>& visit);
    bool FindRecord(const QString& section, const QString& name, RecordHeader& header);
    void ScrambleBuffer(char* buffer, qint64 count) const;

    std::optional<QByteArray> readPayload(const QString& section, const QString& name,
                                          qint64 limit);
    // Picks the first record that matches, as the lookups find it.
    static std::function<bool(const RecordHeader&)> firstMatch(const QString& section,
                                                               const QString& name);
    // Removes the records that drop picks and appends the given bytes, all or nothing.
    void change(const std::function<bool(const RecordHeader&)>& drop, const QByteArray& appended);
    void appendInPlace(const QByteArray& bytes, qint64 end);
    void replaceWith(const QByteArray& content);
    void keepDamagedCopy();
    void openFile();
    void requireWritable() const;
    void seekTo(qint64 pos);
    QByteArray readExactly(qint64 count);
    [[noreturn]] void raiseIo(const char* what) const;
    [[noreturn]] void raiseWrite(const QString& reason) const;

    QString fileName_;
    OpenMode mode_;
    QFile file_;
    QStringList warnings_;
};

// The name under which a damaged file's old contents are kept beside it, so that a person
// finds them: "<file>.damaged-<date and time>", with a number added when that is taken.
QString DamagedCopyName(const QString& fileName);
// What the user is told once the damaged end of fileName was cut off and the file kept as copy.
QString DamagedFileWarning(const QString& fileName, const QString& copy);

// The text as a section or name field keeps it: characters that the code page cannot hold
// come back as '?', so a text that differs from its stored form cannot be found by itself.
QString StoredDataFileText(const QString& text);

// Opens a stored file the way every user does: a file that reads plain stays plain, so a
// new or empty file is written plain; one whose headers do not read plain is taken as
// scrambled, and a damaged one raises the format error at its first use.
std::unique_ptr<TDataFile> OpenDataFile(const QString& fileName,
                                        TDataFile::OpenMode mode = TDataFile::OpenMode::ReadWrite);

// Removes a section from a file whose form is not known yet. A scrambled file fails at its
// first header, before anything is removed, so trying plain first is safe.
void EraseSectionPlainOrScrambled(TDataFile& file, const QString& section);
