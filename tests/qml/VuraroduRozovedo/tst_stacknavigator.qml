import QtQuick
import QtQuick.Controls as Controls
import QtTest
import VuraroduRozovedo 1.0 as EM
import TarvikTest 1.0

// The navigator over a copy of the main window's page table, with test pages that count
// their creations: each row is a run of show() calls, with the stack checked after each.
TestCase {
    id: testCase
    name: "StackNavigator"
    when: windowShown
    width: 400
    height: 300
    visible: true

    property var created: ({})

    component TestPage: Controls.Page {
        property string kind
        property var uid
        property var showSchedule
        property var graphObject
        property var period
        property var initialDate
        property var model
        Component.onCompleted: {
            let counts = testCase.created
            counts[kind] = (counts[kind] || 0) + 1
            testCase.created = counts
        }
    }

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

                EM.StackItem { link: "desktop"; level: 1; preload: false; cache: true; TestPage { kind: "desktop" } }
                EM.StackItem { link: "zone"; level: 2; preload: false; cache: false; TestPage { kind: "zone" } }
                EM.StackItem { link: "sliders"; level: 1; preload: false; cache: true; TestPage { kind: "sliders" } }
                EM.StackItem { link: "statistics"; level: 1; preload: false; cache: true; TestPage { kind: "statistics" } }
                EM.StackItem { link: "settings"; level: 1; preload: false; cache: true; TestPage { kind: "settings" } }
                EM.StackItem { link: "meter_graph"; level: 2; preload: false; cache: false; TestPage { kind: "meter_graph" } }
                EM.StackItem { link: "faults_history_list"; level: 2; preload: false; cache: false; TestPage { kind: "faults_history_list" } }
                EM.StackItem { link: "3dview"; level: 1; preload: false; cache: true; TestPage { kind: "3dview" } }
                EM.StackItem { link: "debugModel"; level: 11; preload: false; cache: false; TestPage { kind: "debugModel" } }
                EM.StackItem { link: "loading"; level: 10; cache: true; TestPage { kind: "loading" } }
            }
        }
    }

    function stackLinks(view) {
        let links = []
        for (let i = 0; i < view.depth; ++i)
            links.push(view.get(i, Controls.StackView.DontLoad).objectName)
        return links
    }

    function cleanup() {
        created = {}
    }

    // Each step: [link, properties or null, the stack after it].
    function test_show_data() {
        return [
            { tag: "start: loading alone, preloaded", steps: [] },
            { tag: "desktop replaces loading", steps: [["desktop", null, ["desktop"]]] },
            { tag: "zone pushed with its uid", steps: [
                ["desktop", null, ["desktop"]],
                ["zone", { "uid": "z1" }, ["desktop", "zone"]]] },
            { tag: "meter graph replaces zone", steps: [
                ["desktop", null, ["desktop"]],
                ["zone", { "uid": "z1" }, ["desktop", "zone"]],
                ["meter_graph", { "period": 2 }, ["desktop", "meter_graph"]]] },
            { tag: "settings unwinds to level 1, desktop stays cached", steps: [
                ["desktop", null, ["desktop"]],
                ["zone", { "uid": "z1" }, ["desktop", "zone"]],
                ["settings", { "showSchedule": "s1" }, ["settings"]],
                ["desktop", null, ["desktop"]]] },
            { tag: "loading over settings, then desktop", steps: [
                ["settings", null, ["settings"]],
                ["loading", null, ["settings", "loading"]],
                ["desktop", null, ["desktop"]]] },
            { tag: "back to the kept desktop under loading", steps: [
                ["desktop", null, ["desktop"]],
                ["loading", null, ["desktop", "loading"]],
                ["desktop", null, ["desktop"]]] },
            { tag: "debug page reused with a new model", steps: [
                ["desktop", null, ["desktop"]],
                ["debugModel", { "model": 1 }, ["desktop", "debugModel"]],
                ["debugModel", { "model": 2 }, ["desktop", "debugModel"]]] },
            { tag: "unknown link changes nothing", steps: [
                ["desktop", null, ["desktop"]],
                ["nowhere", null, ["desktop"]]] },
            { tag: "current page shown again", steps: [
                ["desktop", null, ["desktop"]],
                ["desktop", null, ["desktop"]]] },
            { tag: "a page pushed by other code stops the unwinding", steps: [
                ["desktop", null, ["desktop"]],
                ["zone", { "uid": "z1" }, ["desktop", "zone"]],
                ["<foreign>", null, ["desktop", "zone", "foreign"]],
                ["sliders", null, ["desktop", "zone", "sliders"]]] }
        ]
    }

    function test_show(data) {
        const f = createTemporaryObject(frame, testCase)
        verify(f)
        const view = f.view
        const nav = f.nav
        tryCompare(view, "busy", false, TestSupport.waitMs)
        compare(stackLinks(view), ["loading"])
        compare(created["loading"], 1)
        compare(nav.currentLink, "loading")

        let firstDesktop = null
        let debugPage = null
        for (let i = 0; i < data.steps.length; ++i) {
            const [link, props, expected] = data.steps[i]
            const lastBefore = nav.lastLink
            let result
            if (link === "<foreign>") {
                result = view.push(foreignPage, { "objectName": "foreign" })
            } else if (link === "nowhere") {
                ignoreWarning("Could not find NAV PAGE 'nowhere'")
                result = nav.show(link)
                compare(result, null, "an unknown link gives null")
                compare(nav.lastLink, lastBefore, "lastLink stays")
            } else {
                result = props ? nav.show(link, props) : nav.show(link)
                compare(result, view.currentItem, "show returns the current page")
                compare(nav.lastLink, link)
            }
            tryCompare(view, "busy", false, TestSupport.waitMs)
            compare(stackLinks(view), expected, "after step " + i + " (" + link + ")")
            compare(nav.currentLink, expected[expected.length - 1])
            for (const key in props)
                compare(view.currentItem[key], props[key], "property " + key + " handed over")
            if (link === "desktop") {
                if (firstDesktop === null)
                    firstDesktop = view.currentItem
                compare(view.currentItem, firstDesktop, "the cached desktop is reused")
            }
            if (link === "debugModel") {
                if (debugPage === null)
                    debugPage = view.currentItem
                compare(view.currentItem, debugPage, "the debug page is reused on the stack")
            }
            // Cached pages are made once, whatever the path.
            for (const kind of ["desktop", "settings", "loading"])
                verify((created[kind] || 0) <= 1, kind + " made once")
            verify(view.currentItem.visible && view.currentItem.opacity === 1, "the shown page is visible")
        }
    }

    Component {
        id: foreignPage
        Controls.Page {}
    }

    // Uncached pages are fresh on every visit; a change of initial clears the stack only.
    function test_uncachedPagesAndInitial() {
        const f = createTemporaryObject(frame, testCase)
        const view = f.view
        const nav = f.nav
        tryCompare(view, "busy", false, TestSupport.waitMs)
        nav.show("desktop")
        const zone1 = nav.show("zone", { "uid": "a" })
        tryCompare(view, "busy", false, TestSupport.waitMs)
        nav.show("desktop")
        tryCompare(view, "busy", false, TestSupport.waitMs)
        const zone2 = nav.show("zone", { "uid": "b" })
        tryCompare(view, "busy", false, TestSupport.waitMs)
        verify(zone1 !== zone2)
        compare(created["zone"], 2)
        compare(zone2.uid, "b")

        nav.initial = "settings"
        tryCompare(view, "busy", false, TestSupport.waitMs)
        compare(stackLinks(view), ["settings"])
        nav.show("desktop")
        tryCompare(view, "busy", false, TestSupport.waitMs)
        compare(created["desktop"], 1, "the cache outlives the change of initial")
    }
}
