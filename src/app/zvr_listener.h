#pragma once

#include <QObject>
#include <QString>

// Receives the links that reach the running program. Each joins the queue of links, which the
// start-up sequence takes in while it runs and the start-up service at once afterwards, one
// link after the other in the order they came.
class ZvrListener : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    void onProtocolUrlReceived(const QString& url);
};
