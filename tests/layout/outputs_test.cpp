#include "engine/layoutstate.h"
#include "engine/render.h"
#include "layout/outputs.h"
#include "layout/printerpage.h"
#include "layout/progress.h"
#include "platform/decodebudget.h"
#include "platform/picturefile.h"
#include "testsupport.h"
#include "unfinishedpdf.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>

namespace {

// Stands in for the progress window: records what the output shows and presses Abort as
// soon as a given page is announced, as a user would while the page before was drawn.
class RecordingProgress : public TOutputProgress {
public:
    int Maximum = -1;
    int Steps = 0;
    QStringList Texts;
    bool Finished = false;
    int AbortWhenAnnounced = 0; // page number; 0 never

    void Start(int maximum) override {
        Maximum = maximum;
        Steps = 0;
        Texts.clear();
        Finished = false;
        aborted_ = false;
    }
    void SetText(const QString& text) override {
        Texts << text;
        if (AbortWhenAnnounced > 0 && text.endsWith(QStringLiteral(" %1").arg(AbortWhenAnnounced)))
            aborted_ = true;
    }
    void Step() override { ++Steps; }
    bool IsAborted() const override { return aborted_; }
    void Finish() override { Finished = true; }

private:
    bool aborted_ = false;
};

// Why a test cannot run here: the PDF tools it reads the output with are missing.
QString MissingTools(const QStringList& programs) {
    QStringList missing;
    for (const QString& program : programs)
        if (QStandardPaths::findExecutable(program).isEmpty())
            missing << program;
    if (missing.isEmpty())
        return {};
    return missing.join(QStringLiteral(", ")) +
           QStringLiteral(" not installed (Debian packages poppler-utils, qpdf)");
}

#define SKIP_WITHOUT(...)                                                                          \
    if (const QString missing = MissingTools({__VA_ARGS__}); !missing.isEmpty())                   \
    GTEST_SKIP() << missing.toStdString()

QString RunTool(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit)
        return QStringLiteral("<%1 did not run>").arg(program);
    return QString::fromLocal8Bit(p.readAllStandardOutput() + p.readAllStandardError());
}

QString InfoField(const QString& info, const QString& field) {
    const QRegularExpression re(QStringLiteral("^%1:\\s*(.*)$").arg(field),
                                QRegularExpression::MultilineOption);
    return re.match(info).captured(1).trimmed();
}

int PdfPages(const QString& file) {
    return InfoField(RunTool(QStringLiteral("pdfinfo"), {file}), QStringLiteral("Pages")).toInt();
}

// Images placed on each page of a PDF, counted with pdfimages.
QList<int> ImagesPerPage(const QString& file, int pages) {
    QList<int> counts(pages, 0);
    const QStringList lines =
        RunTool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), file}).split(u'\n');
    for (const QString& line : lines.mid(2)) {
        const int page = line.section(u' ', 0, 0, QString::SectionSkipEmpty).toInt();
        if (page >= 1 && page <= pages)
            ++counts[page - 1];
    }
    return counts;
}

// Noise, so that the pictures weigh in the PDF as photos do.
QString NoisePicture(const TempFolder& folder, const QString& name) {
    QImage image(120, 80, QImage::Format_RGB888);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb((x * 37 + y * 11) % 251, (x * y) % 253, (x ^ y) & 0xFF));
    const QString path = folder.file(name);
    image.save(path);
    return path;
}

// A print list of small pictures (or blank cells, "") in a temporary folder.
class OutputsTest : public testing::Test {
protected:
    void SetUp() override { layout_ = DefaultLayoutSettings(); }

    void addPictures(int count) {
        for (int i = 0; i < count; ++i) {
            TPictureRec rec;
            InitPictureRec(rec, NoisePicture(folder_, QStringLiteral("p%1.png").arg(i)));
            pictures_ << rec;
        }
    }

    // The list paginated as the layout window paginates it before an output starts.
    TOutputSource source(int currentPage = 0) {
        paged_ = TLayoutState(layout_);
        paged_.Paginate(pictures_);
        return TOutputSource{pictures_, layout_,        paged_.PageGrid, paged_.LastPage,
                             output_,   folder_.path(), currentPage};
    }

