// The program's side of the helper process quillane-decode: one process per call, started
// with posix_spawn (safe from any thread), answered through a pipe, killed when it takes
// too long. Whatever the helper does (crash, exit with a failure, stall, answer nonsense),
// the caller gets a PictureError for that one file.

#include "platform/picturefile/internal.h"

#include "platform/buildinfo.h"
#include "platform/i18n.h"
#include "platform/translation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace picturefile::detail {

QString decoderProgram() {
    static const QString program = [] {
        char self[PATH_MAX];
        const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
        if (n <= 0)
            return QString();
        const QString programFolder =
            QFileInfo(QFile::decodeName(QByteArray(self, int(n)))).absolutePath();
        // Installed, in the helper folder; in the build folder beside the program, and test
        // programs sit one or two folders below it.
        QStringList candidates{programFolder +
                               QStringLiteral("/" QUILLANE_HELPER_FROM_PROGRAM "/quillane-decode")};
        QString folder = programFolder;
        for (int up = 0; up < 3; ++up, folder += QStringLiteral("/.."))
            candidates << folder + QStringLiteral("/quillane-decode");
        for (const QString& candidate : candidates)
            if (::access(QFile::encodeName(candidate).constData(), X_OK) == 0)
                return QFileInfo(candidate).canonicalFilePath();
        return QString();
    }();
    return program;
}

namespace {

const char* operationName(DecodeOperation operation) {
    switch (operation) {
    case DecodeOperation::Probe:
        return "probe";
    case DecodeOperation::Load:
        return "load";
    case DecodeOperation::Thumbnail:
        return "thumbnail";
    case DecodeOperation::Encode:
        return "encode";
    }
    return "";
}

// A failure of the call: naming the file read, or, for a picture written, the reason alone
// (the writer's caller names the file).
[[noreturn]] void callFailed(DecodeOperation operation, const QString& path,
                             const QString& reason) {
    if (operation == DecodeOperation::Encode)
        throw PictureError(reason.toStdString());
    fail(path, reason);
}

// What went wrong with the helper, told as reading or as writing.
struct HelperTexts {
    const char* notInstalled;
    const char* cannotStart; // %1: the system's reason
    const char* tookLonger;  // %1: seconds
    const char* crashed;     // %1: the signal
    const char* failed;      // %1: the exit status
    const char* malformed;
};
constexpr HelperTexts ReadingTexts{
    N_("the decoder for this format (quillane-decode) is not installed"),
    N_("the decoder for this format cannot be started: %1"),
    N_("decoding took longer than %1 seconds"),
    N_("the decoder crashed on this file (signal %1)"),
    N_("the decoder failed on this file (exit status %1)"),
    N_("the decoder gave a malformed answer"),
};
constexpr HelperTexts WritingTexts{
    N_("the writer for this format (quillane-decode) is not installed"),
    N_("the writer for this format cannot be started: %1"),
    N_("writing took longer than %1 seconds"),
    N_("the writer for this format crashed (signal %1)"),
    N_("the writer for this format failed (exit status %1)"),
    N_("the writer for this format gave a malformed answer"),
};
const HelperTexts& textsFor(DecodeOperation operation) {
    return operation == DecodeOperation::Encode ? WritingTexts : ReadingTexts;
}

using Clock = std::chrono::steady_clock;

// Waits until fd is ready for events or the deadline passes.
enum class Wait { Ready, Expired, Failed };
Wait waitFor(int fd, short events, Clock::time_point deadline) {
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            return Wait::Expired;
        pollfd p{fd, events, 0};
        const int ready = ::poll(&p, 1, int(std::min<int64_t>(left.count() + 1, INT_MAX)));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready != 0)
            return ready > 0 ? Wait::Ready : Wait::Failed;
    }
}

