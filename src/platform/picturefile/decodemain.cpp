// quillane-decode: the helper process that decodes one picture of a format whose library
// may abort, run away or exhaust memory on a malformed file, or writes one picture through a
// library whose limits could end the program (see decodeclient.cpp for the program's side).
// It runs under limits on address space, processor time and file size and handles exactly
// one file, so no state of one file's decoder can reach the next.
//
//   quillane-decode probe|load|thumbnail BOX_WIDTH BOX_HEIGHT LANGUAGE SCRATCH PATH
//   quillane-decode encode 0 0 LANGUAGE SCRATCH CODER    (the picture on standard input)
//
// SCRATCH is a private folder for what does not fit into memory ("-": none). The answer goes
// to standard output (see internal.h); nothing else may reach it, so the libraries' own
// chatter on standard output is sent to standard error.

#include "platform/picturefile/formats.h"

#include "platform/i18n.h"
#include "platform/translation.h"

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <new>
#include <sys/resource.h>
#include <unistd.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUILLANE_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define QUILLANE_ADDRESS_SANITIZER 1
#endif

#ifdef QUILLANE_ADDRESS_SANITIZER
// The address space limit cannot apply under AddressSanitizer (its shadow memory alone is
// far larger); its allocator refuses huge requests instead, and the process fails as it
// would on the limit.
extern "C" const char* __asan_default_options() {
    return "max_allocation_size_mb=1024:hard_rss_limit_mb=1536:detect_leaks=0";
}
#endif

using namespace picturefile;
using namespace picturefile::detail;

