import QtQuick
import QtQuick.Controls
import Zavro

// A text button of the program: filled (the theme's button colour) or outlined, with an
// optional icon before the label. Enter and Space press it when it has the focus.
Button {
    id: control
    property bool outlined: false
    property string iconName: ""

    focusPolicy: Qt.StrongFocus
    padding: 10
    leftPadding: 20
    rightPadding: 20
    Accessible.name: text

    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()

    contentItem: Row {
        spacing: 8
        AppIcon {
            visible: control.iconName !== ""
            glyph: control.iconName
            size: 20
            color: control.outlined ? Theme.colors.primaryText : Theme.colors.btnIcon
            anchors.verticalCenter: parent.verticalCenter
        }
        AppText {
            text: control.text
            textStyle: control.outlined ? "btnText" : "btnSelectedText"
            anchors.verticalCenter: parent.verticalCenter
        }
    }
    background: Rectangle {
        implicitHeight: 40
        radius: 8
        color: control.outlined ? "transparent" : Theme.colors.btn
        border.width: control.outlined ? 1 : 0
        border.color: Theme.colors.border
        opacity: control.enabled ? (control.down ? 0.8 : 1.0) : 0.4
        FocusRing {
            shown: control.visualFocus
            baseRadius: 8
        }
    }
}
