// The interface's own preferences kept in the store: the theme and the first-run introduction.

import { KEYS, type Theme } from "../storage";
import type { SliceContext } from "./context";

export interface PreferencesSlice {
    theme: Theme;
    onboardingOpen: boolean;

    openOnboarding(): void;
    finishOnboarding(): void;
    setTheme(theme: Theme): void;
    toggleTheme(): void;
}

export function createPreferencesSlice({ set, get, deps, prefs }: SliceContext): PreferencesSlice {
    const theme = prefs.theme();
    deps.setDarkClass?.(theme === "dark");
    return {
        theme,
        onboardingOpen: !prefs.onboardingDone(),

        openOnboarding: () => set({ onboardingOpen: true }),
        finishOnboarding: () => {
            prefs.set(KEYS.onboarding, "1");
            set({ onboardingOpen: false });
        },
        setTheme: (t) => {
            deps.setDarkClass?.(t === "dark");
            prefs.set(KEYS.theme, t);
            set({ theme: t });
        },
        toggleTheme: () => get().setTheme(get().theme === "dark" ? "light" : "dark"),
    };
}
