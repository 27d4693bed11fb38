// Pixel hashes and PNG bytes of canvases, for tests and test hooks.
import type { AnyCanvas } from "./canvas";

/** SHA-256 of bytes as lower-case hex. */
export async function sha256Hex(bytes: BufferSource): Promise<string> {
    const digest = new Uint8Array(await crypto.subtle.digest("SHA-256", bytes));
    return Array.from(digest, (b) => b.toString(16).padStart(2, "0")).join("");
}

export function base64(bytes: Uint8Array): string {
    let text = "";
    for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
    return btoa(text);
}

/** The canvas as PNG bytes. */
export async function pngBytes(canvas: AnyCanvas): Promise<Uint8Array> {
    const blob =
        "convertToBlob" in canvas
            ? await canvas.convertToBlob({ type: "image/png" })
            : await new Promise<Blob>((resolve, reject) =>
                  canvas.toBlob((b) => (b ? resolve(b) : reject(new Error("Could not encode a frame."))), "image/png"),
              );
    return new Uint8Array(await blob.arrayBuffer());
}
