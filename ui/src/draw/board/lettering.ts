// Hand lettering: the handwriting face of a board, a text split into the lines it is written in,
// and the lettering painted on a transparent canvas (optionally letter by letter with a jitter),
// with emphasised words in the accent colour and underlined by hand.
import { context2d, makeCanvas, type AnyCanvas } from "../canvas";
import { mulberry32 } from "../math/random";

export type Writing = "neat" | "marker" | "casual" | "child" | "classic";

export interface HandFont {
    /** The CSS family list, the chosen face first. */
    family: string;
    /** Line height as a share of the font size. */
    factor: number;
    rtl: boolean;
}

const URDU_LETTERS = /[ٹڈڑںھہےکیگچپژ]/u;
const RTL_TEXT = /[\u0590-\u08FF\uFB1D-\uFDFF\uFE70-\uFEFF]/u;

/** Whether a text is written right to left. */
export const isRightToLeft = (text: string): boolean => RTL_TEXT.test(text);

/**
 * The face of a text: right-to-left text takes Nastaliq when the board's texts hold an Urdu letter,
 * else Naskh; otherwise the writing style, "classic" taking the marker for short texts.
 */
export function handFont(
    writing: string | undefined,
    text: string,
    boardTexts: readonly string[],
    emphatic: boolean,
): HandFont {
    if (isRightToLeft(text)) {
        const urdu = boardTexts.some((t) => URDU_LETTERS.test(t)) || URDU_LETTERS.test(text);
        return urdu
            ? { family: `"Noto Nastaliq Urdu", "Noto Naskh Arabic", cursive`, factor: 1.9, rtl: true }
            : { family: `"Noto Naskh Arabic", cursive`, factor: 1.45, rtl: true };
    }
    const families: Record<string, string> = {
        neat: `"Patrick Hand", "Caveat"`,
        marker: `"Permanent Marker"`,
        casual: `"Kalam", "Caveat"`,
        child: `"Schoolbell", "Caveat"`,
    };
    const words = text.trim().split(/\s+/u).filter(Boolean).length;
    const family = families[writing ?? ""] ?? (emphatic || words <= 3 ? `"Permanent Marker"` : `"Caveat"`);
    return { family: `${family}, cursive`, factor: 1.1, rtl: false };
}

const LIST_SPLIT = /\s*[,،](?!\s*\d)\s*/u;

/** The items of a list text (3 to 6 short items), or none. */
function listItems(text: string): string[] | null {
    const items = text
        .split(LIST_SPLIT)
        .map((s) => s.trim())
        .filter(Boolean);
    if (items.length < 3 || items.length > 6) return null;
    const last = items.length - 1;
    items[last] = items[last]!.replace(/^(and|و)\s+/iu, "");
    return items.every((item) => item.split(/\s+/u).length <= 3) ? items : null;
}

/** Words into n balanced lines. */
function balanced(words: string[], per: number): string[] {
    if (!words.length) return [];
    const n = Math.ceil(words.length / per);
    const out: string[] = [];
    let at = 0;
    for (let k = 0; k < n; k++) {
        const take = Math.round((words.length - at) / (n - k));
        out.push(words.slice(at, at + take).join(" "));
        at += take;
    }
    return out;
}

/** The lines a text is written in; `captionLike` for caption slots on wide frames. */
export function textLines(text: string, captionLike: boolean, emphasis?: string): string[] {
    const words = text.trim().split(/\s+/u).filter(Boolean);
    const emph = (emphasis ?? "").trim().split(/\s+/u).filter(Boolean);
    const useEmphasis = emph.length >= 1 && emph.length <= 5 && emph.length < words.length;
    const items = listItems(text);
    if (items && !useEmphasis) return items;
    const per = captionLike ? Math.max(5, Math.ceil(words.length / 3)) : Math.max(3, Math.ceil(words.length / 6));
    if (useEmphasis) {
        const norm = (w: string) => w.toLowerCase().replace(/[^\p{L}\p{N}]/gu, "");
        const at = words.findIndex((_, k) => emph.every((e, j) => norm(words[k + j] ?? "") === norm(e)));
        if (at >= 0)
            return [
                ...balanced(words.slice(0, at), per),
                words.slice(at, at + emph.length).join(" "),
                ...balanced(words.slice(at + emph.length), per),
            ];
    }
    return balanced(words, per);
}

let measurer: CanvasRenderingContext2D | OffscreenCanvasRenderingContext2D | undefined;
function measure(text: string, font: HandFont, px: number): number {
    measurer ??= context2d(makeCanvas(4, 4));
    measurer.font = `${px}px ${font.family}`;
    return measurer.measureText(text).width;
}

