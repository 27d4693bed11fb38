// A PNG writer for drawn frames, fast enough to keep up with the drawing: the canvas's own PNG encoder costs
// 130–290 ms a 1080p frame in the window's engine. This one filters each row by "Up" or "Sub", four bytes at a
// time, and compresses with Huffman codes made for each block of rows plus copies for runs of zero words.
// Frames drawn by the app are mostly flat colour, smooth gradients and transparent areas, where the filtered
// rows are long runs of zeros that cost a few bits each.
//
// The pixels go in as the canvas gives them (RGBA, straight alpha) and decode to exactly the same bytes.
// A frame whose every pixel is opaque is written as RGB.

/** Pixels as a canvas gives them: rows of RGBA, straight alpha, no padding. */
export interface RgbaPixels {
    readonly width: number;
    readonly height: number;
    readonly data: Uint8Array | Uint8ClampedArray;
}

/**
 * Whether this writer works here: it reads pixels four bytes at a time as 32-bit words, low byte first, as
 * every little-endian machine lays them out.
 */
export const canWritePng = new Uint8Array(new Uint32Array([1]).buffer)[0] === 1;

// Rows are compressed in blocks of about this many bytes, each with its own codes.
const BLOCK_BYTES = 1 << 18;
const MAX_MATCH = 258;
// The row filters used: a row's filter type is written before it.
const SUB = 1;
const UP = 2;
// Bytes-wise a − b of four bytes at once, each byte wrapping on its own.
const HIGH = 0x80808080 | 0;
const LOW = 0x7f7f7f7f;

// Buffers kept between frames: frames of the same size reuse them.
let pixels32 = new Uint32Array(0);
let filtered = new Uint32Array(0);
let packedA = new Uint32Array(0);
let packedB = new Uint32Array(0);
let side = new Uint32Array(0);
const rowFilter = new Uint8Array(1 << 18);
let stored = new Uint8Array(0);
let out = new Uint8Array(0);

// The bit writer: the next byte of `out`, bits not yet written and how many.
let pos = 0;
let bitBuf = 0;
let bitCount = 0;
// The Adler-32 sums of the zlib stream so far.
let adlerA = 1;
let adlerB = 0;

/** Encodes the pixels as a PNG file; answers a buffer of its own that may be handed to another thread. */
export function writePng(frame: RgbaPixels): ArrayBuffer {
    const { width, height, data } = frame;
    if (!(width > 0 && height > 0) || data.length !== width * height * 4)
        throw new Error(`a ${width} × ${height} frame needs ${width * height * 4} bytes of pixels, not ${data.length}`);
    if (!canWritePng) throw new Error("the PNG writer needs a little-endian machine");
    const src = wordsOf(data);
    const opaque = isOpaque(src);
    const rowBytes = width * (opaque ? 3 : 4);
    const rowWords = Math.ceil(rowBytes / 4);
    const rowsPerBlock = Math.max(1, Math.floor(BLOCK_BYTES / (rowBytes + 1)));
    if (filtered.length < rowsPerBlock * rowWords) filtered = new Uint32Array(rowsPerBlock * rowWords);
    if (opaque && packedA.length < rowWords) {
        packedA = new Uint32Array(rowWords);
        packedB = new Uint32Array(rowWords);
    }
    if (opaque) packedB.fill(0, 0, rowWords); // the zeros above the first row

    // Signature, IHDR, the IDAT chunk's length and type, the zlib stream, its CRC, IEND. A block is only
    // compressed when that makes it smaller than the same bytes stored.
    const streamBytes = height * (rowBytes + 1);
    const blocks = Math.ceil(height / rowsPerBlock);
    const perBlock = 5 * Math.ceil((rowsPerBlock * (rowBytes + 1)) / 65535) + 8;
    const capacity = 8 + 25 + 8 + 2 + streamBytes + blocks * perBlock + 4 + 4 + 12;
    if (out.length < capacity) out = new Uint8Array(capacity);
    pos = writeHeader(width, height, opaque ? 2 : 6);
    const idatStart = pos;
    pos += 8;
    out[pos++] = 0x78; // deflate, 32 KiB window
    out[pos++] = 0x01; // fastest compression; (0x78 << 8 | 0x01) is a multiple of 31
    bitBuf = 0;
    bitCount = 0;
    adlerA = 1;
    adlerB = 0;
    for (let y0 = 0; y0 < height; y0 += rowsPerBlock) {
        const rows = Math.min(rowsPerBlock, height - y0);
        if (opaque) filterRgb(src, width, y0, rows, rowWords);
        else filterRgba(src, width, y0, rows);
        countBlock(rows, rowWords, rowBytes);
        const last = y0 + rows === height;
        const dynamicBits = prepareCodes() + blockHeaderBits();
        const blockBytes = rows * (rowBytes + 1);
        // A stored block: its 3 header bits, padding to a byte, 4 length bytes for every 65535 bytes.
        const storedBits = 3 + 7 + (blockBytes + 4 * Math.ceil(blockBytes / 65535)) * 8;
        if (dynamicBits < storedBits) {
            putBits(last ? 1 : 0, 1);
            putBits(2, 2);
            writeBlockHeader();
            emitBlock(rows, rowWords, rowBytes);
        } else {
            writeStored(rows, rowWords, rowBytes, last);
        }
    }
    if (bitCount > 0) out[pos++] = bitBuf & 0xff;
    writeU32(pos, ((adlerB << 16) | adlerA) >>> 0);
    pos += 4;
    writeU32(idatStart, pos - idatStart - 8);
    out.set([0x49, 0x44, 0x41, 0x54], idatStart + 4); // "IDAT"
    writeU32(pos, crc32(out, idatStart + 4, pos));
    pos += 4;
    pos = writeChunk(pos, [0x49, 0x45, 0x4e, 0x44], 0); // "IEND"
    return out.slice(0, pos).buffer;
}

