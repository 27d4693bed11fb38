// Loading the faces a drawing needs before its first frame. Bundled faces are added to the document
// from their own files, so a frame never paints with a fallback face that a later frame replaces.
import { FACE_FILES, ITALIC_FACE_FILES, SUBSET_RANGES, type FaceSubsets, type Subset } from "./faceFiles";

export type FaceStyle = "normal" | "italic";

export interface FaceRequest {
    family: string;
    weight: number;
    /** Upright when absent. */
    style?: FaceStyle;
}

/** The bundled files closest in weight (the lighter ones on a tie), or null for a face not bundled. */
function bundledFile(
    family: string,
    weight: number,
    style: FaceStyle = "normal",
): { files: FaceSubsets; weight: number } | null {
    const files = (style === "italic" ? ITALIC_FACE_FILES : FACE_FILES)[family];
    if (!files) return null;
    const weights = Object.keys(files).map(Number);
    const best = weights.reduce((a, b) => (Math.abs(b - weight) < Math.abs(a - weight) ? b : a));
    return { files: files[best]!, weight: best };
}

const loading = new Map<string, Promise<void>>();

/** Adds one subset's file of a face to the document, for the characters of that subset only. */
function loadSubset(family: string, weight: number, style: FaceStyle, subset: Subset, url: string): Promise<void> {
    const key = `${family}\u0000${weight}\u0000${style}\u0000${subset}`;
    let done = loading.get(key);
    if (!done) {
        const face = new FontFace(family, `url("${url}")`, {
            weight: String(weight),
            style,
            unicodeRange: SUBSET_RANGES[subset],
        });
        done = face.load().then(
            (loaded) => {
                document.fonts.add(loaded);
            },
            (error: unknown) => {
                loading.delete(key);
                const name = style === "italic" ? `${family} ${weight} italic` : `${family} ${weight}`;
                throw new Error(`the face ${name} (${subset}) could not be loaded: ${String(error)}`);
            },
        );
        loading.set(key, done);
    }
    return done;
}

async function loadBundled(
    family: string,
    style: FaceStyle,
    file: { files: FaceSubsets; weight: number },
): Promise<void> {
    const subsets = Object.entries(file.files) as [Subset, string][];
    await Promise.all(subsets.map(([subset, url]) => loadSubset(family, file.weight, style, subset, url)));
}

/**
 * Resolves once every face can paint. A bundled face that fails to load rejects; a face that is
 * not bundled (a caption font chosen by the user) is asked of the system and used as it comes.
 */
export async function loadFaces(requests: readonly FaceRequest[]): Promise<void> {
    await Promise.all(
        requests.map(async ({ family, weight, style = "normal" }) => {
            const file = bundledFile(family, weight, style);
            if (file) return loadBundled(family, style, file);
            await document.fonts.load(`${style === "italic" ? "italic " : ""}${weight} 16px ${cssFamily(family)}`);
        }),
    );
}

/** A family name as written in a CSS font shorthand. */
export function cssFamily(family: string): string {
    return `"${family.replace(/["\\]/g, "")}"`;
}
