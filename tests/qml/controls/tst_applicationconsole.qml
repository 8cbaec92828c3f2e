import QtQuick
import QtQuick.Controls
import QtTest
import ApplicationConsole 1.0 as Console
import controls 1.0
import TarvikTest 1.0

// The console view: its input history on the Up and Down keys, what evaluating stores in the
// history, markup shown as typed in the operator's entries and in log lines, Escape.
TestCase {
    id: testCase
    name: "ApplicationConsole"
    when: windowShown
    visible: true
    width: 900
    height: 500

    Component {
        id: consoleComponent

        ApplicationConsole {
            anchors.fill: parent
        }
    }

    SignalSpy {
        id: closeSpy
        signalName: "close"
    }

    function makeConsole() {
        const view = createTemporaryObject(consoleComponent, testCase);
        verify(view);
        tryVerify(() => view.input.activeFocus, TestSupport.waitMs);
        return view;
    }

    function test_historyKeys_data() {
        return [
            { tag: "up past the oldest, then down to empty",
              history: ["c", "b", "a"],
              keys: ["up", "up", "up", "up", "down", "down", "down"],
              shown: ["c", "b", "a", "a", "b", "c", ""] },
            { tag: "down right after one up",
              history: ["c", "b", "a"],
              keys: ["up", "down", "down"],
              shown: ["c", "c", ""] },
            { tag: "empty history",
              history: [],
              keys: ["up", "down"],
              shown: ["typed", ""] },
            { tag: "one entry",
              history: ["only"],
              keys: ["up", "up", "down", "down"],
              shown: ["only", "only", "", ""] }
        ];
    }

    function test_historyKeys(data) {
        const view = makeConsole();
        view.input.commandHistory = data.history;
        view.input.text = "typed";
        for (let i = 0; i < data.keys.length; ++i) {
            keyClick(data.keys[i] === "up" ? Qt.Key_Up : Qt.Key_Down);
            compare(view.input.text, data.shown[i], "after key " + (i + 1));
        }
    }

    function test_evaluationHistory() {
        const view = makeConsole();
        const input = view.input;
        for (const text of ["1+1", "1+1", "2"]) {
            input.text = text;
            keyClick(Qt.Key_Return);
            compare(input.text, "");
            compare(input.commandHistoryIndex, 0);
        }
        compare(input.commandHistory, ["2", "1+1"]);
        // An empty line is evaluated and stored like any other.
        keyClick(Qt.Key_Return);
        compare(input.commandHistory, ["", "2", "1+1"]);
        const model = Console.ApplicationConsole;
        const last = model.rowCount() - 2;
        compare(model.data(model.index(last, 0), Qt.UserRole + 2), "user");
        compare(model.data(model.index(last, 0), Qt.UserRole + 1), "");
        keyClick(Qt.Key_Up);
        compare(input.text, "");
        keyClick(Qt.Key_Up);
        compare(input.text, "2");
    }

    Component {
        id: textComponent

        Text {}
    }

    // The label of the newest entry of that type.
    function entryLabel(view, type) {
        const model = Console.ApplicationConsole;
        for (let row = model.rowCount() - 1; row >= 0; --row) {
            if (model.data(model.index(row, 0), Qt.UserRole + 2) !== type)
                continue;
            view.list.positionViewAtIndex(row, ListView.Contain);
            const item = view.list.itemAtIndex(row);
            return item ? findChild(item, "consoleEntryText") : null;
        }
        return null;
    }

    function test_markupShowsAsTyped_data() {
        return [
            { tag: "typed input", typed: "<b>x</b>", type: "user" },
            { tag: "log line", type: "warning",
              logged: "zone <i>North</i> & <img src=\"http://example.invalid/a.png\">" }
        ];
    }

    function test_markupShowsAsTyped(data) {
        const view = makeConsole();
        const shown = data.typed !== undefined ? data.typed : data.logged;
        if (data.typed !== undefined) {
            for (const key of data.typed)
                keyClick(key);
            keyClick(Qt.Key_Return);
        } else {
            Console.ApplicationConsole.log(data.type, data.logged);
        }
        const label = entryLabel(view, data.type);
        verify(label);
        // The label's text in the label's format draws as wide as the typed text in plain
        // text: interpreted markup would draw fewer characters, visible entities more.
        const drawn = createTemporaryObject(textComponent, testCase,
                                            { text: label.text, textFormat: label.textFormat,
                                              font: label.font });
        const plain = createTemporaryObject(textComponent, testCase,
                                            { text: shown, textFormat: Text.PlainText,
                                              font: label.font });
        verify(Math.abs(drawn.contentWidth - plain.contentWidth) < 2,
               drawn.contentWidth + " against " + plain.contentWidth);
        compare(label.lineCount, 1);
    }

    function test_followsTheEndUntilScrolledUp() {
        const view = makeConsole();
        const list = view.list;
        for (let i = 0; i < 40; ++i)
            Console.ApplicationConsole.log("info", "line " + i);
        tryVerify(() => list.contentHeight > list.height, TestSupport.waitMs);
        tryVerify(() => list.atYEnd, TestSupport.waitMs);
        // Scrolled up by the operator: new entries leave the view where it is.
        list.positionViewAtBeginning();
        const top = list.contentY;
        Console.ApplicationConsole.log("info", "while reading");
        wait(50);
        compare(list.contentY, top);
        verify(!list.atYEnd);
        // Back at the end: it follows again.
        list.positionViewAtEnd();
        Console.ApplicationConsole.log("info", "newest");
        tryVerify(() => list.atYEnd, TestSupport.waitMs);
        tryVerify(() => list.contentY > top, TestSupport.waitMs);
    }

    function test_escapeCloses() {
        const view = makeConsole();
        closeSpy.target = view;
        closeSpy.clear();
        keyClick(Qt.Key_Escape);
        compare(closeSpy.count, 1);
    }
}
