import QtQuick
import QtQuick.Controls as Controls

// Shows pages by link on the stack view it drives. The level of a page orders the stack: a
// higher level goes on top, the current depth's level replaces the top page, a lower one
// unwinds to the topmost page of its level and takes its place. Cached pages keep one
// instance for the navigator's lifetime, so main pages keep their state between visits.
Item {
    id: nav

    property list<Item> components
    default property alias compProps: nav.components
    property Controls.StackView stackView: null
    property string initial
    readonly property string currentLink: stackView && stackView.currentItem
                                          ? stackView.currentItem.objectName : ""
    readonly property alias lastLink: d.lastLink
    property bool disableTransitions: false
    // Makes the component of a page file: function (url, mode) returning a Component. A
    // component's pages are made in the QML context the component was made in: an owner
    // whose pages reach its ids passes a function of its own file, such as
    // `function (url, mode) { return Qt.createComponent(url, mode) }`, so that they are made
    // in its context as declared pages are. Without one they are made in the navigator's
    // own, whose ids come before the owner's.
    property var makeComponent: null

    visible: false

    function show(name, customProps) {
        const entry = d.linkMap[name]
        if (entry === undefined) {
            console.warn("Could not find NAV PAGE '%1'".arg(name))
            return null
        }
        const view = nav.stackView
        if (!view)
            return null
        const found = view.find(function (item) { return item.objectName === name },
                                Controls.StackView.DontLoad)
        if (found) {
            if (found !== view.currentItem)
                view.pop(found, d.operation(Controls.StackView.PopTransition))
            if (customProps) {
                for (const key in customProps)
                    found[key] = customProps[key]
            }
        } else {
            let page
            let props = {}
            if (customProps) {
                for (const key in customProps)
                    props[key] = customProps[key]
            }
            if (entry.cache) {
                page = d.instance(entry)
                if (!page)
                    return null
                page.objectName = name
                // The size the stack gave the page when it was shown last counts as the page's
                // own once it was taken off: the stack would leave it at that width, although
                // the window changed since. Without one the stack sizes it and follows the
                // window's changes.
                page.width = undefined
                page.height = undefined
                // No enter transition runs for an immediate operation or the first page.
                if (nav.disableTransitions || view.depth === 0) {
                    page.opacity = 1
                    page.visible = true
                }
            } else {
                page = d.componentOf(entry)
                if (!page)
                    return null
                props.objectName = name
            }
            d.place(page, props, entry.level)
        }
        d.lastLink = name
        return view.currentItem
    }

    // Whether `name` is the link of a page of the table (not of a page other code pushed).
    function knows(name) {
        return d.linkMap[name] !== undefined
    }

    // Shows again an item the stack still holds, popping what lies above it: a page of the
    // table, or one that other code pushed above such a page (an editor's own page). False,
    // changing nothing, when the stack holds it no more.
    function returnTo(item) {
        const view = nav.stackView
        if (!view || !item || !view.find(function (held) { return held === item },
                                         Controls.StackView.DontLoad))
            return false
        if (item !== view.currentItem)
            view.pop(item, d.operation(Controls.StackView.PopTransition))
        for (let i = view.depth - 1; i >= 0; --i) {
            const page = view.get(i, Controls.StackView.DontLoad)
            if (page && d.levelOf(page) !== -1) {
                d.lastLink = page.objectName
                break
            }
        }
        return true
    }

    function clear() {
        if (stackView)
            stackView.clear(Controls.StackView.Immediate)
        const dropped = d.cache
        d.cache = {}
        for (const link in dropped)
            dropped[link].destroy()
    }

    // Starts loading the page file of link `name` in the background, so that a later show
    // finds its types ready instead of loading them then.
    function prepare(name) {
        if (!d.complete) {
            d.toPrepare = d.toPrepare.concat([name])
            return
        }
        const entry = d.linkMap[name]
        if (entry !== undefined && !entry.component && entry.source.toString() !== ""
                && d.pending[name] === undefined)
            d.pending[name] = d.make(entry.source, Component.Asynchronous)
    }

    function updateLinkMap() {
        let map = {}
        for (let i = 0; i < components.length; ++i) {
            const entry = components[i]
            map[entry.link] = entry
            if (entry.preload && entry.cache) {
                const page = d.create(entry)
                if (page)
                    d.keep(entry.link, page)
            }
        }
        d.linkMap = map
    }

    onComponentsChanged: {
        if (!d.complete)
            return
        updateLinkMap()
        if (stackView && !stackView.currentItem && d.linkMap[initial] !== undefined)
            show(initial)
    }

    onInitialChanged: {
        if (!d.complete)
            return
        if (stackView)
            stackView.clear(Controls.StackView.Immediate)
        if (d.linkMap[initial] !== undefined)
            show(initial)
    }

    Component.onCompleted: {
        d.complete = true
        updateLinkMap()
        for (const name of d.toPrepare)
            prepare(name)
        d.toPrepare = []
        if (initial !== "" && d.linkMap[initial] !== undefined)
            show(initial)
    }

    QtObject {
        id: d

        property bool complete: false
        property var linkMap: ({})
        property var cache: ({})
        // Components made from page files by link: background loads that prepare started,
        // and the components the entries hold, kept referenced here for the collector.
        property var pending: ({})
        property var made: ({})
        // Links asked for before the table was built.
        property var toPrepare: []
        property string lastLink

        function make(url, mode) {
            return nav.makeComponent ? nav.makeComponent(url, mode) : Qt.createComponent(url, mode)
        }

        function operation(transition) {
            return nav.disableTransitions ? Controls.StackView.Immediate : transition
        }

        // The entry's component; for a page given by its file, made from the file when first
        // asked for (finishing at once a load that prepare started). A page that cannot be
        // made is an error, and no page is shown in its place.
        function componentOf(entry) {
            if (!entry.component && entry.source.toString() !== "") {
                const component = make(entry.source, Component.PreferSynchronous)
                delete pending[entry.link]
                if (component.status !== Component.Ready) {
                    console.warn("The page %1 could not be made: %2".arg(entry.link)
                                 .arg(component.errorString()))
                    return null
                }
                made[entry.link] = component
                entry.component = component
            }
            return entry.component
        }

        // Cached pages start hidden and transparent; the stack's enter transition shows them.
        function create(entry) {
            const component = componentOf(entry)
            if (!component)
                return null
            const page = component.createObject(nav, { "opacity": 0, "visible": false })
            if (!page)
                console.warn("The page %1 could not be made: %2".arg(entry.link)
                             .arg(component.errorString()))
            return page
        }

        // A replaced instance is dropped unless it is on the stack, where the stack holds it.
        function keep(link, page) {
            const old = cache[link]
            cache[link] = page
            if (old && old !== page && old.parent === nav)
                old.destroy()
        }

        function instance(entry) {
            let page = cache[entry.link]
            if (!page) {
                page = create(entry)
                if (page)
                    keep(entry.link, page)
            }
            return page
        }

        function levelOf(item) {
            const entry = linkMap[item.objectName]
            return entry === undefined ? -1 : entry.level
        }

        function place(page, props, level) {
            const view = nav.stackView
            if (view.depth === level) {
                view.replace(view.currentItem, page, props, operation(Controls.StackView.ReplaceTransition))
            } else if (view.depth < level) {
                view.push(page, props, operation(Controls.StackView.PushTransition))
            } else {
                // Pages that other code pushed directly, which the table does not know, stop the
                // search as well.
                const target = view.find(function (item) {
                    const itemLevel = levelOf(item)
                    return itemLevel === -1 || itemLevel === level
                }, Controls.StackView.DontLoad)
                if (target !== view.currentItem)
                    view.pop(target, operation(Controls.StackView.PopTransition))
                view.replace(view.currentItem, page, props, operation(Controls.StackView.ReplaceTransition))
            }
        }
    }
}
