// The first-run setup guide: seven steps that walk a new user through connecting a language model, voices, image
// services and stock sources, with the same key rows as Settings.

import { useRef, useState, type ReactNode } from "react";
import { appStore } from "../../store/instance";
import { Button, cx, Eyebrow } from "../shell/kit";
import { Badge, KeyRow } from "./KeyRow";
import { canChoose, finishSummary, GUIDE_STEPS, llmVerdict, moveTo, stepLine, type GuideStep } from "./guideModel";
import { ALL_KEYS, keySpec } from "./keyTable";
import { useKeyStatus } from "./useKeyStatus";

type Status = Record<string, boolean>;

const LLM_TEXT: [string, string][] = [
    ["GROQ_API_KEY", "Very fast, generous free tier. Handles prompts, the AI Director and Whisper captions."],
    ["OPENAI_API_KEY", "Pay as you go. Handles prompts, the AI Director and Whisper captions."],
    [
        "GEMINI_API_KEY",
        "Free tier, no card. Handles prompts and the AI Director, but not captions — pair it with Groq. Pick a Flash Lite model: the Flash ones allow only about 20 requests a day, which one script uses up.",
    ],
    [
        "DEEPSEEK_API_KEY",
        "Pay as you go, and cheap. Handles prompts, the AI Director and looking at pictures, but not captions — pair it with Groq.",
    ],
    [
        "OLLAMA_URL",
        "Run models offline on your own PC for free. Install Ollama, then leave this blank to use the default address.",
    ],
];
const TTS_TEXT: [string, string][] = [
    [
        "ELEVENLABS_API_KEY",
        "Studio-quality, highly expressive voices in 29+ languages. Includes a free monthly allowance.",
    ],
    ["FISH_AUDIO_API_KEY", "Realistic voices and voice cloning from a short sample."],
    ["AI33_API_KEY", "ElevenLabs voices and your own cloned voices — the same key also unlocks AI33 image models."],
    ["GENAIPRO_API_KEY", "Labs and Max TTS engines."],
    ["TTSNINJA_API_KEY", "54 voices across 8 languages."],
    [
        "DEEPGRAM_API_KEY",
        "Flux voices in 42 languages plus Aura-2 and Aura-1, and the same key transcribes captions with Nova-3.",
    ],
    [
        "ZERI_TTS_URL",
        "The ZeriTTS application on this computer, including Voice Clone Pro. Leave blank to use the default on port 7860.",
    ],
];
const IMAGE_TEXT: [string, string][] = [
    ["RUNWARE_API_KEY", "Fast, low-cost Flux and SDXL generation."],
    ["REPLICATE_API_TOKEN", "A large catalogue of image models, billed per run."],
    ["TOGETHER_API_KEY", "Flux models on a pay-as-you-go plan."],
    [
        "MODAL_ENDPOINT_URL",
        "For advanced users: your own Flux Schnell deployment on Modal. Paste the URL printed by `modal deploy`.",
    ],
    [
        "LUMARRO_IMAGE_URL",
        "Free images on your own GPU. Start the image server, then paste the Server URL it shows — and its API key below.",
    ],
    ["LUMARRO_IMAGE_API_KEY", keySpec("LUMARRO_IMAGE_API_KEY").hint],
];
const STOCK_STEPS: { key: string; steps: string[]; text: string }[] = [
    {
        key: "PEXELS_API_KEY",
        steps: [
            "Create a free Pexels account (email or Google).",
            "Open the Pexels API page and click “Your API Key”.",
            "Answer the short form about your project, then copy the key.",
        ],
        text: "High-quality curated photos and videos.",
    },
    {
        key: "PIXABAY_API_KEY",
        steps: [
            "Sign up for a free Pixabay account.",
            "Open the Pixabay API documentation page while logged in.",
            "Your key is shown under “Parameters” — copy it.",
        ],
        text: "Over 5 million photos, illustrations and videos.",
    },
];

function Rows({ list, status, reload }: { list: [string, string][]; status: Status; reload: () => void }) {
    return (
        <div className="flex flex-col gap-2">
            {list.map(([key, text]) => (
                <KeyRow
                    key={key}
                    spec={keySpec(key)}
                    isSet={status[key] === true}
                    description={text}
                    recommended
                    onChanged={reload}
                />
            ))}
        </div>
    );
}

function Folded({
    title,
    keyName,
    status,
    reload,
}: {
    title: string;
    keyName: string;
    status: Status;
    reload: () => void;
}) {
    return (
        <details className="rounded-xl border border-border p-3">
            <summary className="cursor-pointer text-sm font-medium">{title}</summary>
            <div className="mt-2">
                <KeyRow spec={keySpec(keyName)} isSet={status[keyName] === true} onChanged={reload} />
            </div>
        </details>
    );
}

function Heading({ eyebrow, title, children }: { eyebrow?: string; title: string; children?: ReactNode }) {
    return (
        <div className="flex flex-col gap-1">
            {eyebrow && <Eyebrow>{eyebrow}</Eyebrow>}
            <h2 className="font-display text-2xl font-semibold">{title}</h2>
            {children && <p className="text-sm text-muted">{children}</p>}
        </div>
    );
}