    // Every page into a PDF file: saved as a PDF, or printed to the file with the print
    // dialog's "Print to File" (whose name stays the printer's for the next print).
    TOutputResult intoPdf(const TOutputJob& job, const QString& file, bool printed) {
        if (!printed)
            return WritePdf(job, file, progress_);
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        const TOutputResult result = PrintPages(job, printer, job.AllPages(), progress_);
        EXPECT_EQ(printer.outputFileName(), file);
        return result;
    }

    TempFolder folder_;
    TPictureList pictures_;
    TLayoutSettings layout_;
    TLayoutState paged_;
    TOutputSettings output_;
    RecordingProgress progress_;
};

TEST(ImageSaveFilters, FifteenTypesInOrder) {
    const QStringList filters = ImageSaveFilters();
    ASSERT_EQ(filters.size(), 15);
    EXPECT_EQ(filters.first(), QStringLiteral("JPEG Bitmap (JPG) (*.jpg)"));
    EXPECT_EQ(filters[6], QStringLiteral("OS/2 Bitmap (BMP) (*.bmp)"));
    EXPECT_EQ(filters.last(), QStringLiteral("Multipage PCX (DCX) (*.dcx)"));
}

// 2 x 2 cells: A, B (two wide), C, D give page 1 = A, C, B and page 2 = D; a blank cell
// counts like a picture, a block counts once.
TEST_F(OutputsTest, OccupiedCellsCountRecordsPlacedOnThePages) {
    layout_.Columns = 2;
    layout_.Rows = 2;
    addPictures(4);
    pictures_[1].ColSpan = 2;
    pictures_ << TPictureRec{};
    pictures_.last().ColSpan = pictures_.last().RowSpan = 1;
    const TOutputJob job(source());
    EXPECT_EQ(job.LastPage(), 1);
    EXPECT_EQ(job.OccupiedCells({0}), 3);
    EXPECT_EQ(job.OccupiedCells({1}), 2);
    EXPECT_EQ(job.OccupiedCells(job.AllPages()), 5);
}

// The job draws from its own copy: nothing the window does to its list or settings while
// the output runs reaches the pages, neither a record changed through a reference the
// window held from before the job began (which would reach a list merely sharing its
// records) nor a record removed.
TEST_F(OutputsTest, JobKeepsItsOwnCopyOfTheList) {
    addPictures(3);
    TPictureRec& held = pictures_[0];
    const QString first = held.FileName;
    const TOutputJob job(source());
    held.FileName = QStringLiteral("/elsewhere/changed.png");
    held.ColSpan = 2;
    pictures_.removeLast();
    layout_.Columns = 1;
    source(); // the window paginates its changed list again
    ASSERT_EQ(job.Pictures().size(), 3);
    EXPECT_EQ(job.Pictures()[0].FileName, first);
    EXPECT_EQ(job.Pictures()[0].ColSpan, 1);
    EXPECT_EQ(job.Layout().Columns, 2);
    EXPECT_EQ(job.LastPage(), 0);
    EXPECT_EQ(job.OccupiedCells({0}), 3);
}

// The job prints the pages it is handed, the ones the window paginated and shows, and never
// paginates the list again on its own: here one picture a page, though the settings' grid
// would take all three on one.
TEST_F(OutputsTest, TheJobPrintsThePagesItIsGiven) {
    SKIP_WITHOUT(QStringLiteral("pdfinfo"));
    addPictures(3);
    TLayoutState onePerPage(layout_);
    onePerPage.Settings.Columns = onePerPage.Settings.Rows = 1;
    onePerPage.Paginate(pictures_);
    const TOutputJob job(TOutputSource{pictures_, layout_, onePerPage.PageGrid, onePerPage.LastPage,
                                       output_, folder_.path(), 0});
    EXPECT_EQ(job.LastPage(), 2);
    for (int page = 0; page < 3; ++page)
        EXPECT_EQ(job.OccupiedCells({page}), 1) << "page " << page;
    const QString file = folder_.file(QStringLiteral("pages.pdf"));
    ASSERT_EQ(WritePdf(job, file, progress_).Status, TOutputStatus::Done);
    EXPECT_EQ(PdfPages(file), 3);
}