namespace {

void limitResources(DecodeOperation operation) {
#ifndef QUILLANE_ADDRESS_SANITIZER
    const rlimit memory{rlim_t(HelperAddressSpace), rlim_t(HelperAddressSpace)};
    ::setrlimit(RLIMIT_AS, &memory);
#endif
    // The program kills the helper after its time-out; this holds should it not.
    const rlim_t seconds = rlim_t(helperTimeoutMs(operation) / 1000 + 2);
    const rlimit cpu{seconds, seconds + 1};
    ::setrlimit(RLIMIT_CPU, &cpu);
    // No file it writes (a pixel cache in the scratch folder) grows beyond this.
    const rlimit fileSize{rlim_t(HelperScratchBytes), rlim_t(HelperScratchBytes)};
    ::setrlimit(RLIMIT_FSIZE, &fileSize);
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
}

// The answer's one way out; set once the real standard output is put aside.
int replyFd = -1;

bool writeAll(const void* bytes, size_t count) {
    return moveWhole(
        static_cast<const char*>(bytes), count,
        [](const char* p, size_t n) { return ::write(replyFd, p, n); }, [] { return true; });
}

// The picture that an encode writes, on standard input.
bool readRequest(void* buffer, size_t count) {
    return moveWhole(
        static_cast<char*>(buffer), count, [](char* p, size_t n) { return ::read(0, p, n); },
        [] { return true; });
}

// Qt's own notes (a missing runtime folder and the like) mean nothing for one decode.
void dropQtNotes(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
}

// Only what the program hands over is decoded here: a file that the program reads itself
// gets no answer of substance, as if it were of no known format.
PictureInfo probe(const PictureFile& file, const PictureFormat* format) {
    if (!format || !format->headerReadInHelper())
        return {};
    switch (format->helper) {
    case HelperDecoder::Dicom:
        return probeDicom(file);
    case HelperDecoder::Magick:
        return probeWithMagick(file, format->coder);
    case HelperDecoder::Metafile:
    case HelperDecoder::None:
        break;
    }
    return {};
}

QImage load(const PictureFile& file, const PictureFormat* format) {
    if (format && format->decodedInHelper()) {
        switch (format->helper) {
        case HelperDecoder::Dicom:
            return loadDicom(file);
        case HelperDecoder::Metafile:
            return loadEmf(file);
        case HelperDecoder::Magick:
            return loadWithMagick(file, format->coder);
        case HelperDecoder::None:
            break;
        }
    }
    fail(file.path(), tr_("the file is not a picture in a known format"));
}

// The picture on standard input, written by the coder's writer; only the coders of the
// formats that the program saves through ImageMagick are used.
bool answerEncode(const QByteArray& coder) {
    const auto error = [](const QString& message) { return writeErrorReply(writeAll, message); };
    try {
        if (!saveFormatByCoder(coder.constData()))
            return error(
                tr_("pictures cannot be saved as \"%1\" files").arg(QString::fromLatin1(coder)));
        DecodeResult result;
        const QImage picture =
            readReply(readRequest, DecodeOperation::Load, QString::fromLatin1(coder)).image;
        result.bytes = encodeWithMagick(picture, coder.constData());
        return writeReply(writeAll, result, DecodeOperation::Encode);
    } catch (const PictureError& e) {
        return error(QString::fromStdString(e.what()));
    } catch (const std::bad_alloc&) {
        return error(tr_("not enough memory"));
    } catch (const std::exception& e) {
        return error(QString::fromLocal8Bit(e.what()));
    }
}

bool answer(DecodeOperation operation, const QString& path, QSize box) {
    const auto error = [](const QString& message) { return writeErrorReply(writeAll, message); };
    try {
        const PictureFile file(path);
        const PictureFormat* format = detectFormat(file);
        DecodeResult result;
        if (operation == DecodeOperation::Probe) {
            result.info = probe(file, format);
        } else {
            result.image = load(file, format);
            if (operation == DecodeOperation::Thumbnail && !box.isEmpty() &&
                (result.image.width() > box.width() || result.image.height() > box.height()))
                result.image =
                    result.image.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        }
        return writeReply(writeAll, result, operation);
    } catch (const PictureError& e) {
        return error(QString::fromStdString(e.what()));
    } catch (const std::bad_alloc&) {
        return error(tr_("Cannot read the picture \"%1\": %2").arg(path, tr_("not enough memory")));
    } catch (const std::exception& e) {
        return error(
            tr_("Cannot read the picture \"%1\": %2").arg(path, QString::fromLocal8Bit(e.what())));
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 7)
        return 2;
    const QByteArray op(argv[1]);
    DecodeOperation operation = DecodeOperation::Load;
    if (op == "probe")
        operation = DecodeOperation::Probe;
    else if (op == "thumbnail")
        operation = DecodeOperation::Thumbnail;
    else if (op == "encode")
        operation = DecodeOperation::Encode;
    else if (op != "load")
        return 2;
    limitResources(operation);
    // The answer keeps the real standard output; everything else printed there goes to
    // standard error, where it cannot corrupt the answer.
    replyFd = ::dup(1);
    if (replyFd < 0 || ::dup2(2, 1) < 0)
        return 3;
    qInstallMessageHandler(dropQtNotes);

    const QSize box(QByteArray(argv[2]).toInt(), QByteArray(argv[3]).toInt());
    const QString language = QString::fromUtf8(argv[4]);
    const QByteArray scratch(argv[5]);
    const QString path = QFile::decodeName(argv[6]);

    // Drawing metafiles needs fonts, so a GUI application; the rest a plain one, which
    // starts faster. The format is looked at once here, quietly, only to choose.
    const PictureFormat* format = nullptr;
    if (operation != DecodeOperation::Encode) {
        try {
            format = detectFormat(PictureFile(path));
        } catch (const PictureError&) {
        }
    }
    std::unique_ptr<QCoreApplication> application;
    int appArgc = 1;
    if (format && format->helper == HelperDecoder::Metafile) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        application = std::make_unique<QGuiApplication>(appArgc, argv);
    } else {
        application = std::make_unique<QCoreApplication>(appArgc, argv);
    }
    TTranslator translator;
    translator.UseLanguage(language);
    if (operation == DecodeOperation::Encode || (format && format->helper == HelperDecoder::Magick))
        initialiseMagick(scratch == "-" ? QString() : QFile::decodeName(scratch));

    const bool written =
        operation == DecodeOperation::Encode ? answerEncode(argv[6]) : answer(operation, path, box);
    // No static destructors of the libraries: a file may have left them in any state.
    ::_exit(written ? 0 : 4);
}