/** The pixels as 32-bit words, copied first when they do not start on a word. */
function wordsOf(data: Uint8Array | Uint8ClampedArray): Uint32Array {
    if (data.byteOffset % 4 === 0) return new Uint32Array(data.buffer, data.byteOffset, data.length >> 2);
    if (pixels32.length < data.length >> 2) pixels32 = new Uint32Array(data.length >> 2);
    new Uint8Array(pixels32.buffer).set(data);
    return pixels32;
}

function isOpaque(src: Uint32Array): boolean {
    // Alpha is the high byte of each word; a transparent frame is usually told by its first row.
    let all = -1;
    for (let start = 0; start < src.length; start += 1024) {
        const end = Math.min(src.length, start + 1024);
        for (let i = start; i < end; i++) all &= src[i]!;
        if (all >>> 24 !== 255) return false;
    }
    return true;
}

/** Rows y0 … y0 + rows − 1 of RGBA pixels, each filtered into `filtered` as `filterRow` picks. */
function filterRgba(src: Uint32Array, width: number, y0: number, rows: number): void {
    for (let r = 0; r < rows; r++) {
        const y = y0 + r;
        filterRow(src, y * width, y > 0 ? src : null, (y - 1) * width, width, 4, r);
    }
}

/**
 * Rows y0 … y0 + rows − 1 of opaque pixels packed as RGB, each filtered into `filtered` as `filterRow` picks; the
 * row above is kept packed between blocks. A row's last word is padded with zeros.
 */
function filterRgb(src: Uint32Array, width: number, y0: number, rows: number, rowWords: number): void {
    const quads = width >> 2;
    for (let r = 0; r < rows; r++) {
        const cur = packedA;
        const prev = packedB;
        let s = (y0 + r) * width;
        let p = 0;
        for (let q = 0; q < quads; q++, s += 4) {
            const p0 = src[s]!;
            const p1 = src[s + 1]!;
            const p2 = src[s + 2]!;
            const p3 = src[s + 3]!;
            cur[p++] = (p0 & 0xffffff) | (p1 << 24);
            cur[p++] = ((p1 >>> 8) & 0xffff) | (p2 << 16);
            cur[p++] = ((p2 >>> 16) & 0xff) | (p3 << 8);
        }
        if (p < rowWords) {
            // One to three pixels left: 3 to 9 bytes into the last words.
            const bytes = new Uint8Array(cur.buffer, p * 4, (rowWords - p) * 4);
            bytes.fill(0);
            const src8 = new Uint8Array(src.buffer, src.byteOffset + s * 4, (width - quads * 4) * 4);
            for (let k = 0, j = 0; k < src8.length; k += 4) {
                bytes[j++] = src8[k]!;
                bytes[j++] = src8[k + 1]!;
                bytes[j++] = src8[k + 2]!;
            }
        }
        filterRow(cur, 0, prev, 0, rowWords, 3, r);
        packedA = prev;
        packedB = cur;
    }
}

