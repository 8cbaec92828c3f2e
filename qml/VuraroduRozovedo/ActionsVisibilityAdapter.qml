import QtQuick

// The visible ones of its actions, in declaration order, for a page's tool bar: hidden
// actions leave no gap, and the list follows later changes of visibility.
QtObject {
    id: adapter

    default property list<QtObject> actions
    property list<QtObject> visibleActions

    function makeVisibleArray() {
        let shown = []
        for (let i = 0; i < actions.length; ++i) {
            if (actions[i].visible)
                shown.push(actions[i])
        }
        visibleActions = shown
    }

    Component.onCompleted: {
        makeVisibleArray()
        for (let i = 0; i < actions.length; ++i)
            actions[i].visibleChanged.connect(makeVisibleArray)
    }
}