// One album written once: three pages of 2 x 1 cells holding five pictures and a blank cell
// (page 1: a picture and the blank cell).
struct WrittenAlbum {
    WrittenAlbum() {
        TLayoutSettings layout = DefaultLayoutSettings();
        layout.Columns = 2;
        layout.Rows = 1;
        TPictureList pictures;
        for (int i = 0; i < 5; ++i) {
            TPictureRec rec;
            InitPictureRec(rec, NoisePicture(Folder, QStringLiteral("p%1.png").arg(i)));
            pictures << rec;
        }
        TPictureRec blank;
        blank.ColSpan = blank.RowSpan = 1;
        pictures.insert(1, blank);
        File = Folder.file(QStringLiteral("album.pdf"));
        TLayoutState paged(layout);
        paged.Paginate(pictures);
        const TOutputJob job(TOutputSource{pictures, layout, paged.PageGrid, paged.LastPage,
                                           TOutputSettings{}, Folder.path(), 0});
        Result = WritePdf(job, File, Progress);
    }
    static const WrittenAlbum& Get() {
        static const WrittenAlbum album;
        return album;
    }

    TempFolder Folder;
    QString File;
    RecordingProgress Progress;
    TOutputResult Result;
};

// What the album must be, one behaviour a case; a case that reads the file with a tool
// names it, and is skipped where the tool is missing.
struct AlbumCase {
    const char* behaviour;
    const char* tool; // nullptr: none
    std::function<void(const WrittenAlbum&)> check;
};

const AlbumCase AlbumCases[] = {
    {"EveryPageIsWrittenAndTheFileKept", nullptr,
     [](const WrittenAlbum& a) {
         EXPECT_EQ(a.Result.Status, TOutputStatus::Done) << a.Result.Message.toStdString();
         EXPECT_TRUE(a.Result.FileWritten);
         EXPECT_EQ(a.Result.PagesDone, 3);
     }},
    {"ProgressCountsCellsStepsPicturesAndNamesEachPage", nullptr,
     [](const WrittenAlbum& a) {
         EXPECT_EQ(a.Progress.Maximum, 6 + 1);
         EXPECT_EQ(a.Progress.Steps, 5); // pictures only, not the blank cell
         EXPECT_EQ(a.Progress.Texts,
                   (QStringList{"Printing page 1", "Printing page 2", "Printing page 3"}));
         EXPECT_TRUE(a.Progress.Finished);
     }},
    {"PageCountAndCreator", "pdfinfo",
     [](const WrittenAlbum& a) {
         const QString info = RunTool(QStringLiteral("pdfinfo"), {a.File});
         EXPECT_EQ(InfoField(info, QStringLiteral("Pages")), QStringLiteral("3"));
         EXPECT_EQ(InfoField(info, QStringLiteral("Creator")), QStringLiteral("Korvane Systems"));
     }},
    {"EachPageHoldsItsPicturesAndNoBlankCell", "pdfimages",
     [](const WrittenAlbum& a) {
         EXPECT_EQ(ImagesPerPage(a.File, 3), (QList<int>{1, 2, 2}));
     }},
    {"FileIsAValidPdf", "qpdf",
     [](const WrittenAlbum& a) {
         QProcess check;
         check.start(QStringLiteral("qpdf"), {QStringLiteral("--check"), a.File});
         ASSERT_TRUE(check.waitForFinished(60000));
         EXPECT_EQ(check.exitCode(), 0) << check.readAllStandardOutput().toStdString();
     }},
};

class WrittenPdf : public testing::TestWithParam<AlbumCase> {};

TEST_P(WrittenPdf, Is) {
    const AlbumCase& c = GetParam();
    if (c.tool)
        SKIP_WITHOUT(QString::fromLatin1(c.tool));
    c.check(WrittenAlbum::Get());
}

