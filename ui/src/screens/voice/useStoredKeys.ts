// The speech and transcription services' stored keys, read again whenever a key is stored or removed.

import { useEffect, useState } from "react";
import { inWindow, keychain, KEYS_CHANGED } from "../../bridge/api";
import { SPEECH_SERVICES, TRANSCRIPTION_SERVICES } from "../../tables/services";
import { storedKeys } from "./voiceModel";

const KEY_NAMES = [...new Set([...SPEECH_SERVICES, ...TRANSCRIPTION_SERVICES].flatMap((s) => (s.key ? [s.key] : [])))];

/**
 * The stored key names among `names` (the speech and transcription services' by default); undefined while unknown
 * or when they cannot be read (then nothing is hidden).
 */
export function useStoredKeys(names: readonly string[] = KEY_NAMES): Set<string> | undefined {
    const [keys, setKeys] = useState<Set<string> | undefined>();
    const joined = names.join(",");
    useEffect(() => {
        if (!inWindow()) return;
        let live = true;
        const load = () => {
            keychain
                .status(joined.split(","))
                .then((answer) => live && setKeys(storedKeys(answer)))
                .catch(() => live && setKeys(undefined));
        };
        load();
        window.addEventListener(KEYS_CHANGED, load);
        return () => {
            live = false;
            window.removeEventListener(KEYS_CHANGED, load);
        };
    }, [joined]);
    return keys;
}
