#pragma once

#include "platform/settingstable.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>

// A write to the settings store that failed; the message is meant for the user.
class SettingsWriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The per-user settings store (`SettingsKey`), with the sections "Options", "Viewer",
// "Restore" and "Layout". Opened for each use and closed when the object goes away; never
// held open between uses. Reading never fails: what is missing or unreadable reads as the
// caller's default. Writing throws SettingsWriteError when the store cannot be written.
// Each write, or each WriteTogether, is one change of the file under its lock (TFileLock):
// the file is read again, edited and written whole, so that a second copy of the program
// that writes other values at the same time loses none of them, nor this one any of its.
class TSettingsStore final : public TValueStore {
public:
    TSettingsStore();
    ~TSettingsStore() override;
    TSettingsStore(const TSettingsStore&) = delete;
    TSettingsStore& operator=(const TSettingsStore&) = delete;

    bool ReadBool(const QString& section, const QString& name, bool def) const override;
    int32_t ReadInteger(const QString& section, const QString& name, int32_t def) const override;
    double ReadFloat(const QString& section, const QString& name, double def) const override;
    QString ReadString(const QString& section, const QString& name,
                       const QString& def) const override;
    // The "LastFolder" block: a 32-bit little-endian count followed by that many bytes.
    // Returns the bytes; empty when absent, unreadable or the count is 0 or less.
    QByteArray ReadBinary(const QString& section, const QString& name) const;
    // The same block, telling "absent or unreadable" (nullopt) apart from a count of 0 or
    // less (an empty array), which callers give a meaning of its own.
    std::optional<QByteArray> ReadBlock(const QString& section, const QString& name) const override;
    bool ValueExists(const QString& section, const QString& name) const override;

    void WriteBool(const QString& section, const QString& name, bool value) override;
    void WriteInteger(const QString& section, const QString& name, int32_t value) override;
    void WriteFloat(const QString& section, const QString& name, double value) override;
    void WriteString(const QString& section, const QString& name, const QString& value) override;
    void WriteBinary(const QString& section, const QString& name, const QByteArray& bytes) override;
    void DeleteValue(const QString& section, const QString& name) override;
    // The writes of edits go into the file at once, when edits has run: one new file for all
    // of them rather than one for each. Until then the reads of this store see them. When
    // edits throws, none of its writes is made.
    void WriteTogether(const std::function<void()>& edits) override;

    // Where the store lives: the user's configuration folder (XDG_CONFIG_HOME, normally
    // ~/.config) followed by the unscrambled key path, "Quillane/quillane.ini".
    static QString StorePath();
    // The message for a settings file that was refused since the last call (a FIFO, a device
    // or a folder in its place, or a file far too large): such a file reads as no file and
    // is never written; empty when none was. The program shows it once; from then on writes
    // to the refused file are dropped without a word (before, they throw the refusal).
    static QString TakeRefusal();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// The path of the settings key from its scrambled form: the text reversed, with every marker
// character turned into the path separator "/".
QString UnscrambleKeyName(const QString& scrambled);
