// Readers of the drawn records a shot carries: its chart, map, timeline and stick figures, its opening hook, photo
// treatment and picture marks, and the drawn-clip and picture records. Each makes one record
// whole in place (see readKit) and keeps what the drawings can show: a chart's points, a timeline's events and a
// map's places beyond the most any drawing shows are cut, with a note.

import { LIMITS, cutListSentence, cutText } from "./limits";
import { isRecord, type Place, type Rec } from "./readKit";

/** A drawn clip record {path, key}; false when it cannot be used. */
export const isDrawnClip = (v: Rec): boolean => typeof v.path === "string" && typeof v.key === "string";

/** A picture or clip placed for a shot: kind, source and path are texts, the credit fields texts when present. */
export function readVisual(v: Rec, at: Place): void {
    for (const key of ["kind", "source", "path"]) at.str(v, key, "");
    for (const key of ["attribution", "license", "sourceUrl"]) at.str(v, key);
}

export function readCameraMove(m: Rec, at: Place): void {
    at.bool(m, "enabled", false);
    at.num(m, "startZoom", 1, { min: 0.01 });
    at.num(m, "endZoom", 1, { min: 0.01 });
    for (const key of ["startX", "startY", "endX", "endY"]) at.num(m, key);
    at.str(m, "by");
}

/** `animation` {kenBurns}: a move that cannot be read takes the still move. */
export function readAnimation(a: Rec, at: Place): void {
    at.rec(a, "kenBurns", readCameraMove, () => ({ enabled: false, startZoom: 1, endZoom: 1 }));
}

const pointsCut = (where: string) => (had: number, max: number) =>
    cutListSentence(where, "chart", "points", had, max, "draws");

export function readChart(c: Rec, at: Place): void {
    at.str(c, "kind");
    for (const key of ["title", "unit", "prefix", "icon"]) at.str(c, key, undefined, LIMITS.labelChars);
    at.list(
        c,
        "points",
        (p) => {
            if (!isRecord(p) || typeof p.value !== "number" || !Number.isFinite(p.value)) return undefined;
            const pin = at.in("points");
            pin.str(p, "label", "", LIMITS.labelChars);
            pin.num(p, "from");
            return p;
        },
        { def: [], max: LIMITS.chartPoints, cut: pointsCut(at.where) },
    );
    const stages = c.stages;
    if (
        stages !== undefined &&
        !(Array.isArray(stages) && stages.length === 2 && stages.every((s) => typeof s === "string"))
    ) {
        delete c.stages;
        at.bad("stages");
    }
}

export function readMap(m: Rec, at: Place): void {
    at.str(m, "kind");
    at.strList(m, "places", [], undefined);
    const places = m.places as string[];
    if (places.length > LIMITS.mapPlaces) {
        at.reading.noteCut(cutListSentence(at.where, "map", "places", places.length, LIMITS.mapPlaces, "shows"));
        m.places = places.slice(0, LIMITS.mapPlaces);
    }
    m.places = (m.places as string[]).map((p) => cutText(p, LIMITS.labelChars));
    at.numList(m, "values");
    if (Array.isArray(m.values)) m.values = m.values.slice(0, LIMITS.mapPlaces);
    for (const key of ["unit", "prefix", "label", "vehicle", "theme"]) at.str(m, key, undefined, LIMITS.labelChars);
}

export function readTimeline(t: Rec, at: Place): void {
    at.str(t, "title", undefined, LIMITS.labelChars);
    at.list(
        t,
        "events",
        (e) => {
            if (!isRecord(e)) return undefined;
            const ein = at.in("events");
            ein.str(e, "when", "", LIMITS.labelChars);
            ein.str(e, "label", "", LIMITS.labelChars);
            return e;
        },
        {
            def: [],
            max: LIMITS.timelineEvents,
            cut: (had, max) => cutListSentence(at.where, "timeline", "events", had, max, "shows"),
        },
    );
}