INSTANTIATE_TEST_SUITE_P(Album, WrittenPdf, testing::ValuesIn(AlbumCases),
                         [](const testing::TestParamInfo<AlbumCase>& info) {
                             return std::string(info.param.behaviour);
                         });

TEST_F(OutputsTest, PdfPageSizeOfEveryPageSizeRow) {
    SKIP_WITHOUT(QStringLiteral("pdfinfo"));
    const struct {
        const char* name;
        int w, h;
    } rows[] = {{"Letter", 612, 792}, {"A4", 595, 842},       {"A3", 842, 1190},
                {"Legal", 612, 1008}, {"B5", 516, 728},       {"C5", 459, 649},
                {"8x11", 595, 792},   {"B4", 728, 1031},      {"A5", 419, 595},
                {"Folio", 612, 936},  {"Executive", 522, 756}};
    output_.PdfDpi = 72;
    for (int index = 0; index < 11; ++index) {
        for (bool landscape : {false, true}) {
            output_.PDFSizeIndex = index;
            layout_.Landscape = landscape;
            const QString file =
                folder_.file(QStringLiteral("size%1-%2.pdf").arg(index).arg(landscape));
            const TOutputJob job(source());
            ASSERT_EQ(WritePdf(job, file, progress_).Status, TOutputStatus::Done);
            const int w = landscape ? rows[index].h : rows[index].w;
            const int h = landscape ? rows[index].w : rows[index].h;
            const QString size =
                InfoField(RunTool(QStringLiteral("pdfinfo"), {file}), QStringLiteral("Page size"));
            EXPECT_TRUE(size.startsWith(QStringLiteral("%1 x %2 pts").arg(w).arg(h)))
                << rows[index].name << (landscape ? " landscape: " : ": ") << size.toStdString();
        }
    }
}

TEST_F(OutputsTest, AbortAfterPageTwoLeavesTwoPages) {
    SKIP_WITHOUT(QStringLiteral("pdfinfo"));
    layout_.Columns = layout_.Rows = 1;
    addPictures(5);
    const QString file = folder_.file(QStringLiteral("album.pdf"));
    progress_.AbortWhenAnnounced = 3;
    const TOutputJob job(source());
    const TOutputResult result = WritePdf(job, file, progress_);
    EXPECT_EQ(result.Status, TOutputStatus::Aborted);
    EXPECT_EQ(result.PagesDone, 2);
    EXPECT_TRUE(result.FileWritten);
    EXPECT_EQ(PdfPages(file), 2);
    EXPECT_EQ(progress_.Steps, 2);
}

// Aborted before anything was drawn there is nothing to keep, and an older file stays.
TEST_F(OutputsTest, AbortBeforeTheFirstPageKeepsTheOlderFile) {
    addPictures(2);
    const QString file = folder_.write(QStringLiteral("album.pdf"), "older");
    progress_.AbortWhenAnnounced = 1;
    const TOutputJob job(source());
    const TOutputResult result = WritePdf(job, file, progress_);
    EXPECT_EQ(result.Status, TOutputStatus::Aborted);
    EXPECT_FALSE(result.FileWritten);
    EXPECT_EQ(folder_.read(QStringLiteral("album.pdf")), QByteArray("older"));
}

