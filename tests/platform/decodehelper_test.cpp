// The program's side of the helper process that decodes DICOM, metafiles and the ImageMagick
// formats: whatever the helper does, the caller gets an error for that one file.

#include "platform/picturefile/internal.h"

#include "testsupport.h"

#include <QFile>
#include <QFileInfo>
#include <cstring>
#include <gtest/gtest.h>

using namespace picturefile;
using namespace picturefile::detail;

namespace {

// The message of the PictureError that a call throws; empty when it throws none.
template <typename Call> QString errorOf(Call call) {
    try {
        call();
    } catch (const PictureError& e) {
        return QString::fromStdString(e.what());
    }
    return {};
}

QByteArray u32(uint32_t v) {
    return QByteArray(reinterpret_cast<const char*>(&v), sizeof v);
}

QByteArray header(ReplyKind kind) {
    return QByteArray("QDA1") + u32(uint32_t(kind));
}

DecodeResult parse(const QByteArray& bytes, DecodeOperation operation) {
    qsizetype at = 0;
    return readReply(
        [&](void* buffer, size_t count) {
            if (qsizetype(count) > bytes.size() - at)
                return false;
            std::memcpy(buffer, bytes.constData() + at, count);
            at += qsizetype(count);
            return true;
        },
        operation, QStringLiteral("x.dcm"));
}

QByteArray encode(const DecodeResult& result, DecodeOperation operation) {
    QByteArray out;
    writeReply(
        [&](const void* bytes, size_t count) {
            out.append(static_cast<const char*>(bytes), qsizetype(count));
            return true;
        },
        result, operation);
    return out;
}

} // namespace

// A helper that dies, fails, stalls or talks nonsense costs that file only, with a reason.
TEST(DecodeHelperTest, HelperFailuresBecomeAnErrorForThatFile) {
    TempFolder dir;
    const QString picture = dir.write("p.dcm", "DICM");
    const struct {
        const char* name;
        const char* script; // the helper's stand-in, a shell script
        const char* reason;
    } cases[] = {
        {"crashes", "kill -SEGV $$", "crashed"},
        {"exits with a failure", "exit 3", "exit status 3"},
        {"stalls", "exec sleep 60", "took longer"},
        {"answers, then stalls", "printf 'QDA1'; exec sleep 60", "took longer"},
        {"answers garbage", "printf 'hello, world'", "malformed"},
        {"answers nothing", "exit 0", "malformed"},
        {"cuts its answer", "printf 'QDA1\\002\\000\\000\\000'", "malformed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString helper = dir.write(QString("helper-%1.sh").arg(&c - cases),
                                         QByteArray("#!/bin/sh\n") + c.script + "\n");
        QFile::setPermissions(helper, QFile::ReadOwner | QFile::ExeOwner);
        DecodeCall call;
        call.path = picture;
        const QString error = errorOf([&] { decodeInHelper(call, helper, 500); });
        EXPECT_TRUE(error.contains(picture)) << error.toStdString();
        EXPECT_TRUE(error.contains(c.reason)) << error.toStdString();
        // A picture to write (which the stand-in never reads) fails the same way, told as
        // writing, with the reason alone: the caller names the file it writes.
        DecodeCall encode;
        encode.operation = DecodeOperation::Encode;
        encode.path = QStringLiteral("GIF");
        encode.picture = QImage(8, 8, QImage::Format_RGB32);
        encode.picture.fill(Qt::red);
        const QString written = errorOf([&] { decodeInHelper(encode, helper, 500); });
        EXPECT_TRUE(written.contains(c.reason)) << written.toStdString();
        EXPECT_FALSE(written.contains("decod") || written.contains("Cannot read"))
            << written.toStdString();
    }
    DecodeCall call;
    call.path = picture;
    EXPECT_TRUE(errorOf([&] {
                    decodeInHelper(call, dir.file("no-such-helper"), 500);
                }).contains("cannot be started"));
    EXPECT_TRUE(errorOf([&] { decodeInHelper(call, QString(), 500); }).contains("not installed"));
}

// A picture nobody waits for any more (its folder left) does not keep its helper running
// until the time-out: the wait for the answer ends, and the helper is ended with it, once
// the work is no longer wanted, whether the helper has said nothing yet or is half-way
// through its answer.
TEST(DecodeHelperTest, AHelperNoLongerWantedIsEndedAtOnce) {
    TempFolder dir;
    const QString picture = dir.write("p.psd", "8BPS");
    const char* scripts[] = {"exec sleep 60", "printf 'QDA1'; exec sleep 60"};
    for (const char* script : scripts) {
        SCOPED_TRACE(script);
        const QString helper = dir.write(QString("helper-%1.sh").arg(&script - scripts),
                                         QByteArray("#!/bin/sh\n") + script + "\n");
        QFile::setPermissions(helper, QFile::ReadOwner | QFile::ExeOwner);
        DecodeCall call;
        call.path = picture;
        // Wanted while the helper starts; no longer once the wait for its answer has begun.
        int asks = 0;
        const TDecodeWanted wanted([&asks] { return ++asks < 2; });
        const QString error = errorOf([&] { decodeInHelper(call, helper, 10000); });
        EXPECT_TRUE(error.contains("no longer wanted")) << error.toStdString();
    }
}

