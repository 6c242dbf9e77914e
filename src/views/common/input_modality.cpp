#include "views/common/input_modality.h"

#include <QCoreApplication>
#include <QEvent>
#include <QQmlEngine>

InputModality::InputModality(QObject* parent) : QObject(parent)
{
    if (auto* app = QCoreApplication::instance())
        app->installEventFilter(this);
}

InputModality* InputModality::create(QQmlEngine* qml, QJSEngine*)
{
    // One per engine, owned by it: the window's engine lives as long as the rings it marks.
    return new InputModality(qml);
}

bool InputModality::eventFilter(QObject*, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
        setKeyboard(true);
        break;
    case QEvent::MouseButtonPress:
    case QEvent::TouchBegin:
        setKeyboard(false);
        break;
    default:
        break;
    }
    return false;
}

void InputModality::setKeyboard(bool keyboard)
{
    if (keyboard == m_keyboard)
        return;
    m_keyboard = keyboard;
    Q_EMIT keyboardChanged();
}
