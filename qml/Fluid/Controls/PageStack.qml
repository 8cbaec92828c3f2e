import QtQuick
import QtQuick.Controls as Controls

// The window's page stack. A page comes in fading in from slightly below and the page it
// covers fades out; the transitions also make pages that start transparent (a navigator's
// kept pages) opaque.
Controls.StackView {
    id: stack

    // The bar of the current page, for the window's header.
    readonly property Item currentAppBar: currentItem && currentItem.appBar ? currentItem.appBar : null

    component FadeIn: Transition {
        ParallelAnimation {
            NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 150; easing.type: Easing.OutCubic }
            NumberAnimation { property: "y"; from: 24; to: 0; duration: 150; easing.type: Easing.OutCubic }
        }
    }
    component FadeOut: Transition {
        NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 150; easing.type: Easing.InCubic }
    }

    pushEnter: FadeIn {}
    pushExit: FadeOut {}
    popEnter: Transition {
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 150; easing.type: Easing.OutCubic }
    }
    popExit: Transition {
        ParallelAnimation {
            NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 150; easing.type: Easing.InCubic }
            NumberAnimation { property: "y"; from: 0; to: 24; duration: 150; easing.type: Easing.InCubic }
        }
    }
    replaceEnter: FadeIn {}
    replaceExit: FadeOut {}
}
