#pragma once

#include <functional>

class TFullScreenForm;
class TLayoutForm;
class TMainForm;
class TOptionsForm;
class TSession;

// The windows of the running program, as RunQuillane made them.
struct TProgramWindows {
    TSession& Session;
    TMainForm& Main;
    TOptionsForm& Options;
    TFullScreenForm& Viewer;
    TLayoutForm& Layout;
};

// Everything one window tells another, in one place: "Viewer" and "Slide Show" open the
// viewer (the main window hears where it ended), "Print Layout..." and "-p" show the layout
// window, a loaded layout ticks the main window's list, the layout window's "Help" opens its
// topic, and what the command line asks reaches the layout window. RunQuillane wires its
// windows with this, once.
void ConnectWindows(TMainForm& mainForm, TFullScreenForm& viewer, TLayoutForm& layoutForm);

// The program: makes the application and its windows, wires them together, shows the main
// window and runs until it closes. afterShown, when given, is called once, a second after the
// main window is shown: the way in for a program that drives the real windows (the interface
// report of the tests).
int RunQuillane(int argc, char** argv,
                const std::function<void(TProgramWindows&)>& afterShown = {});
