// People named with a role in the narration (the candidates for name tags), and whether a picture prompt shows one.

export interface Person {
    name: string;
    role: string;
    /** The last word of the name in lower case. */
    key: string;
    /** Words by which a picture prompt may show the person: the key and the role word of the role. */
    looks: string[];
}

export const TITLES = [
    "President",
    "Vice President",
    "Prime Minister",
    "Senator",
    "Congressman",
    "Congresswoman",
    "Governor",
    "Chancellor",
    "General",
    "Admiral",
    "Colonel",
    "Major",
    "Captain",
    "Lieutenant",
    "Sergeant",
    "Detective",
    "Inspector",
    "Sheriff",
    "Judge",
    "Justice",
    "Dr",
    "Doctor",
    "Professor",
    "Secretary",
    "Minister",
    "Ambassador",
    "King",
    "Queen",
    "Prince",
    "Princess",
    "Pope",
    "Emperor",
    "Empress",
    "Tsar",
    "Chairman",
    "Chairwoman",
    "CEO",
    "Mayor",
    "Agent",
    "Officer",
    "Commander",
    "Premier",
    "Pharaoh",
    "Sultan",
];

export const ROLE_WORDS = new Set([
    "ceo",
    "founder",
    "co-founder",
    "president",
    "chair",
    "chairperson",
    "chairman",
    "chairwoman",
    "director",
    "spokesperson",
    "spokesman",
    "spokeswoman",
    "minister",
    "economist",
    "analyst",
    "professor",
    "detective",
    "inspector",
    "lawyer",
    "attorney",
    "journalist",
    "reporter",
    "scientist",
    "engineer",
    "pilot",
    "captain",
    "officer",
    "governor",
    "senator",
    "mayor",
    "chief",
    "head",
    "leader",
    "commander",
    "general",
    "historian",
    "researcher",
    "investor",
    "owner",
    "manager",
    "doctor",
    "surgeon",
    "nurse",
    "priest",
    "king",
    "queen",
    "emperor",
    "suspect",
    "victim",
    "witness",
    "survivor",
]);

const COMMON_WORDS = new Set([
    "the",
    "a",
    "an",
    "in",
    "on",
    "at",
    "it",
    "this",
    "that",
    "but",
    "and",
    "then",
    "when",
    "after",
    "before",
    "during",
    "by",
    "for",
    "from",
    "of",
    "with",
    "his",
    "her",
    "their",
    "its",
    "our",
    "we",
    "they",
    "he",
    "she",
    "i",
    "you",
]);
const ROLE_CUT_WORDS = new Set(["at", "in", "for", "from", "with", "on"]);

// A capitalised word of a name: an initial with its full stop, or a capital followed by letters.
const CAP = String.raw`(?:\p{Lu}\.|\p{Lu}[\p{L}\p{M}'’\-]{1,40})`;
const NAME = (min: number) => String.raw`${CAP}(?: ${CAP}){${min - 1},2}`;
const TITLE_ALT = [...TITLES]
    .sort((a, b) => b.length - a.length)
    .map((t) => (t === "Dr" ? String.raw`Dr\.?` : t))
    .join("|");

