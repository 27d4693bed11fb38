// The ids of the 114 sounds of the built-in sound library, for checking that every cue names one of them.

const range = (stem: string, from: number, to: number) => Array.from({ length: to - from + 1 }, (_, i) => `${stem}${from + i}`);

export const SOUND_IDS: readonly string[] = [
    ...range("deep-whoosh-", 1, 4), "fast-whoosh", "simple-whoosh-1", "simple-whoosh-2", "short-whoosh-metal",
    "whoosh-achievement", "whoosh-coarse-harsh",
    "swoosh", ...range("swoosh-", 1, 5), "swoosh-fast-1", "swoosh-quick-low",
    "swish-1", "swish-2", "swish-3", "swish-slicing",
    ...range("cinematic-reverse-", 1, 11), "cinematic-whoosh-reverse", "cinematic-riser-wildfire", "riser-1", "riser-2",
    "riser-3", "cyberpunk-stutter-riser", "tremolo-riser-big-hit",
    ...range("dramatic-buildup-", 1, 4), "dramatic-buildup-reveal", "dramatic-buildup-sliced", ...range("dramatic-buildup-whip-", 1, 3),
    "impact-hit", ...range("impact-hit-", 1, 4), "impact-hit-launch", "swoosh-sharp-hit", "swoosh-sharp-hit-2", "swoosh-crash",
    "swoosh-fast-with-thud",
    "cinematic-bang", "cinematic-boom", "cinematic-glass-hit", "cinematic-heavy-hit", "inception-thump", "deep-hit",
    "deep-hit-2", "deep-hit-3", "dramatic-impact", "impact-and-subdrop",
    ...range("camera-", 1, 6), "analog-shutter", "camera-focus-and-shutter", "shutter-5dm4", "shutter-zenit", "vintage-flash",
    "vintage-flash-long",
    "apple-pay-success", "button-pressed", "chime", "click-button", "game-start", "game-ui", "hover", "notification-1",
    "pop-sound", "success", "swipe", "ui-back-sound", "ui-sound", "ui-sound-3", "ui-sound-4", "ui-sound-6", "ui-sound-7",
    "ui-sound-8", "ui-sound-off",
    "thump-soft-1", "thump-soft-2", "thump-soft-3",
    "made-pencil-1", "made-pencil-2", "made-pencil-3", "made-marker-1", "made-marker-2", "made-paper-swipe-1",
    "made-paper-swipe-2", "made-rain", "made-wind", "made-fire", "made-birds",
];
