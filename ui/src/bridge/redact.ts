// Removes secrets from texts before they are logged: Authorization header values, bearer tokens, API-key headers
// (also written as JSON), values after "key=", "token=", "password=" or "secret=" (query strings, form bodies),
// and words shaped like the services' published key formats.

const PATTERNS: Array<[RegExp, string]> = [
    [/(authorization["']?\s*[:=]\s*["']?)(?:(?:bearer|basic|token)\s+)?[^\s"',;]+/gi, "$1[redacted]"],
    [/\b(bearer\s+)[^\s"',;]+/gi, "$1[redacted]"],
    [/\b((?:x-goog-|xi-|x-)?api[_-]?key["']?\s*:\s*["']?)[^\s"',;]+/gi, "$1[redacted]"],
    [
        /\b((?:api[_-]?)?key|token|access_token|api_token|password|passwd|(?:client_)?secret)=[^&\s"',;]+/gi,
        "$1=[redacted]",
    ],
    // OpenAI, ElevenLabs, Replicate, Groq, Google and xAI keys.
    [/(?<![A-Za-z0-9_-])(?:sk-|sk_|r8_|gsk_|AIza|xai-)[A-Za-z0-9_-]{16,}/g, "[redacted]"],
];

export function redact(text: string): string {
    let out = text;
    for (const [re, repl] of PATTERNS) out = out.replace(re, repl);
    return out;
}