// Sizes in an answer are checked before anything is allocated; an answer of the wrong kind
// is refused.
TEST(DecodeHelperTest, MalformedAnswersAreRefused) {
    const QByteArray rgb = u32(uint32_t(ReplyPixels::Rgb32));
    const struct {
        const char* name;
        QByteArray bytes;
        DecodeOperation operation;
    } cases[] = {
        {"wrong magic", "QDA2" + u32(1), DecodeOperation::Probe},
        {"unknown kind", header(ReplyKind(9)), DecodeOperation::Load},
        {"a picture for a probe", header(ReplyKind::Image) + rgb + u32(1) + u32(1) + u32(0),
         DecodeOperation::Probe},
        {"a header for a load", header(ReplyKind::Info) + u32(1) + u32(1) + u32(8) + u32(1),
         DecodeOperation::Load},
        {"no width", header(ReplyKind::Image) + rgb + u32(0) + u32(10), DecodeOperation::Load},
        {"negative height", header(ReplyKind::Image) + rgb + u32(10) + u32(0xFFFFFFFF),
         DecodeOperation::Load},
        {"too many pixels", header(ReplyKind::Image) + rgb + u32(100000) + u32(100000),
         DecodeOperation::Load},
        {"more than the helper can hold", // 280 megapixels, 4 bytes each
         header(ReplyKind::Image) + rgb + u32(20000) + u32(14000), DecodeOperation::Load},
        {"unknown pixels", header(ReplyKind::Image) + u32(7) + u32(1) + u32(1) + u32(0),
         DecodeOperation::Thumbnail},
        {"rows missing", header(ReplyKind::Image) + rgb + u32(2) + u32(2) + QByteArray(8, 'x'),
         DecodeOperation::Load},
        {"huge message", header(ReplyKind::Error) + u32(0x7FFFFFFF), DecodeOperation::Load},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString error = errorOf([&] { parse(c.bytes, c.operation); });
        EXPECT_TRUE(error.contains("malformed")) << error.toStdString();
    }
    // The helper's own error arrives as it was written.
    const QString said = QStringLiteral("Cannot read the picture \"x.dcm\": broken ü");
    QByteArray text = said.toUtf8();
    EXPECT_EQ(errorOf([&] {
                  parse(header(ReplyKind::Error) + u32(text.size()) + text, DecodeOperation::Load);
              }),
              said);
}

TEST(DecodeHelperTest, AnswersRoundTrip) {
    QImage rgb(5, 3, QImage::Format_RGB32);
    rgb.fill(QColor(10, 20, 30));
    QImage argb(4, 4, QImage::Format_ARGB32);
    argb.fill(QColor(10, 20, 30, 40));
    QImage grey(7, 2, QImage::Format_Grayscale8);
    grey.fill(99);
    for (const QImage& image : {rgb, argb, grey}) {
        SCOPED_TRACE(image.format());
        DecodeResult result;
        result.image = image;
        const QImage back =
            parse(encode(result, DecodeOperation::Load), DecodeOperation::Load).image;
        EXPECT_EQ(back.format(), image.format());
        EXPECT_EQ(back, image);
    }
    DecodeResult probe;
    probe.info.width = 640;
    probe.info.height = 480;
    probe.info.bitsPerSample = 16;
    probe.info.samplesPerPixel = 1;
    const PictureInfo info =
        parse(encode(probe, DecodeOperation::Probe), DecodeOperation::Probe).info;
    EXPECT_EQ(QSize(info.width, info.height), QSize(640, 480));
    EXPECT_EQ(info.bitsPerPixel(), 16);
}

// A helper that never reads the picture it is to write is ended at the deadline, however
// large the picture: the program never waits on it for ever.
TEST(DecodeHelperTest, HelperThatReadsNothingOfAPictureToWriteIsEnded) {
    TempFolder dir;
    const QString helper = dir.write("helper.sh", "#!/bin/sh\nexec sleep 60\n");
    QFile::setPermissions(helper, QFile::ReadOwner | QFile::ExeOwner);
    DecodeCall call;
    call.operation = DecodeOperation::Encode;
    call.path = QStringLiteral("TGA");
    call.picture = QImage(2000, 1000, QImage::Format_RGB32); // far more than a socket holds
    call.picture.fill(Qt::blue);
    EXPECT_TRUE(errorOf([&] { decodeInHelper(call, helper, 500); }).contains("took longer"));
}

// Each helper gets a scratch folder of its own that nobody else can enter, removed with all
// that is in it once the helper has ended, even when it had to be killed.
TEST(DecodeHelperTest, ScratchFolderIsPrivateAndRemovedEvenWhenTheHelperIsKilled) {
    TempFolder dir;
    const QString report = dir.file("scratch.txt");
    const QString picture = dir.write("p.dcm", "DICM");
    for (const char* end : {"exit 3", "exec sleep 60"}) {
        SCOPED_TRACE(end);
        // The scratch folder is the helper's fifth argument.
        const QString helper =
            dir.write("helper.sh",
                      QByteArray("#!/bin/sh\nprintf '%s %s' \"$5\" \"$(stat -c %a \"$5\")\" > ") +
                          QFile::encodeName(report) +
                          "\nhead -c 100000 /dev/zero > \"$5/cache\"\n" + end + "\n");
        QFile::setPermissions(helper, QFile::ReadOwner | QFile::ExeOwner);
        QFile::remove(report);
        DecodeCall call;
        call.path = picture;
        EXPECT_FALSE(errorOf([&] { decodeInHelper(call, helper, 1000); }).isEmpty());
        QFile file(report);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QStringList said = QString::fromLocal8Bit(file.readAll()).split(u' ');
        ASSERT_EQ(said.size(), 2);
        EXPECT_EQ(said[1], QStringLiteral("700"));
        EXPECT_FALSE(QFileInfo::exists(said[0])) << said[0].toStdString();
    }
}
