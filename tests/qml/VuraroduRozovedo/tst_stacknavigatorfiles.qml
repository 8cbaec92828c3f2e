import QtQuick
import QtQuick.Controls as Controls
import QtTest
import VuraroduRozovedo 1.0 as EM
import TarvikTest 1.0

// Pages that the navigator's table gives by their file: made when first shown or prepared
// in the background, shown and used like declared pages, and a file that cannot be made
// shows no page.
TestCase {
    id: testCase
    name: "StackNavigatorFiles"
    when: windowShown
    width: 400
    height: 300
    visible: true

    // An empty file: a page that cannot be made.
    readonly property url brokenFile: TestSupport.makeTemporaryTree(["Broken.qml"]) + "/Broken.qml"
    // The modes the owner's component maker was asked for, in order.
    property var madeModes: []

    Component {
        id: frame

        Item {
            property alias view: stack
            property alias nav: navigator
            anchors.fill: parent

            Controls.StackView {
                id: stack
                anchors.fill: parent
            }

            EM.StackNavigator {
                id: navigator
                stackView: stack
                initial: "loading"
                makeComponent: function (url, mode) {
                    testCase.madeModes = testCase.madeModes.concat([mode])
                    return Qt.createComponent(url, mode)
                }

                EM.StackItem {
                    link: "field"
                    level: 1
                    preload: false
                    cache: true
                    source: "qrc:/qt/qml/VuraroduRozovedo/SearchField.qml"
                }
                EM.StackItem {
                    link: "freshField"
                    level: 2
                    preload: false
                    cache: false
                    source: "qrc:/qt/qml/VuraroduRozovedo/SearchField.qml"
                }
                EM.StackItem {
                    link: "broken"
                    level: 1
                    preload: false
                    cache: true
                    source: testCase.brokenFile
                }
                EM.StackItem {
                    link: "brokenFresh"
                    level: 2
                    preload: false
                    cache: false
                    source: testCase.brokenFile
                }
                EM.StackItem { link: "loading"; level: 10; cache: true; Item {} }
            }
        }
    }

    function makeFrame() {
        madeModes = []
        const f = createTemporaryObject(frame, testCase)
        verify(f)
        tryCompare(f.view, "busy", false, TestSupport.waitMs)
        compare(f.nav.currentLink, "loading")
        return f
    }

    function test_pageByFileShownAndTakesInput_data() {
        return [{ tag: "made when shown", prepared: false },
                { tag: "prepared in the background first", prepared: true }]
    }

    function test_pageByFileShownAndTakesInput(data) {
        const f = makeFrame()
        if (data.prepared)
            f.nav.prepare("field")
        const page = f.nav.show("field")
        verify(page, "the page of the file is shown")
        compare(f.view.currentItem, page)
        compare(page.objectName, "field")
        compare(f.view.depth, 1)
        // Made by the owner's maker, in its context: in the background first when prepared,
        // then at once for the show.
        compare(madeModes, data.prepared ? [Component.Asynchronous, Component.PreferSynchronous]
                                         : [Component.PreferSynchronous])
        tryCompare(page, "opacity", 1, TestSupport.waitMs)
        tryCompare(f.view, "busy", false, TestSupport.waitMs)
        verify(page.visible)
        // Into the field's line at its top, as a person clicks it.
        mouseClick(page, 100, 30)
        tryVerify(() => page.textInput.activeFocus, TestSupport.waitMs)
        keyClick(Qt.Key_A)
        keyClick(Qt.Key_B)
        compare(page.text, "ab")
        // Kept: a second visit finds the same page with what was typed.
        f.nav.show("loading")
        compare(f.nav.show("field"), page)
        compare(page.text, "ab")
        // An uncached page by file is made afresh on each visit.
        const fresh = f.nav.show("freshField")
        verify(fresh)
        verify(fresh !== page)
        compare(fresh.objectName, "freshField")
        compare(f.view.depth, 2)
    }

    function test_pageThatCannotBeMadeShowsNothing_data() {
        return [{ tag: "cached", link: "broken" }, { tag: "uncached", link: "brokenFresh" }]
    }

    function test_pageThatCannotBeMadeShowsNothing(data) {
        const f = makeFrame()
        f.nav.prepare(data.link)
        ignoreWarning(new RegExp("The page " + data.link + " could not be made: .*Broken\\.qml"))
        compare(f.nav.show(data.link), null)
        compare(f.nav.currentLink, "loading")
        compare(f.view.depth, 1)
        compare(f.nav.lastLink, "loading")
        // Asked again, it fails again and still shows nothing in its place.
        ignoreWarning(new RegExp("The page " + data.link + " could not be made: .*Broken\\.qml"))
        compare(f.nav.show(data.link), null)
        compare(f.nav.currentLink, "loading")
    }
}
