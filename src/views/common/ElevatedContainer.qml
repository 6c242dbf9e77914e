import QtQuick
import Zavro

// A panel in the background colour with rounded corners and one soft shadow beneath.
Item {
    id: root
    default property alias content: panel.data
    property real radius: 8
    property real padding: 16

    implicitWidth: panel.childrenRect.width + 2 * padding
    implicitHeight: panel.childrenRect.height + 2 * padding

    // The shadow: grey at half opacity, spread 3, offset 3 down, softened by three rings.
    component ShadowRing: Rectangle {
        property int ring
        color: "#808080"
        opacity: 0.5 / (ring + 2)
    }
    ShadowRing { ring: 0; x: -3; y: 0; width: root.width + 6; height: root.height + 6; radius: root.radius + 3 }
    ShadowRing { ring: 1; x: -5; y: -2; width: root.width + 10; height: root.height + 10; radius: root.radius + 5 }
    ShadowRing { ring: 2; x: -7; y: -4; width: root.width + 14; height: root.height + 14; radius: root.radius + 7 }
    Rectangle {
        anchors.fill: parent
        radius: root.radius
        color: Theme.colors.background
    }
    Item {
        id: panel
        anchors.fill: parent
        anchors.margins: root.padding
    }
}