function StepBody({
    step,
    status,
    reload,
    jump,
}: {
    step: GuideStep;
    status: Status;
    reload: () => void;
    jump: (s: GuideStep) => void;
}) {
    switch (step) {
        case "welcome":
            return (
                <>
                    <Heading title="Welcome to Lumarro">
                        Turn your own script into a finished long-form video — narrated, illustrated, captioned and
                        rendered to MP4, right here on your PC.
                    </Heading>
                    <p className="text-sm">
                        This guide connects a language model, a voice, AI images and stock media. Every step is
                        optional, and keys can be added later in Settings.
                    </p>
                </>
            );
        case "tour":
            return (
                <>
                    <Heading title="How a video gets made" />
                    <ol className="flex flex-wrap gap-2 text-sm">
                        {["Script", "Scenes", "Voiceover", "Visuals", "Timeline"].map((s, i) => (
                            <li key={s} className="rounded-lg bg-surface-2 px-3 py-1">
                                {i + 1}. {s}
                            </li>
                        ))}
                    </ol>
                    <ul className="grid grid-cols-2 gap-2 text-sm">
                        {[
                            "Bring your own script",
                            "AI Director",
                            "Auto mode",
                            "70+ image styles",
                            "Consistent characters",
                            "Word-perfect captions",
                            "Timeline editor",
                            "Music & sound effects",
                            "Fast, frame-accurate export",
                        ].map((f) => (
                            <li key={f}>✓ {f}</li>
                        ))}
                    </ul>
                </>
            );
        case "llm": {
            const v = llmVerdict(status);
            return (
                <>
                    <Heading eyebrow="Step 1 of 4 · Language model" title="Connect a language model" />
                    <h3 className="text-sm font-semibold">Choose at least one</h3>
                    <Rows list={LLM_TEXT} status={status} reload={reload} />
                    <Folded title="Remote Ollama server" keyName="OLLAMA_API_KEY" status={status} reload={reload} />
                    <div
                        data-verdict={v.tone}
                        className={cx(
                            "rounded-xl border p-3 text-sm",
                            v.tone === "ok" ? "border-emerald-500/40" : "border-border",
                        )}
                    >
                        <div className="font-semibold">{v.title}</div>
                        <div className="text-muted">{v.text}</div>
                    </div>
                </>
            );
        }
        case "tts":
            return (
                <>
                    <Heading eyebrow="Step 2 of 4 · Voice" title="Choose how your videos sound" />
                    <div className="rounded-xl border border-border p-3 text-sm">
                        <div className="flex items-center gap-2 font-medium">
                            Murmuro TTS <Badge tone="good">Included · Free</Badge>
                        </div>
                        <p className="text-muted">
                            322 natural neural voices across 75 languages, with adjustable speed and pitch. No account
                            and no key — it works the moment you install.
                        </p>
                    </div>
                    <h3 className="text-sm font-semibold">Optional · premium & cloned voices</h3>
                    <Rows list={TTS_TEXT} status={status} reload={reload} />
                    <Folded title="ZeriTTS API key" keyName="ZERI_TTS_API_KEY" status={status} reload={reload} />
                    <p className="text-sm text-muted">
                        You pick the provider and voice per project on the Voiceover screen, and can preview voices
                        before generating anything.
                    </p>
                </>
            );
        case "images":
            return (
                <>
                    <Heading eyebrow="Step 3 of 4 · AI images" title="Generate artwork for every scene" />
                    <p className="text-sm text-muted">Tip: Runware is a good first choice — fast and low-cost.</p>
                    {status.AI33_API_KEY && (
                        <p className="text-sm text-emerald-600">
                            Your AI33 key from the Voice step already unlocks the AI33 image models.
                        </p>
                    )}
                    <h3 className="text-sm font-semibold">Optional · add one or more</h3>
                    <Rows list={IMAGE_TEXT} status={status} reload={reload} />
                </>
            );
        case "stock":
            return (
                <>
                    <Heading eyebrow="Step 4 of 4 · Stock media" title="Unlock millions of free photos & videos" />
                    {STOCK_STEPS.map((s) => (
                        <div key={s.key} className="flex flex-col gap-2">
                            <h3 className="text-sm font-semibold">Get your {keySpec(s.key).label} key in a minute</h3>
                            <ol className="list-decimal pl-5 text-sm text-muted">
                                {s.steps.map((line) => (
                                    <li key={line}>{line}</li>
                                ))}
                            </ol>
                            <KeyRow
                                spec={keySpec(s.key)}
                                isSet={status[s.key] === true}
                                description={s.text}
                                onChanged={reload}
                            />
                        </div>
                    ))}
                    {status.PEXELS_API_KEY && status.PIXABAY_API_KEY ? (
                        <p className="text-sm">
                            <b>Both sources connected</b> Your scenes get the widest possible choice of footage.
                        </p>
                    ) : (
                        <p className="text-sm text-muted">
                            We recommend adding both — more sources means more choice per scene and fewer repeated shots
                            across a long video.
                        </p>
                    )}
                </>
            );
        case "finish": {
            const s = finishSummary(status);
            return (
                <>
                    <Heading title={s.title}>{s.text}</Heading>
                    <div className="flex flex-col gap-2">
                        {s.rows.map((r) => (
                            <div
                                key={r.label}
                                data-summary={r.state}
                                className="flex items-center gap-3 rounded-xl border border-border p-3 text-sm"
                            >
                                <span className="w-32 font-medium">{r.label}</span>
                                <span className={cx("flex-1", r.state === "ok" ? "" : "text-muted")}>{r.text}</span>
                                {r.state !== "ok" && (
                                    <Button tone="ghost" onClick={() => jump(r.step)}>
                                        {r.state === "needed" ? "Set up" : "Add"}
                                    </Button>
                                )}
                            </div>
                        ))}
                    </div>
                    <h3 className="text-sm font-semibold">Your first video in three steps</h3>
                    <ol className="list-decimal pl-5 text-sm text-muted">
                        <li>Paste your script.</li>
                        <li>Pick a voice and a look.</li>
                        <li>Let the AI Director build the timeline, then export.</li>
                    </ol>
                    <p className="text-xs text-muted">
                        You can add or change keys at any time in Settings, where “Setup guide” reopens this guide.
                    </p>
                </>
            );
        }
    }
}

