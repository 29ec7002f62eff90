#pragma once

#include "core/picturesource.h"
#include "viewer/loadsequence.h"

#include <QList>
#include <QSet>
#include <QStringList>

// A list of pictures held in memory, with selection and ticks, as the viewer sees the main
// window's list. Paths are "/pictures/" followed by the name.
class FakeSource : public TPictureSource {
public:
    struct Item {
        QString name;
        int64_t size = 1234567;
        QDateTime modified = QDateTime(QDate(2024, 5, 17), QTime(14, 30, 5));
        bool selected = false;
        bool ticked = false;
    };

    explicit FakeSource(const QStringList& names = {}) {
        for (const QString& name : names)
            items.append(Item{name});
    }
    static QString PathOf(const QString& name) { return QStringLiteral("/pictures/") + name; }

    int Count() const override { return int(items.size()); }
    QString FullPath(int item) const override { return PathOf(items[item].name); }
    QString FileName(int item) const override { return items[item].name; }
    int64_t FileSize(int item) const override { return items[item].size; }
    QDateTime Modified(int item) const override { return items[item].modified; }
    int SelectedCount() const override {
        return int(
            std::count_if(items.begin(), items.end(), [](const Item& i) { return i.selected; }));
    }
    bool IsSelected(int item) const override { return items[item].selected; }
    bool IsTicked(int item) const override { return items[item].ticked; }
    void SetTicked(int item, bool ticked) override { items[item].ticked = ticked; }
    int IndexOfPath(const QString& path) const override {
        for (int i = 0; i < Count(); ++i) {
            if (FullPath(i) == path)
                return i;
        }
        return -1;
    }
    void FileDeleted(const QString& path) override {
        deleted.append(path);
        const int item = IndexOfPath(path);
        if (item >= 0)
            items.removeAt(item);
    }

    void Select(const QList<int>& selected) {
        for (int i = 0; i < Count(); ++i)
            items[i].selected = selected.contains(i);
    }
    QStringList Names() const {
        QStringList names;
        for (const Item& item : items)
            names.append(item.name);
        return names;
    }

    QList<Item> items;
    QStringList deleted;
};

// A loader whose reads finish only when the test says so, in any order.
class ManualLoader : public TPictureLoader {
public:
    struct Read {
        TLoadSlot slot;
        uint64_t ticket;
        QString path;
    };

    void Start(TLoadSlot slot, uint64_t ticket, const QString& path) override {
        started.append(Read{slot, ticket, path});
        running[int(slot)] = Read{slot, ticket, path};
        hasRunning[int(slot)] = true;
    }
    void Cancel(TLoadSlot slot) override {
        cancelled.append(slot);
        hasRunning[int(slot)] = false;
    }

    bool Running(TLoadSlot slot) const { return hasRunning[int(slot)]; }
    QString RunningPath(TLoadSlot slot) const {
        return hasRunning[int(slot)] ? running[int(slot)].path : QString();
    }
    // Finishes the slot's read with a picture of the given size (or, failing, an error).
    // A picture decoded reduced stands for a larger one, of size source.
    void Complete(TLoadSlot slot, QSize size = QSize(400, 300), bool fail = false,
                  QSize source = {}) {
        const Read read = running[int(slot)];
        hasRunning[int(slot)] = false;
        Deliver(read, size, fail, source);
    }
    // Delivers a read's result even though it was cancelled (a worker that finished anyway).
    void Deliver(const Read& read, QSize size = QSize(400, 300), bool fail = false,
                 QSize source = {}) {
        TLoadedPicture result;
        result.path = read.path;
        if (fail) {
            result.error = QStringLiteral("cannot read ") + read.path;
        } else {
            result.picture = QImage(size, QImage::Format_RGB32);
            result.picture.fill(Qt::darkGreen);
            result.sourceSize = source.isEmpty() ? size : source;
        }
        if (Finished)
            Finished(read.slot, read.ticket, result);
    }
    QStringList StartedPaths(TLoadSlot slot) const {
        QStringList paths;
        for (const Read& read : started) {
            if (read.slot == slot)
                paths.append(read.path);
        }
        return paths;
    }

    QList<Read> started;
    QList<TLoadSlot> cancelled;
    Read running[3]{};
    bool hasRunning[3]{false, false, false};
};
