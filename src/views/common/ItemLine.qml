import QtQuick
import QtQuick.Layouts
import Zavro

// One track or goodie line under an album: a divider on top, a number (or an icon) column,
// the title, and what the screen adds at the right. `hovered` tells whether the pointer is
// over the line, for buttons shown only then.
Item {
    id: line
    property string number
    property string iconName
    property string title
    property int numberWidth: 50
    // The gap between the trailing columns; the downloads rows match their album's columns.
    property int trailingSpacing: 8
    readonly property alias hovered: hover.hovered
    default property alias trailing: tail.data

    implicitHeight: 55
    Layout.fillWidth: true

    HoverHandler { id: hover }
    Rectangle {
        anchors.top: parent.top
        width: parent.width
        height: 1
        color: Theme.colors.divider
    }
    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 12
        spacing: 0
        Item {
            Layout.preferredWidth: line.numberWidth
            Layout.fillHeight: true
            AppText {
                visible: line.iconName === ""
                anchors.verticalCenter: parent.verticalCenter
                text: line.number
                textStyle: "subtitle"
            }
            AppIcon {
                visible: line.iconName !== ""
                anchors.verticalCenter: parent.verticalCenter
                glyph: line.iconName
                size: 18
                color: Theme.colors.secondaryText
            }
        }
        AppText {
            id: titleText
            Layout.fillWidth: true
            text: line.title
            textStyle: "title"
            elide: Text.ElideRight
            DelayedToolTip { text: line.title; shown: titleText.truncated }
        }
        RowLayout {
            id: tail
            spacing: line.trailingSpacing
        }
    }
}
