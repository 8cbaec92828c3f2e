import QtQuick

// One tab of the sidebar: its button's title, icon and enabled state, and the component of its
// content. It only holds data and is never shown.
Item {
    required property string title
    required property string icon
    // Replaces the Item property: whether the tab can be chosen.
    property bool enabled: true
    default property Component delegate

    visible: false
}
