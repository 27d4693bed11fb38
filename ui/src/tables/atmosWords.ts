// The words that call for each atmosphere, the words of a picture that support one, and the words of a picture
// that keep atmospheres out of it. English patterns are whole words or phrases of the compared text (lower case,
// letters and digits only); "?" makes the letter before it optional and "*" stands for any ending. Hindi and Urdu
// words are whole tokens; a phrase of two tokens matches them in a row.

export interface WordGroup {
    kind: string;
    weight: number;
    words: readonly string[];
}

const groups = (kind: string, ...list: [number, string][]): WordGroup[] =>
    list.map(([weight, words]) => ({ kind, weight, words: words.split(",").map((w) => w.trim()) }));

/** English word weights of every kind. */
export const ATMOS_WORDS: readonly WordGroup[] = [
    ...groups(
        "rain",
        [1.6, "rain, rains, raining, rained, rainy, rainfall, raindrops?, downpours?, drizzle, monsoons?"],
        [1.2, "storms?, stormy, thunderstorms?, thunder, lightning, hurricanes?, typhoons?, cyclones?"],
        [0.7, "wet, soaked, drenched, umbrellas?, puddles?"],
        [0.5, "floods?, flooding"],
    ),
    ...groups(
        "snow",
        [1.7, "snow, snows, snowing, snowy, snowfall, snowflakes?, blizzards?, snowstorms?"],
        [1, "winter, wintry, frost, frosty, frozen, freezing, arctic, antarctic, antarctica, siberia, tundra, sleet"],
        [0.4, "ice, icy, cold, christmas"],
    ),
    ...groups(
        "fog",
        [1.7, "fog, foggy, mist, misty, haze, hazy, smog"],
        [
            1,
            "ghosts?, ghostly, haunted, eerie, spooky, graveyards?, cemetery, cemeteries, moors?, swamps?, marsh, marshes",
        ],
        [0.5, "mysterious, mystery, vanished, disappeared, unknown"],
        [0.3, "dawn, overcast"],
    ),
    ...groups(
        "smoke",
        [1.7, "smoke, smoky, smoking, smouldering, smoldering, soot"],
        [
            1,
            "battles?, battlefield, gunfire, cannons?, artillery, shelling, bombing, bombs?, explosions?, exploded, warzone",
        ],
        [1, "factory, factories, chimneys?, smokestacks?, steam, locomotives?, industrial, furnaces?, pollution"],
        [0.6, "fire, fires, burning, burned, burnt, ashes, ruins, aftermath"],
    ),
    ...groups(
        "embers",
        [1.6, "embers?, flames?, blaze, blazing, inferno, wildfires?, campfires?, bonfires?"],
        [
            1,
            "fire, fires, burning, burned, burnt, forge, blacksmith, volcano, volcanic, lava, fireplace, hearth, furnace",
        ],
        [0.6, "sparks?, torches"],
    ),
    ...groups(
        "dust",
        [1.6, "sunbeams?, dust motes, motes"],
        [1.2, "dust, dusty"],
        [0.6, "attic, abandoned, forgotten, tombs?, crypt, ruins, desert, sandstorm"],
        [0.25, "ancient, old, library, libraries, archives?, manuscripts?, relics?, museum, centuries"],
    ),
    ...groups(
        "rays",
        [1.6, "rays, sunrays, sunbeams?, sunlight, shafts? of light, god rays, volumetric"],
        [1, "heaven, heavenly, divine, holy, sacred, miracle, cathedral, church, temple, mosque, prayer, angels?"],
        [0.35, "hope, dawn, sunrise, forest, woods, window, light"],
    ),
    ...groups(
        "flare",
        [1.3, "sun, sunny, sunshine, sunset, sunrise, sundown, golden hour"],
        [0.8, "summer, scorching, blazing sun, heatwave, bright daylight, midday"],
        [0.35, "beach, desert, horizon, daylight, glowing, shining"],
    ),
    ...groups(
        "birds",
        [
            1.7,
            "birds?, flocks?, seagulls?, gulls, crows, ravens, pigeons, doves, geese, swallows, migration, migrating",
        ],
        [
            0.4,
            "sky, skies, horizon, coast, coastline, cliffs?, seaside, harbour, harbor, shore, countryside, fields, meadows?, village",
        ],
    ),
    ...groups(
        "leaves",
        [1.7, "autumn, autumnal, fallen leaves, falling leaves, autumn leaves, foliage"],
        [0.6, "windy, breeze, gusts?, october, november, harvest"],
        [0.3, "park, trees, forest, woods, orchard"],
    ),
    ...groups(
        "sparkles",
        [
            1.6,
            "sparkles?, sparkling, sparkled, glitter, glittering, magic, magical, enchanted, fairy, fairies, wishes, wish",
        ],
        [0.8, "treasure, gold, golden, diamonds?, jewels?, jewellery, jewelry, gems?, crown, riches, fortune, wealth"],
        [0.4, "dreams?, wonder, wonderful, celebrate, celebration, stars, starry, miracle"],
    ),
];

