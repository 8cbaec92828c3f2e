import QtQuick
import QtQuick.Controls as Controls

// An action of a page's bar: hidden actions stay out of the bar and its overflow menu.
Controls.Action {
    property string toolTip
    property bool visible: true
    property bool hasDividerAfter: false
}
