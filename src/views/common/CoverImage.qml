import QtQuick
import Zavro

// An album's cover with rounded corners, or the empty square while it has none or it cannot
// be loaded.
Rectangle {
    id: cover
    property string source
    property int size: 65
    width: size
    height: size
    radius: 10
    color: Theme.colors.pathArea
    border.width: 1
    border.color: Theme.colors.border

    Image {
        anchors.fill: parent
        source: cover.source ? "image://cover/" + cover.source : ""
        sourceSize.width: cover.size * 2
        sourceSize.height: cover.size * 2
        asynchronous: true
        cache: true
        fillMode: Image.PreserveAspectCrop
        visible: status === Image.Ready
    }
}
