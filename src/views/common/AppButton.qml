import QtQuick
import QtQuick.Controls
import Zavro

// A text button of the program: filled (the theme's button colour) or outlined, with an
// optional icon before the label. Enter and Space press it when it has the focus.
Button {
    id: control
    property bool outlined: false
    property string iconName: ""

    focusPolicy: Qt.StrongFocus
    padding: 10
    leftPadding: 20
    rightPadding: 20
    Accessible.name: text
    // This Qt does not tell the accessibility bus that an item is disabled; the description
    // does, so that a screen reader says why pressing it does nothing.
    Accessible.description: enabled ? "" : qsTrId("a11y_unavailable")

    // What a screen reader's press does: the same as a click.
    Accessible.onPressAction: if (enabled) clicked()
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()

    // The button's width for its label on one line. Given less, the label wraps (two lines at
    // most, then elides) rather than running past the button's edges.
    readonly property real naturalWidth: leftPadding + rightPadding + implicitContentWidth
    // Its width for its label on two lines, broken where the longer line is shortest: at a space,
    // or in Japanese between two phrases.
    readonly property real compactWidth: {
        const byPhrase = Phrases.phrases(text).length > 1;
        const units = byPhrase ? Phrases.phrases(text) : text.split(" ");
        const glue = byPhrase ? "" : " ";
        let longer = implicitContentWidth - iconSpace;
        for (let k = 1; k < units.length; ++k) {
            longer = Math.min(longer, Math.max(metrics.advanceWidth(units.slice(0, k).join(glue)),
                                               metrics.advanceWidth(units.slice(k).join(glue))));
        }
        // A pixel of slack, as the label's own layout rounds its lines' widths.
        return leftPadding + rightPadding + iconSpace + Math.ceil(longer) + 1;
    }
    readonly property real iconSpace: iconName !== "" ? 20 + 8 : 0

    FontMetrics {
        id: metrics
        font: (control.contentItem as AppText).font
    }

    // The label, with the icon in its left padding.
    contentItem: AppText {
        // Dimmed with the background when disabled, so the button does not look pressable.
        opacity: control.enabled ? 1 : 0.4
        leftPadding: control.iconSpace
        text: Phrases.keep(control.text)
        textStyle: control.outlined ? "btnText" : "btnSelectedText"
        verticalAlignment: Text.AlignVCenter
        wrapMode: Text.Wrap
        maximumLineCount: 2
        AppIcon {
            visible: control.iconName !== ""
            glyph: control.iconName
            size: 20
            color: control.outlined ? Theme.colors.primaryText : Theme.colors.btnIcon
            anchors.verticalCenter: parent.verticalCenter
        }
    }
    background: Rectangle {
        implicitHeight: 40
        radius: 8
        color: control.outlined ? "transparent" : Theme.colors.btn
        border.width: control.outlined ? 1 : 0
        border.color: Theme.colors.border
        opacity: control.enabled ? (control.down ? 0.8 : 1.0) : 0.4
        FocusRing {
            shown: control.visualFocus
            baseRadius: 8
        }
    }
}
