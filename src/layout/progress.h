#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;

// What a running output reports to and asks of its progress display. The progress window
// is one; tests drive the outputs through their own.
class TOutputProgress {
public:
    virtual ~TOutputProgress() = default;
    // Shows the display with an empty text, the bar's maximum and its position at 1, and
    // clears a previous abort. The display is on screen, painted, when it returns.
    virtual void Start(int maximum) = 0;
    virtual void SetText(const QString& text) = 0;
    // One picture drawn.
    virtual void Step() = 0;
    virtual bool IsAborted() const = 0;
    virtual void Finish() = 0;
};

// The non-modal window that the outputs show while they run. Abort only raises the flag;
// the running output looks at it between pages.
class TProgressForm : public QWidget, public TOutputProgress {
    Q_OBJECT
public:
    explicit TProgressForm(QWidget* parent = nullptr);

    void Start(int maximum) override;
    void SetText(const QString& text) override;
    void Step() override;
    bool IsAborted() const override { return aborted; }
    void Finish() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLabel* progressLabel = nullptr;
    QProgressBar* progressBar = nullptr;
    QPushButton* abortButton = nullptr;
    bool aborted = false;

    // How long Start waits at most for the window system to put a new window on screen.
    static constexpr int ExposeWaitMs = 1000;

    void Abort();
    void PaintNow();
};
