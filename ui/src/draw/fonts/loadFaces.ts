// Loading the faces a drawing needs before its first frame. Bundled faces are added to the document
// from their own files, so a frame never paints with a fallback face that a later frame replaces.
import { FACE_FILES, SUBSET_RANGES, type FaceSubsets, type Subset } from "./faceFiles";

export interface FaceRequest {
    family: string;
    weight: number;
}

/** The bundled files closest in weight (the lighter ones on a tie), or null for a face not bundled. */
export function bundledFile(family: string, weight: number): { files: FaceSubsets; weight: number } | null {
    const files = FACE_FILES[family];
    if (!files) return null;
    const weights = Object.keys(files).map(Number);
    const best = weights.reduce((a, b) => (Math.abs(b - weight) < Math.abs(a - weight) ? b : a));
    return { files: files[best]!, weight: best };
}

const loading = new Map<string, Promise<void>>();

/** Adds one subset's file of a face to the document, for the characters of that subset only. */
function loadSubset(family: string, weight: number, subset: Subset, url: string): Promise<void> {
    const key = `${family}\u0000${weight}\u0000${subset}`;
    let done = loading.get(key);
    if (!done) {
        const face = new FontFace(family, `url("${url}")`, {
            weight: String(weight),
            style: "normal",
            unicodeRange: SUBSET_RANGES[subset],
        });
        done = face.load().then(
            (loaded) => {
                document.fonts.add(loaded);
            },
            (error: unknown) => {
                loading.delete(key);
                throw new Error(`the face ${family} ${weight} (${subset}) could not be loaded: ${String(error)}`);
            },
        );
        loading.set(key, done);
    }
    return done;
}

async function loadBundled(family: string, file: { files: FaceSubsets; weight: number }): Promise<void> {
    const subsets = Object.entries(file.files) as [Subset, string][];
    await Promise.all(subsets.map(([subset, url]) => loadSubset(family, file.weight, subset, url)));
}

/**
 * Resolves once every face can paint. A bundled face that fails to load rejects; a face that is
 * not bundled (a caption font chosen by the user) is asked of the system and used as it comes.
 */
export async function loadFaces(requests: readonly FaceRequest[]): Promise<void> {
    await Promise.all(
        requests.map(async ({ family, weight }) => {
            const file = bundledFile(family, weight);
            if (file) return loadBundled(family, file);
            await document.fonts.load(`${weight} 16px ${cssFamily(family)}`);
        }),
    );
}

/** A family name as written in a CSS font shorthand. */
export function cssFamily(family: string): string {
    return `"${family.replace(/["\\]/g, "")}"`;
}
