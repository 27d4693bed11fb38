// The character library: 55 ready-made characters by group, with search tags, used by the director and drawing.

import { characterFromRow, type CharacterRow, type HostCharacter } from "./characters";

type LibraryRow = [...CharacterRow, string];

// id, name, face, hat, outfit, skin, colour, accent, hair, hat colour, flags, tags
const HISTORY: LibraryRow[] = [
    ["caveman", "Caveman", "human", "hair-wild", "tunic", "#c99a6e", "#8a5a32", "#5a3a22", "#5a3a22", "", "beard", "caveman, cavemen, stone age, prehistoric, hunter"],
    ["cavewoman", "Cavewoman", "human", "hair-long", "tunic", "#d2a47a", "#9a6a3a", "#5a3a22", "#4a2e1a", "", "", "cavewoman, stone age, prehistoric, gatherer, tribe"],
    ["pharaoh", "Pharaoh", "human", "nemes", "royal", "#b57a4a", "#f2e6c8", "#d4a017", "", "#2a5aa8", "", "pharaoh, egypt, ancient egypt, king, ruler"],
    ["egyptian-queen", "Egyptian queen", "human", "hair-long", "dress", "#b07548", "#f4ecd8", "#d4a017", "#141010", "", "", "queen, egypt, ancient egypt, cleopatra, nefertiti"],
    ["egyptian-worker", "Egyptian worker", "human", "headscarf", "wrap", "#a86c40", "#efe4c8", "#b8862b", "", "#f0e6cc", "", "worker, egypt, builder, pyramid, labourer"],
    ["mesopotamian-king", "Mesopotamian king", "human", "crown", "robe", "#b98256", "#7a2e4a", "#d4a017", "#1e1610", "#d4a017", "beard", "king, mesopotamia, babylon, sumer, assyria"],
    ["greek-philosopher", "Greek philosopher", "human", "bald", "toga", "#deb08a", "#f2efe6", "#3a6ea8", "#d8d2c8", "", "beard", "philosopher, greek, ancient greece, athens, thinker"],
    ["hoplite", "Hoplite", "human", "knight", "armor", "#d1a072", "#b8862b", "#8c2f2f", "", "#b8862b", "", "hoplite, greek soldier, sparta, spartan, warrior"],
    ["legionary", "Roman legionary", "human", "roman", "armor", "#d6a77c", "#a33a2e", "#c9a227", "", "#b9b9b9", "", "legionary, roman soldier, rome, legion, centurion"],
    ["roman-emperor", "Roman emperor", "human", "laurel", "toga", "#e0b48c", "#f4f0e6", "#6a2a7a", "#3a2a1e", "#6a9a3a", "", "emperor, rome, caesar, augustus, roman"],
    ["persian-king", "Persian king", "human", "crown", "royal", "#c08a5c", "#2a5a8a", "#d4a017", "#1a1410", "#d4a017", "beard", "king, persia, persian empire, cyrus, darius"],
    ["mughal-emperor", "Mughal emperor", "human", "turban", "royal", "#b27b52", "#2a7a5a", "#d4a017", "#1a1410", "#f2e6c8", "beard", "emperor, mughal, india, akbar, shah jahan"],
    ["chinese-emperor", "Chinese emperor", "human", "crown", "robe", "#e3b98e", "#d4a017", "#a82a2a", "#141010", "#1a1a1a", "moustache", "emperor, china, dynasty, imperial, son of heaven"],
    ["chinese-scholar", "Chinese scholar", "human", "hair-bun", "robe", "#e6bd94", "#3a5a7a", "#d8c8a0", "#141010", "", "beard", "scholar, china, confucius, official, mandarin"],
    ["samurai", "Samurai", "human", "hair-bun", "armor", "#e2b68a", "#3a3a4a", "#a82a2a", "#141010", "", "", "samurai, japan, warrior, shogun, bushido"],
    ["maya-noble", "Maya noble", "human", "feathers", "wrap", "#a8693e", "#2a8a6a", "#d4a017", "#141010", "#2a9d8f", "", "maya, mayan, aztec, mesoamerica, noble"],
    ["mongol-warrior", "Mongol warrior", "human", "furhat", "coat", "#c9955e", "#7a3a2a", "#d4a017", "#141010", "#5a3a22", "moustache", "mongol, genghis khan, horde, steppe, warrior"],
    ["viking", "Viking", "human", "viking", "fur", "#efc9a4", "#6a4a2e", "#8c2f2f", "#c8782a", "#8a8a8a", "beard", "viking, norse, scandinavia, raider, vikings"],
    ["knight", "Knight", "human", "knight", "armor", "#eac39c", "#a8b0b8", "#2a4a8a", "", "#a8b0b8", "", "knight, medieval, crusader, armour, middle ages"],
    ["king", "King", "human", "crown", "royal", "#eec49e", "#8a1e2e", "#d4a017", "#6a4a2a", "#d4a017", "beard", "king, monarch, medieval, royal, ruler"],
    ["queen", "Queen", "human", "crown", "dress", "#f0caa6", "#5a2a7a", "#d4a017", "#a86a2a", "#d4a017", "", "queen, monarch, royal, court, ruler"],
    ["peasant", "Peasant", "human", "hair-short", "tunic", "#dcae84", "#8a7a5a", "#5a4632", "#6a4a2a", "", "", "peasant, serf, medieval, farmer, villager"],
    ["monk", "Monk", "human", "bald", "robe", "#e2b48c", "#6a4a2e", "#c8a060", "#8a6a4a", "", "", "monk, friar, monastery, abbey, religious"],
    ["pirate", "Pirate", "human", "tricorn", "coat", "#d49c6c", "#2a2a3a", "#a82a2a", "#1a1410", "#1a1a1a", "beard", "pirate, buccaneer, captain, sea, privateer"],
    ["redcoat", "Redcoat", "human", "tricorn", "uniform", "#efc8a2", "#b22a2a", "#f4f0e6", "#e8e2d4", "#1a1a1a", "strap", "redcoat, british soldier, revolution, colonial, musket"],
    ["gentleman", "Victorian gentleman", "human", "tophat", "suit", "#eec6a0", "#2a2a2a", "#8a1e2e", "#5a3a22", "#1a1a1a", "moustache, bowtie", "gentleman, victorian, industrial, 1800s, inventor"],
    ["lady", "Victorian lady", "human", "hair-bun", "dress", "#f2cdaa", "#6a2a4a", "#e8d6b0", "#6a3a1e", "", "", "lady, victorian, society, 1800s, suffragette"],
    ["ww1-soldier", "First World War soldier", "human", "helmet", "uniform", "#e6bf98", "#7a6a4a", "#5a4a32", "", "#6a6a4a", "strap", "ww1, first world war, trench, tommy, great war"],
    ["grey-soldier", "Soldier in grey", "human", "helmet", "uniform", "#e8c4a0", "#6a6e70", "#3a3e40", "", "#5a5e60", "strap", "soldier, grey uniform, enemy army, infantry, wartime"],
    ["modern-soldier", "Modern soldier", "human", "helmet", "uniform", "#b98458", "#6a7a4a", "#3a4a2a", "", "#5a6a3a", "strap", "soldier, army, modern war, troops, military"],
    ["general", "General", "human", "police", "uniform", "#eac29a", "#4a5a3a", "#d4a017", "#b9b2a8", "#3a4a2a", "moustache", "general, commander, officer, army, war leader"],
    ["spy", "Spy", "human", "fedora", "coat", "#e2b890", "#3a3a3a", "#8a1e2e", "", "#2a2a2a", "glasses", "spy, agent, espionage, cold war, secret"],
];

