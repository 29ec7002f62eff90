#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <stdexcept>

TempFolder::TempFolder() {
    if (!dir_.isValid())
        throw std::runtime_error("cannot create a temporary folder");
}

QString TempFolder::write(const QString& name, const QByteArray& bytes) const {
    const QString full = file(name);
    QDir().mkpath(QFileInfo(full).absolutePath());
    QFile f(full);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write test file " + full.toStdString());
    return full;
}

QByteArray TempFolder::read(const QString& name) const {
    QFile f(file(name));
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read test file " + name.toStdString());
    return f.readAll();
}

QString testDataFile(const QString& name) {
    return QStringLiteral(QUILLANE_TEST_DATA) + QLatin1Char('/') + name;
}

ScopedEnvironment::~ScopedEnvironment() {
    for (auto it = saved_.crbegin(); it != saved_.crend(); ++it) {
        if (it->wasSet)
            qputenv(it->name, it->value);
        else
            qunsetenv(it->name);
    }
}

void ScopedEnvironment::remember(const char* name) {
    saved_.append({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
}

void ScopedEnvironment::set(const char* name, const QByteArray& value) {
    remember(name);
    qputenv(name, value);
}

void ScopedEnvironment::unset(const char* name) {
    remember(name);
    qunsetenv(name);
}

TemporaryUserFolders::TemporaryUserFolders() {
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"}) {
        const QString folder = root_.file(QString::fromLatin1(name));
        QDir().mkpath(folder);
        env_.set(name, folder.toUtf8());
    }
    env_.unset("XDG_PICTURES_DIR");
}