// A picture that cannot be read stops the output at its page with the warning, and the
// document drawn so far is discarded: a PDF of that name from before stays byte for byte,
// whether it is saved as a PDF or printed to a file. 2 x 1 cells: picture 0 is on page 1,
// picture 3 on page 2.
TEST_F(OutputsTest, FailedPageKeepsTheOlderFile) {
    layout_.Columns = 2;
    layout_.Rows = 1;
    addPictures(6);
    const QByteArray older = "%PDF-1.4\n% the album printed last week\n%%EOF\n";
    const struct {
        const char* output;
        bool printed;
        int unreadable;
        int page;
    } cases[] = {
        {"PDF", false, 0, 1},
        {"PDF", false, 3, 2},
        {"printed to a file", true, 0, 1},
        {"printed to a file", true, 3, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(
            QStringLiteral("%1, page %2").arg(QLatin1String(c.output)).arg(c.page).toStdString());
        TPictureList pictures = pictures_;
        pictures[c.unreadable].FileName =
            folder_.write(QStringLiteral("damaged.png"), "not a picture at all");
        const QString file = folder_.write(QStringLiteral("album.pdf"), older);
        TLayoutState paged(layout_);
        paged.Paginate(pictures);
        const TOutputJob job(TOutputSource{pictures, layout_, paged.PageGrid, paged.LastPage,
                                           output_, folder_.path(), 0});
        const TOutputResult result = intoPdf(job, file, c.printed);
        EXPECT_EQ(result.Status, TOutputStatus::PageFailed);
        EXPECT_EQ(result.Message,
                  QStringLiteral("An error occured on page %1.\r\nPrinting aborted.").arg(c.page));
        EXPECT_TRUE(result.Details.contains(QStringLiteral("damaged.png")))
            << result.Details.toStdString();
        EXPECT_EQ(result.PagesDone, c.page - 1);
        EXPECT_FALSE(result.FileWritten);
        EXPECT_TRUE(progress_.Finished);
        EXPECT_EQ(folder_.read(QStringLiteral("album.pdf")), older);
        EXPECT_EQ(
            QDir(folder_.path()).entryList({QStringLiteral("*album*")}, QDir::Files | QDir::Hidden),
            QStringList{QStringLiteral("album.pdf")});
    }
}

// A PDF that could not be finished is reported and never kept, saved as a PDF or printed to
// a file: a file of that name from before stays as it was, and none appears where there was
// none.
TEST_F(OutputsTest, PdfThatCouldNotBeFinishedIsNeverKept) {
    addPictures(2);
    const UnfinishedPdfs unfinished;
    const struct {
        const char* output;
        bool printed;
        QByteArray before; // empty: no file before
    } cases[] = {
        {"saved as a PDF", false, "%PDF-1.4 the album printed last week"},
        {"saved as a PDF", false, {}},
        {"printed to a file", true, "%PDF-1.4 the album printed last week"},
        {"printed to a file", true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.output) + (c.before.isEmpty() ? ", no file before" : ""));
        const QString file = folder_.file(QStringLiteral("album.pdf"));
        QFile::remove(file);
        if (!c.before.isEmpty())
            folder_.write(QStringLiteral("album.pdf"), c.before);
        const TOutputJob job(source());
        const TOutputResult result = intoPdf(job, file, c.printed);
        EXPECT_EQ(result.Status, TOutputStatus::Failed);
        EXPECT_EQ(result.Message, QStringLiteral("The PDF file \"%1\" could not be written: The "
                                                 "picture could not be placed in the PDF.")
                                      .arg(file));
        EXPECT_FALSE(result.FileWritten);
        if (c.before.isEmpty())
            EXPECT_FALSE(QFileInfo::exists(file));
        else
            EXPECT_EQ(folder_.read(QStringLiteral("album.pdf")), c.before);
        EXPECT_EQ(QDir(folder_.path()).entryList(QDir::Files | QDir::Hidden).filter(".tmp"),
                  QStringList());
    }
}

TEST_F(OutputsTest, UnwritableFolderIsReportedAndLeavesNoFile) {
    addPictures(1);
    const QString file = folder_.file(QStringLiteral("missing/album.pdf"));
    const TOutputJob job(source());
    const TOutputResult result = WritePdf(job, file, progress_);
    EXPECT_EQ(result.Status, TOutputStatus::Failed);
    EXPECT_TRUE(result.Message.contains(file)) << result.Message.toStdString();
    EXPECT_FALSE(result.FileWritten);
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_TRUE(progress_.Finished);
}

