import QtQuick
import QtQuick.Controls as Controls

Controls.StackView {
    // The bar of the current page, for the window's header.
    readonly property Item currentAppBar: currentItem && currentItem.appBar ? currentItem.appBar : null
}
