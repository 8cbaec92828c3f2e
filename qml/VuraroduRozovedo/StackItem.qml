import QtQuick

// One entry of a StackNavigator's page table: the page declared inside it is kept as a
// component; the navigator creates it when the page is shown (or at once when preloaded).
// A page given by its file instead loads its types only when it is first shown or
// prepared, not with the table.
Item {
    property string link
    default property Component component
    property url source
    property bool preload: true
    property bool cache: preload
    property int level: 1

    visible: false
}