/**
 * Filters row r of the block into `filtered`, by "Up" (each byte less the byte above; no row above counts as zeros)
 * or by "Sub" (each byte less the byte of the pixel before), whichever leaves more words of zeros, which cost
 * almost nothing. Rows of `words` words start at `at` in `cur` and at `upAt` in `up`; a pixel has `bpp` bytes.
 */
function filterRow(
    cur: Uint32Array,
    at: number,
    up: Uint32Array | null,
    upAt: number,
    words: number,
    bpp: number,
    r: number,
): void {
    const f = filtered;
    const o = r * words;
    let upZeros = 0;
    if (up) {
        for (let i = 0; i < words; i++) {
            const a = cur[at + i]!;
            const b = up[upAt + i]!;
            const d = ((a | HIGH) - (b & LOW)) ^ ((a ^ ~b) & HIGH);
            f[o + i] = d;
            if (d === 0) upZeros++;
        }
    } else {
        for (let i = 0; i < words; i++) {
            const a = cur[at + i]!;
            f[o + i] = a;
            if (a === 0) upZeros++;
        }
    }
    rowFilter[r] = UP;
    // Every fourth word tells whether "Sub" may do better before the whole row is filtered again.
    if (upZeros === words) return;
    let sampled = 0;
    for (let i = 1; i < words; i += 4) {
        const a = cur[at + i]!;
        const before = cur[at + i - 1]!;
        const b = bpp === 4 ? before : (before >>> 8) | (a << 24);
        if (a === b) sampled++;
    }
    if (sampled * 4 <= upZeros) return;
    if (side.length < words) side = new Uint32Array(words);
    const g = side;
    let subZeros = 0;
    let before = 0;
    for (let i = 0; i < words; i++) {
        const a = cur[at + i]!;
        // The bytes of the pixel before: the word before in RGBA; in RGB three bytes back, across two words.
        const b = bpp === 4 ? before : (before >>> 8) | (a << 24);
        const d = ((a | HIGH) - (b & LOW)) ^ ((a ^ ~b) & HIGH);
        g[i] = d;
        if (d === 0) subZeros++;
        before = a;
    }
    if (subZeros > upZeros) {
        f.set(g.subarray(0, words), o);
        rowFilter[r] = SUB;
    }
}

// Length symbols of deflate (257–285) with their extra bits, for copy lengths 3–258.
function extraBitsOfSymbol(s: number): number {
    return s < 265 || s === 285 ? 0 : (s - 261) >> 2;
}
const LENGTH_SYMBOL = new Uint16Array(MAX_MATCH + 1);
const LENGTH_EXTRA_BITS = new Uint8Array(MAX_MATCH + 1);
const LENGTH_EXTRA = new Uint16Array(MAX_MATCH + 1);
{
    const base = [
        3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 15, 17, 19, 23, 27, 31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227,
        258,
    ];
    for (let s = 0; s < base.length; s++) {
        const extra = extraBitsOfSymbol(257 + s);
        // 258 is written with the last symbol, not as 227 plus 31.
        const last = Math.min(base[s]! + (1 << extra) - 1, s === base.length - 1 ? MAX_MATCH : MAX_MATCH - 1);
        for (let len = base[s]!; len <= last; len++) {
            LENGTH_SYMBOL[len] = 257 + s;
            LENGTH_EXTRA_BITS[len] = extra;
            LENGTH_EXTRA[len] = len - base[s]!;
        }
    }
}

// Per block: how often each literal/length symbol occurs, the code lengths, and each literal's code (bit-reversed,
// as deflate writes codes from the low bit up) with its length above bit 16.
const freq = new Uint32Array(286);
const litLengths = new Uint8Array(286);
const litCodes = new Uint16Array(286);
const litTable = new Uint32Array(256);

