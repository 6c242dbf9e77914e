#pragma once

#include "services/startup/startup_sequence.h"
#include "views/common/base_controller.h"

#include <QCoroTask>

// The splash screen's controller: runs the start-up sequence and reports the ffmpeg
// download's progress while it runs. When the sequence cannot finish, it shows the
// connection error and ends the program with exit code 69.
class SplashController : public BaseController
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    // Bytes of the ffmpeg archive received and announced; both 0 while nothing downloads,
    // total -1 when the size is unknown.
    Q_PROPERTY(double ffmpegReceived READ ffmpegReceived NOTIFY ffmpegProgressChanged)
    Q_PROPERTY(double ffmpegTotal READ ffmpegTotal NOTIFY ffmpegProgressChanged)
public:
    explicit SplashController(QObject* parent = nullptr);

    bool isLoading() const { return m_isLoading; }
    double ffmpegReceived() const { return double(m_received); }
    double ffmpegTotal() const { return double(m_total); }

    // Starts the sequence once; later calls do nothing.
    Q_INVOKABLE void start();

Q_SIGNALS:
    void isLoadingChanged();
    void ffmpegProgressChanged();
    // The sequence is over: ok opens "/home".
    void finished(bool ok);

private:
    QCoro::Task<> run();
    StartupSequence* m_sequence = nullptr;
    bool m_isLoading = false;
    qint64 m_received = 0;
    qint64 m_total = 0;
};
