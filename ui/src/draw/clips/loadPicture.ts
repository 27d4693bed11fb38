// Loading a picture file for a drawing: fetched through the window's asset address, decoded, and
// shrunk when it is far larger than needed. Three attempts before giving up.

export interface PictureDeps {
    /** The address the page reads a local file from. */
    url: (path: string) => string;
    fetch: (url: string) => Promise<Response>;
    wait: (ms: number) => Promise<void>;
}

async function decode(bytes: Blob): Promise<ImageBitmap> {
    try {
        return await createImageBitmap(bytes);
    } catch {
        // Some engines decode more formats through an image element than directly.
        const url = URL.createObjectURL(bytes);
        try {
            const img = new Image();
            img.src = url;
            await img.decode();
            if (!img.naturalWidth || !img.naturalHeight) throw new Error("the picture has no size");
            return await createImageBitmap(img);
        } finally {
            URL.revokeObjectURL(url);
        }
    }
}

async function attempt(deps: PictureDeps, path: string, w: number, h: number): Promise<ImageBitmap> {
    const res = await deps.fetch(deps.url(path));
    if (!res.ok) throw new Error(`the file could not be read (${res.status})`);
    const body = await res.blob();
    if (body.size === 0) throw new Error("the file is empty");
    const bitmap = await decode(body);
    if (!bitmap.width || !bitmap.height) throw new Error("the picture has no size");
    const r = Math.max(w / bitmap.width, h / bitmap.height) * 1.3;
    if (r >= 1) return bitmap;
    const small = await createImageBitmap(bitmap, {
        resizeWidth: Math.round(bitmap.width * r),
        resizeHeight: Math.round(bitmap.height * r),
        resizeQuality: "high",
    });
    bitmap.close();
    return small;
}

export async function loadPicture(deps: PictureDeps, path: string, w: number, h: number): Promise<ImageBitmap> {
    let last: unknown;
    for (let k = 0; k < 3; k++) {
        if (k > 0) await deps.wait(400 * k);
        try {
            return await attempt(deps, path, w, h);
        } catch (error) {
            last = error;
        }
    }
    throw new Error(`Could not load the picture ${path}: ${last instanceof Error ? last.message : String(last)}`);
}
