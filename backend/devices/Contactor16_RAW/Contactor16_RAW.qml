import QtQml 2.15
import "../Contactor16"

// The relay unit reached directly on an RS-485 bus: the same behaviour, another descriptor.
Contactor16 {
}
