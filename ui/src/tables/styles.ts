// The image-style catalogue shown in the style picker: 111 styles in eleven categories. The prompt text of each
// style is the native side's; the interface stores only the id.

export interface ImageStyle {
    id: string;
    label: string;
    description: string;
    category: string;
}

type Row = [string, string, string];

const CATEGORIES: [string, Row[]][] = [
    [
        "Realistic",
        [
            ["photorealistic", "Photorealistic", "Crisp, true-to-life photography."],
            ["cinematic", "Cinematic", "Film stills with dramatic light."],
            ["hyperrealistic", "Hyperrealistic", "Every pore and thread in sharp detail."],
            ["realistic", "Realistic", "Natural, believable everyday scenes."],
        ],
    ],
    [
        "Animation",
        [
            ["anime", "Anime", "Clean lines, bright eyes, bold colour."],
            ["comic-book", "Comic book", "Inked panels with halftone punch."],
            ["pixar-art", "Pixar style", "Warm, rounded 3D characters."],
            ["3d-cartoon", "3D cartoon", "Playful, glossy cartoon models."],
            ["3d-render", "3D render", "Polished studio-lit 3D objects."],
            ["ghibli", "Ghibli", "Hand-painted, gentle and dreamy."],
            ["2d-cartoon-horror", "2D cartoon horror", "Creepy cartoons with dark humour."],
            ["2d-old-cavetime-cartoons", "Stone-age cartoons", "Retro prehistoric cartoon fun."],
            ["simple-2d-cartoon", "Simple 2D cartoon", "Flat shapes, thick outlines."],
            ["medieval-cartoon-satire", "Medieval satire", "Cheeky cartoons of castle life."],
            ["cartoon", "Cartoon", "Classic bright Saturday-morning look."],
            ["god-anime-vine", "Epic anime", "Divine light and heroic poses."],
        ],
    ],
    [
        "Digital Art",
        [
            ["digital-art", "Digital art", "Painterly digital illustration."],
            ["ai-generated", "AI art", "Surreal, polished AI imagery."],
            ["flat-design", "Flat design", "Simple shapes, no shadows."],
            ["minimalist", "Minimalist", "Few elements, lots of space."],
        ],
    ],
    [
        "Traditional",
        [
            ["oil-painting", "Oil painting", "Rich brushwork on canvas."],
            ["watercolor", "Watercolor", "Soft washes on textured paper."],
            ["charcoal-drawing", "Charcoal", "Smudged, moody charcoal strokes."],
            ["monochrome", "Monochrome", "One colour, many tones."],
            ["old-history-painting", "Old master history", "Grand historical canvases."],
            ["islamic", "Islamic art", "Geometric patterns and miniatures."],
            ["sketch", "Sketch", "Loose pencil lines on paper."],
        ],
    ],
    [
        "Doodle",
        [
            ["whiteboard-drawing", "Whiteboard", "Marker drawings on a white board."],
            ["marker-cartoon-people", "Marker people", "Friendly marker-drawn characters."],
            ["doodle-icons", "Doodle icons", "Simple hand-drawn icons."],
            ["colour-marker-illustration", "Colour marker", "Bright marker fills and outlines."],
            ["stick-animation", "Stick animation", "Stick figures in motion."],
            ["continuous-line-art", "Continuous line", "One unbroken flowing line."],
            ["pencil-line-art", "Pencil line art", "Fine graphite outlines."],
            ["technical-line-drawing", "Technical drawing", "Precise blueprint-like lines."],
            ["ink-engraving-line-art", "Ink engraving", "Hatched lines like old prints."],
            ["crayon-doodle", "Crayon doodle", "Waxy, childlike crayon marks."],
            ["history-stick-figures", "History stick figures", "Stick people in period costume."],
            ["crude-doodle-cartoon", "Crude doodle", "Scrappy, funny scribbles."],
            ["chalkboard-line-art", "Chalkboard", "White chalk on a dark board."],
            ["calm-science-line-art", "Calm science lines", "Clean diagrams, quiet colour."],
            ["sketchbook-stick-figures", "Sketchbook stick figures", "Stick figures on notebook paper."],
        ],
    ],
    [
        "Mood",
        [
            ["dark-aesthetic", "Dark aesthetic", "Shadowy, moody and minimal."],
            ["horror-gothic", "Gothic horror", "Castles, candles and dread."],
            ["horror-realistic", "Realistic horror", "Photographic, unsettling scenes."],
            ["horror-vintage", "Vintage horror", "Grainy old-film frights."],
            ["film-noir", "Film noir", "Hard shadows, black and white."],
            ["pastel-dreamscape", "Pastel dreamscape", "Soft pastels and floating worlds."],
            ["fantasy-vibrant", "Vibrant fantasy", "Saturated magical realms."],
            ["fantasy", "Fantasy", "Epic lands and mythic creatures."],
        ],
    ],
    [
        "Cyber",
        [
            ["neon-cyberpunk", "Neon cyberpunk", "Rain-slick streets in neon glow."],
            ["synthwave", "Synthwave", "Retro sunsets and grid horizons."],
            ["cyberpunk-2077", "Cyberpunk city", "Chrome, implants and megacities."],
            ["cyberpunk", "Cyberpunk", "High tech, low life."],
            ["pixel-art", "Pixel art", "Chunky retro game pixels."],
        ],
    ],
    [
        "Trendy",
        [
            ["retro-80s", "Retro 80s", "Bold neon and chrome of the eighties."],
            ["vaporwave", "Vaporwave", "Pink, teal and classical busts."],
            ["cottagecore", "Cottagecore", "Meadows, bread and country calm."],
            ["lofi-aesthetic", "Lo-fi", "Cosy rooms in muted warm tones."],
            ["gen-z-core", "Gen Z core", "Loud colour and playful chaos."],
            ["dark-academia", "Dark academia", "Old libraries and candlelight."],
            ["liminal-space", "Liminal space", "Empty, eerie in-between places."],
            ["backrooms", "Backrooms", "Endless yellow rooms, humming lights."],
            ["vhs-aesthetic", "VHS", "Tape noise and washed colour."],
            ["y2k", "Y2K", "Glossy bubbles and millennium shine."],
            ["nostalgic-filter", "Nostalgic", "Faded snapshots of yesterday."],
        ],
    ],
    [
        "Faceless",
        [
            ["minimalist-infographic", "Minimal infographic", "Clean icons and simple data."],
            ["corporate-presentation", "Corporate", "Polished business slides."],
            ["tech-tutorial", "Tech tutorial", "Screens, devices and clear steps."],
            ["educational-diagram", "Educational diagram", "Labelled, easy-to-follow visuals."],
            ["data-visualization", "Data visualisation", "Charts and numbers made vivid."],
            ["abstract-geometric", "Abstract geometric", "Shapes, lines and bold colour."],
            ["gradient-background", "Gradient", "Smooth colour blends."],
            ["neon-gaming", "Neon gaming", "RGB setups and glowing gear."],
            ["productivity-aesthetic", "Productivity", "Tidy desks and planners."],
            ["study-motivation", "Study motivation", "Books, notes and focus."],
            ["ambient-workspace", "Ambient workspace", "Calm desks in soft light."],
            ["cozy-reading", "Cosy reading", "Blankets, tea and open books."],
        ],
    ],
    [
        "Scenic",
        [
            ["nature-documentary", "Nature documentary", "Wildlife and wild places."],
            ["space-exploration", "Space exploration", "Planets, stars and spacecraft."],
            ["ocean-deep", "Deep ocean", "Blue depths and sea life."],
            ["mountain-landscape", "Mountains", "Peaks, valleys and big skies."],
            ["city-skyline", "City skyline", "Towers and lights at dusk."],
            ["sunset-vibes", "Sunset", "Golden-hour warmth."],
            ["rain-aesthetic", "Rain", "Wet windows and grey calm."],
            ["coffee-shop", "Coffee shop", "Steam, wood and warm light."],
            ["library-study", "Library", "Tall shelves and quiet desks."],
            ["meditation-space", "Meditation", "Stillness, candles and calm."],
            ["zen-garden", "Zen garden", "Raked sand and mossy stones."],
            ["minimalist-room", "Minimalist room", "Bare walls and soft daylight."],
        ],
    ],
    [
        "Niche",
        [
            ["battlefield-reconstruction", "Battlefield reconstruction", "Historic battles, painted true to record."],
            ["age-of-sail-cinematic", "Age of sail", "Tall ships on stormy seas."],
            ["expedition-documentary", "Expedition", "Explorers in harsh, remote places."],
            ["creator-vlog-photoreal", "Creator vlog", "Real-looking vlog moments."],
            ["museum-oil-power", "Museum oil", "Grand gallery-worthy oil scenes."],
            ["sitcom-satire-cartoon", "Sitcom satire", "Cartoon families and sharp jokes."],
            ["big-head-business-cartoon", "Big-head business", "Bobble-headed office cartoons."],
            ["money-math-cartoon", "Money maths", "Coins, charts and cartoon cash."],
            ["comic-explainer-2d", "Comic explainer", "Panels that explain step by step."],
            ["midnight-vector", "Midnight vector", "Dark, crisp vector scenes."],
            ["hardware-explainer-cartoon", "Hardware explainer", "Gadgets cut open and explained."],
            ["storybook-history-cartoon", "Storybook history", "History told like a picture book."],
            ["naturalist-field-guide", "Field guide", "Plants and animals, neatly labelled."],
            ["pencil-wash-metaphor", "Pencil wash metaphor", "Soft pencil ideas with a wash of colour."],
            ["editorial-metaphor-cartoon", "Editorial cartoon", "Clever visual metaphors."],
            ["graphic-novel-fable", "Graphic novel fable", "Moody panels of a told tale."],
            ["storytime-comic-sketch", "Storytime sketch", "Rough comic sketches for stories."],
            ["crime-comic-2d", "Crime comic", "Gritty 2D crime panels."],
            ["anime-film-slice-of-life", "Anime slice of life", "Quiet everyday anime moments."],
            ["tv-anime-fantasy", "TV anime fantasy", "Adventure anime with magic."],
            ["cozy-home-illustration", "Cosy home", "Warm illustrated interiors."],
        ],
    ],
];

export const STYLE_CATEGORIES: string[] = CATEGORIES.map(([name]) => name);

export const IMAGE_STYLES: ImageStyle[] = CATEGORIES.flatMap(([category, rows]) =>
    rows.map(([id, label, description]) => ({ id, label, description, category })),
);

export const DEFAULT_STYLE = "cinematic";

export function findStyle(id: string): ImageStyle | undefined {
    return IMAGE_STYLES.find((s) => s.id === id);
}

const DRAWN_WORDS = /doodle|sketch|marker|stick figure|crayon|whiteboard|line art|pencil|hand-drawn/i;

/** Whether the project's pictures are drawn: a doodle or sketch style, or a custom style that says so. */
export function drawnLook(project: {
    imageStyle?: string;
    customStyle?: { id: string; label: string; prompt: string };
}): boolean {
    const style = IMAGE_STYLES.find((s) => s.id === project.imageStyle);
    if (style && (style.category === "Doodle" || style.id === "sketch")) return true;
    const custom = project.customStyle;
    return (
        custom !== undefined && custom.id === project.imageStyle && DRAWN_WORDS.test(`${custom.label} ${custom.prompt}`)
    );
}