/** Hindi and Urdu word weights (whole tokens). */
export const ATMOS_WORDS_HI_UR: readonly WordGroup[] = [
    ...groups(
        "rain",
        [1.6, "बारिश, बारिशें, बारिशों, बरसात, मानसून, मॉनसून, बूंदें, بارش, برسات, مون سون"],
        [1.2, "तूफ़ान, तूफान, आंधी, طوفان, آندھی"],
        [0.5, "सैलाब, बाढ़, سیلاب"],
    ),
    ...groups("snow", [1.7, "बर्फ, बर्फ़, बर्फबारी, برف, برفباری"], [0.6, "सर्दी, सर्दियों, سردی, سردیوں"]),
    ...groups("fog", [1.7, "कोहरा, कोहरे, धुंध, دھند, کہرا"]),
    ...groups("smoke", [1.7, "धुआं, धुआँ, धुएं, دھواں, دھوئیں"], [0.8, "कारखाने, कारखाना, फैक्ट्री, کارخانے, فیکٹری"]),
    ...groups("embers", [1.6, "चिंगारी, चिंगारियां, शोले, انگارے, چنگاری"], [1, "आग, آگ"]),
    ...groups("flare", [1.3, "धूप, सूरज, دھوپ, سورج"]),
    ...groups("rays", [0.8, "रोशनी, नूर, روشنی, نور"]),
    ...groups("birds", [1.7, "परिंदे, परिंदों, पक्षी, चिड़िया, चिड़ियां, پرندے, پرندوں, چڑیا"]),
    ...groups("leaves", [1.7, "पतझड़, خزاں"]),
    ...groups("sparkles", [1.4, "जादू, जादुई, जगमग, جادو, خزانہ, ख़ज़ाना, खजाना"]),
];

/** Words of the picture text that support a kind. */
export const ATMOS_SUPPORT: readonly WordGroup[] = [
    ...groups("rain", [
        0.5,
        "overcast, grey skies, grey sky, gray skies, gray sky, cloudy, dark clouds, storm clouds, muddy, mud, wet",
    ]),
    ...groups("fog", [0.4, "overcast, grey, gray, dawn, early morning, muted, moody, misty, dim, lonely, desolate"]),
    ...groups("smoke", [0.5, "war, soldiers?, tanks?, ruined, destroyed, rubble"]),
    ...groups("embers", [0.2, "night, dark"]),
    ...groups("rays", [0.4, "window, forest, trees, church, cathedral, interior, beams?"]),
    ...groups("flare", [0.5, "bright, daylight, clear sky, blue sky, golden, warm light, summer"]),
    ...groups("birds", [0.4, "sky, skies, ocean, sea, horizon, wide, landscape, coast, beach, field, clouds"]),
    ...groups("dust", [0.4, "warm light, sunlit, window, beams?, old, vintage, wooden"]),
    ...groups("sparkles", [
        0.5,
        "gold, golden, treasure, chest, coins, jewels?, glow, glowing, lights, night sky, stars, fireworks, celebration, party, wedding, fairy, castle, crown",
    ]),
];

