/*
 * Opens an address by starting xdg-open as a child process and reports the outcome through a
 * callback once: on its exit, on a failure to start it, or after a fixed wait, whichever comes
 * first. The opener that is used lives in a function-local static. OpenOrWarn goes through that
 * static, so a replaced opener also drives the warning.
 */
#include "shell/opener.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QTimer>
#include <memory>

namespace {

// How long xdg-open may take to report; some desktops' launchers stay until the program they
// started ends.
constexpr int ReportWaitMs = 5000;

} // namespace

TUrlOpener& UrlOpener() {
    // Initialised on the first call. The returned reference lets callers replace the opener for
    // the whole program.
    static TUrlOpener opener = OpenWithDesktop;
    return opener;
}

void OpenWithDesktop(const QUrl& url, std::function<void(bool opened)> done) {
    auto* process = new QProcess(qApp);
    // The result is told once, whichever of exit, failure to start or patience comes first.
    auto told = std::make_shared<bool>(false);
    auto tell = [told, done](bool opened) {
        if (*told)
            return;
        *told = true;
        done(opened);
    };
    QObject::connect(process, &QProcess::finished, process,
                     [process, tell](int exitCode, QProcess::ExitStatus status) {
                         tell(status == QProcess::NormalExit && exitCode == 0);
                         process->deleteLater();
                     });
    QObject::connect(process, &QProcess::errorOccurred, process,
                     [process, tell](QProcess::ProcessError error) {
                         // Other errors are left to the finished handler or the timer, so only a
                         // failed start reports here.
                         if (error != QProcess::FailedToStart)
                             return;
                         tell(false);
                         process->deleteLater();
                     });
    // Bound to process, so the timer is dropped once the process is deleted. After 5000 ms a
    // launcher that is still running counts as opened, and a later exit then tells nothing.
    QTimer::singleShot(ReportWaitMs, process, [tell] { tell(true); });
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->start(QStringLiteral("xdg-open"),
                   {url.isLocalFile() ? url.toLocalFile() : url.toString(QUrl::FullyEncoded)});
}

void OpenOrWarn(const QUrl& url, const QString& failureText, QWidget* parent) {
    // QPointer turns null if the window is destroyed before the result arrives, so the warning
    // then has no parent.
    QPointer<QWidget> owner = parent ? parent : QApplication::activeWindow();
    UrlOpener()(url, [owner, failureText](bool opened) {
        if (!opened)
            QMessageBox::warning(owner, QApplication::applicationDisplayName(), failureText);
    });
}
