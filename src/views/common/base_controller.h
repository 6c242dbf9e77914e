#pragma once

#include "views/common/view_services.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

// The base of every screen controller. Controllers are made by their screen's QML, live as
// long as it and keep no state that must outlive it.
class BaseController : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS
public:
    using QObject::QObject;

protected:
    static ViewServices& services() { return viewServices(); }
};