// The disk fills while the PDF is written (a file size limit stands in for it): the
// failure is reported, and the older file is still there, whole.
TEST_F(OutputsTest, DiskFullIsReportedAndTheOlderFileStays) {
    addPictures(6);
    const QString file = folder_.write(QStringLiteral("album.pdf"), "older");
    const TOutputJob job(source());

    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const TOutputResult result = WritePdf(job, file, progress_);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(result.Status, TOutputStatus::Failed);
    EXPECT_FALSE(result.FileWritten);
    EXPECT_EQ(folder_.read(QStringLiteral("album.pdf")), QByteArray("older"));
    EXPECT_EQ(QDir(folder_.path()).entryList({QStringLiteral("album*")}, QDir::Files).size(), 1);
}

TEST_F(OutputsTest, ImageHasTheSizeResolutionAndBackgroundOfTheSettings) {
    layout_.Columns = layout_.Rows = 1;
    layout_.MarginL = 10;
    addPictures(3);
    output_.OutImageWidth = 600;
    output_.OutImageHeight = 500;
    output_.OutImageDpi = 150;
    output_.OutImageColor = 0x0099FF; // orange
    const TOutputJob job(source(1));
    QImage image;
    const TOutputResult result = RenderImagePage(job, job.CurrentPage(), progress_, image);
    EXPECT_EQ(result.Status, TOutputStatus::Done);
    EXPECT_EQ(image.size(), QSize(600, 500));
    EXPECT_EQ(image.depth(), 24);
    EXPECT_EQ(qRound(image.dotsPerMeterX() * 0.0254), 150);
    EXPECT_EQ(image.pixelColor(2, 250), QColor(0xFF, 0x99, 0x00));
    EXPECT_EQ(progress_.Texts, QStringList{QStringLiteral("Generating page 2")});
    EXPECT_EQ(progress_.Maximum, 2);
    EXPECT_EQ(progress_.Steps, 1);
}

// The image output ignores Abort; a picture that fails shows the image warning, and the
// image is still there as far as it was drawn.
TEST_F(OutputsTest, ImageIgnoresAbortAndReportsAFailedPicture) {
    addPictures(2);
    QFile::remove(pictures_[0].FileName);
    progress_.AbortWhenAnnounced = 1;
    const TOutputJob job(source());
    QImage image;
    const TOutputResult result = RenderImagePage(job, 0, progress_, image);
    EXPECT_EQ(result.Status, TOutputStatus::PageFailed);
    EXPECT_EQ(result.Message, QStringLiteral("An error occured on page 1.\r\nProcess aborted."));
    EXPECT_FALSE(image.isNull());
}

// An image that cannot be allocated is reported, never drawn into or saved. An address
// space limit makes the allocation fail on any machine.
TEST_F(OutputsTest, ImageTooLargeToAllocateIsReported) {
    if (UnderAddressSanitizer)
        GTEST_SKIP() << "the address space limit below cannot hold under AddressSanitizer";
    addPictures(1);
    output_.OutImageWidth = 99999;
    output_.OutImageHeight = 99999;
    const TOutputJob job(source());
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_AS, &saved), 0);
    rlimit limited = saved;
    limited.rlim_cur = rlim_t(16) << 30;
    ASSERT_EQ(setrlimit(RLIMIT_AS, &limited), 0);
    QImage image;
    const TOutputResult result = RenderImagePage(job, 0, progress_, image);
    setrlimit(RLIMIT_AS, &saved);
    EXPECT_EQ(result.Status, TOutputStatus::Failed);
    EXPECT_TRUE(result.Message.contains(QStringLiteral("99999 x 99999")));
    EXPECT_TRUE(image.isNull());
    EXPECT_TRUE(progress_.Finished);
}

