#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

// Whether the user is working the window with the keyboard (a key was pressed since the last
// mouse or touch press). Focus rings follow it, so that the focused control stays marked for
// a keyboard user however it got the focus (a click, a closed dialog, an arrow key).
class InputModality : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool keyboard READ keyboard NOTIFY keyboardChanged)
public:
    explicit InputModality(QObject* parent = nullptr);
    static InputModality* create(QQmlEngine* qml, QJSEngine* js);

    bool keyboard() const { return m_keyboard; }

Q_SIGNALS:
    void keyboardChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setKeyboard(bool keyboard);
    bool m_keyboard = false;
};
