import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Controls.Material
import Fluid.Controls as FluidControls
import VuraroduRozovedo as EM
import LocalhostConfigurator 1.0

// A controller device's network through its configurator service: the DNS servers, the
// default gateway and each interface (managed or not, up, DHCP or static addresses, and for
// wireless ones the network, passphrase and access point). Each group is sent on its own; the
// address through which this client reaches the service cannot be edited or removed.
Flow {
    id: root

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

    // Typed and not sent: a DNS server, the gateway or an interface's fields differ from what
    // the device reported.
    readonly property bool dnsEdited: {
        void d.dnsRevision
        const held = d.sentDns !== null ? d.sentDns : root.heldDns()
        for (let i = 0; i < dnsRepeater.count; ++i) {
            const field = dnsRepeater.itemAt(i)
            if (field && field.text !== (held[i] !== undefined ? held[i] : ""))
                return true
        }
        return false
    }
    readonly property bool gatewayEdited: !!root.network
                                          && gatewayField.text !== (d.sentGateway !== null ? d.sentGateway
                                                                                           : root.heldGateway())
    readonly property bool interfacesEdited: {
        void interfacesRepeater.count
        void d.cardsRevision
        for (let i = 0; i < interfacesRepeater.count; ++i) {
            const card = interfacesRepeater.itemAt(i)
            if (card && card.edited)
                return true
        }
        return false
    }
    readonly property bool hasUnsavedEdits: dnsEdited || gatewayEdited || interfacesEdited

    // Sends each group that was edited; false, sending nothing, while one of them shows an
    // error. `done(true)` follows once the service has confirmed every group sent.
    function saveEdits(done) {
        let cards = []
        for (let i = 0; i < interfacesRepeater.count; ++i) {
            const card = interfacesRepeater.itemAt(i)
            if (card && card.edited)
                cards.push(card)
        }
        if ((dnsEdited && dnsError) || (gatewayEdited && gatewayField.hasError)
                || cards.some(card => card.hasError)) {
            if (typeof snackbar !== "undefined" && snackbar)
                snackbar.open(qsTr("Настройки сети не сохранены: исправьте поля с ошибкой"))
            return false
        }
        const waiting = { "dns": dnsEdited ? 1 : 0, "gateway": gatewayEdited ? 1 : 0,
                          "interface": cards.length, "done": done }
        if (dnsEdited)
            saveDns()
        if (gatewayEdited)
            saveGateway()
        for (const card of cards)
            card.save()
        d.awaited = waiting
        return true
    }

    // The service confirmed the save of a group ("dns", "gateway" or "interface").
    function groupSaved(group) {
        const waiting = d.awaited
        if (!waiting || waiting[group] <= 0)
            return
        waiting[group] -= 1
        if (waiting.dns > 0 || waiting.gateway > 0 || waiting["interface"] > 0)
            return
        d.awaited = null
        if (typeof waiting.done === "function")
            waiting.done(true)
    }

    function heldDns() {
        const dns = root.network && root.network.dns ? Array.from(root.network.dns) : []
        let list = dns.map(server => String(server))
        while (list.length < 3)
            list.push("")
        return list
    }

    function heldGateway() {
        return root.network && root.network.defaultGateway ? String(root.network.defaultGateway) : ""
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
            "wifiAPChannel": Number(entry["wifi-ap-channel"]) || 1,
            "addresses": addressList(iface.addressEntries),
            "actualAddresses": addressList(iface.currentAddresses)
        }
    }

    function heldInterface(row) {
        const connections = root.network && root.network.connections
                ? Array.from(root.network.connections) : []
        return row >= 0 && row < connections.length ? interfaceEntry(connections[row]) : null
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

    function applyNetwork() {
        if (!root.network)
            return
        // What was sent is replaced by what the device reports now.
        d.sentDns = null
        d.sentGateway = null
        interfacesModel.clear()
        const connections = root.network.connections ? Array.from(root.network.connections) : []
        for (let i = 0; i < connections.length; ++i)
            interfacesModel.append(interfaceEntry(connections[i]))
        // The received servers alone, padded to three fields: entries of an older, longer list
        // are no servers of the device any more.
        root.dnsList = heldDns()
        gatewayField.text = heldGateway()
    }

    function saveDns() {
        let servers = []
        for (let i = 0; i < dnsRepeater.count; ++i)
            servers.push(dnsRepeater.itemAt(i).text)
        configurator.saveDns({ "dns": servers })
        d.sentDns = servers
    }

    function saveGateway() {
        configurator.saveGateway({ "gateway": gatewayField.text })
        d.sentGateway = gatewayField.text
    }

    objectName: "networkSettings"
    spacing: 8

    onNetworkChanged: applyNetwork()
    Component.onCompleted: {
        applyNetwork()
        if (configurator)
            configurator.requestNetwork()
    }

    QtObject {
        id: d

        property int dnsRevision: 0
        property int cardsRevision: 0
        // What the last save of each group sent, until the device reports its network again.
        property var sentDns: null
        property var sentGateway: null
        // The groups a save of unsaved edits still waits for, with its `done`; null when none.
        property var awaited: null
    }

    Connections {
        target: root.configurator ? root.configurator : null
        ignoreUnknownSignals: true

        function onDnsSaveFinished() { root.groupSaved("dns") }
        function onGatewaySaveFinished() { root.groupSaved("gateway") }
        function onInterfaceSaveFinished() { root.groupSaved("interface") }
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
            // The card's fields differ from the interface as the device reported it.
            // What the card last sent, as text; empty before (the card is made anew with each
            // report of the device).
            property string sent: ""
            readonly property bool edited: {
                void addressRepeater.count
                void card.addressRevision
                if (card.sent !== "")
                    return JSON.stringify(card.form()) !== card.sent
                const held = root.heldInterface(card.index)
                if (!held)
                    return false
                if (manageBox.checked !== held.managable || upBox.checked !== held.up
                        || dhcpBox.checked !== held.dhcp)
                    return true
                if (card.model.bearer === "WLAN"
                        && (ssidField.text !== held.wifiSsid || pskField.text !== held.wifiPsk
                            || apBox.checked !== held.wifiAPEnabled
                            || (apBox.checked && channelField.selectedIndex + 1 !== held.wifiAPChannel)))
                    return true
                if (addressRepeater.count !== held.addresses.length)
                    return true
                for (let i = 0; i < addressRepeater.count; ++i) {
                    const row = addressRepeater.itemAt(i)
                    if (!row || row.ipText !== held.addresses[i].ip
                            || row.netmaskText !== held.addresses[i].netmask)
                        return true
                }
                return false
            }
            property bool animateHeight: false

            function addAddress() {
                animateHeight = true
                addressModel.append({ "ip": "", "netmask": "255.255.255.0", "prefix": 24 })
            }

            function removeAddress(row) {
                animateHeight = true
                addressModel.remove(row)
            }

            function form() {
                let addresses = []
                for (let i = 0; i < addressRepeater.count; ++i) {
                    const row = addressRepeater.itemAt(i)
                    if (row)
                        addresses.push({ "ip": row.ipText, "netmask": row.netmaskText })
                }
                return {
                    "ifname": model.name,
                    "addresses": addresses,
                    "enabled": upBox.checked,
                    "managable": manageBox.checked,
                    "dhcp": dhcpBox.checked,
                    "psk": pskField.text,
                    "ssid": ssidField.text,
                    "wifi_ap_enabled": apBox.checked,
                    "wifi_ap_channel": channelField.selectedIndex + 1
                }
            }

            function save() {
                const sending = form()
                root.configurator.saveInterface(sending)
                card.sent = JSON.stringify(sending)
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
