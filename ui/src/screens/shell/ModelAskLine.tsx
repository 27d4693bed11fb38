// Where a question to the language model was asked from, what it is doing: "Asking …" or the wait before its next
// try, with a Stop, and then what it came to; the store keeps it by the place's key (see wiring/modelAsk).

import { useStore } from "zustand";
import type { ModelAsk } from "../../store/slices/visuals";
import { appStore } from "../../store/instance";
import { LLM_PROVIDERS } from "../../tables/models";
import { Button, cx } from "./kit";

/** The question asked from the place `key`, if any. */
export function useModelAsk(key: string): ModelAsk | undefined {
    return useStore(appStore, (s) => s.modelAsks[key]);
}

/**
 * While the question runs: what it waits for, else "Asking {service} {question}…", and its Stop; nothing otherwise.
 */
export function ModelAskLine({
    ask,
    provider,
    question,
    id,
    stopId,
    onStop,
}: {
    ask: ModelAsk | undefined;
    /** The language model's service, as the project names it. */
    provider: string;
    question: string;
    id: string;
    stopId?: string;
    onStop: () => void;
}) {
    if (!ask?.asking) return null;
    const service = LLM_PROVIDERS.find((p) => p.id === provider)?.label ?? provider;
    return (
        <div className="flex items-center gap-2" id={id}>
            <p className="text-muted" role="status">
                {ask.waiting ?? `Asking ${service} ${question}…`}
            </p>
            <Button tone="ghost" id={stopId} onClick={onStop}>
                Stop
            </Button>
        </div>
    );
}

/** Once the question ended: what it came to, a failure in the colour of one; nothing while it runs. */
export function ModelAskReport({ ask, className }: { ask: ModelAsk | undefined; className?: string }) {
    if (!ask || ask.asking || !ask.report) return null;
    return (
        <p className={cx("text-sm", ask.failed && "text-danger", className)} role="status" data-ask-report>
            {ask.report}
        </p>
    );
}