// The helper process from start to end; the destructor makes sure none is left behind, and
// then removes its scratch folder.
class HelperProcess {
public:
    HelperProcess(const DecodeCall& call, const QString& program)
        : operation_(call.operation),
          scratch_(QDir::tempPath() + QStringLiteral("/quillane-decode-XXXXXX")) {
        const QByteArray path = QFile::encodeName(call.path);
        const QByteArray executable = QFile::encodeName(program);
        const QByteArray width = QByteArray::number(call.box.width());
        const QByteArray height = QByteArray::number(call.box.height());
        const QByteArray language = CurrentLanguage().toUtf8();
        // Without a scratch folder (no temporary folder to be had) only what fits into
        // memory is decoded.
        const QByteArray scratch = scratch_.isValid() ? QFile::encodeName(scratch_.path()) : "-";
        const char* argv[] = {executable.constData(), operationName(call.operation),
                              width.constData(),      height.constData(),
                              language.constData(),   scratch.constData(),
                              path.constData(),       nullptr};
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0)
            failToStart(call.path, errno);
        // The picture to write goes to the helper's standard input through a socket, which
        // the program can write to without a SIGPIPE should the helper end early.
        int request[2] = {-1, -1};
        const bool sends = call.operation == DecodeOperation::Encode;
        if (sends && ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, request) != 0) {
            const int error = errno;
            ::close(fds[0]);
            ::close(fds[1]);
            failToStart(call.path, error);
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (sends)
            posix_spawn_file_actions_adddup2(&actions, request[1], 0);
        else
            posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
        const int error = ::posix_spawn(&pid_, executable.constData(), &actions, nullptr,
                                        const_cast<char* const*>(argv), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        output_ = fds[0];
        if (sends) {
            ::close(request[1]);
            input_ = request[0];
        }
        if (error != 0) {
            ::close(output_);
            output_ = -1;
            pid_ = -1;
            failToStart(call.path, error);
        }
    }
    ~HelperProcess() {
        if (input_ >= 0)
            ::close(input_);
        if (output_ >= 0)
            ::close(output_);
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
            }
        }
    }
    HelperProcess(const HelperProcess&) = delete;
    HelperProcess& operator=(const HelperProcess&) = delete;

    // Writes the bytes to the helper's standard input before the deadline; false when the
    // helper stopped reading (it has ended, and its answer tells why) or time is up.
    bool write(const void* buffer, size_t count, Clock::time_point deadline) {
        return transfer(input_, POLLOUT, static_cast<const char*>(buffer), count, deadline,
                        [this](const char* bytes, size_t n) {
                            return ::send(input_, bytes, n, MSG_NOSIGNAL | MSG_DONTWAIT);
                        });
    }
    // Tells the helper that nothing more comes.
    void endInput() {
        if (input_ >= 0)
            ::shutdown(input_, SHUT_WR);
    }

    // Reads exactly count bytes before the deadline; false at the end of the output, on an
    // error, when time is up or when the work is no longer wanted (TDecodeWanted).
    bool read(void* buffer, size_t count, Clock::time_point deadline) {
        return transfer(output_, POLLIN, static_cast<char*>(buffer), count, deadline,
                        [this](char* bytes, size_t n) { return ::read(output_, bytes, n); });
    }

    // Waits for the exit until the deadline (then kills); the wait status, or -1 on time-out.
    int finish(Clock::time_point deadline) {
        ::close(output_);
        output_ = -1;
        auto pause = std::chrono::microseconds(100);
        for (;;) {
            int status = 0;
            const pid_t done = ::waitpid(pid_, &status, WNOHANG);
            if (done == pid_) {
                pid_ = -1;
                return status;
            }
            if (done < 0 && errno != EINTR) {
                pid_ = -1;
                return -1;
            }
            if (Clock::now() >= deadline) {
                timedOut_ = true;
                return -1; // the destructor kills and reaps it
            }
            std::this_thread::sleep_for(pause);
            pause = std::min(pause * 2, std::chrono::microseconds(10'000));
        }
    }

    bool timedOut() const { return timedOut_; }
    bool unwanted() const { return unwanted_; }

private:
    // Moves exactly count bytes through step, each time fd is ready, before the deadline.
    template <typename Byte, typename Step>
    bool transfer(int fd, short events, Byte* bytes, size_t count, Clock::time_point deadline,
                  Step step) {
        // The wait is cut into short slices, so that a read no longer wanted (TDecodeWanted)
        // ends the helper at once rather than at the deadline.
        return moveWhole(bytes, count, step, [&] {
            for (;;) {
                if (!TDecodeWanted::Still()) {
                    unwanted_ = true;
                    return false;
                }
                switch (waitFor(fd, events, std::min(deadline, Clock::now() + WantedPoll))) {
                case Wait::Ready:
                    return true;
                case Wait::Failed:
                    return false;
                case Wait::Expired:
                    if (Clock::now() >= deadline) {
                        timedOut_ = true;
                        return false;
                    }
                }
            }
        });
    }

    [[noreturn]] void failToStart(const QString& path, int error) const {
        callFailed(operation_, path,
                   tr_(textsFor(operation_).cannotStart)
                       .arg(QString::fromLocal8Bit(std::strerror(error))));
    }

    // How often a wait for the helper asks whether its work is still wanted.
    static constexpr std::chrono::milliseconds WantedPoll{20};

    DecodeOperation operation_;
    // Made with mode 0700, so nobody else can place anything in it; destroyed (with all that
    // the helper left in it, even when killed) after the members below.
    QTemporaryDir scratch_;
    pid_t pid_ = -1;
    int output_ = -1;
    int input_ = -1;
    bool timedOut_ = false;
    bool unwanted_ = false;
};

} // namespace