/**
 * A run of zero bytes is a literal zero and copies of the byte before (distance 1, of at most 258 bytes each);
 * `run` calls `copy` with each copy's length and answers the zero bytes left over (0–2), which are literals.
 */
function splitRun(zeros: number, copy: (len: number) => void): number {
    let run = zeros - 1;
    while (run >= 3) {
        const len = run > MAX_MATCH ? (run - MAX_MATCH < 3 ? run - 3 : MAX_MATCH) : run;
        copy(len);
        run -= len;
    }
    return run;
}
const countCopy = (len: number) => void freq[LENGTH_SYMBOL[len]!]!++;

/**
 * Counts the symbols of the block's rows in `filtered` (each row: its filter byte, its bytes, whole words of
 * zeros as runs) and adds the rows to the Adler-32 sums.
 */
function countBlock(rows: number, rowWords: number, rowBytes: number): void {
    freq.fill(0);
    const f = filtered;
    const full = rowBytes >> 2;
    let a = adlerA;
    let b = adlerB;
    for (let r = 0; r < rows; r++) {
        const start = r * rowWords;
        const type = rowFilter[r]!;
        freq[type]!++;
        a += type;
        b += a;
        let zeros = 0;
        for (let i = start; i < start + full; i++) {
            const w = f[i]!;
            if (w === 0) {
                zeros++;
                continue;
            }
            if (zeros > 0) {
                b = (b + (a % 65521) * 4 * zeros) % 65521;
                freq[0]! += 1 + splitRun(zeros * 4, countCopy);
                zeros = 0;
            }
            const b0 = w & 0xff;
            const b1 = (w >>> 8) & 0xff;
            const b2 = (w >>> 16) & 0xff;
            const b3 = w >>> 24;
            freq[b0]!++;
            freq[b1]!++;
            freq[b2]!++;
            freq[b3]!++;
            a += b0;
            b += a;
            a += b1;
            b += a;
            a += b2;
            b += a;
            a += b3;
            b += a;
            if (b > 0x3fffffff) {
                a %= 65521;
                b %= 65521;
            }
        }
        if (zeros > 0) {
            b = (b + (a % 65521) * 4 * zeros) % 65521;
            freq[0]! += 1 + splitRun(zeros * 4, countCopy);
        }
        // The bytes of a last word that is not whole.
        const w = rowBytes & 3 ? f[start + full]! : 0;
        for (let k = 0; k < (rowBytes & 3); k++) {
            const v = (w >>> (8 * k)) & 0xff;
            freq[v]!++;
            a += v;
            b += a;
        }
        a %= 65521;
        b %= 65521;
    }
    adlerA = a;
    adlerB = b;
    freq[256] = 1;
}

// Code lengths of the code-length alphabet, their codes, and the run-length coded code lengths of a block.
const CL_ORDER = [16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15];
const clFreq = new Uint32Array(19);
const clLengths = new Uint8Array(19);
const clCodes = new Uint16Array(19);
const clSymbols = new Uint8Array(286 + 2);
const clExtra = new Uint8Array(286 + 2);
let clCount = 0;
let hlit = 257;
let hclen = 4;

/** Makes the block's codes from `freq`; answers the bits its symbols take. */
function prepareCodes(): number {
    huffmanLengths(freq, 286, 15, litLengths);
    canonicalCodes(litLengths, 286, litCodes);
    for (let v = 0; v < 256; v++) litTable[v] = litCodes[v]! | (litLengths[v]! << 16);
    let bits = 0;
    for (let s = 0; s < 286; s++) bits += freq[s]! * litLengths[s]!;
    // Each copy's extra length bits and its one bit of distance.
    for (let s = 257; s < 286; s++) bits += freq[s]! * (extraBitsOfSymbol(s) + 1);
    // The code lengths of literals and lengths and of the two distance codes, run-length coded.
    hlit = 286;
    while (hlit > 257 && litLengths[hlit - 1] === 0) hlit--;
    const all = new Uint8Array(hlit + 2);
    all.set(litLengths.subarray(0, hlit));
    all[hlit] = 1;
    all[hlit + 1] = 1;
    runLengthCode(all);
    huffmanLengths(clFreq, 19, 7, clLengths);
    canonicalCodes(clLengths, 19, clCodes);
    hclen = 19;
    while (hclen > 4 && clLengths[CL_ORDER[hclen - 1]!] === 0) hclen--;
    return bits;
}

