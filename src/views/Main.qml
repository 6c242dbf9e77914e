import QtQuick
import QtQuick.Controls
import Zavro

// The application window: frameless, at least 1200 × 800, resizable by its edges; the splash
// route first, then home.
ApplicationWindow {
    id: window
    objectName: "mainWindow"
    title: qsTrId("branding_title")
    width: 1200
    height: 800
    minimumWidth: 1200
    minimumHeight: 800
    flags: Qt.Window | Qt.FramelessWindowHint
    color: Theme.colors.scaffoldBackground
    font.family: Theme.silka
    font.pixelSize: 14

    // Controls nobody styled by hand follow the theme too.
    palette.window: Theme.colors.scaffoldBackground
    palette.windowText: Theme.colors.primaryText
    palette.base: Theme.colors.txtBoxBg
    palette.alternateBase: Theme.colors.background
    palette.text: Theme.colors.txtBoxFg
    palette.button: Theme.colors.background
    palette.buttonText: Theme.colors.primaryText
    palette.highlight: Theme.colors.btnSelected
    palette.highlightedText: Theme.colors.btnSelectedIcon
    palette.placeholderText: Theme.colors.secondaryText
    palette.mid: Theme.colors.border
    palette.toolTipBase: Theme.colors.background
    palette.toolTipText: Theme.colors.primaryText

    StackView {
        id: routes
        objectName: "routes"
        anchors.fill: parent
        initialItem: splashPage
        replaceEnter: Transition {
            NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 250 }
        }
        replaceExit: Transition {
            NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 250 }
        }
    }

    Component {
        id: splashPage
        Splash {
            onFinished: ok => {
                if (ok)
                    routes.replace(homePage);
            }
        }
    }
    Component {
        id: homePage
        Home {}
    }

    ResizeHandles {
        anchors.fill: parent
    }

    DialogHost {
        anchors.fill: parent
    }

    Toast {
        id: toast
        objectName: "toast"
    }
    Connections {
        target: DialogService
        function onNotify(title, text) { toast.show(title, text) }
    }
}
