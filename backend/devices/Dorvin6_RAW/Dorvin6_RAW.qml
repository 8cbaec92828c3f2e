import QtQml 2.15
import "../Dorvin6"

// The dry-contact sensor on an RS-485 bus gateway: the same behaviour, another descriptor.
Dorvin6 {
}
