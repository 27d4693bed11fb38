// The music beat wired to the desktop app: the native grant of the music file, the page's audio decoder and the log.

import { assetUrl, inWindow, logLine, music } from "../bridge/api";
import { decodeAudioFile, type MusicBeatDeps } from "../timeline/musicBeat";

export function windowMusicBeatDeps(warn: (text: string) => void = (text) => logLine("warn", text)): MusicBeatDeps {
    return {
        inWindow,
        allowMusicFile: async (path) => String(await music.allowFile(path)),
        decode: (path) => decodeAudioFile(assetUrl(path)),
        warn,
    };
}
