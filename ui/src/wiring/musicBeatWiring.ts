// The music beat wired to the desktop app: the native grant of the music file, the native reading of its loudness and
// the log.

import { audio, inWindow, logLine, music } from "../bridge/api";
import type { MusicBeatDeps } from "../timeline/musicBeat";

export function windowMusicBeatDeps(warn: (text: string) => void = (text) => logLine("warn", text)): MusicBeatDeps {
    return {
        inWindow,
        allowMusicFile: async (path) => String(await music.allowFile(path)),
        envelope: (path, maxMs) => audio.envelope(path, { maxMs }),
        warn,
    };
}
