import QtQuick
import Zavro

// Five dots rising and falling one after another, 50 px high.
Row {
    spacing: 8
    height: 50
    Accessible.role: Accessible.Animation
    Accessible.name: qsTrId("a11y_loading")

    Repeater {
        model: 5
        Item {
            id: slot
            required property int index
            width: 12
            height: 50
            Rectangle {
                id: dot
                width: 12
                height: 12
                radius: 6
                color: "#0070EF"
                SequentialAnimation on y {
                    loops: Animation.Infinite
                    PauseAnimation { duration: slot.index * 120 }
                    NumberAnimation { from: 38; to: 0; duration: 360; easing.type: Easing.OutQuad }
                    NumberAnimation { from: 0; to: 38; duration: 360; easing.type: Easing.InQuad }
                    PauseAnimation { duration: (4 - slot.index) * 120 }
                }
            }
        }
    }
}
