pragma Singleton
import QtQuick

// The question of a removal that takes more than its one record or leaves devices without
// what they work through: its first line says what happens to them, then it names them by
// title, the first ten and how many more, so the operator sees what goes before confirming.
QtObject {
    // `head` with the titles of the devices (uids of `devices`, a device list model) below it.
    function naming(head, devices, uids) {
        const titles = uids.map(uid => String(devices.getByUid(uid).prettyString))
        titles.sort((a, b) => a.localeCompare(b))
        const shown = titles.slice(0, 10).map(title => "• " + title)
        if (titles.length > shown.length)
            shown.push(qsTr("• и ещё %1").arg(titles.length - shown.length))
        return head + "\n" + shown.join("\n")
    }
}