const JOBS: LibraryRow[] = [
    ["firefighter", "Firefighter", "human", "firehelmet", "hivis", "#e0b088", "#2a2a2a", "#f2c94c", "", "#c0392b", "", "firefighter, fireman, fire brigade, rescue, emergency"],
    ["nurse", "Nurse", "human", "hair-bun", "uniform", "#c68e64", "#5aa0c8", "#ffffff", "#2a1a10", "", "", "nurse, hospital, care, health, ward"],
    ["astronaut", "Astronaut", "human", "spacehelmet", "spacesuit", "#eac29a", "#f4f4f2", "#2a5aa8", "", "#e8e8e8", "", "astronaut, space, nasa, moon, spaceflight"],
    ["judge", "Judge", "human", "hair-short", "robe", "#d8a880", "#1a1a1a", "#f4f4f2", "#e8e8e8", "", "glasses", "judge, court, law, trial, justice"],
    ["sailor", "Sailor", "human", "cap", "uniform", "#e4b890", "#f4f4f2", "#2a3a6a", "", "#f4f4f2", "", "sailor, navy, ship, seaman, crew"],
    ["mechanic", "Mechanic", "human", "cap", "overalls", "#b47a50", "#3a5a7a", "#f07a1a", "#1a1410", "#c0392b", "", "mechanic, engineer, garage, repair, workshop"],
    ["miner", "Miner", "human", "hardhat", "overalls", "#dcae84", "#4a4a4a", "#f2b705", "", "#f2c94c", "", "miner, coal, mine, pit, digging"],
    ["artist", "Artist", "human", "beret", "shirt", "#eec6a0", "#f4f0e6", "#c0392b", "#4a2e1a", "#1a1a1a", "moustache", "artist, painter, art, studio, creative"],
    ["reporter", "Reporter", "human", "hair-short", "jacket", "#c68e64", "#7a5a3a", "#2a9d8f", "#1a1410", "", "", "reporter, journalist, press, news, correspondent"],
    ["office-worker", "Office worker", "human", "hair-short", "shirt", "#eac29a", "#dce6f0", "#2a4a8a", "#6a4a2a", "", "glasses", "office worker, employee, clerk, desk job, corporate"],
    ["banker", "Banker", "human", "bald", "suit", "#e4b890", "#2a2e38", "#d4a017", "#8a7a6a", "", "glasses", "banker, finance, bank, money, wall street"],
    ["athlete", "Athlete", "human", "hair-curly", "shirt", "#8d5a3b", "#e0703a", "#ffffff", "#1a1410", "", "", "athlete, runner, sport, olympics, champion"],
];

