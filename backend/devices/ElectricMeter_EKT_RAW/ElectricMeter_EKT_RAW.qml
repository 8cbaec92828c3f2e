import QtQml 2.15
import "../ElectricMeter_EKT"

// The Energomera meter on an RS-485 bus gateway: the same behaviour, another descriptor.
ElectricMeter_EKT {
}
