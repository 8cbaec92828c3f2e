import QtQml

// A type the registry knows, so that a device of it is taken; the statistics tests build no
// object of it (this is no device), as they count and store records only.
QtObject {
}