const EVERYDAY: LibraryRow[] = [
    ["grandfather", "Grandfather", "human", "bald", "cardigan", "#e8bf98", "#7a6a5a", "#c8a060", "#d8d2c8", "", "glasses, moustache", "grandfather, grandpa, elderly man, old man, pensioner"],
    ["grandmother", "Grandmother", "human", "hair-bun", "cardigan", "#eec6a0", "#a86a8a", "#f3e3c6", "#e0dcd6", "", "glasses", "grandmother, grandma, elderly woman, old woman, granny"],
    ["child", "Child", "human", "hair-curly", "shirt", "#f3cfa9", "#f2c94c", "#2a9d8f", "#6a3a1e", "", "", "child, kid, boy, girl, young"],
    ["woman-headscarf", "Woman in a headscarf", "human", "headscarf", "dress", "#c89a6e", "#2a6a7a", "#d4a017", "", "#6a2a4a", "", "woman, headscarf, hijab, mother, neighbour"],
    ["man-turban", "Man in a turban", "human", "turban", "shirt", "#a8714d", "#f4f0e6", "#d4a017", "#1a1410", "#e07a2a", "beard", "man, turban, sikh, elder, neighbour"],
    ["tourist", "Tourist", "human", "cap", "shirt", "#f0c8a8", "#2a9d8f", "#f2c94c", "#a86a2a", "#f4f4f2", "glasses, strap", "tourist, traveller, holiday, sightseeing, visitor"],
];

const STORY: LibraryRow[] = [
    ["villain", "Villain", "human", "tophat", "coat", "#d8c8b8", "#1a1a1a", "#8a1e2e", "#1a1a1a", "#1a1a1a", "moustache", "villain, bad guy, evil, criminal mastermind, antagonist"],
    ["wizard", "Wizard", "human", "wizard", "robe", "#eec6a0", "#3a2a7a", "#d4a017", "#e8e8e8", "#3a2a7a", "beard", "wizard, magician, sorcerer, magic, mage"],
    ["hero", "Hero", "human", "hair-short", "jacket", "#e2b68a", "#2a4a8a", "#c0392b", "#3b2a20", "", "", "hero, adventurer, protagonist, brave, champion"],
    ["alien", "Alien", "robot", "antenna", "spacesuit", "#7ac86a", "#5a3a8a", "#29d3e6", "", "", "", "alien, extraterrestrial, ufo, martian, visitor from space"],
    ["zombie", "Zombie", "human", "hair-wild", "shirt", "#9ab08a", "#6a6a5a", "#5a3a2a", "#3a3a2a", "", "", "zombie, undead, horror, monster, walking dead"],
];

function rows(group: string, list: LibraryRow[]): HostCharacter[] {
    return list.map((r) => {
        const tags = r[11].split(/,\s*/);
        return characterFromRow(r.slice(0, 11) as CharacterRow, { group, tags });
    });
}

export const HOST_LIBRARY: HostCharacter[] = [
    ...rows("history", HISTORY),
    ...rows("jobs", JOBS),
    ...rows("everyday", EVERYDAY),
    ...rows("story", STORY),
];