int helperTimeoutMs(DecodeOperation operation) {
    return operation == DecodeOperation::Encode ? EncodeTimeoutMs : DecodeTimeoutMs;
}

DecodeResult decodeInHelper(const DecodeCall& call, const QString& program, int timeoutMs) {
    const HelperTexts& texts = textsFor(call.operation);
    const auto failed = [&](const QString& reason) {
        callFailed(call.operation, call.path, reason);
    };
    if (program.isEmpty())
        failed(tr_(texts.notInstalled));
    if (timeoutMs < 0)
        timeoutMs = helperTimeoutMs(call.operation);
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    HelperProcess helper(call, program);
    if (call.operation == DecodeOperation::Encode) {
        DecodeResult request;
        request.image = call.picture;
        // A helper that stops reading has ended or failed: its answer or its end says why.
        writeReply(
            [&](const void* bytes, size_t count) { return helper.write(bytes, count, deadline); },
            request, DecodeOperation::Load);
        helper.endInput();
    }
    std::optional<DecodeResult> result;
    QString replyError;
    try {
        if (!helper.timedOut())
            result = readReply(
                [&](void* buffer, size_t count) { return helper.read(buffer, count, deadline); },
                call.operation, call.path);
    } catch (const PictureError& e) {
        replyError = QString::fromStdString(e.what());
    }
    // The helper is killed on the way out.
    if (helper.unwanted())
        fail(call.path, noLongerWanted());
    const int status = helper.timedOut() ? -1 : helper.finish(deadline);
    // How the process ended says more than a reply it left unfinished.
    if (helper.timedOut())
        failed(tr_(texts.tookLonger).arg(timeoutMs / 1000.0, 0, 'g', 3));
    if (status != -1 && WIFSIGNALED(status))
        failed(tr_(texts.crashed).arg(WTERMSIG(status)));
    if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        failed(tr_(texts.failed).arg(status == -1 ? -1 : WEXITSTATUS(status)));
    if (!result)
        throw PictureError(replyError.toStdString());
    return *result;
}

QByteArray encodeInHelper(const QImage& picture, const char* coder) {
    DecodeCall call;
    call.operation = DecodeOperation::Encode;
    call.path = QString::fromLatin1(coder);
    call.picture = picture;
    return decodeInHelper(call).bytes;
}

// --- The answer's encoding, shared by both sides ---

namespace {

constexpr char ReplyMagic[4] = {'Q', 'D', 'A', '1'};

bool put(const ReplyWriter& write, uint32_t value) {
    return write(&value, sizeof value);
}

int bytesPerPixel(ReplyPixels pixels) {
    return pixels == ReplyPixels::Grey8 ? 1 : 4;
}

QImage::Format imageFormat(ReplyPixels pixels) {
    switch (pixels) {
    case ReplyPixels::Grey8:
        return QImage::Format_Grayscale8;
    case ReplyPixels::Rgb32:
        return QImage::Format_RGB32;
    case ReplyPixels::Argb32:
        return QImage::Format_ARGB32;
    }
    return QImage::Format_Invalid;
}

} // namespace

