// Loading a picture file for a drawing: fetched through the window's asset address, decoded, and
// shrunk when it is far larger than needed. Three attempts before giving up. A frame of a video is
// first taken out of the video as a still by the native side.

export interface PictureDeps {
    /** The address the page reads a local file from. */
    url: (path: string) => string;
    fetch: (url: string) => Promise<Response>;
    wait: (ms: number) => Promise<void>;
    /** Path of a still of the video at the given whole ms. */
    videoFrame: (path: string, atMs: number) => Promise<string>;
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

const failure = (path: string, error: unknown) =>
    new Error(`Could not load the picture ${path}: ${error instanceof Error ? error.message : String(error)}`);

/** Loads the picture at `path`, or with `atMs` the frame of the video at `path` at that time. */
export async function loadPicture(
    deps: PictureDeps,
    path: string,
    w: number,
    h: number,
    atMs?: number,
): Promise<ImageBitmap> {
    let still = path;
    if (atMs !== undefined) {
        try {
            still = await deps.videoFrame(path, Math.max(0, Math.round(atMs)));
        } catch (error) {
            throw failure(path, error);
        }
    }
    let last: unknown;
    for (let k = 0; k < 3; k++) {
        if (k > 0) await deps.wait(400 * k);
        try {
            return await attempt(deps, still, w, h);
        } catch (error) {
            last = error;
        }
    }
    throw failure(path, last);
}
