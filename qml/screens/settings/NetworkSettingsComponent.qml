import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Controls.Material
import Fluid.Controls as FluidControls
import VuraroduRozovedo as EM
import LocalhostConfigurator 1.0
import controls 1.0

// A controller device's network through its configurator service: the DNS servers, the
// default gateway and each interface (managed or not, up, DHCP or static addresses, and for
// wireless ones the network, passphrase and access point). Each group is sent on its own; the
// address through which this client reaches the service cannot be edited or removed. Another
// station (another client of the same device) may change the network meanwhile: each report
// of the device takes its values into the fields not edited here, field by field, and a save
// reads the network anew first and sends the device's latest for the fields of the group not
// edited here, saying so where it writes an edit over another station's change. A group
// counts as saved only once the device has answered that it kept it: a refusal is said with
// its reason and leaves the group's values typed and unsaved. The device's reports follow
// every answer.
Flow {
    id: root

    // Each answer to a group's save: `group` is "dns", "gateway" or "interface <name>";
    // `message` is what the page said of it.
    signal saveAnswered(string group, bool saved, string message)

    property var configurator: LocalhostConfigurator
    property var network: configurator ? configurator.network : null
    property var dnsList: ["", "", ""]
    property int cellWidth: {
        const w = width
        const s = spacing
        if (w > 1200)
            return Math.floor((w - 3 * s) / 4)
        if (w > 992)
            return Math.floor((w - 2 * s) / 3)
        if (w > 768)
            return Math.floor((w - s) / 2)
        return Math.floor(w)
    }
    readonly property int cellsPerRow: width > 1200 ? 4 : width > 992 ? 3 : width > 768 ? 2 : 1
    readonly property bool available: !!configurator && configurator.available
    readonly property string host: configurator && configurator.host ? String(configurator.host) : ""
    readonly property alias interfacesModel: interfacesModel
    readonly property alias gatewayField: gatewayField
    readonly property alias fieldMerge: merge
    readonly property bool dnsError: {
        // Read for the dependency: the fields are made anew with each list.
        void d.dnsRevision
        for (let i = 0; i < dnsRepeater.count; ++i) {
            const field = dnsRepeater.itemAt(i)
            if (field && field.hasError)
                return true
        }
        return false
    }

    // The fields edited here and not saved, nested as in `networkRecord`: none before the
    // device's first report filled them.
    readonly property var edits: {
        void merge.revision
        return merge.begun ? merge.changes() : ({})
    }
    // Typed and not kept by the device: a DNS server, the gateway or an interface's fields.
    readonly property bool dnsEdited: root.edits.dns !== undefined
    readonly property bool gatewayEdited: root.edits.gateway !== undefined
    readonly property bool interfacesEdited: root.edits.interfaces !== undefined
    readonly property bool hasUnsavedEdits: dnsEdited || gatewayEdited || interfacesEdited
    // The groups sent (or waiting for the network read before their send) and not answered yet.
    readonly property int pendingSaves: Object.keys(d.pending).length + d.toRead.length

    // Sends each group that was edited; false, sending nothing, while one of them shows an
    // error. `done(saved, message)`, when given, is called once the device has answered every
    // group sent (at once when none was): `saved` only when it kept them all, `message` what the
    // page said of those it did not keep.
    function saveEdits(done) {
        let cards = []
        for (let i = 0; i < interfacesRepeater.count; ++i) {
            const card = interfacesRepeater.itemAt(i)
            if (card && card.edited)
                cards.push(card)
        }
        if ((dnsEdited && dnsError) || (gatewayEdited && gatewayField.hasError)
                || cards.some(card => card.hasError)) {
            showMessage(qsTr("Настройки сети не сохранены: исправьте поля с ошибкой"))
            return false
        }
        let groups = []
        if (dnsEdited)
            groups.push(saveDns())
        if (gatewayEdited)
            groups.push(saveGateway())
        for (const card of cards)
            groups.push(card.save())
        d.awaitAnswers(groups, done)
        return true
    }

    function showMessage(text) {
        if (typeof snackbar !== "undefined" && snackbar)
            snackbar.open(text)
    }

    function dnsTexts() {
        let texts = []
        for (let i = 0; i < dnsRepeater.count; ++i) {
            const field = dnsRepeater.itemAt(i)
            if (field)
                texts.push(field.text)
        }
        return texts
    }

    // An interface as the device reported it, in the form of the page's rows.
    function interfaceEntry(entry) {
        entry = entry || {}
        const configuration = entry.configuration || {}
        const iface = entry["interface"] || {}
        return {
            "bearer": String(configuration.bearer || ""),
            "name": String(configuration.name || ""),
            "interfaceName": String(iface.name || ""),
            "mac": String(iface.hardwareAddress || ""),
            "managable": !!entry.managable,
            "up": !!entry.up,
            "dhcp": !!entry.dhcp,
            "wifiSsid": String(entry.ssid || ""),
            "wifiPsk": String(entry.psk || ""),
            "wifiAPEnabled": !!entry["wifi-ap-enabled"],
            // As the channel menu can show it.
            "wifiAPChannel": Math.max(1, Math.min(14, Number(entry["wifi-ap-channel"]) || 1)),
            "addresses": addressList(iface.addressEntries),
            "actualAddresses": addressList(iface.currentAddresses)
        }
    }

    function addressList(list) {
        let entries = []
        const source = list ? Array.from(list) : []
        for (let i = 0; i < source.length; ++i) {
            const entry = source[i] || {}
            entries.push({
                             "ip": entry.ip !== undefined && entry.ip !== null ? String(entry.ip) : "",
                             "netmask": entry.netmask !== undefined && entry.netmask !== null
                                        ? String(entry.netmask) : "",
                             "prefix": Number(entry.prefixLength) || 0
                         })
        }
        return entries
    }

    // The key of an interface in the record: its name, whose dots (a VLAN's "eth0.10") would
    // read as steps of a path.
    function interfaceKey(name) {
        return String(name).replace(/%/g, "%25").replace(/\./g, "%2E")
    }

    // What an interface's card edits, from a row of the page's form.
    function interfaceFields(row) {
        return {
            "managable": row.managable,
            "up": row.up,
            "dhcp": row.dhcp,
            "ssid": row.wifiSsid,
            "psk": row.wifiPsk,
            "apEnabled": row.wifiAPEnabled,
            "apChannel": row.wifiAPChannel,
            // The list as a whole: an address is told apart only by its place.
            "addresses": Array.from(row.addresses, address => ({ "ip": String(address.ip),
                                                                 "netmask": String(address.netmask) }))
        }
    }

    // A network report in the form of the page's fields: the DNS servers by their place in the
    // list (at least three, as the fields show them), the gateway, and each interface by its
    // key. Empty without a report.
    function networkRecord(network) {
        if (!network)
            return {}
        let servers = network.dns ? Array.from(network.dns, server => String(server)) : []
        while (servers.length < 3)
            servers.push("")
        let dns = {}
        for (let i = 0; i < servers.length; ++i)
            dns[String(i)] = servers[i]
        let interfaces = {}
        const connections = network.connections ? Array.from(network.connections) : []
        for (let i = 0; i < connections.length; ++i) {
            const row = interfaceEntry(connections[i])
            interfaces[interfaceKey(row.name)] = interfaceFields(row)
        }
        return { "dns": dns,
                 "gateway": network.defaultGateway ? String(network.defaultGateway) : "",
                 "interfaces": interfaces }
    }

    // The fields as shown now, in the form of `networkRecord`.
    function shownRecord() {
        // Read for the dependencies: the fields and cards are made anew with the lists.
        void d.dnsRevision
        void d.cardsRevision
        void interfacesRepeater.count
        let dns = {}
        const texts = dnsTexts()
        for (let i = 0; i < texts.length; ++i)
            dns[String(i)] = texts[i]
        let interfaces = {}
        for (let i = 0; i < interfacesRepeater.count; ++i) {
            const card = interfacesRepeater.itemAt(i)
            if (card)
                interfaces[interfaceKey(card.model.name)] = card.fields()
        }
        return { "dns": dns, "gateway": gatewayField.text, "interfaces": interfaces }
    }

    // The DNS servers of a record in their order.
    function dnsServers(dns) {
        const places = Object.keys(dns || {}).map(Number).filter(place => place >= 0).sort((a, b) => a - b)
        return places.map(place => String(dns[String(place)]))
    }

    // Shows the groups of `record` named in `groups` (all three when not given): the record is
    // the device's report, or the merge's record, which holds the edits made here.
    function fill(record, groups) {
        const all = groups === undefined
        if (all || groups.dns !== undefined) {
            const dns = dnsServers(record.dns)
            // New fields only for a list of another length: a field being typed in keeps its
            // place and its focus.
            if (dns.length !== dnsRepeater.count)
                root.dnsList = dns
            for (let i = 0; i < dnsRepeater.count; ++i) {
                const field = dnsRepeater.itemAt(i)
                if (field && field.text !== dns[i])
                    field.text = dns[i]
            }
        }
        if ((all || groups.gateway !== undefined) && gatewayField.text !== record.gateway)
            gatewayField.text = record.gateway
        if (all || groups.interfaces !== undefined) {
            // The cards of the interfaces the device reports, with the fields the record holds.
            const shown = record.interfaces || {}
            const connections = root.network && root.network.connections ? Array.from(root.network.connections) : []
            const rows = connections.map(connection => {
                const row = interfaceEntry(connection)
                const fields = shown[interfaceKey(row.name)]
                return fields ? typedInterface(row, fields) : row
            })
            showCards(rows)
        }
    }

    // The same interfaces in the same order keep their cards, and a card only hears of the
    // values that changed: a card being edited keeps its fields, its focus and its dialogs
    // through a report that changed another card, or nothing.
    function showCards(rows) {
        // A list role that an empty list made holds no list to fill: such a card is made anew.
        const same = rows.length === interfacesModel.count
                     && rows.every((row, i) => {
                         const card = interfacesModel.get(i)
                         return String(card.name) === row.name
                                && Object.keys(row).every(role => !Array.isArray(row[role])
                                                                  || (!!card[role] && typeof card[role].clear === "function"))
                     })
        if (!same) {
            interfacesModel.clear()
            for (const row of rows)
                interfacesModel.append(row)
            return
        }
        for (let i = 0; i < rows.length; ++i) {
            const card = interfacesModel.get(i)
            for (const role in rows[i]) {
                const value = rows[i][role]
                if (Array.isArray(value))
                    showEntries(card[role], value)
                else if (card[role] !== value)
                    interfacesModel.setProperty(i, role, value)
            }
        }
    }

    // The same for a card's list (its addresses): the entries stay, each hears of the values
    // that changed, and a list of another length is filled anew.
    function showEntries(list, entries) {
        if (list.count !== entries.length) {
            list.clear()
            for (const entry of entries)
                list.append(entry)
            return
        }
        for (let at = 0; at < entries.length; ++at) {
            const held = list.get(at)
            for (const key in entries[at]) {
                if (held[key] !== entries[at][key])
                    list.setProperty(at, key, entries[at][key])
            }
        }
    }

    // The row of an interface as reported, with the fields of the record.
    function typedInterface(row, fields) {
        let typed = Object.assign({}, row)
        typed.managable = !!fields.managable
        typed.up = !!fields.up
        typed.dhcp = !!fields.dhcp
        typed.wifiSsid = String(fields.ssid || "")
        typed.wifiPsk = String(fields.psk || "")
        typed.wifiAPEnabled = !!fields.apEnabled
        typed.wifiAPChannel = Number(fields.apChannel) || 1
        typed.addresses = Array.from(fields.addresses || [], address => ({ "ip": address.ip, "netmask": address.netmask,
                                                                           "prefix": 0 }))
        return typed
    }

    // An interface's fields as the device's save takes them.
    function interfaceForm(name, fields) {
        return {
            "ifname": name,
            "addresses": Array.from(fields.addresses || [], address => ({ "ip": address.ip, "netmask": address.netmask })),
            "enabled": !!fields.up,
            "managable": !!fields.managable,
            "dhcp": !!fields.dhcp,
            "psk": String(fields.psk || ""),
            "ssid": String(fields.ssid || ""),
            "wifi_ap_enabled": !!fields.apEnabled,
            "wifi_ap_channel": Number(fields.apChannel) || 1
        }
    }

    // The first report fills the fields; the later ones reach them through the merge. A
    // device that has no network to report (or none yet) changes no field.
    function takeReport() {
        if (!root.network)
            return
        const record = networkRecord(root.network)
        if (!merge.begun) {
            fill(record)
            merge.begin(record, record)
        }
        d.deviceRecord = record
    }

    // Each returns the group it will send once the network read anew has come.
    function saveDns() {
        return d.save("dns")
    }

    function saveGateway() {
        return d.save("gateway")
    }

    objectName: "networkSettings"
    spacing: 8

    onNetworkChanged: takeReport()
    Component.onCompleted: {
        takeReport()
        if (configurator)
            configurator.requestNetwork()
    }

    FieldMerge {
        id: merge
        editor: "network settings"

        server: d.deviceRecord
        fields: () => root.shownRecord()
        subject: qsTr("Настройки сети")
        labels: {
            let names = { "dns": qsTr("Настройки DNS"), "gateway": qsTr("Шлюз по умолчанию") }
            for (let i = 0; i < root.dnsList.length; ++i)
                names["dns." + i] = qsTr("DNS %1").arg(i + 1)
            const fieldNames = { "managable": qsTr("Управлять подключением"), "up": qsTr("Поднимать соединение"),
                                 "dhcp": qsTr("Использовать DHCP"), "ssid": qsTr("Wi-Fi SSID"),
                                 "psk": qsTr("Wi-Fi пароль"), "apEnabled": qsTr("Режим точки доступа Wi-Fi"),
                                 "apChannel": qsTr("Канал Wi-Fi точки доступа"), "addresses": qsTr("IP-адреса") }
            for (let i = 0; i < interfacesModel.count; ++i) {
                const name = String(interfacesModel.get(i).name)
                const key = "interfaces." + root.interfaceKey(name)
                names[key] = name
                for (const field in fieldNames)
                    names[key + "." + field] = "%1: %2".arg(name).arg(fieldNames[field])
            }
            return names
        }
        onTakeIn: (values, record) => root.fill(record, values)
    }

    // The network read anew for a save did not come.
    Timer {
        id: readTimer

        interval: 15000
        onTriggered: d.readFailed()
    }

    QtObject {
        id: d

        property int dnsRevision: 0
        property int cardsRevision: 0
        // The device's last report, in the form of the fields.
        property var deviceRecord: ({})
        // The groups whose save waits for the network read anew.
        property var toRead: []
        // Group -> what its save sent ("path" in the record and "value" in its form), while the
        // device has not answered it.
        property var pending: ({})
        // The callers of saveEdits waiting for answers: the groups still unanswered, whether
        // all were kept so far, the messages of those that were not.
        property var waits: []

        // The group's save goes once the device has said what it holds now: the fields not
        // edited here are to send its latest, which another station may have changed.
        function save(group) {
            if (d.toRead.indexOf(group) < 0)
                d.toRead = d.toRead.concat([group])
            readTimer.restart()
            root.configurator.requestNetwork()
            return group
        }

        // The interface an "interface <name>" group saves.
        function interfaceOf(group) {
            return group.substring("interface ".length)
        }

        function pathOf(group) {
            return group === "dns" || group === "gateway" ? group
                                                          : "interfaces." + root.interfaceKey(d.interfaceOf(group))
        }

        // The network read anew has come: each group waiting for it is sent, the device's
        // latest merged with the edits made here.
        function sendRead() {
            const groups = d.toRead
            if (groups.length === 0)
                return
            d.toRead = []
            readTimer.stop()
            // The report has been taken in: the merge's server is the device's latest.
            const latest = d.deviceRecord
            const record = merge.record()
            for (const group of groups) {
                const path = d.pathOf(group)
                const value = group === "dns" || group === "gateway" ? record[group]
                                                                     : (record.interfaces || {})[root.interfaceKey(d.interfaceOf(group))]
                if (value === undefined || !root.network) {
                    d.refuse(group, qsTr("устройство не сообщило эти настройки"))
                    continue
                }
                // The notice of a save over another station's change comes with the answer.
                const notice = merge.savingNotice(latest, [path])
                if (group === "dns")
                    root.configurator.saveDns({ "dns": root.dnsServers(value) })
                else if (group === "gateway")
                    root.configurator.saveGateway({ "gateway": value })
                else
                    root.configurator.saveInterface(root.interfaceForm(d.interfaceOf(group), value))
                d.sending(group, { "path": path, "value": value, "notice": notice })
            }
        }

        function readFailed() {
            const groups = d.toRead
            d.toRead = []
            for (const group of groups)
                d.refuse(group, qsTr("устройство не прислало текущие настройки сети"))
        }

        function refuse(group, reason) {
            if (group === "dns")
                d.answered(group, false, qsTr("Настройки DNS не сохранены: %1").arg(reason))
            else if (group === "gateway")
                d.answered(group, false, qsTr("Настройки шлюза по умолчанию не сохранены: %1").arg(reason))
            else
                d.answered(group, false, qsTr("Настройки сетевого интерфейса %1 не сохранены: %2")
                           .arg(d.interfaceOf(group)).arg(reason))
        }

        function sending(group, value) {
            let pending = Object.assign({}, d.pending)
            pending[group] = value
            d.pending = pending
            return group
        }

        function awaitAnswers(groups, done) {
            if (typeof done !== "function")
                return
            if (groups.length === 0) {
                done(true, "")
                return
            }
            d.waits = d.waits.concat([{ "groups": groups.slice(), "saved": true, "messages": [], "done": done }])
        }

        // The device answered the group's save. Kept, what the save sent counts as the
        // device's and no edit any more, until its next report shows it in its own form.
        function answered(group, saved, message) {
            const sent = d.pending[group]
            if (sent !== undefined) {
                let pending = Object.assign({}, d.pending)
                delete pending[group]
                d.pending = pending
                if (saved) {
                    let values = {}
                    values[sent.path] = sent.value
                    merge.settle(values)
                }
            }
            root.showMessage(message)
            if (saved && sent !== undefined && sent.notice)
                merge.tell(sent.notice, 4000)
            root.saveAnswered(group, saved, message)
            let finished = []
            let waiting = []
            for (const wait of d.waits) {
                const at = wait.groups.indexOf(group)
                if (at >= 0) {
                    wait.groups.splice(at, 1)
                    wait.saved = wait.saved && saved
                    if (!saved)
                        wait.messages.push(message)
                }
                if (wait.groups.length === 0)
                    finished.push(wait)
                else
                    waiting.push(wait)
            }
            d.waits = waiting
            for (const wait of finished)
                wait.done(wait.saved, wait.messages.join("\n"))
        }
    }

    Connections {
        target: root.configurator ? root.configurator : null
        ignoreUnknownSignals: true

        // Later: the merge takes the report in first.
        function onNetworkChanged() {
            Qt.callLater(d.sendRead)
        }
        function onDnsSaveFinished() {
            d.answered("dns", true, qsTr("Настройки DNS сохранены"))
        }
        function onDnsSaveFailed(reason) {
            d.refuse("dns", reason)
        }
        function onGatewaySaveFinished() {
            d.answered("gateway", true, qsTr("Настройки шлюза по умолчанию сохранены"))
        }
        function onGatewaySaveFailed(reason) {
            d.refuse("gateway", reason)
        }
        function onInterfaceSaveFinished(ifname) {
            d.answered("interface " + ifname, true, qsTr("Настройки сетевого интерфейса сохранены"))
        }
        function onInterfaceSaveFailed(ifname, reason) {
            d.refuse("interface " + ifname, reason)
        }
    }

    RegularExpressionValidator {
        id: ipValidator

        regularExpression: /(25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)\.(25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)\.(25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)\.(25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)/
    }

    ListModel {
        id: interfacesModel
    }

    FluidControls.Card {
        id: noConnectionCard

        objectName: "noConfiguratorCard"
        visible: !root.available
        width: root.cellWidth
        implicitHeight: noConnectionColumn.implicitHeight + 8

        Column {
            id: noConnectionColumn

            width: parent.width

            FluidControls.Subheader {
                width: parent.width
                text: qsTr("Ошибка доступа к серверу")
            }
            Controls.Label {
                objectName: "noConfiguratorText"
                x: 16
                width: parent.width - 32
                wrapMode: Text.Wrap
                text: qsTr("Невозможно подключиться к конфигуратору по адресу '%1'")
                      .arg(root.configurator ? String(root.configurator.address) : "")
            }
            Item {
                width: parent.width
                height: retryButton.height

                Controls.Button {
                    id: retryButton

                    objectName: "configuratorRetryButton"
                    anchors.right: parent.right
                    anchors.rightMargin: 8
                    flat: true
                    highlighted: true
                    text: qsTr("Попробовать снова")
                    onClicked: root.configurator.reconnect()
                }
            }
        }
    }

    FluidControls.Card {
        id: dnsCard

        objectName: "dnsCard"
        visible: root.available
        width: root.cellWidth
        implicitHeight: dnsColumn.implicitHeight

        Column {
            id: dnsColumn

            width: parent.width
            spacing: 16

            FluidControls.Subheader {
                width: parent.width
                bottomPadding: 0
                text: qsTr("Настройки DNS")
            }
            Repeater {
                id: dnsRepeater

                model: root.dnsList

                onItemAdded: d.dnsRevision++
                onItemRemoved: d.dnsRevision++

                EM.TextField {
                    required property int index
                    required property var modelData

                    objectName: "dnsField " + index
                    x: 16
                    width: dnsColumn.width - 32
                    label: qsTr("DNS %1").arg(index + 1)
                    text: modelData
                    inputMethodHints: Qt.ImhPreferNumbers
                    validator: ipValidator
                    // An empty field names no server and is no error.
                    hasError: text !== "" && !acceptableInput
                    EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
                }
            }
            Item {
                width: parent.width
                height: dnsSaveButton.height

                Controls.Button {
                    id: dnsSaveButton

                    objectName: "dnsSaveButton"
                    anchors.right: parent.right
                    anchors.rightMargin: 8
                    flat: true
                    highlighted: true
                    text: qsTr("Сохранить")
                    enabled: !root.dnsError
                    onClicked: root.saveDns()
                }
            }
        }
    }

    Item {
        id: gatewayCell

        visible: root.available
        // Beside the DNS card the cell takes the rest of the row, so that the interfaces
        // always start on a row of their own.
        width: root.cellsPerRow > 1 ? root.width - dnsCard.width - root.spacing : root.cellWidth
        height: gatewayCard.height

        FluidControls.Card {
            id: gatewayCard

            objectName: "gatewayCard"
            width: root.cellWidth
            height: root.cellsPerRow > 1 ? dnsCard.height
                                         : gatewayColumn.implicitHeight + 8 + gatewaySetButton.height + 8

            Column {
                id: gatewayColumn

                width: parent.width
                spacing: 16

                FluidControls.Subheader {
                    width: parent.width
                    bottomPadding: 0
                    text: qsTr("Настройки шлюза")
                }
                EM.TextField {
                    id: gatewayField

                    objectName: "gatewayField"
                    x: 16
                    width: parent.width - 32
                    label: qsTr("Шлюз по умолчанию")
                    inputMethodHints: Qt.ImhPreferNumbers
                    validator: ipValidator
                    EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
                }
            }
            Controls.Button {
                id: gatewaySetButton

                objectName: "gatewaySetButton"
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.margins: 8
                flat: true
                highlighted: true
                text: qsTr("Установить")
                enabled: !gatewayField.hasError
                onClicked: root.saveGateway()
            }
        }
    }

    Repeater {
        id: interfacesRepeater

        model: interfacesModel

        onItemAdded: d.cardsRevision++
        onItemRemoved: d.cardsRevision++

        FluidControls.Card {
            id: card

            required property int index
            required property var model
            readonly property var addressModel: model.addresses
            readonly property bool managed: manageBox.checked
            readonly property bool wirelessShown: managed && model.bearer === "WLAN"
            readonly property bool apMode: wirelessShown && apBox.checked
            readonly property bool addressesShown: managed && (!dhcpBox.checked || apMode)
            readonly property bool dhcpMode: managed && dhcpBox.checked && !apMode
            readonly property bool addressError: {
                void addressRepeater.count
                void card.addressRevision
                for (let i = 0; i < addressRepeater.count; ++i) {
                    const row = addressRepeater.itemAt(i)
                    if (row && row.hasError)
                        return true
                }
                return false
            }
            readonly property bool hasError: (addressesShown && addressError)
                                             || (wirelessShown && (ssidField.hasError || pskField.hasError))
                                             || (addressRepeater.count === 0 && !dhcpBox.checked)
                                             || (addressRepeater.count === 0 && apMode)
            property int addressRevision: 0
            // The card's fields hold edits not kept by the device.
            readonly property bool edited: !!root.edits.interfaces
                                           && root.edits.interfaces[root.interfaceKey(card.model.name)] !== undefined
            property bool animateHeight: false

            function addAddress() {
                animateHeight = true
                addressModel.append({ "ip": "", "netmask": "255.255.255.0", "prefix": 24 })
            }

            function removeAddress(row) {
                animateHeight = true
                addressModel.remove(row)
            }

            // The card's fields in the form of the page's record.
            function fields() {
                // Read for the dependency: the rows are made anew with the list.
                void addressRepeater.count
                void card.addressRevision
                let addresses = []
                for (let i = 0; i < addressRepeater.count; ++i) {
                    const row = addressRepeater.itemAt(i)
                    if (row)
                        addresses.push({ "ip": row.ipText, "netmask": row.netmaskText })
                }
                return {
                    "managable": manageBox.checked,
                    "up": upBox.checked,
                    "dhcp": dhcpBox.checked,
                    "ssid": ssidField.text,
                    "psk": pskField.text,
                    "apEnabled": apBox.checked,
                    "apChannel": channelField.selectedIndex + 1,
                    "addresses": addresses
                }
            }

            function save() {
                return d.save("interface " + card.model.name)
            }

            objectName: "interfaceCard " + model.name
            width: root.cellWidth
            implicitHeight: cardColumn.implicitHeight

            Column {
                id: cardColumn

                x: 16
                width: parent.width - 32
                visible: root.available

                FluidControls.Subheader {
                    width: parent.width
                    leftPadding: 0
                    rightPadding: 12
                    text: "%1: %2".arg(card.model.bearer).arg(card.model.name)
                }
                FluidControls.ListItem {
                    width: parent.width
                    leftPadding: 0
                    text: qsTr("Интерфейс")
                    valueText: card.model.interfaceName
                    background: null
                }
                FluidControls.ListItem {
                    width: parent.width
                    leftPadding: 0
                    text: qsTr("Тип")
                    valueText: card.model.bearer
                    background: null
                }
                FluidControls.ListItem {
                    width: parent.width
                    leftPadding: 0
                    text: qsTr("MAC-адрес")
                    valueText: card.model.mac
                    background: null
                }
                EM.CheckBox {
                    id: manageBox

                    objectName: "manageBox"
                    width: parent.width
                    leftPadding: 0
                    text: qsTr("Управлять подключением")
                    checked: card.model.managable
                }
                EM.CheckBox {
                    id: upBox

                    objectName: "upBox"
                    width: parent.width
                    leftPadding: 0
                    visible: card.managed
                    text: qsTr("Поднимать соединение")
                    checked: card.model.up
                }
                EM.CheckBox {
                    id: dhcpBox

                    objectName: "dhcpBox"
                    width: parent.width
                    leftPadding: 0
                    visible: card.managed
                    text: qsTr("Использовать DHCP")
                    checked: card.model.dhcp
                }
                Item {
                    width: 1
                    height: 8
                    visible: card.managed
                }

                Column {
                    id: wirelessBlock

                    width: parent.width
                    visible: card.wirelessShown

                    FluidControls.ThinDivider {
                        width: parent.width
                    }
                    Item { width: 1; height: 8 }
                    EM.TextField {
                        id: ssidField

                        objectName: "ssidField"
                        width: parent.width
                        label: qsTr("Wi-Fi SSID")
                        text: card.model.wifiSsid
                        EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
                    }
                    Item { width: 1; height: 16 }
                    EM.TextField {
                        id: pskField

                        objectName: "pskField"
                        width: parent.width
                        label: qsTr("Wi-Fi пароль")
                        echoMode: TextInput.Password
                        text: card.model.wifiPsk
                        hasError: length < 8
                        errorText: qsTr("Минимум 8 символов")
                        EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
                    }
                    Item { width: 1; height: 8 }
                    EM.CheckBox {
                        id: apBox

                        objectName: "apBox"
                        width: parent.width
                        leftPadding: 0
                        text: qsTr("Режим точки доступа Wi-Fi")
                        checked: card.model.wifiAPEnabled
                    }
                    Item { width: 1; height: 8; visible: apBox.checked }
                    EM.MenuField {
                        id: channelField

                        objectName: "channelField"
                        width: parent.width
                        visible: apBox.checked
                        label: qsTr("Канал Wi-Fi точки доступа")
                        model: [1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14]
                        selectedIndex: Math.max(0, Math.min(13, card.model.wifiAPChannel - 1))
                        EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
                    }
                    Item { width: 1; height: 8 }
                }

                Column {
                    id: addressBlock

                    objectName: "addressBlock"
                    width: parent.width
                    spacing: 8
                    visible: card.addressesShown
                    clip: heightAnimation.running

                    Behavior on height {
                        enabled: card.animateHeight

                        NumberAnimation {
                            id: heightAnimation

                            duration: 100
                            onRunningChanged: {
                                if (!running)
                                    card.animateHeight = false
                            }
                        }
                    }

                    add: Transition {
                        id: addTransition

                        NumberAnimation {
                            property: "y"
                            from: addTransition.ViewTransition.destination.y
                                  - (addTransition.ViewTransition.item ? addTransition.ViewTransition.item.height : 0)
                            duration: 100
                        }
                    }

                    Repeater {
                        id: addressRepeater

                        model: card.addressModel

                        onItemAdded: card.addressRevision++
                        onItemRemoved: card.addressRevision++

                        Rectangle {
                            id: addressRow

                            required property int index
                            required property var model
                            // The address the client reaches the service through: losing it
                            // would cut the connection that this page works over.
                            readonly property bool inUse: root.host !== "" && String(model.ip) === root.host
                            readonly property bool hasError: ipField.hasError || netmaskField.hasError
                            readonly property alias ipText: ipField.text
                            readonly property alias netmaskText: netmaskField.text

                            objectName: "addressRow " + index
                            z: 0
                            width: addressBlock.width
                            height: addressFields.implicitHeight + 16
                            color: card.Material.background

                            FluidControls.ThinDivider {
                                anchors.top: parent.top
                                width: parent.width
                            }
                            Column {
                                id: addressFields

                                y: 8
                                width: parent.width - removeButton.width
                                spacing: 16

                                EM.TextField {
                                    id: ipField

                                    objectName: "ipField"
                                    width: parent.width
                                    label: qsTr("IP-адрес")
                                    text: addressRow.model.ip
                                    enabled: !addressRow.inUse
                                    validator: ipValidator
                                    inputMethodHints: Qt.ImhPreferNumbers
                                    errorText: qsTr("IPv4-адрес это четыре значения от 0 до 255 перечисленные через '.', например 192.168.1.100")
                                    EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
                                }
                                EM.TextField {
                                    id: netmaskField

                                    objectName: "netmaskField"
                                    width: parent.width
                                    label: qsTr("Маска сети")
                                    text: addressRow.model.netmask
                                    validator: ipValidator
                                    inputMethodHints: Qt.ImhPreferNumbers
                                    errorText: qsTr("Маска подсети это четыре значения от 0 до 255 перечисленные через '.', например 255.255.255.0")
                                    EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
                                }
                            }
                            Controls.ToolButton {
                                id: removeButton

                                objectName: "removeAddressButton"
                                anchors.top: parent.top
                                anchors.right: parent.right
                                icon.source: FluidControls.Utils.iconUrl("navigation/close")
                                enabled: !addressRow.inUse
                                         && (addressRepeater.count > 1 || (dhcpBox.checked && !apBox.checked))
                                onClicked: card.removeAddress(addressRow.index)
                            }
                        }
                    }
                }

                Repeater {
                    model: card.dhcpMode ? card.model.actualAddresses : null

                    FluidControls.ListItem {
                        required property var model

                        objectName: "currentAddress " + model.ip
                        width: cardColumn.width
                        leftPadding: 0
                        text: qsTr("IP/Prefix")
                        valueText: model.ip + "/" + model.prefix
                        background: null
                    }
                }

                Controls.Button {
                    objectName: "addAddressButton"
                    anchors.horizontalCenter: parent.horizontalCenter
                    visible: card.managed && card.addressesShown
                    flat: true
                    highlighted: true
                    icon.source: FluidControls.Utils.iconUrl("content/add")
                    text: qsTr("Добавить IP")
                    onClicked: card.addAddress()
                }
                Item { width: 1; height: 8 }
                Item {
                    width: parent.width
                    height: interfaceSaveButton.height

                    Controls.Button {
                        id: interfaceSaveButton

                        objectName: "interfaceSaveButton"
                        anchors.right: parent.right
                        anchors.rightMargin: -8
                        flat: true
                        highlighted: true
                        text: qsTr("Сохранить")
                        enabled: !card.hasError
                        onClicked: card.save()
                    }
                }
            }
        }
    }
}
