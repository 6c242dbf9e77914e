#pragma once

#include <QObject>
#include <QString>

// Receives the links that reach the running program. Before the start-up sequence has taken
// in the pending token, a link only becomes the pending token (the sequence takes it in);
// afterwards it starts an intake at once.
class ZvrListener : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    void onProtocolUrlReceived(const QString& url);
};
