import QtQuick
import Zavro

// The ffmpeg download's progress: percentage and megabytes, or the megabytes alone when the
// size is not known. Hidden while nothing downloads.
Column {
    id: progress
    property double received: 0
    property double total: 0
    readonly property bool known: total > 0
    readonly property real fraction: known ? Math.min(1, received / total) : 0

    function megabytes(bytes) {
        return Number(bytes / 1048576).toLocaleString(Qt.locale(), "f", 1) + " " + qsTrId("unit_mb");
    }

    visible: received > 0 || total > 0
    spacing: 8
    Accessible.role: Accessible.ProgressBar
    Accessible.name: qsTrId("splash_ffmpeg_download")

    AppText {
        anchors.horizontalCenter: parent.horizontalCenter
        text: qsTrId("splash_ffmpeg_download")
        textStyle: "subtitle"
        color: "#939393"
    }
    Rectangle {
        anchors.horizontalCenter: parent.horizontalCenter
        width: 320
        height: 6
        radius: 3
        color: "#E6E6E6"
        visible: progress.known
        Rectangle {
            width: parent.width * progress.fraction
            height: parent.height
            radius: 3
            color: "#0070EF"
        }
    }
    AppText {
        objectName: "ffmpegProgressText"
        anchors.horizontalCenter: parent.horizontalCenter
        text: progress.known
              ? Math.floor(progress.fraction * 100) + " % · " + progress.megabytes(progress.received)
                + " / " + progress.megabytes(progress.total)
              : progress.megabytes(progress.received)
        textStyle: "subtitle"
        color: "#000000"
    }
}