bool writeReply(const ReplyWriter& write, const DecodeResult& result, DecodeOperation operation) {
    if (!write(ReplyMagic, sizeof ReplyMagic))
        return false;
    if (operation == DecodeOperation::Encode)
        return put(write, uint32_t(ReplyKind::Bytes)) &&
               put(write, uint32_t(result.bytes.size())) &&
               write(result.bytes.constData(), size_t(result.bytes.size()));
    if (operation == DecodeOperation::Probe) {
        bool ok = put(write, uint32_t(ReplyKind::Info));
        for (const int v : {result.info.width, result.info.height, result.info.bitsPerSample,
                            result.info.samplesPerPixel})
            ok = ok && put(write, uint32_t(v));
        return ok;
    }
    ReplyPixels pixels = ReplyPixels::Rgb32;
    if (result.image.format() == QImage::Format_Grayscale8)
        pixels = ReplyPixels::Grey8;
    else if (result.image.hasAlphaChannel())
        pixels = ReplyPixels::Argb32;
    const QImage image = result.image.convertToFormat(imageFormat(pixels));
    if (!put(write, uint32_t(ReplyKind::Image)) || !put(write, uint32_t(pixels)) ||
        !put(write, uint32_t(image.width())) || !put(write, uint32_t(image.height())))
        return false;
    const size_t row = size_t(image.width()) * size_t(bytesPerPixel(pixels));
    for (int y = 0; y < image.height(); ++y)
        if (!write(image.constScanLine(y), row))
            return false;
    return true;
}

bool writeErrorReply(const ReplyWriter& write, const QString& message) {
    const QByteArray text = message.toUtf8().left(MaxReplyMessage);
    return write(ReplyMagic, sizeof ReplyMagic) && put(write, uint32_t(ReplyKind::Error)) &&
           put(write, uint32_t(text.size())) && write(text.constData(), size_t(text.size()));
}

DecodeResult readReply(const std::function<bool(void*, size_t)>& read, DecodeOperation operation,
                       const QString& path) {
    const auto malformed = [&] { callFailed(operation, path, tr_(textsFor(operation).malformed)); };
    const auto next = [&] {
        uint32_t value = 0;
        if (!read(&value, sizeof value))
            malformed();
        return value;
    };
    char magic[sizeof ReplyMagic];
    if (!read(magic, sizeof magic) || std::memcmp(magic, ReplyMagic, sizeof magic) != 0)
        malformed();
    const auto kind = ReplyKind(next());
    DecodeResult result;
    if (kind == ReplyKind::Error) {
        const uint32_t length = next();
        if (length > MaxReplyMessage)
            malformed();
        QByteArray text(qsizetype(length), Qt::Uninitialized);
        if (!read(text.data(), length))
            malformed();
        throw PictureError(QString::fromUtf8(text).toStdString());
    }
    if (kind == ReplyKind::Info && operation == DecodeOperation::Probe) {
        int values[4];
        for (int& v : values)
            v = int(next());
        result.info.width = values[0];
        result.info.height = values[1];
        result.info.bitsPerSample = values[2];
        result.info.samplesPerPixel = values[3];
        return result;
    }
    if (kind == ReplyKind::Bytes && operation == DecodeOperation::Encode) {
        const uint32_t length = next();
        if (length > HelperAddressSpace)
            malformed();
        result.bytes = QByteArray(qsizetype(length), Qt::Uninitialized);
        if (!read(result.bytes.data(), length))
            malformed();
        return result;
    }
    if (kind != ReplyKind::Image || operation == DecodeOperation::Probe ||
        operation == DecodeOperation::Encode)
        malformed();
    const auto pixels = ReplyPixels(next());
    const int64_t width = next(), height = next();
    if (imageFormat(pixels) == QImage::Format_Invalid || width <= 0 || height <= 0 ||
        width > MaxPicturePixels || height > MaxPicturePixels ||
        width * height > MaxPicturePixels ||
        width * height * bytesPerPixel(pixels) > HelperAddressSpace)
        malformed();
    QImage image(int(width), int(height), imageFormat(pixels));
    if (image.isNull())
        fail(path, tr_("not enough memory"));
    const size_t row = size_t(width) * size_t(bytesPerPixel(pixels));
    for (int y = 0; y < image.height(); ++y)
        if (!read(image.scanLine(y), row))
            malformed();
    result.image = image;
    return result;
}

} // namespace picturefile::detail
