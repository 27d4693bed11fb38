// The word lists that choose marks over pictures: what a counted noun is drawn as, units a number may carry, the
// words that say a thing is big, the verbs of travel with their vehicles, and the short lists around them.

/** Plural nouns counted in a row of icons, with the icon each is drawn as. */
export const ICON_NOUNS: Readonly<Record<string, string>> = {
    // people
    men: "user",
    women: "user",
    people: "user",
    persons: "user",
    soldiers: "user",
    troops: "user",
    workers: "user",
    passengers: "user",
    crew: "user",
    sailors: "user",
    students: "user",
    children: "user",
    kids: "user",
    boys: "user",
    girls: "user",
    scientists: "user",
    doctors: "user",
    nurses: "user",
    prisoners: "user",
    astronauts: "user",
    miners: "user",
    survivors: "user",
    friends: "user",
    brothers: "user",
    sisters: "user",
    sons: "user",
    daughters: "user",
    players: "user",
    officers: "user",
    pilots: "user",
    engineers: "user",
    villagers: "user",
    families: "users",
    // things
    ships: "ship",
    boats: "ship",
    submarines: "ship",
    vessels: "ship",
    planes: "plane",
    aircraft: "plane",
    jets: "plane",
    bombers: "plane",
    fighters: "plane",
    airplanes: "plane",
    cars: "car",
    vehicles: "car",
    buses: "bus",
    trains: "train-front",
    houses: "house",
    homes: "house",
    trees: "tree-pine",
    days: "calendar",
    hours: "clock",
    dogs: "dog",
    cats: "cat",
    birds: "bird",
    fish: "fish",
    books: "book-open",
    bombs: "bomb",
    rockets: "rocket",
    missiles: "rocket",
    stars: "star",
    countries: "flag",
    nations: "flag",
    cities: "building-2",
    towns: "building-2",
    buildings: "building",
    hospitals: "hospital",
    schools: "school",
    phones: "smartphone",
    smartphones: "smartphone",
    computers: "laptop",
    laptops: "laptop",
    satellites: "satellite",
    trophies: "trophy",
    medals: "medal",
    keys: "key",
    hearts: "heart",
    rules: "scale",
    laws: "scale",
};

/** Words after a number that make it a large amount rather than a count. */
export const SCALE_WORDS = ["hundred", "thousand", "million", "billion", "trillion"] as const;

/** Unit words a counted number may carry. */
export const UNIT_WORDS: ReadonlySet<string> = new Set([
    "miles",
    "mile",
    "km",
    "kilometres",
    "kilometers",
    "metres",
    "meters",
    "feet",
    "years",
    "people",
    "tons",
    "tonnes",
    "dollars",
    "euros",
    "pounds",
    "rupees",
    "yen",
    "times",
    "species",
    "light-years",
    "kilograms",
    "kg",
    "degrees",
    "acres",
    "soldiers",
    "lives",
    "deaths",
    "votes",
    "visitors",
]);

/** Words that say a thing is big. */
export const SIZE_WORDS: ReadonlySet<string> = new Set([
    "giant",
    "huge",
    "massive",
    "towering",
    "tallest",
    "tall",
    "skyscraper",
    "enormous",
    "gigantic",
    "colossal",
    "vast",
    "immense",
    "biggest",
    "largest",
    "mighty",
    "monumental",
]);

/** Verbs of travel, each with the vehicle it implies (none: it needs a vehicle word of its own). */
export const TRAVEL_VERBS: Readonly<Record<string, string | null>> = {
    sailed: "ship",
    sail: "ship",
    sails: "ship",
    steamed: "ship",
    shipped: "ship",
    flew: "plane",
    fly: "plane",
    flies: "plane",
    flown: "plane",
    landed: "plane",
    drove: "car",
    drive: "car",
    drives: "car",
    driven: "car",
    rolled: "tank-ww2",
    advanced: null,
    marched: null,
    travelled: null,
    traveled: null,
    headed: null,
    crossed: null,
    reached: null,
    arrived: null,
    journeyed: null,
};

/** Travel verbs that need no "to" before their place. */
export const ARRIVING_VERBS: ReadonlySet<string> = new Set(["reached", "arrived", "landed", "crossed"]);

/** Words between a travel verb and its place. */
export const TOWARD_WORDS: ReadonlySet<string> = new Set(["to", "into", "toward", "towards", "onto", "for", "at"]);

/** Labels of things that are people (no stick figure is drawn beside them). */
export const PEOPLE_LABELS: ReadonlySet<string> = new Set(
    (
        "person people man woman child boy girl baby figure face head eyes body crowd soldier scientist doctor pilot " +
        "worker stick character he she player family king queen general leader men women children"
    ).split(" "),
);

/** Labels of things that carry writing. */
export const TEXT_LABELS = [
    "sign",
    "headline",
    "text",
    "word",
    "letter",
    "document",
    "page",
    "newspaper",
    "note",
    "label",
    "title",
    "poster",
    "banner",
    "message",
    "screen",
    "book",
    "map",
];

export const CROSS_WORDS: ReadonlySet<string> = new Set(
    "not fake wrong false myth lie isn't wasn't weren't aren't didn't never".split(" "),
);
export const TICK_WORDS: ReadonlySet<string> = new Set(
    "real true genuine correct proof proved proven confirmed".split(" "),
);

/** Words before a number that make it a name ("Apollo 11", "chapter 3"). */
export const LABEL_NUMBER_WORDS: ReadonlySet<string> = new Set(
    "number no. day chapter part episode page room level step stage round act season volume gate flight apollo world".split(
        " ",
    ),
);

export const MONTHS = [
    "january",
    "february",
    "march",
    "april",
    "may",
    "june",
    "july",
    "august",
    "september",
    "october",
    "november",
    "december",
];

/** The stick figure's actions and the words around a thing that ask for them. */
export const FIGURE_ACTION_WORDS: readonly { action: string; words: readonly string[] }[] = [
    {
        action: "run",
        words: ["run", "ran", "running", "flee", "fled", "fleeing", "escape", "escaped", "chase", "chased"],
    },
    { action: "fall", words: ["fell", "fall", "collapsed", "crashed"] },
    { action: "celebrate", words: ["won", "cheered", "celebrated", "celebrate"] },
    { action: "jump", words: ["jumped", "leapt", "leaped", "excited"] },
    { action: "wave", words: ["waved", "hello", "greeted"] },
    { action: "walk", words: ["walked", "went", "came", "entered", "climbed"] },
];

/** Words after a thing that introduce how big it is. */
export const BEING_WORDS: ReadonlySet<string> = new Set(
    "is was are were stood stands looked looks seemed rose towered".split(" "),
);
export const LOOK_WORDS: ReadonlySet<string> = new Set("look see here notice behold imagine".split(" "));

/** Words that pop on as key words at a sentence's start or before punctuation. */
export const EMPHATIC_WORDS: ReadonlySet<string> = new Set(
    (
        "never nothing nobody gone dead forever huge massive worst biggest largest everything everyone impossible " +
        "disaster vanished"
    ).split(" "),
);
/** More of them with the "more" setting. */
export const MORE_EMPHATIC_WORDS: ReadonlySet<string> = new Set("only every all first last best".split(" "));

/** Finders whose boxes are trusted for marks on things. */
export const TRUSTED_FINDERS: ReadonlySet<string> = new Set(["gemini", "openai", "groq", "deepseek"]);
