// A loopback stand-in for an OpenAI-style transcription service (POST .../audio/transcriptions, multipart form,
// bearer key, "verbose_json" answer with word timings). It answers every request with the transcript it was given.
import http from "node:http";

/**
 * Starts the fake answering `text` with `words` ([word, startSeconds, endSeconds]). Answers { url, requests, close }:
 * `requests` lists each request's path, authorization and form field names.
 */
export async function startTranscriptionFake(text, words) {
  const requests = [];
  const server = http.createServer((req, res) => {
    const chunks = [];
    req.on("data", (c) => chunks.push(c));
    req.on("end", () => {
      const body = Buffer.concat(chunks).toString("latin1");
      const fields = [...body.matchAll(/name="([^"]+)"/g)].map((m) => m[1]);
      requests.push({ path: req.url, authorization: req.headers.authorization ?? "", fields });
      if (req.method !== "POST" || !req.url.endsWith("/audio/transcriptions")) {
        res.writeHead(404, { "content-type": "application/json" }).end('{"error":{"message":"not found"}}');
        return;
      }
      if (req.headers.authorization !== "Bearer test-key") {
        res.writeHead(401, { "content-type": "application/json" }).end('{"error":{"message":"Invalid API Key"}}');
        return;
      }
      const answer = {
        task: "transcribe",
        language: "english",
        duration: words.length ? words[words.length - 1][2] : 0,
        text,
        words: words.map(([word, start, end]) => ({ word, start, end })),
        segments: [],
      };
      res.writeHead(200, { "content-type": "application/json" }).end(JSON.stringify(answer));
    });
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  const { port } = server.address();
  return { url: `http://127.0.0.1:${port}`, requests, close: () => new Promise((r) => server.close(r)) };
}
