// Copies of script values, so that an editor works on a copy of a record and leaves the
// shown record alone until the server has confirmed the change. Stateless and shared by
// every importer.
.pragma library

// The value itself where copying means nothing; a throw for objects of no known kind.
function copyOf(value, copyMember) {
    if (value === null || value === undefined || typeof value !== "object")
        return value
    if (value instanceof Date)
        return new Date(value.getTime())
    if (Array.isArray(value)) {
        const array = new Array(value.length)
        for (let i = 0; i < value.length; ++i)
            array[i] = copyMember(value[i])
        return array
    }
    // Plain objects only: a native object or one of a class would lose what makes it one,
    // and the caller would send a half copy without noticing.
    if (Object.getPrototypeOf(value) === Object.prototype) {
        const copy = {}
        for (const key of Object.keys(value))
            copy[key] = copyMember(value[key])
        return copy
    }
    throw new Error("Unable to copy obj! Its type isn't supported.")
}

function clone(value) {
    return copyOf(value, clone)
}

function shallowClone(value) {
    return copyOf(value, member => member)
}
