// The road from ticked pictures to a written file, through the real windows, wired as the
// program's entry wires them.

#include "browsertestsupport.h"
#include "core/picturerec.h"
#include "layout/layout.h"
#include "platform/widgets/spinedit.h"
#include "shell/main.h"
#include "shell/picturelist.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// Takes the file URLs that the outputs hand to the desktop, so that no viewer opens.
class OpenedFiles : public QObject {
    Q_OBJECT
public:
    OpenedFiles() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
    ~OpenedFiles() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    QList<QUrl> Urls;
public slots:
    void open(const QUrl& url) { Urls << url; }
};

// Chooses the file in the output's save dialog as soon as it is up.
class SaveDialogAnswer {
public:
    explicit SaveDialogAnswer(const QString& file) {
        QObject::connect(&timer_, &QTimer::timeout, [this, file] {
            if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
                timer_.stop();
                dialog->selectFile(file);
                QMetaObject::invokeMethod(dialog, "accept");
            }
        });
        timer_.start(10);
    }

private:
    QTimer timer_;
};

int PdfPages(const QString& file) {
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {file});
    if (!info.waitForFinished(60000))
        return -1;
    const QRegularExpression pages(QStringLiteral("Pages:\\s+(\\d+)"));
    return pages.match(QString::fromLocal8Bit(info.readAllStandardOutput())).captured(1).toInt();
}

TEST(Program, ThreeTickedPicturesOnATwoByOneGridMakeATwoPagePdf) {
    TemporaryUserFolders home;
    TempFolder pictures;
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg", "d.jpg"})
        writeJpeg(pictures, QString::fromLatin1(name), 160, 120);

    TMainForm main({QStringLiteral("-p"), pictures.path()});
    main.ShellList->SetDefaultSort(0, 0);
    main.resize(900, 700);
    main.show();
    ASSERT_TRUE(waitUntil([&] { return main.ShellList->ItemCount() == 4; }));
    for (int item : {0, 1, 3})
        main.ShellList->SetTicked(item, true);

    TLayoutForm layout(MarkedPictures, &main);
    layout.setWindowState(Qt::WindowNoState);
    layout.resize(900, 700);
    QList<QString> messages;
    layout.RunDialog = [&](QDialog& dialog) {
        messages << dialog.windowTitle();
        return int(QDialog::Accepted);
    };
    // Shown without a modal loop of its own, so that the test can use it.
    main.ShowLayoutWindow = [&](const QString& currentDir) {
        layout.Model.CurrentDir = currentDir;
        layout.show();
    };

    ASSERT_TRUE(main.acPrintLayout->isEnabled());
    main.acPrintLayout->trigger();
    ASSERT_TRUE(layout.isVisible());
    EXPECT_EQ(layout.Model.CurrentDir, pictures.path());
    ASSERT_EQ(MarkedPictures.size(), 3);
    EXPECT_TRUE(MarkedPictures[2].FileName.endsWith(QStringLiteral("/d.jpg")));

    // The user types the grid; each box settles on its own.
    layout.RxED_Columns->setValue(2);
    layout.RxED_Rows->setValue(1);
    ASSERT_TRUE(waitUntil(
        [&] { return layout.Model.Settings().Columns == 2 && layout.Model.Settings().Rows == 1; }));
    EXPECT_EQ(layout.StatusPanel->text(), QStringLiteral(" 3 pictures on 2 pages"));

    layout.apcOutput->setCurrentIndex(1);
    ASSERT_TRUE(layout.bbOutputPDF->isEnabled());
    const QString file = pictures.file(QStringLiteral("album.pdf"));
    OpenedFiles opened;
    SaveDialogAnswer answer(file);
    layout.bbOutputPDF->click();
    EXPECT_EQ(PdfPages(file), 2);
    EXPECT_EQ(opened.Urls, QList<QUrl>{QUrl::fromLocalFile(file)});

    EXPECT_TRUE(messages.isEmpty()) << "no dialog of the window's own was needed";
    layout.close();
    EXPECT_FALSE(layout.isVisible());
    MarkedPictures.clear();
}

} // namespace

#include "quillane_test.moc"
