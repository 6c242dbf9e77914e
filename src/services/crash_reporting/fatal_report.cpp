/*
 * Carries a crash from the dying process to the next start through a small text file. The target
 * path and the breadcrumbs are copied into static buffers ahead of time, so a signal handler has
 * only to open, write and close. Fatal signals and uncaught exceptions enter separately but share
 * the tail of the report and one flag that lets the first of them write it. The reading half
 * parses the same line format, so a changed key must change on both sides.
 */
#include "services/crash_reporting/fatal_report.h"

#include "base/errors.h"
#include "services/crash_reporting/secret_scrubber.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <atomic>
#include <csignal>
#include <cstring>
#include <exception>
#include <nlohmann/json.hpp>
#include <typeinfo>

#ifdef Q_OS_WIN
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#else
#include <execinfo.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>
#endif
#ifdef __GNUG__
#include <cxxabi.h>
#endif

namespace {

constexpr const char* kMagic = "zavro-crash-report 1\n";
constexpr size_t kCrumbCapacity = 60 * 1024;

char g_reportPath[4096];
// Two slots: the handler reads the one published last while the main thread fills the other.
char g_crumbs[2][kCrumbCapacity];
size_t g_crumbLength[2];
std::atomic<int> g_crumbSlot{-1};
// Claimed with exchange(true): opening the file a second time would truncate the report that the
// first handler wrote.
std::atomic<bool> g_reportWritten{false};
std::terminate_handler g_previousTerminate = nullptr;
bool g_installed = false;

int openReportFile()
{
#ifdef Q_OS_WIN
    // Binary mode keeps "\n" as it is; with "\r\n" the reader would not recognise the first line.
    return _open(g_reportPath, _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY, _S_IREAD | _S_IWRITE);
#else
    return ::open(g_reportPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
#endif
}

void closeReportFile(int fd)
{
#ifdef Q_OS_WIN
    _close(fd);
#else
    ::close(fd);
#endif
}

// One call may take only part of the data, so the loop goes on from where it stopped. An error
// other than EINTR ends it silently and leaves the report short.
void writeRaw(int fd, const char* data, size_t size)
{
    while (size > 0) {
#ifdef Q_OS_WIN
        const int written = _write(fd, data, static_cast<unsigned>(size));
#else
        const ssize_t written = ::write(fd, data, size);
        if (written < 0 && errno == EINTR)
            continue;
#endif
        if (written <= 0)
            return;
        data += written;
        size -= static_cast<size_t>(written);
    }
}

void writeText(int fd, const char* text)
{
    writeRaw(fd, text, std::strlen(text));
}

// Collects the digits from last to first and then reverses them, without allocating: -15 is
// gathered as "51-" and written as "-15".
void writeNumber(int fd, long long value)
{
    char digits[24];
    int n = 0;
    const bool negative = value < 0;
    // Negated as unsigned, because the magnitude of the smallest long long does not fit in a long
    // long.
    unsigned long long v = negative ? 0ULL - static_cast<unsigned long long>(value) : value;
    do {
        digits[n++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v > 0);
    if (negative)
        digits[n++] = '-';
    char out[24];
    for (int i = 0; i < n; ++i)
        out[i] = digits[n - 1 - i];
    writeRaw(fd, out, static_cast<size_t>(n));
}

long long nowMillis()
{
#ifdef Q_OS_WIN
    return QDateTime::currentMSecsSinceEpoch();
#else
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts); // async-signal-safe, unlike the Qt clock
    return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
#endif
}

// The stack comes last because the reader takes each non-empty line after "stack:" as a frame.
void writeTail(int fd)
{
    writeText(fd, "time: ");
    writeNumber(fd, nowMillis());
    writeText(fd, "\nbreadcrumbs: ");
    const int slot = g_crumbSlot.load();
    if (slot >= 0)
        writeRaw(fd, g_crumbs[slot], g_crumbLength[slot]);
    else
        writeText(fd, "[]");
    writeText(fd, "\nstack:\n");
#ifndef Q_OS_WIN
    void* frames[64];
    const int count = backtrace(frames, 64);
    // Writes straight to the descriptor; backtrace_symbols() would call malloc(), which may hang
    // if the crash happened inside it.
    backtrace_symbols_fd(frames, count, fd);
#endif
}

void onFatalSignal(int signal)
{
    if (!g_reportWritten.exchange(true)) {
        const int fd = openReportFile();
        if (fd >= 0) {
            writeText(fd, kMagic);
            writeText(fd, "kind: signal\nsignal: ");
            writeNumber(fd, signal);
            writeText(fd, "\n");
            writeTail(fd);
            closeReportFile(fd);
        }
    }
    // Let the default action end the process, so that its exit status still tells the signal.
    std::signal(signal, SIG_DFL);
    // With sigaction() the signal is blocked while its handler runs, so the raised one is
    // delivered when the handler returns.
    std::raise(signal);
}

#ifndef Q_OS_WIN
void onFatalSignalAction(int signal, siginfo_t*, void*)
{
    onFatalSignal(signal);
}
#endif

QString demangled(const char* name)
{
#ifdef __GNUG__
    int status = 0;
    char* readable = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    if (status == 0 && readable) {
        QString result = QString::fromUtf8(readable);
        std::free(readable);
        return result;
    }
#endif
    return QString::fromUtf8(name);
}

// Quoting as JSON turns a line break in the text into the two characters \n, so the value stays on
// its one line of the report.
std::string jsonText(const QString& text)
{
    return nlohmann::json(text.toStdString()).dump();
}

[[noreturn]] void onTerminate()
{
    if (!g_reportWritten.exchange(true)) {
        QString type = QStringLiteral("std::terminate");
        QString value = QStringLiteral("terminate called without an active exception");
        if (const std::exception_ptr current = std::current_exception()) {
            try {
                std::rethrow_exception(current);
            } catch (const ZavroError& e) {
                type = e.typeName();
                value = e.message();
            } catch (const std::exception& e) {
                type = demangled(typeid(e).name());
                value = QString::fromUtf8(e.what());
            } catch (...) {
#ifdef __GNUG__
                // There is no object to ask here, only the runtime's type record: `throw 42` is
                // reported as type "int" with an empty value.
                const std::type_info* t = abi::__cxa_current_exception_type();
                type = t ? demangled(t->name()) : QStringLiteral("unknown exception");
#else
                type = QStringLiteral("unknown exception");
#endif
                value.clear();
            }
        }
        const int fd = openReportFile();
        if (fd >= 0) {
            writeText(fd, kMagic);
            writeText(fd, "kind: exception\ntype: ");
            writeText(fd, jsonText(type).c_str());
            writeText(fd, "\nvalue: ");
            // Scrubbed before it reaches the disk, by the built-in rules alone, as no list of
            // secrets is passed.
            writeText(fd, jsonText(scrubSecrets(value)).c_str());
            writeText(fd, "\n");
            writeTail(fd);
            closeReportFile(fd);
        }
    }
    // Both end in abort(), whose SIGABRT finds the report written and does not write another.
    if (g_previousTerminate && g_previousTerminate != onTerminate)
        g_previousTerminate();
    std::abort();
}

const int kFatalSignals[] = {
    SIGSEGV, SIGILL, SIGFPE, SIGABRT,
#ifndef Q_OS_WIN
    SIGBUS,
#endif
};

void installSignalHandlers()
{
#ifdef Q_OS_WIN
    for (int s : kFatalSignals)
        std::signal(s, onFatalSignal);
#else
    // Its own stack, so that a stack overflow can still be reported.
    static char alternateStack[64 * 1024];
    stack_t stack{};
    stack.ss_sp = alternateStack;
    stack.ss_size = sizeof alternateStack;
    sigaltstack(&stack, nullptr);
    // backtrace() loads its unwinder on first use, which must not happen inside the handler.
    void* warmUp[1];
    backtrace(warmUp, 1);
    struct sigaction action
    {
    };
    action.sa_sigaction = onFatalSignalAction;
    // SA_ONSTACK makes the handler use the stack set above. SA_RESETHAND restores the default
    // action on entry, so the same fault inside the handler ends the process instead of entering
    // it again.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (int s : kFatalSignals)
        sigaction(s, &action, nullptr);
#endif
}

} // namespace

void installFatalHandlers(const QString& folder)
{
    const QString path = QDir(folder).filePath(QStringLiteral("crash-%1-%2.report")
                                                   .arg(QDateTime::currentMSecsSinceEpoch())
                                                   .arg(QCoreApplication::applicationPid()));
    const QByteArray native = QFile::encodeName(QDir::toNativeSeparators(path));
    const size_t length = std::min(static_cast<size_t>(native.size()), sizeof g_reportPath - 1);
    std::memcpy(g_reportPath, native.constData(), length);
    g_reportPath[length] = '\0';
    // A repeated call only changes the path. Installing again would get onTerminate back from
    // set_terminate() and lose the handler that was there before.
    if (g_installed)
        return;
    g_installed = true;
    g_previousTerminate = std::set_terminate(onTerminate);
    installSignalHandlers();
}

void setFatalReportBreadcrumbs(const QByteArray& jsonArray)
{
    if (jsonArray.size() > static_cast<qsizetype>(kCrumbCapacity))
        return; // the caller trims; an oversized list keeps the previous one
    // Takes the slot not in use: -1 (nothing published yet) gives 0, then 0 gives 1 and 1 gives 0.
    const int next = g_crumbSlot.load() == 0 ? 1 : 0;
    std::memcpy(g_crumbs[next], jsonArray.constData(), static_cast<size_t>(jsonArray.size()));
    g_crumbLength[next] = static_cast<size_t>(jsonArray.size());
    // Published last, once text and length are complete: a signal arriving before this line still
    // finds the previous list whole.
    g_crumbSlot.store(next);
}

QStringList pendingFatalReports(const QString& folder)
{
    QDir dir(folder);
    // Sorting by name is sorting by time, because the name begins with the milliseconds and these
    // have the same number of digits.
    QStringList files = dir.entryList({QStringLiteral("crash-*.report")}, QDir::Files, QDir::Name);
    QStringList paths;
    for (const QString& f : files)
        paths << dir.filePath(f);
    return paths;
}

std::optional<FatalReport> readFatalReport(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray content = file.read(4 * 1024 * 1024);
    if (!content.startsWith(kMagic))
        return std::nullopt;
    FatalReport report;
    const QList<QByteArray> lines = content.mid(static_cast<qsizetype>(std::strlen(kMagic))).split('\n');
    bool inStack = false;
    auto jsonString = [](const QByteArray& raw) {
        // Parsed without exceptions: damaged text gives a discarded value, which is not a string
        // and so becomes an empty text.
        const auto j = nlohmann::json::parse(raw.constData(), raw.constData() + raw.size(), nullptr, false);
        return j.is_string() ? QString::fromStdString(j.get<std::string>()) : QString();
    };
    for (const QByteArray& line : lines) {
        if (inStack) {
            if (!line.isEmpty())
                report.stack << QString::fromUtf8(line);
            continue;
        }
        // Splits at the first ": " only, so the value may contain more of them: `value: "a: b"`
        // gives the key `value` and the rest intact.
        const qsizetype colon = line.indexOf(": ");
        const QByteArray key = colon < 0 ? line : line.left(colon);
        const QByteArray value = colon < 0 ? QByteArray() : line.mid(colon + 2);
        if (line == "stack:")
            inStack = true;
        else if (key == "kind")
            report.kind = QString::fromUtf8(value);
        else if (key == "signal")
            report.signal = value.toInt();
        else if (key == "type")
            report.type = jsonString(value);
        else if (key == "value")
            report.value = jsonString(value);
        else if (key == "time")
            report.timeMillis = value.toLongLong();
        else if (key == "breadcrumbs")
            report.breadcrumbs = value;
    }
    // The kind is the one field required. A report cut off after its signal line is still
    // accepted, with time 0 and no breadcrumbs or stack.
    if (report.kind != QLatin1String("signal") && report.kind != QLatin1String("exception"))
        return std::nullopt;
    return report;
}
