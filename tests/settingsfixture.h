#pragma once

#include "platform/settingsstore.h"
#include "testsupport.h"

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
        f.write(ini);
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
