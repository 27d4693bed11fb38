// Picture prompts for board scenes: the image model is asked for one simple subject on white that a
// hand can draw in a few strokes, without the light, lens and background words of a photograph.
import { splitWords, type Project, type Scene, type Shot } from "../../project/document";
import { sentencesOf } from "../../readers/phrases";

export const SUBJECT_LINE =
    "drawn as a simple black marker line drawing of one subject, isolated on a pure white background, few flat colours, the drawing alone with no whiteboard, frame or panels";

export const BOARD_PICTURE_LINE =
    "One picture on its own, not a whiteboard or blackboard: no board, no frame, no easel, no grid of panels, no hands or markers. One simple subject (an object, a figure or a few people, a symbol) on a plain white ground, never a crowd, a street or a busy scene, so a hand can draw it in a few strokes";

/** Image styles whose pictures are already made to be drawn. */
export const DRAWN_STYLES: readonly string[] = [
    "whiteboard-drawing",
    "stick-animation",
    "sketchbook-stick-figures",
    "history-stick-figures",
    "crude-doodle-cartoon",
    "calm-science-line-art",
    "chalkboard-line-art",
    "sketch",
    "marker-cartoon-people",
    "doodle-icons",
    "colour-marker-illustration",
    "continuous-line-art",
    "pencil-line-art",
    "technical-line-drawing",
    "ink-engraving-line-art",
    "crayon-doodle",
];

const BLURS = /\b(?:blurred|blurry|out-of-focus)\b/giu;
const PHOTO_WORDS =
    /\b(?:light|lights|lighting|lit|shadow|shadows|glow|glowing|bokeh|blur|depth of field|lens|cinematic|photographic|camera angle|close-up|overhead shot|daylight|golden hour|background)\b/iu;

/** A prompt without its photographic words: the first comma part unblurred, the parts about no light or lens. */
function withoutPhotoWords(prompt: string): string {
    const trailing = /\s*(\([^()]*\))\s*$/u.exec(prompt);
    const body = trailing ? prompt.slice(0, trailing.index) : prompt;
    const [first = "", ...rest] = body.split(",");
    const parts = [
        first
            .replace(BLURS, "")
            .replace(/\s{2,}/gu, " ")
            .trim(),
    ];
    for (const part of rest) if (!PHOTO_WORDS.test(part) && part.trim()) parts.push(part.trim());
    const out = parts.filter(Boolean).join(", ");
    return trailing ? `${out} ${trailing[1]}` : out;
}

/** The subject with its setting, when given, and the board picture line. */
const withBoardLine = (subject: string, setting?: string): string =>
    `${subject}${setting?.trim() ? ` (setting: ${setting.trim()})` : ""}. ${BOARD_PICTURE_LINE}`;

/** The prompt with the line that asks for a drawable subject, once. */
export function drawnSubjectPrompt(prompt: string): string {
    return prompt.includes(SUBJECT_LINE) ? prompt : `${prompt}, ${SUBJECT_LINE}`;
}

const bare = (w: string) => w.toLowerCase().replace(/[^\p{L}\p{N}]/gu, "");
const singular = (w: string) => (w.length > 3 && w.endsWith("s") && !w.endsWith("ss") ? w.slice(0, -1) : w);

/** The words around one word of the narration: its sentence, at most 18 words centred on it. */
function sentenceAround(words: readonly string[], at: number): string {
    let start = 0;
    for (const s of sentencesOf(words)) {
        if (at < start + s.length) {
            const k = at - start;
            const from = Math.max(0, Math.min(k - 9, s.length - 18));
            return s.slice(from, from + 18).join(" ");
        }
        start += s.length;
    }
    return words.slice(Math.max(0, at - 9), at + 9).join(" ");
}

/** A short prompt made a subject the words describe: a cast name doing what is said, or a thing as described. */
export function boardPictureSubject(scene: Scene, shot: Shot, castNames: readonly string[]): string {
    const prompt = shot.visualPrompt.trim();
    const pw = splitWords(prompt);
    const isName = castNames.some((n) => n.trim().toLowerCase() === prompt.toLowerCase());
    if (!prompt || (!isName && pw.length > 2)) return prompt;
    const words = splitWords(scene.narration);
    if (words.length === 0) return prompt;
    const first = Math.min(words.length - 1, Math.max(0, shot.fromWord ?? 0));
    const longest = singular(bare(pw.reduce((a, b) => (bare(b).length > bare(a).length ? b : a), "")));
    let at = first;
    let best = Infinity;
    words.forEach((w, i) => {
        if (longest && bare(w).startsWith(longest) && Math.abs(i - first) < best) {
            best = Math.abs(i - first);
            at = i;
        }
    });
    const sentence = sentenceAround(words, at);
    return isName
        ? `${prompt}, shown doing what these words say: "${sentence}", in a pose of their own, not a portrait`
        : `${prompt}, drawn as these words describe it: "${sentence}"`;
}

/** A board scene's shot that draws something other than a picture needs none. */
export function shotNeedsNoPicture(scene: Pick<Scene, "board">, shot: Pick<Shot, "wb">): boolean {
    const kind = shot.wb?.kind;
    return scene.board?.on === true && typeof kind === "string" && kind !== "picture";
}

/**
 * What the image service is asked for a picture drawn on a board: a short prompt becomes the subject its
 * words describe (a cast name doing what is said), a longer one loses its photographic words; then the
 * people's looks, the place (the shot's own, else the drawn world of the video) and the board picture
 * line. A style not made for drawing, or a picture to be remade as line art, also asks for a line drawing.
 */
export function boardImagePrompt(
    project: Pick<Project, "cast" | "imageStyle" | "boardWorld">,
    scene: Scene,
    shot: Shot,
    extra: { looks?: string; place?: string },
): string {
    const asked = shot.visualPrompt;
    const lineArt = asked.includes(SUBJECT_LINE) || !DRAWN_STYLES.includes(project.imageStyle);
    const base = asked.replace(`, ${SUBJECT_LINE}`, "").replace(SUBJECT_LINE, "").trim();
    let out: string;
    if (base.includes(BOARD_PICTURE_LINE)) out = base;
    else {
        const names = (project.cast ?? []).map((c) => c.name);
        const told = boardPictureSubject(scene, { ...shot, visualPrompt: base }, names);
        const subject = told !== base ? told : withoutPhotoWords(base);
        out = withBoardLine(extra.looks ? `${subject} (${extra.looks})` : subject, extra.place ?? project.boardWorld);
    }
    return lineArt ? drawnSubjectPrompt(out) : out;
}
