// The handwriting faces of the board, bundled with the interface: each face's Latin file (and the
// Arabic file of the two Arabic faces), registered for the characters of its subset.
import caveat from "@fontsource/caveat/files/caveat-latin-400-normal.woff2?url";
import caveatExt from "@fontsource/caveat/files/caveat-latin-ext-400-normal.woff2?url";
import kalam from "@fontsource/kalam/files/kalam-latin-400-normal.woff2?url";
import kalamExt from "@fontsource/kalam/files/kalam-latin-ext-400-normal.woff2?url";
import naskhArabic from "@fontsource/noto-naskh-arabic/files/noto-naskh-arabic-arabic-400-normal.woff2?url";
import naskh from "@fontsource/noto-naskh-arabic/files/noto-naskh-arabic-latin-400-normal.woff2?url";
import nastaliqArabic from "@fontsource/noto-nastaliq-urdu/files/noto-nastaliq-urdu-arabic-400-normal.woff2?url";
import nastaliq from "@fontsource/noto-nastaliq-urdu/files/noto-nastaliq-urdu-latin-400-normal.woff2?url";
import patrickHand from "@fontsource/patrick-hand/files/patrick-hand-latin-400-normal.woff2?url";
import patrickHandExt from "@fontsource/patrick-hand/files/patrick-hand-latin-ext-400-normal.woff2?url";
import permanentMarker from "@fontsource/permanent-marker/files/permanent-marker-latin-400-normal.woff2?url";
import schoolbell from "@fontsource/schoolbell/files/schoolbell-latin-400-normal.woff2?url";
import { SUBSET_RANGES } from "../fonts/faceFiles";

const ARABIC =
    "U+0600-06FF,U+0750-077F,U+0870-088E,U+0890-0891,U+0897-08E1,U+08E3-08FF,U+200C-200E,U+2010-2011,U+204F,U+2E41,U+FB50-FDFF,U+FE70-FE74,U+FE76-FEFC";

const LATIN = SUBSET_RANGES.latin;
const LATIN_EXT = SUBSET_RANGES["latin-ext"];

/** Each handwriting family's files with the characters they serve. */
export const HAND_FACES: Readonly<Record<string, readonly (readonly [string, string])[]>> = {
    "Patrick Hand": [
        [patrickHand, LATIN],
        [patrickHandExt, LATIN_EXT],
    ],
    Caveat: [
        [caveat, LATIN],
        [caveatExt, LATIN_EXT],
    ],
    "Permanent Marker": [[permanentMarker, LATIN]],
    Kalam: [
        [kalam, LATIN],
        [kalamExt, LATIN_EXT],
    ],
    Schoolbell: [[schoolbell, LATIN]],
    "Noto Nastaliq Urdu": [
        [nastaliqArabic, ARABIC],
        [nastaliq, LATIN],
    ],
    "Noto Naskh Arabic": [
        [naskhArabic, ARABIC],
        [naskh, LATIN],
    ],
};

let loaded: Promise<void> | undefined;

/** Adds all seven faces to the document and waits until each can paint at 100 px (once per page). */
export function loadHandFaces(): Promise<void> {
    loaded ??= Promise.all(
        Object.entries(HAND_FACES).flatMap(([family, files]) =>
            files.map(async ([url, range]) => {
                const face = new FontFace(family, `url("${url}")`, {
                    weight: "400",
                    style: "normal",
                    unicodeRange: range,
                });
                document.fonts.add(await face.load());
            }),
        ),
    )
        .then(() => Promise.all(Object.keys(HAND_FACES).map((family) => document.fonts.load(`100px "${family}"`))))
        .then(
            () => undefined,
            (err: unknown) => {
                loaded = undefined;
                throw err instanceof Error ? err : new Error(String(err));
            },
        );
    return loaded;
}
