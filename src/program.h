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

// The program: makes the application and its windows, wires them together, shows the main
// window and runs until it closes. afterShown, when given, is called once, a second after the
// main window is shown: the way in for a program that drives the real windows (the interface
// report of the tests).
int RunQuillane(int argc, char** argv,
                const std::function<void(TProgramWindows&)>& afterShown = {});
