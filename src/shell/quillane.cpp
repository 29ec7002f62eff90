#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Quillane"));
    QApplication::setApplicationDisplayName(QStringLiteral("Quillane"));

    // Until the main window is built, the program shows an empty window with its caption.
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Quillane 2.6"));
    window.resize(1024, 768);
    window.show();
    return app.exec();
}
