// Genre looks: a fixed light, colour, camera and mood for the built-in picture styles that tell a genre's story.
// When a project uses one of these styles (and no custom style), the story bible takes this look instead of the
// one the language model suggests, so every picture of the video keeps it.

export interface GenreLook {
    id: string;
    lighting: string;
    palette: string;
    camera: string;
    mood: string;
}

const row = (id: string, lighting: string, palette: string, camera: string, mood: string): GenreLook => ({
    id,
    lighting,
    palette,
    camera,
    mood,
});

export const GENRE_LOOKS: readonly GenreLook[] = [
    row(
        "battlefield-reconstruction",
        "misty dawn, dusty noon, grey rain, smoky dusk",
        "earthy ochre, bronze, faded red; slate grey at night",
        "35mm war film: close on eyes and hands, front ranks, long lines to the horizon",
        "grave, unsparing",
    ),
    row(
        "age-of-sail-cinematic",
        "stormy blue dusk, sea fog, lantern light below deck, fire glow, moonlight",
        "desaturated teal sea, warm amber, ember orange",
        "wide ships at sea, medium deck scenes, tight faces, chart close-ups",
        "haunting, real",
    ),
    row(
        "expedition-documentary",
        "natural: cold polar day, sun through steam, light rays underwater, headlamps, violet dusk",
        "glacier blue, jungle green, mineral orange, rust",
        "wide drone views, small figures for scale, macro close-ups",
        "awed, curious",
    ),
    row(
        "creator-vlog-photoreal",
        "window daylight indoors, hard sun outside, cool strip light in labs",
        "true-to-life everyday colour",
        "handheld first person, hands in foreground, top-down and eye level, shallow focus",
        "playful, then quietly uneasy",
    ),
    row(
        "museum-oil-power",
        "dramatic chiaroscuro: one candle, furnace glow, grey industrial sky, golden dusk",
        "burnt umber, ochre, oxblood, smoky grey-blue, antique gold",
        "classical compositions, figures at desks, city vistas, figures from behind",
        "cold, revealing",
    ),
    row(
        "sitcom-satire-cartoon",
        "bright even shadowless light, flat blue sky",
        "navy, wood brown, cream, gold, one bold accent",
        "sitcom staging: wide two-shots, chest-up singles in three-quarter view",
        "dry, cheeky",
    ),
    row(
        "big-head-business-cartoon",
        "flat even light; one cone of lamp light at night",
        "charcoal, beige, wood brown, olive, pale sky blue; money green and warning red",
        "straight-on medium shots, simple wides, centred objects",
        "deadpan, clever",
    ),
    row(
        "money-math-cartoon",
        "even light, no visible source, white background",
        "royal blue, forest green, khaki, charcoal; green gains, red losses, gold money",
        "mid-shots, side-by-side comparisons, charts made of shapes",
        "calm, clear, slightly wry",
    ),
    row(
        "comic-explainer-2d",
        "warm lamp glow against cool ambient fill",
        "teal green, slate blue, warm wood, muted city night",
        "graphic-novel framing, one clear subject",
        "quiet, introspective",
    ),
    row(
        "midnight-vector",
        "figures glow against a near-black field, pale cyan pool below",
        "charcoal, electric cyan, ice blue, white; brick red and peach accents",
        "eye-level two-shots, wide outline rooms",
        "calm, premium",
    ),
    row(
        "hardware-explainer-cartoon",
        "flat shadowless light, pale sky, orange fire glow",
        "white, sky blue, sea blue, warship grey, olive, sand; red, orange, gold",
        "flat side views at sea level, cutaways, top-down formations",
        "calm, analytical",
    ),
    row(
        "history-stick-figures",
        "bright daylight with a small sun, orange-purple sunsets, one torch indoors",
        "sand, ochre, stone, sky blue, grass green; red and gold",
        "detailed scenery and monuments with costumed stick figures",
        "brisk, witty",
    ),
    row(
        "storybook-history-cartoon",
        "grey morning, golden evening, blue winter dusk with warm window glow",
        "earthy green, straw gold, wool brown, stone grey, dusty blue",
        "people in the foreground, daily life behind, wide views of homes and land",
        "curious, human",
    ),
    row(
        "crude-doodle-cartoon",
        "flat, no shading",
        "flat sky blue, grass green, plain white",
        "flat side-on views, big animal beside a tiny person",
        "dry, deadpan",
    ),
    row(
        "whiteboard-drawing",
        "none: flat marker on white",
        "black marker, small red, blue and green accents",
        "one subject or simple scene centred, wide white margins",
        "clear, educational",
    ),
    row(
        "stick-animation",
        "none: flat black on white",
        "black lines, one accent colour at most",
        "straight-on, diagram-like, one clear action",
        "clear, educational",
    ),
    row(
        "marker-cartoon-people",
        "flat, no shading",
        "black marker, soft skin tones, one or two bright accents on white",
        "one or two figures centred, wide white margins",
        "warm, approachable",
    ),
    row(
        "doodle-icons",
        "flat, no shading",
        "black on white with one yellow, teal or red accent",
        "one large centred icon, like a sticker",
        "clear, instantly readable",
    ),
    row(
        "colour-marker-illustration",
        "flat even studio light, soft marker shading",
        "black fineliner, bright saturated marker colours on white",
        "one clear subject or simple scene centred",
        "lively, friendly",
    ),
    row(
        "continuous-line-art",
        "none: one black line",
        "black line on white, one muted pastel accent",
        "one subject centred, generous empty space",
        "calm, elegant",
    ),
    row(
        "pencil-line-art",
        "soft even light, sparse shading",
        "grey graphite on white, no colour",
        "one subject centred, wide white margins",
        "thoughtful, clear",
    ),
    row(
        "technical-line-drawing",
        "none beyond hatching",
        "black ink on white",
        "isometric or straight-on, cutaways, one mechanism centred",
        "exact, intelligent",
    ),
    row(
        "ink-engraving-line-art",
        "shown by hatching density",
        "brown-black ink on white, faint sepia",
        "one figure, object or small scene vignetted and centred",
        "scholarly, historic",
    ),
    row(
        "crayon-doodle",
        "flat, no shading",
        "bright primary crayons on white",
        "one simple scene centred, white around it",
        "playful, innocent",
    ),
    row(
        "chalkboard-line-art",
        "none: chalk lines on near-black",
        "white chalk, dim grey, one hot-pink accent",
        "straight-on centred subjects, wide empty margins, simple diagrams",
        "sharp, confident",
    ),
    row(
        "calm-science-line-art",
        "flat shadowless; night as a moon in a window",
        "off-white, charcoal, golden yellow, sage; terracotta and lavender",
        "small centred figures, wide margins, front-on diagrams",
        "quiet, precise",
    ),
    row(
        "naturalist-field-guide",
        "green-gold daylight, orange-violet dawn and dusk, blue-grey night",
        "leaf green, olive, ochre, bark brown on warm cream paper",
        "eye-level close and medium views, macro details, high landscape views",
        "quiet, tender",
    ),
    row(
        "sketchbook-stick-figures",
        "flat soft light; slate-blue night with one warm lamp",
        "cream, rust red, olive, mustard, dusty teal, warm brown",
        "straight-on eye level, one small figure on a ground band",
        "calm, a little wry",
    ),
    row(
        "pencil-wash-metaphor",
        "soft even light, one gentle golden glow",
        "sand beige, tan, mustard, dusty blue, sage, soft terracotta",
        "one small centred subject, wide empty margins",
        "calm, reassuring",
    ),
    row(
        "editorial-metaphor-cartoon",
        "flat soft light; cold dim blue for struggle, warm amber on what matters",
        "sage, slate blue, cream, soft grey, tan; amber and brick red",
        "one centred object or simple eye-level scene, plain background",
        "quiet, serious",
    ),
    row(
        "graphic-novel-fable",
        "amber haze, pale midday, orange sunset, blue-grey night with one lamp",
        "olive, ochre, rust, slate grey, dusty teal",
        "chest-height two-shots, small lone figures in wide settings",
        "sincere, hopeful",
    ),
    row(
        "storytime-comic-sketch",
        "flat light, slate blue at night, red glow for pain",
        "cream, brown ink, faded teal, mustard, one bright red",
        "chest-up reactions, extreme close-ups, foreshortened hands",
        "funny, frantic",
    ),
    row(
        "crime-comic-2d",
        "dark, one visible source: bare bulb, hanging lamp, barred window, street lamp",
        "khaki, olive, mustard, brown, amber lamp light, deep teal night",
        "eye-level stares, over-the-shoulder confrontations, hand close-ups",
        "tense, grim",
    ),
    row(
        "anime-film-slice-of-life",
        "blue rainy dusk, cool overcast, warm amber lamps and windows",
        "slate blue, dusk teal, soft grey, amber, aged wood, cream",
        "one figure in a detailed room or street, tabletop close-ups, empty landscapes",
        "quiet, contemplative",
    ),
    row(
        "tv-anime-fantasy",
        "firelight indoors, blue snow and moonlight, bright skies, glowing cyan magic",
        "warm brown, forest green, crimson, deep blue, cyan, gold",
        "wide establishing shots, over-the-shoulder two-shots, full-body action",
        "cozy underdog triumph",
    ),
    row(
        "cozy-home-illustration",
        "soft daylight: pale morning, warm afternoon, lamp glow at evening",
        "cream, wood tan, sage, indigo blue, soft terracotta",
        "eye-level medium shots of one person in a tidy room, centred objects",
        "calm, reassuring",
    ),
];

/** The genre look of a project's picture style; none for a custom style or a style without one. */
export function genreLookOf(p: { imageStyle: string }): GenreLook | undefined {
    if (p.imageStyle.startsWith("custom:")) return undefined;
    return GENRE_LOOKS.find((l) => l.id === p.imageStyle);
}

/** The look line sent with the story-bible request. */
export function genreLookLine(look: GenreLook | undefined): string {
    return look ? `lighting ${look.lighting}; palette ${look.palette}; camera ${look.camera}; mood ${look.mood}` : "";
}