function blockHeaderBits(): number {
    let bits = 3 + 5 + 5 + 4 + hclen * 3;
    for (let i = 0; i < clCount; i++) {
        const s = clSymbols[i]!;
        bits += clLengths[s]! + (s === 16 ? 2 : s === 17 ? 3 : s === 18 ? 7 : 0);
    }
    return bits;
}

/** Run-length codes a list of code lengths with the symbols 16 (repeat), 17 and 18 (zeros); counts them. */
function runLengthCode(lengths: Uint8Array): void {
    clFreq.fill(0);
    clCount = 0;
    const n = lengths.length;
    let i = 0;
    const add = (sym: number, extra: number) => {
        clSymbols[clCount] = sym;
        clExtra[clCount++] = extra;
        clFreq[sym]!++;
    };
    while (i < n) {
        const v = lengths[i]!;
        let j = i + 1;
        while (j < n && lengths[j] === v) j++;
        let run = j - i;
        i = j;
        if (v === 0) {
            while (run >= 11) {
                const r = Math.min(run, 138);
                add(18, r - 11);
                run -= r;
            }
            if (run >= 3) {
                add(17, run - 3);
                run = 0;
            }
        } else {
            add(v, 0);
            run--;
            while (run >= 3) {
                const r = Math.min(run, 6);
                add(16, r - 3);
                run -= r;
            }
        }
        while (run-- > 0) add(v, 0);
    }
}

function writeBlockHeader(): void {
    putBits(hlit - 257, 5);
    putBits(2 - 1, 5);
    putBits(hclen - 4, 4);
    for (let i = 0; i < hclen; i++) putBits(clLengths[CL_ORDER[i]!]!, 3);
    for (let i = 0; i < clCount; i++) {
        const s = clSymbols[i]!;
        putBits(clCodes[s]!, clLengths[s]!);
        if (s === 16) putBits(clExtra[i]!, 2);
        else if (s === 17) putBits(clExtra[i]!, 3);
        else if (s === 18) putBits(clExtra[i]!, 7);
    }
}

/** Writes a copy of the byte before: its length symbol, the length's extra bits, distance code 0 (one bit). */
function putCopy(len: number): void {
    const sym = LENGTH_SYMBOL[len]!;
    putBits(litCodes[sym]!, litLengths[sym]!);
    putBits(LENGTH_EXTRA[len]!, LENGTH_EXTRA_BITS[len]! + 1);
}

/** Writes the run of zero bytes of `zeros` whole words. */
function putRun(zeros: number): void {
    const zero = litTable[0]!;
    putBits(zero & 0xffff, zero >>> 16);
    for (let left = splitRun(zeros * 4, putCopy); left > 0; left--) putBits(zero & 0xffff, zero >>> 16);
}

/** Writes the block's rows from `filtered` with its codes, as `countBlock` counted them, and its end. */
function emitBlock(rows: number, rowWords: number, rowBytes: number): void {
    const f = filtered;
    const o = out;
    const table = litTable;
    const full = rowBytes >> 2;
    for (let r = 0; r < rows; r++) {
        const start = r * rowWords;
        const type = table[rowFilter[r]!]!;
        let bits = bitBuf | ((type & 0xffff) << bitCount);
        let held = bitCount + (type >>> 16);
        let at = pos;
        if (held >= 16) {
            o[at++] = bits;
            o[at++] = bits >>> 8;
            bits >>>= 16;
            held -= 16;
        }
        let zeros = 0;
        for (let i = start; i < start + full; i++) {
            const w = f[i]!;
            if (w === 0) {
                zeros++;
                continue;
            }
            if (zeros > 0) {
                bitBuf = bits;
                bitCount = held;
                pos = at;
                putRun(zeros);
                bits = bitBuf;
                held = bitCount;
                at = pos;
                zeros = 0;
            }
            // Four literals of at most 15 bits each, written out whenever 16 bits are held.
            for (let shift = 0; shift < 32; shift += 8) {
                const c = table[(w >>> shift) & 0xff]!;
                bits |= (c & 0xffff) << held;
                held += c >>> 16;
                if (held >= 16) {
                    o[at++] = bits;
                    o[at++] = bits >>> 8;
                    bits >>>= 16;
                    held -= 16;
                }
            }
        }
        bitBuf = bits;
        bitCount = held;
        pos = at;
        if (zeros > 0) putRun(zeros);
        const w = rowBytes & 3 ? f[start + full]! : 0;
        for (let k = 0; k < (rowBytes & 3); k++) {
            const c = table[(w >>> (8 * k)) & 0xff]!;
            putBits(c & 0xffff, c >>> 16);
        }
    }
    putBits(litCodes[256]!, litLengths[256]!);
}

