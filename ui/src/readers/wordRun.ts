// Finding a run of words inside longer words: where a text is said, word for word, in the narration.

/** The index where `needle` occurs in a row in `hay` from `from` on (-1 when it does not); an empty needle is found at once. */
export function findRun<T, U>(
    hay: readonly T[],
    needle: readonly U[],
    same: (a: T, b: U) => boolean = (a, b) => (a as unknown) === (b as unknown),
    from = 0,
): number {
    if (needle.length === 0) return from <= hay.length ? from : -1;
    outer: for (let i = from; i + needle.length <= hay.length; i++) {
        for (let k = 0; k < needle.length; k++) if (!same(hay[i + k]!, needle[k]!)) continue outer;
        return i;
    }
    return -1;
}
