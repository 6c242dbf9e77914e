import QtQuick
import QtQuick.Layouts
import Zavro

// A state of an album, track or goodie: a small filled circle and the state's text in capitals,
// in a column `columnWidth` wide; nothing for the states that need no word.
Row {
    id: badge
    property string state_: ""
    property real columnWidth: 100
    // The audio was checked and found whole: a check mark follows the text.
    property bool verified: false
    // Why the item is in its state, shown over the text (a damaged file of the store).
    property string problem: ""
    // For the page that fits the column to the language's longest label.
    readonly property alias labelFont: stateText.font
    readonly property real labelLeft: dot.width + spacing
    readonly property alias label: stateText.text

    // The catalog's word and the circle's colour per state; idle and converted show nothing.
    readonly property var looks: ({
        "downloading": [QT_TRID_NOOP("state_downloading"), "#D17E00"],
        "downloaded": [QT_TRID_NOOP("state_downloaded"), "#D17E00"],
        "converting": [QT_TRID_NOOP("state_downloaded"), "#D17E00"],
        "paused": [QT_TRID_NOOP("state_paused"), "#0070EF"],
        "pending": [QT_TRID_NOOP("state_queued"), ""],
        "finished": [QT_TRID_NOOP("state_ready"), "#228C69"],
        "canceled": [QT_TRID_NOOP("state_canceled"), ""],
        "error": [QT_TRID_NOOP("state_error"), "#E5383B"],
        "inprogress": [QT_TRID_NOOP("state_in_progress"), "#D17E00"]
    })
    readonly property var look: looks[state_] || null

    Layout.preferredWidth: columnWidth
    spacing: 6
    // Black circles would vanish on the dark pages: they take the text's colour there.
    Rectangle {
        id: dot
        visible: badge.look !== null
        anchors.verticalCenter: parent.verticalCenter
        width: 10
        height: 10
        radius: 5
        color: badge.look && badge.look[1] ? badge.look[1] : Theme.colors.primaryText
    }
    AppText {
        id: stateText
        objectName: "stateText"
        visible: badge.look !== null
        // As wide as the word, so that a check mark follows it closely; never wider than the column.
        // (Measured apart: the text's own implicit width follows its width when it elides.)
        width: verifiedMark.visible
               ? Math.min(Math.ceil(wordMetrics.advanceWidth) + 1,
                          badge.columnWidth - badge.labelLeft - verifiedMark.width - badge.spacing)
               : badge.columnWidth - badge.labelLeft
        anchors.verticalCenter: parent.verticalCenter
        text: badge.look ? qsTrId(badge.look[0]).toLocaleUpperCase() : ""
        textStyle: "state"
        elide: Text.ElideRight
        DelayedToolTip { text: badge.problem }
    }
    TextMetrics {
        id: wordMetrics
        font: stateText.font
        text: stateText.text
    }
    AppIcon {
        id: verifiedMark
        objectName: "verifiedMark"
        visible: badge.verified && badge.look !== null
        anchors.verticalCenter: parent.verticalCenter
        glyph: "check"
        size: 14
        color: "#228C69"
        Accessible.role: Accessible.Graphic
        Accessible.name: qsTrId("audio_verified")
        DelayedToolTip { text: qsTrId("audio_verified") }
    }
}
