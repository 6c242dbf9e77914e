#pragma once

#include "base/logging/logger.h"

#include <QCoroTask>
#include <QEventLoop>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <exception>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

// Runs a task to its end on a local event loop. An exception of the task is rethrown here
// (QCoro's own waitFor never returns if the task throws). Gives up after `timeoutMs`.
template <typename T> T awaitTask(QCoro::Task<T> task, int timeoutMs = 30000)
{
    std::exception_ptr error;
    std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> result;
    bool done = false;
    QEventLoop loop;
    auto runner = [](QCoro::Task<T> t, std::exception_ptr* err, decltype(result)* out, bool* finished,
                     QEventLoop* l) -> QCoro::Task<> {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await std::move(t);
                out->emplace(true);
            } else {
                out->emplace(co_await std::move(t));
            }
        } catch (...) {
            *err = std::current_exception();
        }
        *finished = true;
        l->quit();
    };
    auto running = runner(std::move(task), &error, &result, &done, &loop);
    if (!done) {
        QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
        loop.exec();
    }
    if (error)
        std::rethrow_exception(error);
    if (!done)
        throw std::runtime_error("awaitTask: timed out");
    if constexpr (!std::is_void_v<T>)
        return std::move(*result);
}

// Collects every log record while it lives.
class LogCapture : public LogSink
{
public:
    static std::shared_ptr<LogCapture> attach();
    ~LogCapture() override = default;
    void publish(const LogRecord& record) override { records.push_back(record); }
    int count(const QString& message, std::optional<LogLevel> level = std::nullopt) const;
    bool contains(const QString& fragment) const;
    std::vector<LogRecord> records;
};

// A loopback port the system handed out and that nothing listens on any more.
quint16 unusedLocalPort();

// A file's whole content, or an empty array.
QByteArray readFileBytes(const QString& path);
bool writeFileBytes(const QString& path, const QByteArray& bytes);
// `size` bytes that look like a compressed file, the same for the same seed.
QByteArray randomBytes(int size, quint32 seed);

// The keys of a JSON object in their stored order.
QStringList keysOf(const nlohmann::ordered_json& map);

// A small tmpfs of its own, for what a full disk does: invalid where this process may not mount
// one (mounting needs root). Unmounted when it goes.
class SmallDisk
{
public:
    explicit SmallDisk(int kilobytes);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    bool isValid() const { return m_mounted; }
    QString path() const { return m_path; }
    // Takes every free byte with a file of its own; freeSpace() removes it.
    bool fill();
    void freeSpace();

private:
    QString m_path;
    bool m_mounted = false;
};