export function SetupGuide() {
    const [place, setPlace] = useState({ step: 0, furthest: 0 });
    const { status, reload } = useKeyStatus(ALL_KEYS);
    const top = useRef<HTMLDivElement>(null);
    const go = (index: number) => {
        setPlace((p) => moveTo(p, index));
        top.current?.scrollTo({ top: 0 });
    };
    const finish = (then: "dashboard" | "video") => {
        const s = appStore.getState();
        s.finishOnboarding();
        if (then === "video") void s.newProject({ from: "dashboard" });
        else s.setView("dashboard");
    };
    const last = GUIDE_STEPS.length - 1;
    const line = stepLine(place.step);
    const step = GUIDE_STEPS[place.step]!;
    return (
        <div data-screen="setup-guide" className="fixed inset-0 z-30 flex bg-bg">
            <aside className="flex w-64 shrink-0 flex-col gap-1 border-r border-border bg-surface p-4">
                <Eyebrow>Setup</Eyebrow>
                {GUIDE_STEPS.map((s, i) => (
                    <button
                        key={s.id}
                        type="button"
                        data-guide-step={s.id}
                        disabled={!canChoose(place, i)}
                        aria-current={i === place.step ? "step" : undefined}
                        onClick={() => go(i)}
                        className={cx(
                            "rounded-lg px-3 py-2 text-left disabled:cursor-not-allowed disabled:opacity-40",
                            i === place.step ? "bg-surface-2" : "hover:bg-surface-2",
                        )}
                    >
                        <div className="text-sm font-medium">{s.title}</div>
                        <div className="text-xs text-muted">{s.subtitle}</div>
                    </button>
                ))}
                <div className="flex-1" />
                <p className="text-xs text-muted">
                    Keys are encrypted in your system keyring and never leave this computer except to call the provider
                    they belong to.
                </p>
            </aside>
            <div className="flex min-w-0 flex-1 flex-col">
                <div className="flex items-center gap-3 border-b border-border px-8 py-3 text-xs text-muted">
                    <span>{line.text}</span>
                    <div className="h-1.5 flex-1 overflow-hidden rounded-full bg-surface-2">
                        <div className="h-full rounded-full bg-accent" style={{ width: `${line.percent}%` }} />
                    </div>
                    <span>{line.percent}%</span>
                </div>
                <div ref={top} className="flex-1 overflow-auto">
                    <div className="mx-auto flex max-w-3xl flex-col gap-4 p-8">
                        <StepBody
                            step={step.id}
                            status={status}
                            reload={reload}
                            jump={(id) => go(GUIDE_STEPS.findIndex((s) => s.id === id))}
                        />
                    </div>
                </div>
                <footer className="flex items-center gap-2 border-t border-border px-8 py-3">
                    {place.step === 0 ? (
                        <>
                            <Button tone="ghost" onClick={() => finish("dashboard")}>
                                Skip setup
                            </Button>
                            <span className="flex-1" />
                            <Button tone="primary" onClick={() => go(1)}>
                                Let's get started
                            </Button>
                        </>
                    ) : (
                        <>
                            <Button tone="ghost" onClick={() => go(place.step - 1)}>
                                Back
                            </Button>
                            <span className="flex-1" />
                            {place.step < last ? (
                                <>
                                    <Button tone="ghost" onClick={() => finish("dashboard")}>
                                        Finish later
                                    </Button>
                                    <Button tone="primary" onClick={() => go(place.step + 1)}>
                                        Continue
                                    </Button>
                                </>
                            ) : (
                                <>
                                    <Button onClick={() => finish("dashboard")}>Go to dashboard</Button>
                                    <Button tone="primary" onClick={() => finish("video")}>
                                        Create my first video
                                    </Button>
                                </>
                            )}
                        </>
                    )}
                </footer>
            </div>
        </div>
    );
}
