import QtQuick

// One entry of a StackNavigator's page table: the page declared inside it is kept as a
// component; the navigator creates it when the page is shown (or at once when preloaded).
Item {
    property string link
    default property Component component
    property bool preload: true
    property bool cache: preload
    property int level: 1

    visible: false
}
