#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>
#include <memory>

// One running program per data folder. The first start listens on a local socket named after
// the data folder's canonical path; a later start hands its link over and ends.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    explicit SingleInstance(const QString& dataFolder, QObject* parent = nullptr);

    // Gives true when another instance took `link` (empty: only told to come forward).
    bool handOver(const QString& link, int timeoutMs = 2000);
    // Starts listening; false when the name cannot be taken.
    bool listen();
    QString serverName() const { return m_name; }

Q_SIGNALS:
    void linkReceived(const QString& link);
    void activationRequested();

private:
    void onConnection();
    QString m_name;
    QLocalServer m_server;
};
