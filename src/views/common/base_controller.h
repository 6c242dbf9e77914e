#pragma once

#include <QObject>

// The base of every screen controller. Controllers live as long as their route and keep no
// state that must outlive it.
class BaseController : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
};