const widest = (lines: readonly string[], font: HandFont) => Math.max(0, ...lines.map((l) => measure(l, font, 100)));

/** Width over height of lettering. */
export function textAspect(lines: readonly string[], font: HandFont): number {
    return (widest(lines, font) + 50) / (100 * font.factor * lines.length + 50);
}

export interface LetteringOptions {
    colour: string;
    emphasis?: string;
    accent?: string;
    wobble?: boolean;
}

function seedOf(text: string): number {
    let s = 2166136261;
    for (let i = 0; i < text.length; i++) s = Math.imul(s ^ text.charCodeAt(i), 16777619);
    return s >>> 0;
}

/** The lettering painted centred on a transparent w × h canvas. */
export function paintLettering(
    lines: readonly string[],
    font: HandFont,
    w: number,
    h: number,
    o: LetteringOptions,
): AnyCanvas {
    const out = makeCanvas(w, h);
    const ctx = context2d(out);
    const n = Math.max(1, lines.length);
    const size = Math.max(1, Math.min((w * 100) / (widest(lines, font) + 50), h / (font.factor * n + 0.5)));
    const emph = new Set(
        (o.emphasis ?? "")
            .toLowerCase()
            .split(/\s+/u)
            .filter(Boolean)
            .map((e) => e.replace(/[^\p{L}\p{N}]/gu, "")),
    );
    ctx.font = `${size}px ${font.family}`;
    ctx.textBaseline = "middle";
    ctx.direction = font.rtl ? "rtl" : "ltr";
    const random = mulberry32(seedOf(lines.join("\n")));
    const wobble = !!o.wobble && !font.rtl;
    lines.forEach((line, j) => {
        const y = (h - size * font.factor * n) / 2 + size * font.factor * (j + 0.5);
        const lineW = ctx.measureText(line).width;
        const words = line.split(" ");
        const space = ctx.measureText(" ").width;
        // Words from the line's start edge: left for left-to-right, right for right-to-left.
        let x = font.rtl ? (w + lineW) / 2 : (w - lineW) / 2;
        let run: [number, number] | undefined;
        const underline = (a: number, b: number) => {
            const uy = y + 0.42 * size;
            ctx.strokeStyle = o.accent ?? o.colour;
            ctx.lineWidth = Math.max(2, 0.07 * size);
            ctx.lineCap = "round";
            ctx.beginPath();
            ctx.moveTo(a, uy);
            ctx.quadraticCurveTo((a + b) / 2, uy + 0.06 * size, b, uy - 0.03 * size);
            ctx.stroke();
        };
        words.forEach((word, k) => {
            const ww = ctx.measureText(word).width;
            const x0 = font.rtl ? x - ww : x;
            const isEmph = emph.has(word.toLowerCase().replace(/[^\p{L}\p{N}]/gu, "")) && !!o.accent;
            ctx.fillStyle = isEmph ? o.accent! : o.colour;
            ctx.strokeStyle = ctx.fillStyle;
            if (wobble) {
                let cx = x0;
                for (const ch of word) {
                    const cw = ctx.measureText(ch).width;
                    const jy = (random() * 2 - 1) * 0.055 * size;
                    const rot = (random() * 2 - 1) * 0.075;
                    const sc = 1 + (random() * 2 - 1) * 0.05;
                    const jitter = Math.abs(jy / (0.055 * size)) * 0.5 + Math.abs(rot / 0.075) * 0.5;
                    ctx.save();
                    ctx.translate(cx + cw / 2, y + jy);
                    ctx.rotate(rot);
                    ctx.scale(sc, sc);
                    ctx.textAlign = "center";
                    ctx.fillText(ch, 0, 0);
                    if (jitter > 0.2) {
                        ctx.lineWidth = 0.03 * size * jitter;
                        ctx.strokeText(ch, 0, 0);
                    }
                    ctx.restore();
                    cx += cw;
                }
            } else {
                ctx.textAlign = "left";
                ctx.direction = "ltr";
                ctx.fillText(word, x0, y);
                ctx.direction = font.rtl ? "rtl" : "ltr";
            }
            const a = x0;
            const b = x0 + ww;
            if (isEmph) run = run ? [Math.min(run[0], a), Math.max(run[1], b)] : [a, b];
            if (run && (!isEmph || k === words.length - 1)) {
                underline(run[0], run[1]);
                run = undefined;
            }
            x += font.rtl ? -(ww + space) : ww + space;
        });
    });
    return out;
}
