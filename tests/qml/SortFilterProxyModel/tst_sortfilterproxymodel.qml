import QtQuick
import QtTest
import SortFilterProxyModel 0.2
import TarvikTest 1.0

TestCase {
    id: testCase
    name: "SortFilterProxyModel"

    property int threshold: 3

    ListModel {
        id: people
        ListElement { name: "Привет"; kind: "a"; level: 1 }
        ListElement { name: "привет мир"; kind: "b"; level: 2 }
        ListElement { name: "hello.world"; kind: "a"; level: 3 }
        ListElement { name: "helloXworld"; kind: "c"; level: 4 }
        ListElement { name: "Пока"; kind: "b"; level: 5 }
    }

    function makeProxy(body) {
        const proxy = Qt.createQmlObject(
            "import QtQuick; import SortFilterProxyModel 0.2; SortFilterProxyModel { " + body + " }",
            testCase, "proxy")
        TestSupport.testModel(proxy)
        proxy.sourceModel = people
        return proxy
    }

    function names(proxy) {
        const result = []
        for (let row = 0; row < proxy.count; ++row)
            result.push(proxy.get(row).name)
        return result
    }

    function init() {
        people.clear()
        people.append({ name: "Привет", kind: "a", level: 1 })
        people.append({ name: "привет мир", kind: "b", level: 2 })
        people.append({ name: "hello.world", kind: "a", level: 3 })
        people.append({ name: "helloXworld", kind: "c", level: 4 })
        people.append({ name: "Пока", kind: "b", level: 5 })
        threshold = 3
    }

    function test_rows_data() {
        const fixed = "syntax: RegExpFilter.FixedString; "
        const wildcard = "syntax: RegExpFilter.Wildcard; "
        const anyCase = "caseSensitivity: Qt.CaseInsensitive; "
        return [
            { tag: "no filter", body: "",
              rows: ["Привет", "привет мир", "hello.world", "helloXworld", "Пока"] },
            { tag: "fixed string, Cyrillic case folded",
              body: "filters: RegExpFilter { roleName: 'name'; pattern: 'прив'; " + fixed + anyCase + "}",
              rows: ["Привет", "привет мир"] },
            { tag: "fixed string, case kept",
              body: "filters: RegExpFilter { roleName: 'name'; pattern: 'прив'; " + fixed + "}",
              rows: ["привет мир"] },
            { tag: "fixed string, dot is a dot",
              body: "filters: RegExpFilter { roleName: 'name'; pattern: 'hello.world'; " + fixed + "}",
              rows: ["hello.world"] },
            { tag: "regular expression, dot is any character",
              body: "filters: RegExpFilter { roleName: 'name'; pattern: 'hello.world' }",
              rows: ["hello.world", "helloXworld"] },
            { tag: "regular expression, anchored",
              body: "filters: RegExpFilter { roleName: 'name'; pattern: '^п' }",
              rows: ["привет мир"] },
            { tag: "empty pattern",
              body: "filters: RegExpFilter { roleName: 'name'; pattern: '' }",
              rows: ["Привет", "привет мир", "hello.world", "helloXworld", "Пока"] },
            { tag: "wildcard, question mark",
              body: "filters: RegExpFilter { roleName: 'name'; pattern: 'hello?world'; " + wildcard + "}",
              rows: ["hello.world", "helloXworld"] },
            { tag: "wildcard, star inside the text",
              body: "filters: RegExpFilter { roleName: 'name'; pattern: 'ПРИ*М'; " + wildcard + anyCase + "}",
              rows: ["привет мир"] },
            { tag: "wildcard, brackets",
              body: "filters: RegExpFilter { roleName: 'name'; pattern: 'o[.]w'; " + wildcard + "}",
              rows: ["hello.world"] },
            { tag: "value",
              body: "filters: ValueFilter { roleName: 'kind'; value: 'a' }",
              rows: ["Привет", "hello.world"] },
            { tag: "value, a number",
              body: "filters: ValueFilter { roleName: 'level'; value: 4 }",
              rows: ["helloXworld"] },
            { tag: "value, none set",
              body: "filters: ValueFilter { roleName: 'kind' }",
              rows: ["Привет", "привет мир", "hello.world", "helloXworld", "Пока"] },
            { tag: "value, inverted",
              body: "filters: ValueFilter { roleName: 'kind'; value: 'a'; inverted: true }",
              rows: ["привет мир", "helloXworld", "Пока"] },
            { tag: "value, disabled",
              body: "filters: ValueFilter { roleName: 'kind'; value: 'a'; enabled: false }",
              rows: ["Привет", "привет мир", "hello.world", "helloXworld", "Пока"] },
            { tag: "value set, empty",
              body: "filters: ValueSetFilter { roleName: 'kind'; values: [] }",
              rows: [] },
            { tag: "value set, two values",
              body: "filters: ValueSetFilter { roleName: 'kind'; values: ['a', 'c'] }",
              rows: ["Привет", "hello.world", "helloXworld"] },
            { tag: "expression",
              body: "filters: ExpressionFilter { expression: level > 3 }",
              rows: ["helloXworld", "Пока"] },
            { tag: "expression, index and model",
              body: "filters: ExpressionFilter { expression: index % 2 === 0 && model.kind !== 'c' }",
              rows: ["Привет", "hello.world", "Пока"] },
            { tag: "two filters, both must pass",
              body: "filters: [ ValueFilter { roleName: 'kind'; value: 'b' }, "
                    + "RegExpFilter { roleName: 'name'; pattern: 'мир' } ]",
              rows: ["привет мир"] },
            { tag: "any of, with all of nested",
              body: "filters: AnyOf { ValueFilter { roleName: 'kind'; value: 'c' } "
                    + "AllOf { ValueFilter { roleName: 'kind'; value: 'a' } "
                    + "ExpressionFilter { expression: level >= 3 } } }",
              rows: ["hello.world", "helloXworld"] },
            { tag: "all of, with any of nested and inverted",
              body: "filters: AllOf { AnyOf { ValueFilter { roleName: 'kind'; value: 'a' } "
                    + "ValueFilter { roleName: 'kind'; value: 'b' } } "
                    + "ValueFilter { roleName: 'level'; value: 1; inverted: true } }",
              rows: ["привет мир", "hello.world", "Пока"] },
            { tag: "any of, disabled member left out",
              body: "filters: AnyOf { ValueFilter { roleName: 'kind'; value: 'c' } "
                    + "ValueFilter { roleName: 'kind'; value: 'a'; enabled: false } }",
              rows: ["helloXworld"] },
            // Any of nothing holds for no row: cause filters that are all switched off list
            // nothing. Only the container's own enabled switches it off as a whole.
            { tag: "any of, its only member disabled: no row",
              body: "filters: AnyOf { ValueFilter { roleName: 'kind'; value: 'a'; enabled: false } }",
              rows: [] },
            { tag: "any of, no members: no row",
              body: "filters: AnyOf { }",
              rows: [] },
            { tag: "any of, disabled itself: every row",
              body: "filters: AnyOf { enabled: false; ValueFilter { roleName: 'kind'; value: 'a' } }",
              rows: ["Привет", "привет мир", "hello.world", "helloXworld", "Пока"] },
            { tag: "role sorter, ascending, case folded",
              body: "sorters: RoleSorter { roleName: 'name' }",
              rows: ["hello.world", "helloXworld", "Пока", "Привет", "привет мир"] },
            { tag: "role sorter, descending",
              body: "sorters: RoleSorter { roleName: 'name'; sortOrder: Qt.DescendingOrder }",
              rows: ["привет мир", "Привет", "Пока", "helloXworld", "hello.world"] },
            { tag: "role sorter, numbers descending after a filter",
              body: "filters: ValueSetFilter { roleName: 'kind'; values: ['a', 'b'] } "
                    + "sorters: RoleSorter { roleName: 'level'; ascendingOrder: false }",
              rows: ["Пока", "hello.world", "привет мир", "Привет"] },
            { tag: "role sorters by priority",
              body: "sorters: [ RoleSorter { roleName: 'level' }, "
                    + "RoleSorter { roleName: 'kind'; priority: 1 } ]",
              rows: ["Привет", "hello.world", "привет мир", "Пока", "helloXworld"] },
        ]
    }

    function test_rows(data) {
        const proxy = makeProxy(data.body)
        compare(names(proxy), data.rows)
        compare(proxy.count, data.rows.length)
        proxy.destroy()
    }

    function test_sourceChanges() {
        const proxy = makeProxy("filters: RegExpFilter { roleName: 'name'; pattern: 'прив'; "
                                + "syntax: RegExpFilter.FixedString; caseSensitivity: Qt.CaseInsensitive } "
                                + "sorters: RoleSorter { roleName: 'level'; ascendingOrder: false }")
        compare(names(proxy), ["привет мир", "Привет"])
        people.append({ name: "ПРИВЕТСТВИЕ", kind: "c", level: 9 })
        compare(names(proxy), ["ПРИВЕТСТВИЕ", "привет мир", "Привет"])
        people.setProperty(1, "name", "мир")
        compare(names(proxy), ["ПРИВЕТСТВИЕ", "Привет"])
        people.setProperty(4, "name", "привал")
        compare(names(proxy), ["ПРИВЕТСТВИЕ", "привал", "Привет"])
        people.setProperty(0, "level", 10)
        compare(names(proxy), ["Привет", "ПРИВЕТСТВИЕ", "привал"])
        people.remove(0)
        compare(names(proxy), ["ПРИВЕТСТВИЕ", "привал"])
        proxy.filters[0].pattern = "hello"
        compare(names(proxy), ["helloXworld", "hello.world"])
        people.clear()
        compare(proxy.count, 0)
        proxy.destroy()
    }

    // The sort role is named while there is no source: the role number is unknown (-1) until
    // the source arrives, and the first sort of the new rows must not read the source by it.
    function test_sortRoleNamedBeforeTheSource() {
        const proxy = makeProxy("sortRoleName: 'level'; ascendingSortOrder: false")
        compare(names(proxy), ["Пока", "helloXworld", "hello.world", "привет мир", "Привет"])
        proxy.destroy()
    }

    function test_filterChanges() {
        const proxy = makeProxy("filters: [ ValueSetFilter { roleName: 'kind'; values: [] }, "
                                + "ExpressionFilter { expression: level >= testCase.threshold } ]")
        compare(proxy.count, 0)
        proxy.filters[0].values = ["a", "b", "c"]
        compare(names(proxy), ["hello.world", "helloXworld", "Пока"])
        threshold = 5
        compare(names(proxy), ["Пока"])
        proxy.filters[1].enabled = false
        compare(proxy.count, 5)
        proxy.filters[0].inverted = true
        compare(proxy.count, 0)
        proxy.destroy()
    }

    function test_proxyAccess() {
        const proxy = makeProxy("sorters: RoleSorter { roleName: 'level'; ascendingOrder: false }")
        compare(proxy.get(0).name, "Пока")
        compare(proxy.get(0, "kind"), "b")
        compare(proxy.mapToSource(0), 4)
        compare(proxy.mapFromSource(0), 4)
        verify(proxy.roleForName("level") >= 0)
        compare(proxy.roleForName("nothing"), -1)
        proxy.destroy()
    }
}
