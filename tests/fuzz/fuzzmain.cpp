// libFuzzer's entry for one target; QUILLANE_FUZZ_ENTRY names its function.

#include "fuzztargets.h"

#include <QGuiApplication>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication application(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return fuzz::QUILLANE_FUZZ_ENTRY(data, size);
}
