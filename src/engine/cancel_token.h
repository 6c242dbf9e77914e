#pragma once

#include <QObject>
#include <QString>

// The cancellation handle of one run of a task: every request of the run is aborted when it is
// cancelled. The reason tells the run why it was stopped, so that a run keeps its own verdict
// even when the task's flags change again (a pause followed at once by a resume).
class CancelToken : public QObject
{
    Q_OBJECT
public:
    static inline const QString canceledReason = QStringLiteral("Canceled");
    static inline const QString pausedReason = QStringLiteral("Paused");

    bool isCanceled() const { return m_canceled; }
    const QString& reason() const { return m_reason; }
    // Only the first call counts.
    void cancel(const QString& reason);

Q_SIGNALS:
    void canceled();

private:
    bool m_canceled = false;
    QString m_reason;
};
