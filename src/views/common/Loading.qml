import QtQuick
import QtQuick.Controls
import Zavro

// The busy view shown while purchases are taken in. Its animation runs only while it is shown:
// a hidden one still asks for frames sixty times a second and keeps a core busy.
Rectangle {
    id: view
    color: Theme.colors.scaffoldBackground
    Accessible.role: Accessible.Animation
    Accessible.name: qsTrId("a11y_loading")

    ElevatedContainer {
        anchors.centerIn: parent
        radius: 8
        padding: 16
        BusyIndicator {
            id: busy
            running: view.visible
            width: 48
            height: 48
            contentItem: Item {
                RotationAnimator on rotation {
                    from: 0
                    to: 360
                    duration: 900
                    loops: Animation.Infinite
                    running: busy.running
                }
                Canvas {
                    anchors.fill: parent
                    onPaint: {
                        const ctx = getContext("2d");
                        ctx.reset();
                        ctx.lineWidth = 4;
                        ctx.lineCap = "round";
                        ctx.strokeStyle = Qt.rgba(1, 0.2, 0.4, 0xDA / 255);
                        ctx.beginPath();
                        ctx.arc(width / 2, height / 2, width / 2 - 3, 0, Math.PI * 1.5);
                        ctx.stroke();
                    }
                }
            }
        }
    }
}
