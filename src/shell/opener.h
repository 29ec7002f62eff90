#pragma once

#include <QString>
#include <QUrl>
#include <functional>

class QWidget;

// Hands a web page, a help page or a picture file to the desktop's program for it. The
// opener calls done once it knows whether that worked, which may be later, from the event
// loop: a launcher that is started is not yet a program that has opened the address.
using TUrlOpener = std::function<void(const QUrl& url, std::function<void(bool opened)> done)>;

// The opener in use; tests put one of their own here. By default OpenWithDesktop.
TUrlOpener& UrlOpener();

// The desktop's opener: runs xdg-open and waits for its exit status without blocking the
// program; a failure to start it, or an exit status other than 0, counts as failure. An
// xdg-open that is still running after a few seconds waits for the program it started, which
// then counts as opened.
void OpenWithDesktop(const QUrl& url, std::function<void(bool opened)> done);

// Opens the address through UrlOpener and, when that fails, shows a warning with the text
// over the parent (the active window when none is given).
void OpenOrWarn(const QUrl& url, const QString& failureText, QWidget* parent = nullptr);
