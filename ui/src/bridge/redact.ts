// Removes secrets from texts before they are logged: values after "key=" or
// "token=" (query strings, form bodies) and Authorization header values.

const PATTERNS: Array<[RegExp, string]> = [
  [/(authorization["']?\s*[:=]\s*["']?)(?:(?:bearer|basic|token)\s+)?[^\s"',;]+/gi, "$1[redacted]"],
  [/\b((?:api[_-]?)?key|token|access_token|api_token)=[^&\s"',;]+/gi, "$1=[redacted]"],
];

export function redact(text: string): string {
  let out = text;
  for (const [re, repl] of PATTERNS) out = out.replace(re, repl);
  return out;
}
