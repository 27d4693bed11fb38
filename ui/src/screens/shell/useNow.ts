// The time for screens that show ages and greetings, refreshed every minute.

import { useEffect, useState } from "react";

export function useNow(everyMs = 60_000): number {
    const [now, setNow] = useState(() => Date.now());
    useEffect(() => {
        const h = setInterval(() => setNow(Date.now()), everyMs);
        return () => clearInterval(h);
    }, [everyMs]);
    return now;
}
