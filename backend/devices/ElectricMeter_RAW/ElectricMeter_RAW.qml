import QtQml 2.15
import "../ElectricMeter"

// The Mercury meter on an RS-485 bus gateway: the same behaviour, another descriptor.
ElectricMeter {
}
