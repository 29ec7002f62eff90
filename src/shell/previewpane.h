#pragma once

#include "platform/staleguard.h"

#include <QFrame>
#include <QImage>
#include <QString>
#include <QThreadPool>

// The preview pane's picture view: loads a picture on a worker thread at about the view's
// size, turned upright, and shows it shrunk to fit (never enlarged), centred on a background
// with a soft shadow under the picture. One load runs at a time; a newer load or a clear makes
// the result of an older one stale, and it is dropped when it arrives.
class TPreviewView : public QFrame {
    Q_OBJECT
public:
    explicit TPreviewView(QWidget* parent = nullptr);
    ~TPreviewView() override; // waits for a running load

    void Load(const QString& path);
    // Shows nothing; a load still running is forgotten.
    void Clear();

    const QImage& Picture() const { return picture_; }
    // Why the last load gave no picture (the picture layer's message); empty otherwise. The
    // pane shows it in place of the picture.
    const QString& Error() const { return error_; }
    // The file the picture came from, or that is being loaded; empty when cleared.
    const QString& PicturePath() const { return path_; }
    bool IsLoading() const { return loading_; }

signals:
    void Clicked();
    // A load has ended; Picture() is empty when the file could not be read.
    void Loaded();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void Finished(const TStaleGuard::TTicket& ticket, const QImage& picture, const QString& error);

    QImage picture_;
    QString error_;
    QString path_;
    bool loading_ = false;
    TStaleGuard loads_;
    QThreadPool pool_;
};