// The image takes its memory by the pictures' budget: one larger than the whole budget is
// refused with the budget's reason, and the system is never asked for it.
TEST_F(OutputsTest, ImageLargerThanThePictureBudgetIsRefusedWithItsReason) {
    addPictures(1);
    output_.OutImageWidth = 3000;
    output_.OutImageHeight = 2000;
    const TOutputJob job(source());
    TDecodeBudget& budget = TDecodeBudget::Program();
    const int64_t capacity = budget.Capacity();
    budget.SetCapacity(int64_t(8) << 20);
    QImage image;
    const TOutputResult result = RenderImagePage(job, 0, progress_, image);
    budget.SetCapacity(capacity);
    EXPECT_EQ(result.Status, TOutputStatus::Failed);
    EXPECT_TRUE(result.Message.contains(QStringLiteral("3000 x 2000")) &&
                result.Message.contains(QStringLiteral("sets aside")))
        << result.Message.toStdString();
    EXPECT_TRUE(image.isNull());
    EXPECT_TRUE(progress_.Finished);
}

// Every type of the save dialog is written and reads back at the page's size.
TEST_F(OutputsTest, ImageIsSavedInEveryOfferedType) {
    addPictures(2);
    output_.OutImageWidth = 500;
    output_.OutImageHeight = 600;
    const TOutputJob job(source());
    QImage image;
    ASSERT_EQ(RenderImagePage(job, 0, progress_, image).Status, TOutputStatus::Done);
    for (const QString& filter : ImageSaveFilters()) {
        const QString ext = filter.section(QStringLiteral("(*."), 1).chopped(1);
        const QString file = folder_.file(QStringLiteral("index(1-1).") + ext);
        const TOutputResult saved = SaveImageFile(image, file);
        EXPECT_EQ(saved.Status, TOutputStatus::Done)
            << filter.toStdString() << ": " << saved.Message.toStdString();
        const picturefile::PictureInfo info = picturefile::ProbePicture(file);
        EXPECT_EQ(QSize(info.width, info.height), QSize(500, 600)) << filter.toStdString();
    }
}

TEST_F(OutputsTest, ImageSaveFailureIsReported) {
    const QImage image(500, 500, QImage::Format_RGB888);
    const TOutputResult result =
        SaveImageFile(image, folder_.file(QStringLiteral("missing/index(1-1).png")));
    EXPECT_EQ(result.Status, TOutputStatus::Failed);
    EXPECT_FALSE(result.Message.isEmpty());
    EXPECT_FALSE(result.FileWritten);
}

// The printer loop on a PDF-format printer (no print server needed): pages 2 to 3 of 5.
TEST_F(OutputsTest, PrinterPrintsTheChosenPagesInOneJob) {
    SKIP_WITHOUT(QStringLiteral("pdfinfo"));
    layout_.Columns = layout_.Rows = 1;
    addPictures(5);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString file = folder_.file(QStringLiteral("printed.pdf"));
    printer.setOutputFileName(file);
    const TOutputJob job(source());
    const TOutputResult result = PrintPages(job, printer, {1, 2}, progress_);
    EXPECT_EQ(result.Status, TOutputStatus::Done);
    EXPECT_EQ(progress_.Texts, (QStringList{"Printing page 2", "Printing page 3"}));
    EXPECT_EQ(progress_.Maximum, 3);
    EXPECT_EQ(PdfPages(file), 2);
    EXPECT_EQ(InfoField(RunTool(QStringLiteral("pdfinfo"), {file}), QStringLiteral("Title")),
              QStringLiteral("Quillane"));
}

TEST_F(OutputsTest, PrinterJobIsCancelledOnAbort) {
    layout_.Columns = layout_.Rows = 1;
    addPictures(5);
    const QString file = folder_.file(QStringLiteral("printed.pdf"));
    // Printing to a file, the file is the job: it does not stay behind half done, and a file
    // of that name from before stays as it was.
    for (const QByteArray& before : {QByteArray(), QByteArray("%PDF-1.4 from before")}) {
        SCOPED_TRACE(before.isEmpty() ? "no file before" : "a file before");
        QFile::remove(file);
        if (!before.isEmpty())
            folder_.write(QStringLiteral("printed.pdf"), before);
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        progress_.AbortWhenAnnounced = 3;
        const TOutputJob job(source());
        const TOutputResult result = PrintPages(job, printer, job.AllPages(), progress_);
        EXPECT_EQ(result.Status, TOutputStatus::Aborted);
        EXPECT_EQ(result.PagesDone, 2);
        EXPECT_FALSE(result.FileWritten);
        if (before.isEmpty())
            EXPECT_FALSE(QFileInfo::exists(file));
        else
            EXPECT_EQ(folder_.read(QStringLiteral("printed.pdf")), before);
        EXPECT_EQ(QDir(folder_.path()).entryList(QDir::Files | QDir::Hidden).filter(".tmp"),
                  QStringList());
    }
}

