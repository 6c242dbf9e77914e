import QtQuick
import QtQuick.Controls
import Zavro

// A button of the menu bar: an icon in a 44 × 44 rounded square, drawn with its colours
// swapped while its page is selected.
AbstractButton {
    id: control
    property string iconName
    property bool selected: false
    property int count: 0

    implicitWidth: 44
    implicitHeight: 44
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.PageTab
    Accessible.checked: selected
    // What a screen reader's press does: the same as a click.
    Accessible.onPressAction: if (enabled) clicked()
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()

    DelayedToolTip {
        text: control.Accessible.name
        delay: 600
    }

    contentItem: Item {
        AppIcon {
            anchors.centerIn: parent
            glyph: control.iconName
            size: 24
            color: control.selected ? Theme.colors.btnSelectedIcon : Theme.colors.primaryText
        }
    }
    background: Rectangle {
        radius: 10
        color: control.selected ? Theme.colors.btnSelected
                                : (control.hovered ? Theme.colors.background : "transparent")
        border.width: control.selected ? 0 : 1
        border.color: Theme.colors.border
        FocusRing {
            shown: control.visualFocus
            baseRadius: 10
        }
        CounterBubble {
            anchors.horizontalCenter: parent.right
            anchors.verticalCenter: parent.bottom
            count: control.count
        }
    }
}