export interface Exclusion {
    id: string;
    /** The kinds it keeps out: "all", "outdoor", "light", or a list of kinds. */
    kinds: "all" | "outdoor" | "light" | readonly string[];
    words: readonly string[];
    reason: string;
}

const list = (words: string): string[] => words.split(",").map((w) => w.trim());

/** Pictures where atmospheres do not belong, by their picture text, in the order their reasons are given. */
export const ATMOS_EXCLUSIONS: readonly Exclusion[] = [
    {
        id: "drawing",
        kinds: "all",
        words: list(
            "line drawing, line art, line diagram, line style, line illustration, flat line, black line, clip art, " +
                "diagrams?, infographics?, icons?, flat vector, flat illustration, flat design, vector, white background, " +
                "plain background, minimalist, charts?, graphs?, maps?, logos?, screenshots?, user interface, ui, " +
                "typography, text, blueprints?, x ray, xray, sonar, radar, computer screen, phone screen, monitor, " +
                "screen showing, display showing, microscop*, molecules?, cells, dna, bacteria, virus, outer space, " +
                "in space, orbit, galaxy, galaxies, nebula, planets?, astronauts?, underwater, under water, seabed, " +
                "ocean floor, scan, mri",
        ),
        reason: "a drawing, diagram or picture where weather does not belong",
    },
    {
        id: "indoors",
        kinds: "outdoor",
        words: list(
            "indoors, interior, inside, rooms?, bedroom, kitchen, office, hallway, corridor, classroom, laboratory, " +
                "lab, studio, hospital, ward, cockpit, cabin, hangar, basement, attic, bathroom, living room, cave, " +
                "tent, courtroom, desk, bed, bedside, lecture hall, library, shop, store, restaurant, cafe, bar, " +
                "elevator, lift, train carriage, car interior, artificial light, fluorescent, ceiling, lamp lit, lamplight",
        ),
        reason: "the picture is indoors",
    },
    {
        id: "window",
        kinds: "outdoor",
        words: list("windows?, windowsill, window pane, curtains?, doorway, veranda, porch"),
        reason: "the picture looks out of a window or door",
    },
    {
        id: "far",
        kinds: ["embers"],
        words: list("distant, in the distance, far off, faraway, far away, on the horizon, in the sky"),
        reason: "the fire in the picture is far away",
    },
    {
        id: "night",
        kinds: "light",
        words: list("night, nighttime, midnight, dark, darkness, moonlit, moonlight, moon, starry night, after dark"),
        reason: "the picture is at night",
    },
    {
        id: "sunny",
        kinds: ["rain", "fog"],
        words: list(
            "bright daylight, sunny, clear sky, clear skies, blue sky, blue skies, midday sun, bright sun, sun drenched, sunlit",
        ),
        reason: "the picture is sunny",
    },
    {
        id: "overcast",
        kinds: ["flare"],
        words: list(
            "overcast, grey sky, grey skies, gray sky, gray skies, cloudy, storm clouds, dark clouds, heavy clouds, " +
                "rain, rainy, raining, fog, foggy, absence of sun, no sun",
        ),
        reason: "the sky in the picture is overcast",
    },
    {
        id: "closeup",
        kinds: ["birds"],
        words: list("close up, closeup, macro, extreme close, portrait, headshot, face"),
        reason: "the picture is a close-up with no sky",
    },
];

/** Day words that keep a picture with night words out of the night exclusion. */
export const DAY_WORDS: readonly string[] = list("sun, sunlight, daylight, day");

export const TOP_FILLED_REASON = "something fills the top of the picture";

/** Labels of found things that are people, for the top of a picture. */
export const PERSON_WORDS: readonly string[] = list(
    "person, people, man, men, woman, women, boy, girl, child, children, kid, kids, baby, soldiers?, " +
        "farmers?, workers?, crowd, figure, king, queen, face, head, portrait, player, officer, doctor, " +
        "student, teacher, lady, gentleman, guy, monk, priest, warrior, knight",
);

/** The figurative phrases whose weather word does not count ("a rain of arrows"). */
export const FIGURATIVE = list(
    "rain of, rains of, shower of, showers of, storm of, flood of, blizzard of, sea of, cloud of, clouds of",
);
