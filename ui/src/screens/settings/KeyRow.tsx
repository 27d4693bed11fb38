// One service key: its badges and state, a field to store a new value, and removal. Shared by Settings and the
// setup guide. A stored value is never read back into the page: the field only ever holds what is being typed.

import { useEffect, useRef, useState } from "react";
import { inWindow, keychain, llm } from "../../bridge/api";
import { opener } from "../../bridge/dialogs";
import { failureMessage } from "../../bridge/invoke";
import { Button, cx } from "../shell/kit";
import { PLAN_KEYS, planBadge, PRICING_BADGE, type KeyPlan, type KeySpec } from "./keyTable";
import { SAVED_MS } from "./settingsModel";

export function Badge({ children, tone = "plain" }: { children: React.ReactNode; tone?: "plain" | "good" | "accent" }) {
    return (
        <span
            className={cx(
                "rounded-full px-2 py-0.5 text-[11px] font-medium",
                tone === "plain" && "bg-surface-2 text-muted",
                tone === "good" && "bg-emerald-500/15 text-emerald-600",
                tone === "accent" && "bg-accent/15 text-accent",
            )}
        >
            {children}
        </span>
    );
}

export function KeyRow({
    spec,
    isSet,
    description,
    recommended = false,
    onChanged,
}: {
    spec: KeySpec;
    isSet: boolean;
    description?: string;
    recommended?: boolean;
    onChanged: () => void;
}) {
    const [value, setValue] = useState("");
    const [show, setShow] = useState(false);
    const [busy, setBusy] = useState(false);
    const [saved, setSaved] = useState(false);
    const [error, setError] = useState<string>();
    const [plan, setPlan] = useState<KeyPlan>();
    const [planError, setPlanError] = useState<string>();
    const [probing, setProbing] = useState(false);
    const savedTimer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
    const planKey = PLAN_KEYS[spec.key];
    const desktop = inWindow();

    const askPlan = async (probeNow: boolean) => {
        if (!planKey) return;
        if (probeNow) {
            setProbing(true);
            setPlanError(undefined);
        }
        try {
            setPlan((await llm.keyPlan(planKey.provider, null, probeNow)) as KeyPlan);
        } catch (e) {
            if (probeNow) setPlanError(failureMessage(e));
        } finally {
            if (probeNow) setProbing(false);
        }
    };

    useEffect(() => {
        if (isSet && planKey && desktop) void askPlan(false);
        // Asked once when a set key's row appears.
        // eslint-disable-next-line react-hooks/exhaustive-deps
    }, [isSet]);
    useEffect(() => () => clearTimeout(savedTimer.current), []);

    const trimmed = value.trim();
    const save = async () => {
        if (!trimmed || busy || !desktop) return;
        setBusy(true);
        setError(undefined);
        try {
            await keychain.set(spec.key, trimmed);
            setValue("");
            setSaved(true);
            clearTimeout(savedTimer.current);
            savedTimer.current = setTimeout(() => setSaved(false), SAVED_MS);
            onChanged();
            void askPlan(true);
        } catch (e) {
            setError(failureMessage(e));
        } finally {
            setBusy(false);
        }
    };
    const remove = async () => {
        if (busy || !desktop) return;
        setBusy(true);
        setError(undefined);
        try {
            await keychain.delete(spec.key);
            setPlan(undefined);
            onChanged();
        } catch (e) {
            setError(failureMessage(e));
        } finally {
            setBusy(false);
        }
    };

    const pricing = PRICING_BADGE[spec.pricing];
    const badge = planKey && isSet ? planBadge(planKey.name, plan) : undefined;
    return (
        <div data-key={spec.key} className="flex flex-col gap-2 rounded-xl border border-border bg-surface p-4">
            <div className="flex flex-wrap items-center gap-2">
                <span className="font-medium">{spec.label}</span>
                {recommended && spec.recommended && <Badge tone="accent">Recommended</Badge>}
                {pricing && <Badge>{pricing}</Badge>}
                {badge && (
                    <span title="Read from the provider's own answer">
                        <Badge tone="good">{badge}</Badge>
                    </span>
                )}
                <span className="flex-1" />
                <span data-key-state className={cx("text-xs", isSet ? "text-emerald-600" : "text-muted")}>
                    {isSet ? "Set" : "Not set"}
                </span>
            </div>
            <p className="text-sm text-muted">{description ?? spec.hint}</p>
            {spec.offer && <p className="text-xs text-accent">{spec.offer}</p>}
            <div className="flex items-center gap-2">
                <input
                    type={spec.plain || show ? "text" : "password"}
                    value={value}
                    autoComplete="off"
                    spellCheck={false}
                    aria-label={`${spec.label} value`}
                    placeholder={isSet ? "Enter a new value to replace" : (spec.placeholder ?? "Paste API key")}
                    onChange={(e) => setValue(e.target.value)}
                    onKeyDown={(e) => {
                        if (e.key === "Enter") void save();
                    }}
                    className="min-w-0 flex-1 rounded-lg border border-border bg-bg px-3 py-1.5 font-mono text-sm"
                />
                {!spec.plain && (
                    <Button tone="ghost" onClick={() => setShow(!show)} aria-label={show ? "Hide value" : "Show value"}>
                        {show ? "Hide" : "Show"}
                    </Button>
                )}
                <Button
                    tone="primary"
                    data-key-save
                    disabled={!trimmed || busy || !desktop}
                    onClick={() => void save()}
                >
                    Save
                </Button>
                {saved && (
                    <span data-key-saved className="text-xs text-emerald-600">
                        Saved
                    </span>
                )}
            </div>
            <div className="flex flex-wrap items-center gap-2">
                {isSet && (
                    <Button tone="danger" data-key-remove disabled={busy || !desktop} onClick={() => void remove()}>
                        Remove key
                    </Button>
                )}
                {planKey && isSet && (
                    <Button
                        tone="ghost"
                        disabled={probing || !desktop}
                        title="Ask the provider what this key allows (one tiny request)"
                        onClick={() => void askPlan(true)}
                    >
                        Check plan
                    </Button>
                )}
                {spec.signup && (
                    <Button tone="ghost" onClick={() => void opener.openUrl(spec.signup!).catch(() => undefined)}>
                        {spec.plain ? "Learn more" : "Get a key"}
                    </Button>
                )}
            </div>
            {planError && <p className="text-xs text-danger">{planError}</p>}
            {error && <p className="text-xs text-danger">{error}</p>}
        </div>
    );
}
