// The null uid in its braced text form, and the test for it. Stateless and shared by every
// importer.
.pragma library

function nullUid() {
    return "{00000000-0000-0000-0000-000000000000}"
}

// Null, undefined, "", 0 and false stand for "no uid" as well as the null uid's text.
function isNull(uid) {
    return !uid || uid === nullUid()
}
