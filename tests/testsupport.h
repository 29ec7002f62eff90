#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// A temporary folder for one test; removed with everything in it when the test ends.
class TempFolder {
public:
    TempFolder();
    QString path() const { return dir_.path(); }
    // Full path of a name inside the folder.
    QString file(const QString& name) const { return dir_.filePath(name); }
    // Writes bytes to a file in the folder (creating sub-folders) and returns its full path.
    QString write(const QString& name, const QByteArray& bytes) const;
    QByteArray read(const QString& name) const;

private:
    QTemporaryDir dir_;
};

// Full path of a file under tests/data.
QString testDataFile(const QString& name);