/** "Scene 3, shot 2: the stick-figure scene had 40 groups; it draws at most 2, so the rest were left out." */
const figuresCut = (where: string, what: string) => (had: number, max: number) =>
    cutListSentence(where, "stick-figure scene", what, had, max, "draws");

/** How many figures a group (or its highlight) holds: from 1 to the most a group draws. */
const FIGURE_COUNT = { min: 1, max: LIMITS.figuresInGroup };

/** Stick figures: groups and objects need their name, labels their text; each list holds what a scene draws. */
export function readFigures(f: Rec, at: Place): void {
    at.str(f, "tag", undefined, LIMITS.labelChars);
    at.str(f, "board");
    const gin = at.in("groups");
    at.list(
        f,
        "groups",
        (v) => {
            if (!isRecord(v) || typeof v.who !== "string") return undefined;
            gin.num(v, "count", 1, FIGURE_COUNT);
            gin.rec(v, "highlight", (h, hin) => hin.num(h, "count", 1, FIGURE_COUNT));
            return v;
        },
        { def: [], max: LIMITS.figureGroups, cut: figuresCut(at.where, "groups") },
    );
    at.list(f, "objects", (v) => (isRecord(v) && typeof v.name === "string" ? v : undefined), {
        def: [],
        max: LIMITS.figureObjects,
        cut: figuresCut(at.where, "things"),
    });
    const lin = at.in("labels");
    at.list(
        f,
        "labels",
        (v) => {
            if (!isRecord(v) || typeof v.text !== "string") return undefined;
            lin.str(v, "text", "", LIMITS.labelChars);
            lin.str(v, "points", "");
            return v;
        },
        { def: [], max: LIMITS.figureLabels, cut: figuresCut(at.where, "labels") },
    );
}

export function readHook(h: Rec, at: Place): void {
    at.str(h, "style", "");
    for (const key of ["lead", "punch", "sub"]) at.str(h, key, undefined, LIMITS.cardChars);
    at.strList(h, "beats");
    at.bool(h, "off");
}

export function readTreatment(t: Rec, at: Place): void {
    at.str(t, "kind", "none");
    for (const key of ["text", "kicker", "sub"]) at.str(t, key, undefined, LIMITS.cardChars);
    for (const key of ["spot", "mark"]) at.str(t, key);
    at.bool(t, "off");
    if (t.sketch !== undefined && typeof t.sketch !== "boolean" && !isRecord(t.sketch)) {
        delete t.sketch;
        at.bad("sketch");
    }
}

/** One picture mark: it needs its kind; its word, place and size are numbers. */
export function readMark(v: unknown, at: Place): Rec | undefined {
    if (!isRecord(v) || typeof v.kind !== "string") return undefined;
    at.str(v, "id", "");
    at.num(v, "word", undefined, { min: 0, whole: true });
    for (const key of ["thing", "icon", "action", "who", "object", "from"]) at.str(v, key);
    for (const key of ["text", "sub"]) at.str(v, key, undefined, LIMITS.cardChars);
    at.num(v, "count", undefined, { min: 0 });
    at.num(v, "size");
    at.bool(v, "small");
    at.list(
        v,
        "lines",
        (l) => {
            if (!isRecord(l) || typeof l.text !== "string" || typeof l.word !== "number" || !Number.isFinite(l.word))
                return undefined;
            at.in("lines").str(l, "text", "", LIMITS.cardChars);
            return l;
        },
        {
            max: LIMITS.markLines,
            cut: (had, max) => cutListSentence(at.where, "key word", "lines", had, max, "shows"),
        },
    );
    const place = v.at;
    if (place !== undefined && !(Array.isArray(place) && place.length === 2 && place.every(Number.isFinite))) {
        delete v.at;
        at.bad("at");
    }
    at.rec(v, "clip");
    if (isRecord(v.clip) && !isDrawnClip(v.clip)) {
        delete v.clip;
        at.bad("clip");
    }
    return v;
}
