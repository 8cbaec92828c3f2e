pragma Singleton
import QtQuick

// The time of day of a stored text in every form the server's time node reads: "HH:mm",
// "HH:mm:ss" and "HH:mm:ss.zzz". Blueprints and actions keep "HH:mm" where an earlier client
// stored a typed time so; the client stores "HH:mm:ss" (Qt.formatTime(time, "HH:mm:ss")).
QtObject {
    readonly property var storedForm: /^(\d\d):(\d\d)(?::(\d\d)(?:\.(\d\d\d))?)?$/

    // That time of day on the calendar day of `day` (1 January 2000 when none is given, a day
    // with no change of clocks), or an invalid date when the text is in none of the forms or
    // names no time of the day.
    function read(text, day) {
        const match = storedForm.exec(text === undefined || text === null ? "" : String(text));
        if (!match)
            return new Date(NaN);
        const hours = parseInt(match[1], 10);
        const minutes = parseInt(match[2], 10);
        const seconds = match[3] !== undefined ? parseInt(match[3], 10) : 0;
        const milliseconds = match[4] !== undefined ? parseInt(match[4], 10) : 0;
        if (hours > 23 || minutes > 59 || seconds > 59)
            return new Date(NaN);
        const held = day instanceof Date && !isNaN(day.getTime());
        const time = held ? new Date(day.getTime()) : new Date(2000, 0, 1);
        time.setHours(hours, minutes, seconds, milliseconds);
        return time;
    }
}
