// The stored/not-stored state of service keys, loaded from the key store and again whenever a key changes.

import { useCallback, useEffect, useState } from "react";
import { inWindow, keychain, KEYS_CHANGED } from "../../bridge/api";
import { keyStatusMap } from "./keyTable";

export function useKeyStatus(keys: string[]): {
    status: Record<string, boolean>;
    loading: boolean;
    reload: () => void;
} {
    const [status, setStatus] = useState<Record<string, boolean>>({});
    const [loading, setLoading] = useState(true);
    const joined = keys.join(",");
    const reload = useCallback(() => {
        if (!inWindow()) {
            setLoading(false);
            return;
        }
        keychain
            .status(joined.split(","))
            .then((answer) => setStatus(keyStatusMap(answer)))
            // A failed status leaves every key shown as not set.
            .catch(() => setStatus({}))
            .finally(() => setLoading(false));
    }, [joined]);
    useEffect(() => {
        reload();
        window.addEventListener(KEYS_CHANGED, reload);
        return () => window.removeEventListener(KEYS_CHANGED, reload);
    }, [reload]);
    return { status, loading, reload };
}
