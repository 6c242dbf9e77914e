import QtQuick
import QtQuick.Controls
import Zavro

// A small square button that shows one icon; its accessible name says what it does, to a
// screen reader and, as a tooltip, to the pointer. Disabled, its icon is dimmed.
AbstractButton {
    id: control
    property string iconName
    property int iconSize: 20
    property color iconColor: Theme.colors.primaryText
    property color fill: "transparent"
    property real radius: 6

    focusPolicy: Qt.StrongFocus
    implicitWidth: 36
    implicitHeight: 36
    Accessible.role: Accessible.Button
    Accessible.description: enabled ? "" : qsTrId("a11y_unavailable")
    // What a screen reader's press does: the same as a click.
    Accessible.onPressAction: if (enabled) clicked()
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()

    DelayedToolTip {
        text: control.Accessible.name
        delay: 600
    }

    contentItem: Item {
        opacity: control.enabled ? 1 : 0.35
        AppIcon {
            anchors.centerIn: parent
            glyph: control.iconName
            size: control.iconSize
            color: control.iconColor
        }
    }
    background: Rectangle {
        radius: control.radius
        color: control.hovered && control.fill === Qt.color("transparent") ? Theme.colors.background : control.fill
        FocusRing {
            shown: control.visualFocus
            gap: 1
            baseRadius: control.radius
        }
    }
}