// A printer with no queue to ask (here one that writes a PDF file) is not left at the
// 1200 dpi of Qt's high-resolution mode: it prints at 300 dpi, as photos usually are.
TEST(PrinterWithoutQueue, PrintsAtThreeHundredDpi) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const TPrinterPage page = QueuePage(printer, false);
    EXPECT_EQ(page.Resolution, 300);
    EXPECT_EQ(printer.resolution(), 300);
    EXPECT_EQ(ReadPrinterPage(printer).DpiX, 300);
    EXPECT_EQ(TargetOf(page), ReadPrinterPage(printer));
}

// What a queue says it prints at is drawn at within 72 to 2400 dpi: a damaged queue can
// neither make every page billions of pixels nor draw photos coarser than a screen.
TEST(PrinterResolutionBounds, QueueResolutionIsBroughtWithin72To2400) {
    const struct {
        int queue;
        int drawn;
    } cases[] = {{0, 300},   {-5, 300},    {1, 72},      {71, 72},     {72, 72},      {300, 300},
                 {600, 600}, {2400, 2400}, {2401, 2400}, {9600, 2400}, {999999, 2400}};
    for (const auto& c : cases)
        EXPECT_EQ(BoundedPrinterResolution(c.queue), c.drawn) << c.queue;
}

// The printer plans what it decodes ahead as the PDF does, at its own resolution: a
// 12-megapixel photo in a cell of 2 x 3 on A4 is decoded at half size at 600 dpi (at a
// quarter at 300 dpi), where a printer at the screen's resolution would take an eighth.
TEST_F(OutputsTest, PrinterPlansItsDecodesAtItsResolution) {
    layout_.Columns = 2;
    layout_.Rows = 3;
    layout_.DropShadow = false;
    TPictureRec photo;
    photo.FileName = folder_.file(QStringLiteral("photo-4000x3000.jpg"));
    photo.Width = 4000;
    photo.Height = 3000;
    photo.ColSpan = photo.RowSpan = 1;
    pictures_ << photo;
    const struct {
        const char* target;
        int dpi;
        int denominator;
    } cases[] = {{"printer", 600, 2}, {"PDF", 600, 2}, {"printer", 300, 4}, {"printer", 96, 8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(
            QStringLiteral("%1 at %2 dpi").arg(QLatin1String(c.target)).arg(c.dpi).toStdString());
        const bool printer = QLatin1String(c.target) == QLatin1String("printer");
        QPrinter device(QPrinter::HighResolution);
        device.setOutputFormat(QPrinter::PdfFormat);
        device.setOutputFileName(folder_.file(QStringLiteral("plan.pdf")));
        device.setPageSize(QPageSize(QPageSize::A4));
        device.setResolution(c.dpi);
        const TOutputJob job(source());
        QPainter painter(&device);
        const TTargetPage page = ReadPrinterPage(device);
        TRect rect{0, 0, page.PrintWidth, page.PrintHeight};
        ApplyMargins(rect, layout_);
        const TRenderContext context(job.Layout(), job.Pictures(), job.Grid(), job.LastPage());
        const std::vector<TPictureJob> jobs = PlanPagePictures(
            painter, rect, 0, printer ? TRenderTarget::Printer : TRenderTarget::Pdf, Qt::white,
            context);
        painter.end();
        ASSERT_EQ(jobs.size(), 1u);
        EXPECT_EQ(jobs[0].Resolution, c.dpi);
        const QSize picture(photo.Width, photo.Height);
        EXPECT_EQ(picturefile::ReductionDenominator(picture, DecodeSizeFor(jobs[0], picture)),
                  c.denominator);
    }
}

} // namespace
