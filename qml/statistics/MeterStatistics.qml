import QtQuick

// Registered for screens that name it; it shows nothing.
Item {
}
