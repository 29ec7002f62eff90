#pragma once

#include "platform/settingsstore.h"
#include "testsupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QVariant>
#include <gtest/gtest.h>

// Points the user's configuration, cache and data folders at a temporary home, so that no
// test ever reads or writes the real user's settings, and reads and writes the settings
// file by hand, as another tool or the user would.
class SettingsFileTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(TSettingsStore::StorePath().startsWith(home_.root())); }

    void writeStore(const QByteArray& ini) {
        QDir().mkpath(QFileInfo(TSettingsStore::StorePath()).absolutePath());
        QFile f(TSettingsStore::StorePath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(ini), ini.size());
        ASSERT_TRUE(f.flush());
        // QSettings reads a file again only when its size or its time (in milliseconds) has
        // changed: two files of the same size written within a millisecond would read as the
        // first. Each file written here gets a time of its own.
        static qint64 written = 0;
        ASSERT_TRUE(f.setFileTime(QDateTime::fromMSecsSinceEpoch(1'700'000'000'000 + ++written),
                                  QFileDevice::FileModificationTime));
    }
    // The raw text of one value in the file, as QSettings hands it over.
    QVariant rawValue(const QString& key) const {
        return QSettings(TSettingsStore::StorePath(), QSettings::IniFormat).value(key);
    }
    void setRaw(const QString& key, const QVariant& value) {
        QSettings s(TSettingsStore::StorePath(), QSettings::IniFormat);
        s.setValue(key, value);
    }

    TemporaryUserFolders home_;
};
