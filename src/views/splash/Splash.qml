import QtQuick
import Zavro

// The page of the start-up sequence. White in both themes, so its texts keep the light
// table's colours whatever the theme.
Rectangle {
    id: page
    objectName: "splash"
    signal finished(bool ok)

    color: "white"
    Component.onCompleted: controller.start()

    SplashController {
        id: controller
        onFinished: ok => page.finished(ok)
    }

    // Free space above the texts and below them shared 2 to 1; the logo sits at the foot with
    // 50 px above and below it.
    Item {
        anchors.fill: parent
        visible: controller.isLoading

        Column {
            id: content
            width: parent.width
            y: Math.max(0, (parent.height - logo.height - 100 - height) * 2 / 3)
            WaveDots {
                anchors.horizontalCenter: parent.horizontalCenter
            }
            Item { width: 1; height: 50 }
            AppText {
                anchors.horizontalCenter: parent.horizontalCenter
                text: qsTrId("splash_label")
                textStyle: "title"
                color: "#000000"
            }
            Item { width: 1; height: 20 }
            AppText {
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(implicitWidth, page.width - 80)
                text: Phrases.keep(qsTrId("splash_desc"))
                textStyle: "subtitle"
                color: "#939393"
                wrapMode: Text.WordWrap
                horizontalAlignment: Text.AlignHCenter
            }
            Item { width: 1; height: 50 }
            // The ffmpeg download of a first start can take minutes: show that it moves.
            FFMpegProgress {
                anchors.horizontalCenter: parent.horizontalCenter
                received: controller.ffmpegReceived
                total: controller.ffmpegTotal
            }
        }
        Image {
            id: logo
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 50
            height: 65
            width: 65 * 124 / 60
            source: Theme.image("logo_black")
            sourceSize.width: width * 2
            sourceSize.height: height * 2
            fillMode: Image.PreserveAspectFit
            Accessible.role: Accessible.Graphic
            Accessible.name: qsTrId("branding_title")
        }
    }
}
