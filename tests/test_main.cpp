#include <QtGlobal>
#include <gtest/gtest.h>

// QUILLANE_TEST_APPLICATION is QGuiApplication for the floors without widgets and
// QApplication for the windows: fonts, images and painters work either way.
#define QUILLANE_STRINGIFY2(x) #x
#define QUILLANE_STRINGIFY(x) QUILLANE_STRINGIFY2(x)
#include QUILLANE_STRINGIFY(QUILLANE_TEST_APPLICATION)

// Every test program runs on the offscreen platform, so that nothing needs a display.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    testing::InitGoogleTest(&argc, argv);
    QUILLANE_TEST_APPLICATION app(argc, argv);
    QCoreApplication::setOrganizationName("QuillaneTests");
    QCoreApplication::setApplicationName("quillane-tests");
    return RUN_ALL_TESTS();
}