/** Writes the block's rows as they are, in stored blocks of at most 65535 bytes. */
function writeStored(rows: number, rowWords: number, rowBytes: number, last: boolean): void {
    const n = rows * (rowBytes + 1);
    if (stored.length < n) stored = new Uint8Array(n);
    const bytes = new Uint8Array(filtered.buffer);
    for (let r = 0; r < rows; r++) {
        stored[r * (rowBytes + 1)] = rowFilter[r]!;
        stored.set(bytes.subarray(r * rowWords * 4, r * rowWords * 4 + rowBytes), r * (rowBytes + 1) + 1);
    }
    for (let s = 0; s < n; s += 65535) {
        const e = Math.min(n, s + 65535);
        putBits(last && e === n ? 1 : 0, 1);
        putBits(0, 2);
        if (bitCount > 0) out[pos++] = bitBuf & 0xff;
        bitBuf = 0;
        bitCount = 0;
        const len = e - s;
        out[pos++] = len & 0xff;
        out[pos++] = len >>> 8;
        out[pos++] = ~len & 0xff;
        out[pos++] = (~len >>> 8) & 0xff;
        out.set(stored.subarray(s, e), pos);
        pos += len;
    }
}

/** Appends n ≤ 16 bits, low bit first. */
function putBits(value: number, n: number): void {
    bitBuf |= value << bitCount;
    bitCount += n;
    while (bitCount >= 8) {
        out[pos++] = bitBuf & 0xff;
        bitBuf >>>= 8;
        bitCount -= 8;
    }
}

/**
 * Huffman code lengths of at most `limit` bits for the first n symbols of `counts` into `lengths` (0 for an
 * unused symbol). When the tree is too deep, the counts are flattened and the tree made again.
 */
function huffmanLengths(counts: Uint32Array, n: number, limit: number, lengths: Uint8Array): void {
    const weights = treeWeights.subarray(0, n);
    weights.set(counts.subarray(0, n));
    for (;;) {
        lengths.fill(0, 0, n);
        // The symbols in order of weight, then of symbol: sorted as numbers weight × 512 + symbol.
        let m = 0;
        for (let s = 0; s < n; s++) if (weights[s]! > 0) treeKeys[m++] = weights[s]! * 512 + s;
        if (m === 1) {
            lengths[treeKeys[0]! % 512] = 1;
            return;
        }
        const keys = treeKeys.subarray(0, m).sort();
        // Two queues: the leaves by weight, and the joined nodes, which come out in weight order.
        const weight = treeWeight;
        const parent = treeParent;
        for (let k = 0; k < m; k++) weight[k] = Math.floor(keys[k]! / 512);
        let leaf = 0;
        let node = m;
        let made = m;
        while (made < 2 * m - 1) {
            const a = leaf < m && (node >= made || weight[leaf]! <= weight[node]!) ? leaf++ : node++;
            const b = leaf < m && (node >= made || weight[leaf]! <= weight[node]!) ? leaf++ : node++;
            weight[made] = weight[a]! + weight[b]!;
            parent[a] = made;
            parent[b] = made;
            made++;
        }
        const depth = treeDepth;
        depth[2 * m - 2] = 0;
        let deepest = 0;
        for (let k = 2 * m - 3; k >= 0; k--) {
            depth[k] = depth[parent[k]!]! + 1;
            if (k < m && depth[k]! > deepest) deepest = depth[k]!;
        }
        if (deepest <= limit) {
            for (let k = 0; k < m; k++) lengths[keys[k]! % 512] = depth[k]!;
            return;
        }
        for (let s = 0; s < n; s++) if (weights[s]! > 0) weights[s] = (weights[s]! >> 1) + 1;
    }
}
const treeWeights = new Float64Array(286);
const treeKeys = new Float64Array(286);
const treeWeight = new Float64Array(2 * 286);
const treeParent = new Int32Array(2 * 286);
const treeDepth = new Uint8Array(2 * 286);

