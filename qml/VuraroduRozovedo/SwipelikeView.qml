import QtQuick
import QtQuick.Controls as Controls

// One page out of an ordered list, sliding horizontally to the next when currentIndex
// changes. Pages are created on demand and destroyed when left: one is alive, two while
// sliding. Each page reads the shared customProperties by the name "swipelike".
Controls.Control {
    id: view

    default property list<Component> components
    property int currentIndex: 0
    property QtObject currentItem: delegateItem.mainLoader ? delegateItem.mainLoader.item : null
    property QtObject customProperties: QtObject {}
    property int animationDuration: 200
    property bool interactive: false
    property int orientation: Qt.Horizontal

    padding: 0

    onComponentsChanged: {
        if (delegateItem.complete)
            delegateItem.loadComponentInPlace()
    }

    onCurrentIndexChanged: {
        if (!delegateItem.complete || currentIndex < 0 || currentIndex >= components.length)
            return
        if (currentIndex > delegateItem.previousIndex)
            delegateItem.startSlide(1)
        else if (currentIndex < delegateItem.previousIndex)
            delegateItem.startSlide(-1)
        else
            delegateItem.loadComponentInPlace()
    }

    contentItem: Item {
        id: delegateItem

        property Loader mainLoader: firstLoader
        property Loader discardableLoader: secondLoader
        property int previousIndex: 0
        property bool complete: false
        // 1 while the next page comes in from the right, -1 from the left.
        property int direction: 1

        function loadComponentInPlace() {
            if (view.currentIndex < 0 || view.currentIndex >= view.components.length)
                return
            if (slide.running) {
                slide.stop()
                finishSlide()
            }
            previousIndex = view.currentIndex
            mainLoader.x = 0
            mainLoader.visible = true
            mainLoader.sourceComponent = view.components[view.currentIndex]
            mainLoader.active = true
            discardableLoader.visible = false
            discardableLoader.active = false
        }

        // A slide started while another runs starts over: the outgoing page goes back to x 0
        // and the incoming holder takes the page of the new index, whichever the direction,
        // so the view always ends on the page at currentIndex.
        function startSlide(towards) {
            slide.stop()
            direction = towards
            previousIndex = view.currentIndex
            mainLoader.x = 0
            discardableLoader.x = towards * width
            discardableLoader.sourceComponent = view.components[view.currentIndex]
            discardableLoader.visible = true
            discardableLoader.active = true
            outgoing.target = mainLoader
            outgoing.from = 0
            outgoing.to = -towards * width
            incoming.target = discardableLoader
            incoming.from = towards * width
            incoming.to = 0
            slide.start()
        }

        function finishSlide() {
            mainLoader.visible = false
            const shown = discardableLoader
            discardableLoader = mainLoader
            mainLoader = shown
            discardableLoader.active = false
        }

        Loader {
            id: firstLoader
            objectName: "firstLoader"
            property alias swipelike: view.customProperties
            width: delegateItem.width
            height: delegateItem.height
            clip: true
        }

        Loader {
            id: secondLoader
            objectName: "secondLoader"
            property alias swipelike: view.customProperties
            width: delegateItem.width
            height: delegateItem.height
            clip: true
            visible: false
            active: false
        }

        ParallelAnimation {
            id: slide

            onFinished: delegateItem.finishSlide()

            NumberAnimation {
                id: outgoing
                property: "x"
                duration: view.animationDuration
                easing.type: Easing.InOutQuad
            }
            NumberAnimation {
                id: incoming
                property: "x"
                duration: view.animationDuration
                easing.type: Easing.InOutQuad
            }
        }

        Component.onCompleted: {
            complete = true
            previousIndex = view.currentIndex
            loadComponentInPlace()
        }
    }
}
