import QtQuick
import QtQuick.Controls
import Zavro

// The whole of a cut text, shown when the pointer has rested on it for a second.
Item {
    id: tip
    property string text
    property bool shown: true
    property int delay: 1000
    anchors.fill: parent

    HoverHandler { id: hover }
    ToolTip {
        visible: tip.shown && hover.hovered && tip.text !== ""
        delay: tip.delay
        text: tip.text
        contentItem: AppText { text: tip.text; textStyle: "title"; wrapMode: Text.Wrap }
        background: Rectangle {
            radius: 6
            color: Theme.colors.albumContent
            border.width: 1
            border.color: Theme.colors.border
        }
    }
}