/** Canonical codes for the lengths, bit-reversed so that they are written low bit first. */
function canonicalCodes(lengths: Uint8Array, n: number, codes: Uint16Array): void {
    const perLength = new Uint16Array(16);
    for (let s = 0; s < n; s++) perLength[lengths[s]!]!++;
    perLength[0] = 0;
    const next = new Uint16Array(16);
    let code = 0;
    for (let len = 1; len < 16; len++) {
        code = (code + perLength[len - 1]!) << 1;
        next[len] = code;
    }
    for (let s = 0; s < n; s++) {
        const len = lengths[s]!;
        if (len === 0) continue;
        let c = next[len]!++;
        let r = 0;
        for (let k = 0; k < len; k++) {
            r = (r << 1) | (c & 1);
            c >>= 1;
        }
        codes[s] = r;
    }
}

// CRC-32 tables for eight bytes at a time.
const CRC = new Int32Array(256 * 8);
{
    for (let n = 0; n < 256; n++) {
        let c = n;
        for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
        CRC[n] = c;
    }
    for (let n = 0; n < 256; n++)
        for (let t = 1; t < 8; t++)
            CRC[t * 256 + n] = (CRC[(t - 1) * 256 + n]! >>> 8) ^ CRC[CRC[(t - 1) * 256 + n]! & 0xff]!;
}

/** CRC-32 of buf[start, end). */
function crc32(buf: Uint8Array, start: number, end: number): number {
    let c = -1;
    let i = start;
    for (; i + 8 <= end; i += 8) {
        const lo = c ^ (buf[i]! | (buf[i + 1]! << 8) | (buf[i + 2]! << 16) | (buf[i + 3]! << 24));
        c =
            CRC[1792 + (lo & 0xff)]! ^
            CRC[1536 + ((lo >>> 8) & 0xff)]! ^
            CRC[1280 + ((lo >>> 16) & 0xff)]! ^
            CRC[1024 + (lo >>> 24)]! ^
            CRC[768 + buf[i + 4]!]! ^
            CRC[512 + buf[i + 5]!]! ^
            CRC[256 + buf[i + 6]!]! ^
            CRC[buf[i + 7]!]!;
    }
    for (; i < end; i++) c = CRC[(c ^ buf[i]!) & 0xff]! ^ (c >>> 8);
    return (c ^ -1) >>> 0;
}

function writeU32(at: number, v: number): number {
    out[at] = v >>> 24;
    out[at + 1] = (v >>> 16) & 0xff;
    out[at + 2] = (v >>> 8) & 0xff;
    out[at + 3] = v & 0xff;
    return at + 4;
}

/** Writes a chunk of the given type and data at pos; answers the position after it. */
function writeChunk(start: number, type: number[], length: number, data?: number[]): number {
    let at = writeU32(start, length);
    out.set(type, at);
    at += 4;
    if (data) {
        out.set(data, at);
        at += data.length;
    }
    return writeU32(at, crc32(out, start + 4, at));
}

/** The signature and the IHDR chunk (8-bit samples, no interlace); answers the position after them. */
function writeHeader(width: number, height: number, colourType: number): number {
    out.set([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a], 0);
    const u32 = (v: number) => [v >>> 24, (v >>> 16) & 0xff, (v >>> 8) & 0xff, v & 0xff];
    return writeChunk(8, [0x49, 0x48, 0x44, 0x52], 13, [...u32(width), ...u32(height), 8, colourType, 0, 0, 0]);
}
