import QtQml

// Counts one field's error into the tally of the page that saves it, which refuses to save
// while its count is above zero: `tally` is any object with an int property `fieldsInError`.
// The field counts once while its error lasts and it lives, into whichever tally it has then.
QtObject {
    property var tally: null
    property bool inError: false
    // The tally this field is counted in, or null.
    property var counted: null

    function sync() {
        const target = inError && tally ? tally : null;
        if (target === counted)
            return;
        if (counted)
            counted.fieldsInError -= 1;
        if (target)
            target.fieldsInError += 1;
        counted = target;
    }

    onTallyChanged: sync()
    onInErrorChanged: sync()
    Component.onCompleted: sync()
    Component.onDestruction: {
        if (counted)
            counted.fieldsInError -= 1;
    }
}
