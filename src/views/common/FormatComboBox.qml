import QtQuick
import QtQuick.Controls
import Zavro

// The format drop-down of the awaiting and settings screens: group headers that cannot be
// chosen, then the formats, in the theme's colours. `choices` holds {text, value, isHeader}
// lines; the face shows `faceText`; choosing a format emits `chosen` with its name.
ComboBox {
    id: control
    property var choices: []
    property string value
    property string faceText: value

    signal chosen(string name)

    // The catalog names each format (FLAC as the recommended one); the headers are fixed words.
    readonly property var formatKeys: ({
        "FLAC": QT_TRID_NOOP("format_flac"),
        "ALAC": QT_TRID_NOOP("format_alac"),
        "AIFF": QT_TRID_NOOP("format_aif"),
        "WAV": QT_TRID_NOOP("format_wav"),
        "WMA": QT_TRID_NOOP("format_wma"),
        "MP3": QT_TRID_NOOP("format_mp3"),
        "AAC": QT_TRID_NOOP("format_aac")
    })
    function labelOf(line) {
        if (line.isHeader)
            return line.text
        const key = formatKeys[line.value]
        return key ? qsTrId(key) : line.value
    }

    model: choices
    textRole: "text"
    valueRole: "value"
    currentIndex: {
        for (let i = 0; i < choices.length; ++i)
            if (!choices[i].isHeader && choices[i].value === value)
                return i
        return -1
    }
    displayText: faceText
    implicitWidth: 170
    implicitHeight: 40
    focusPolicy: Qt.StrongFocus
    Accessible.name: qsTrId("home_grid_format")
    Accessible.description: displayText
    // A screen reader opens the list with the press action; its lines are then pressed in turn.
    Accessible.onPressAction: popup.open()

    onActivated: index => {
        const line = choices[index]
        if (line && !line.isHeader)
            chosen(line.value)
    }

    contentItem: AppText {
        leftPadding: 12
        rightPadding: 4
        text: control.displayText
        textStyle: "label"
        color: Theme.colors.badge
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }
    indicator: AppIcon {
        x: control.width - width - 10
        y: (control.height - height) / 2
        glyph: control.popup.visible ? "chevron_up" : "chevron_down"
        size: 18
        color: Theme.colors.primaryText
    }
    background: Rectangle {
        radius: 8
        color: Theme.colors.pathArea
        border.width: 1
        border.color: control.hovered || control.popup.visible ? Theme.colors.selectedBorder : Theme.colors.pathBorderArea
        FocusRing {
            shown: control.visualFocus
            baseRadius: 8
        }
    }

    // The delegate and the popup read the drop-down by its id; qmllint of this Qt cannot follow
    // ids into them, the engine can.
    // qmllint disable unqualified
    delegate: ItemDelegate {
        id: line
        required property var modelData
        required property int index
        width: ListView.view ? ListView.view.width : control.width
        height: 40
        enabled: !modelData.isHeader
        highlighted: control.highlightedIndex === index
        Accessible.name: control.labelOf(modelData)
        // A format is chosen by pressing its line; a header is only read.
        Accessible.role: modelData.isHeader ? Accessible.StaticText : Accessible.MenuItem
        Accessible.checkable: !modelData.isHeader
        Accessible.checked: !modelData.isHeader && modelData.value === control.value
        Accessible.onPressAction: if (!modelData.isHeader) clicked()
        contentItem: AppText {
            text: control.labelOf(line.modelData)
            textStyle: line.modelData.isHeader ? "columnHeader" : "title"
            color: line.modelData.isHeader ? Theme.colors.secondaryText
                 : line.modelData.value === control.value ? Theme.colors.badge : Theme.colors.primaryText
            font.weight: line.modelData.isHeader ? Font.Bold : Font.Medium
            leftPadding: line.modelData.isHeader ? 0 : 8
            verticalAlignment: Text.AlignVCenter
        }
        background: Rectangle {
            color: line.highlighted || line.hovered ? Theme.colors.background : "transparent"
        }
    }

    popup: Popup {
        y: control.height + 4
        width: Math.max(control.width, 200)
        implicitHeight: Math.min(contentItem.implicitHeight + topPadding + bottomPadding, 300)
        padding: 4
        contentItem: ListView {
            clip: true
            implicitHeight: contentHeight
            model: control.popup.visible ? control.delegateModel : null
            // Opened at the chosen format with its group's header in view.
            readonly property bool shown: control.popup.opened
            onShownChanged: if (shown) positionViewAtIndex(Math.max(0, control.currentIndex - 1), ListView.Beginning)
            currentIndex: control.highlightedIndex
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AlwaysOn; Accessible.name: qsTrId("home_grid_format") }
        }
        background: Rectangle {
            radius: 8
            color: Theme.colors.albumContent
            border.width: 1
            border.color: Theme.colors.border
        }
    }
    // qmllint enable unqualified
}
