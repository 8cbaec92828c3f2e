import QtQuick
import QtTest
import scripts 1.0

// Copies that editors send while the shown record stays as it was, and the null uid test
// that the plan editor's lists filter by.
TestCase {
    name: "Scripts"

    function test_clone_keeps_plain_values_data() {
        const f = function() { return 1 }
        return [
            { tag: "null", value: null },
            { tag: "undefined", value: undefined },
            { tag: "number", value: 4.5 },
            { tag: "zero", value: 0 },
            { tag: "string", value: "{1}" },
            { tag: "empty string", value: "" },
            { tag: "false", value: false },
            { tag: "function", value: f },
        ]
    }

    function test_clone_keeps_plain_values(data) {
        compare(Clone.clone(data.value), data.value)
        compare(Clone.shallowClone(data.value), data.value)
    }

    // A device record as the add screen edits it: a map holding a list of maps.
    function deviceRecord() {
        return {
            name: "Lamp",
            since: new Date(Date.UTC(2024, 1, 29, 12, 30)),
            channels: [ { index: 0, limits: { min: 5, max: 90 } }, { index: 1 } ],
            tags: [ "hall", [ "nested" ] ],
        }
    }

    function test_clone_shares_nothing() {
        const original = deviceRecord()
        const copy = Clone.clone(original)
        compare(copy, deviceRecord())
        verify(copy !== original)
        verify(copy.channels !== original.channels)
        verify(copy.channels[0] !== original.channels[0])
        verify(copy.channels[0].limits !== original.channels[0].limits)
        verify(copy.tags[1] !== original.tags[1])
        verify(copy.since !== original.since)
        compare(copy.since.getTime(), original.since.getTime())
        verify(copy.since instanceof Date)
        verify(Array.isArray(copy.channels))

        copy.name = "Changed"
        copy.channels[0].limits.min = 1
        copy.channels[1].index = 7
        copy.channels.push({ index: 2 })
        copy.tags[1][0] = "other"
        copy.since.setUTCFullYear(2000)
        compare(original, deviceRecord())
    }

    function test_shallow_clone_shares_the_members() {
        const original = deviceRecord()
        const copy = Clone.shallowClone(original)
        verify(copy !== original)
        verify(copy.channels === original.channels)
        verify(copy.since === original.since)
        copy.name = "Changed"
        compare(original.name, "Lamp")
        copy.channels.push({ index: 2 })
        compare(original.channels.length, 3)

        const list = [ { a: 1 }, [ 2 ] ]
        const listCopy = Clone.shallowClone(list)
        verify(listCopy !== list)
        verify(listCopy[0] === list[0] && listCopy[1] === list[1])
    }

    function test_clone_of_a_date() {
        const date = new Date(Date.UTC(2023, 11, 31, 23, 59, 59, 999))
        for (const copy of [ Clone.clone(date), Clone.shallowClone(date) ]) {
            verify(copy !== date)
            verify(copy instanceof Date)
            compare(copy.getTime(), date.getTime())
        }
    }

    function test_clone_drops_the_prototype() {
        const base = { inherited: 1 }
        const derived = Object.create(base)
        derived.own = 2
        // Not the standard object prototype: refused rather than copied without its kind.
        for (const copy of [ Clone.clone, Clone.shallowClone ]) {
            try {
                copy(derived)
                fail("an object of another prototype was copied")
            } catch (error) {
                compare(error.message, "Unable to copy obj! Its type isn't supported.")
            }
        }
        // Members a plain object inherits from nowhere but Object.prototype stay out.
        const plain = { own: 2 }
        Object.defineProperty(plain, "hidden", { value: 3, enumerable: false })
        const copy = Clone.clone(plain)
        compare(Object.keys(copy), [ "own" ])
        compare(Object.getPrototypeOf(copy), Object.prototype)
    }

    function test_clone_refuses_unknown_objects_data() {
        return [
            { tag: "no prototype", value: Object.create(null), nested: false },
            { tag: "a regular expression", value: /x/, nested: false },
            { tag: "inside a map", value: { inner: new Map() }, nested: true },
            { tag: "inside a list", value: [ 1, new Set() ], nested: true },
        ]
    }

    function test_clone_refuses_unknown_objects(data) {
        let message = ""
        try {
            Clone.clone(data.value)
        } catch (error) {
            message = error.message
        }
        compare(message, "Unable to copy obj! Its type isn't supported.")
        // The shallow copy does not look into members, so it copies what holds one.
        message = ""
        try {
            Clone.shallowClone(data.value)
        } catch (error) {
            message = error.message
        }
        compare(message, data.nested ? "" : "Unable to copy obj! Its type isn't supported.")
    }

    function test_null_uid() {
        compare(Uid.nullUid(), "{00000000-0000-0000-0000-000000000000}")
    }

    function test_is_null_data() {
        return [
            { tag: "the null uid", uid: "{00000000-0000-0000-0000-000000000000}", isNull: true },
            { tag: "empty", uid: "", isNull: true },
            { tag: "null", uid: null, isNull: true },
            { tag: "undefined", uid: undefined, isNull: true },
            { tag: "zero", uid: 0, isNull: true },
            { tag: "false", uid: false, isNull: true },
            { tag: "another uid", uid: "{00000000-0000-0000-0000-000000000001}", isNull: false },
            { tag: "a built-in uid", uid: "{00000d9a-0001-0000-0000-000000000000}", isNull: false },
            { tag: "null uid without braces", uid: "00000000-0000-0000-0000-000000000000",
              isNull: false },
            { tag: "a map", uid: {}, isNull: false },
        ]
    }

    function test_is_null(data) {
        compare(Uid.isNull(data.uid), data.isNull)
    }
}
