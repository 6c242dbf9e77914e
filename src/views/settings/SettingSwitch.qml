import QtQuick
import QtQuick.Controls
import Zavro

// The settings page's switch: orange when on, no on/off text. `checked` follows `value`; a
// toggle asks for the change with `changeRequested` and the switch shows whatever the
// controller then holds, so a refused change springs back.
Switch {
    id: control
    property bool value
    signal changeRequested(bool value)

    checked: value
    focusPolicy: Qt.StrongFocus
    padding: 0
    implicitWidth: 44
    implicitHeight: 22
    Accessible.onToggleAction: changeRequested(!value)
    Accessible.onPressAction: changeRequested(!value)
    Keys.onReturnPressed: changeRequested(!value)
    Keys.onEnterPressed: changeRequested(!value)
    onToggled: {
        const wanted = checked
        checked = Qt.binding(() => control.value)
        changeRequested(wanted)
    }

    indicator: Rectangle {
        implicitWidth: 44
        implicitHeight: 22
        radius: 11
        color: control.checked ? "#D17E00" : Theme.colors.switchInactive
        Behavior on color { ColorAnimation { duration: 200 } }
        Rectangle {
            width: 20
            height: 20
            radius: 10
            y: 1
            x: control.checked ? parent.width - width - 1 : 1
            color: "#FFFFFF"
            Behavior on x { NumberAnimation { duration: 200 } }
        }
        FocusRing {
            shown: control.visualFocus
            baseRadius: 11
        }
    }
    contentItem: Item {}
}
