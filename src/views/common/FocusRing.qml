import QtQuick
import Zavro

// The mark of the control that has the keyboard focus, the same orange in both themes. It is
// shown whenever its control has the focus while the keyboard is in use, not only after Tab.
Rectangle {
    property bool shown: false
    property real gap: 3
    property real baseRadius: 4
    // The control it marks: the nearest enclosing item that Tab stops at.
    readonly property Item owner: {
        let item = parent;
        while (item && !item.activeFocusOnTab)
            item = item.parent;
        return item;
    }

    anchors.fill: parent
    anchors.margins: -gap
    visible: shown || (InputModality.keyboard && owner !== null && owner.activeFocus)
    color: "transparent"
    radius: baseRadius + gap
    border.width: 2
    border.color: Theme.colors.badge
}
