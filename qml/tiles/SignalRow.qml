import QtQuick

// The signal row of the reading cards: shown while the state has a strength other than 0 and
// fewer than ten missed answers, a tenth more transparent with each one.
TileSignalIndicator {
    id: row
    objectName: "signalIndicator"

    required property Item card
    readonly property var stateData: card.model.state
    readonly property real errors: stateData ? Number(stateData.errors) || 0 : 0

    model: card.model
    visible: stateData !== undefined && stateData !== null && stateData.hasOwnProperty("rssidBm")
             && stateData.rssidBm !== 0 && errors < 10
    opacity: 1 - Math.min(errors / 10, 1)
}