const TITLE_FORM = new RegExp(String.raw`(?<![\p{L}\p{N}])(${TITLE_ALT}) (${NAME(1)})`, "gu");
const NAME_ROLE_FORM = new RegExp(
    String.raw`(?<![\p{L}\p{N}])(${NAME(2)}), (?:(?:one|another) of )?((?:the|a|an|then|its|their|his|her) [^.!?\n]{0,60})`,
    "gu",
);
const ROLE_NAME_FORM = new RegExp(String.raw`(?<![\p{L}\p{N}])([\p{L}\-]{2,20}), (${NAME(2)})`, "gu");
const ROLE_OPENERS = new Set(["the", "its", "their", "his", "her", "our"]);
const WORD = /[\p{L}\p{N}'’-]{1,60}/gu;
const POSSESSIVE_END = /['’]s$/u;
const KEY_DROP = /[^\p{L}\p{N}'’-]/gu;

function roleWordOf(role: string): string | undefined {
    for (const w of role.toLowerCase().match(WORD) ?? []) if (ROLE_WORDS.has(w)) return w;
    return undefined;
}

/** The name cleaned of a trailing "'s" and leading common words; undefined when too short or still holding one. */
function cleanName(raw: string, minWords: number): string | undefined {
    const words = raw.replace(POSSESSIVE_END, "").split(" ");
    while (words.length > 0 && COMMON_WORDS.has(words[0]!.toLowerCase())) words.shift();
    if (words.length < minWords || words.some((w) => COMMON_WORDS.has(w.toLowerCase()))) return undefined;
    return words.join(" ");
}

/** A role of more than seven words is cut before the last preposition among its first eight (from the third). */
function cleanRole(role: string): string {
    const words = role.trim().split(/\s{1,20}/u);
    if (words.length <= 7) return words.join(" ");
    for (let i = Math.min(7, words.length - 1); i >= 2; i--) {
        if (ROLE_CUT_WORDS.has(words[i]!.toLowerCase())) return words.slice(0, i).join(" ");
    }
    return words.join(" ");
}

function person(name: string, role: string): Person {
    const last = name.split(" ").pop() ?? name;
    const key = last.toLowerCase().replace(KEY_DROP, "");
    const looks = [key];
    const word = roleWordOf(role);
    if (word && word !== key) looks.push(word);
    return { name, role, key, looks };
}

/** The phrase from the opener up to and including the first role word, the words before it at most 30 characters. */
function roleAfterName(phrase: string): string | undefined {
    const opener = phrase.indexOf(" ");
    const rest = phrase.slice(opener + 1);
    WORD.lastIndex = 0;
    let m: RegExpExecArray | null;
    while ((m = WORD.exec(rest)) !== null) {
        if (m.index > 30) return undefined;
        if (ROLE_WORDS.has(m[0].toLowerCase())) return phrase.slice(0, opener + 1 + m.index + m[0].length);
    }
    return undefined;
}

/** The role before a name: an opener, at most 30 characters and the role word that ends right before `end`. */
function roleBeforeName(text: string, wordStart: number, end: number): string | undefined {
    let from = Math.max(0, wordStart - 40);
    // start on a whole word
    while (from > 0 && from < wordStart && /[\p{L}\p{N}]/u.test(text[from - 1]!)) from++;
    const before = text.slice(from, wordStart);
    const words = [...before.matchAll(/(?<![\p{L}\p{N}])(\p{L}{2,5}) /gu)];
    for (const w of words) {
        const at = from + w.index!;
        const filler = text.slice(at + w[0].length, wordStart);
        if (filler.length > 30 || /[.!?\n]/u.test(filler)) continue;
        if (!ROLE_OPENERS.has(w[1]!.toLowerCase())) continue;
        return text.slice(at, end);
    }
    return undefined;
}

/** The people the narration names with a role, in order of first mention, one per key. */
export function peopleWithRoles(text: string): Person[] {
    const found: { at: number; person: Person }[] = [];
    for (const m of text.matchAll(TITLE_FORM)) {
        const name = cleanName(m[2]!, 1);
        if (name) found.push({ at: m.index!, person: person(name, m[1]!) });
    }
    for (const m of text.matchAll(NAME_ROLE_FORM)) {
        const name = cleanName(m[1]!, 2);
        const role = roleAfterName(m[2]!);
        if (name && role) found.push({ at: m.index!, person: person(name, cleanRole(role)) });
    }
    for (const m of text.matchAll(ROLE_NAME_FORM)) {
        if (!ROLE_WORDS.has(m[1]!.toLowerCase())) continue;
        const name = cleanName(m[2]!, 2);
        const role = roleBeforeName(text, m.index!, m.index! + m[1]!.length);
        if (name && role) found.push({ at: m.index!, person: person(name, cleanRole(role)) });
    }
    found.sort((a, b) => a.at - b.at);
    const out: Person[] = [];
    const keys = new Set<string>();
    for (const f of found) {
        if (!f.person.key || keys.has(f.person.key)) continue;
        keys.add(f.person.key);
        out.push(f.person);
    }
    return out;
}

const ABSENCE =
    /(?<![\p{L}\p{N}])(?:no one|no figure|no people|no person|nobody|empty|without|absent|deserted)(?![\p{L}\p{N}])/iu;
const PRINT =
    /["“”„]|(?:^|\s)['‘]|(?<![\p{L}\p{N}])(?:headline|newspaper|front page|sign|poster|document|letter|map|portrait frame)(?![\p{L}\p{N}])/iu;

const PROMPT_WORD = /[\p{L}\p{N}]{1,100}(?:['’-][\p{L}\p{N}]{1,100}){0,4}/gu;

/** Whether a picture prompt shows the person: names the key or a look word, not as a possessive, and no empty scene or print. */
export function promptShowsPerson(prompt: string, who: Pick<Person, "key" | "looks">): boolean {
    if (!who.key || ABSENCE.test(prompt) || PRINT.test(prompt)) return false;
    const words = new Set(prompt.toLowerCase().match(PROMPT_WORD) ?? []);
    if (words.has(who.key + "'s") || words.has(who.key + "’s")) return false;
    return [who.key, ...who.looks].some((w) => w !== "" && words.has(w));
}
