// A loopback stand-in for the ZeriTTS application's API: the installed voices (GET /api/v1/voices) and speech
// (POST /api/v1/synthesize, JSON {text, voice, speed, ...}, answered with WAV audio). Each take lasts a fixed time
// per word, so a test knows its length.
import http from "node:http";

export const MS_PER_WORD = 400;
const RATE = 16000;

/** A mono 16-bit WAV of a quiet tone lasting `ms`. */
export function toneWav(ms) {
  const samples = Math.round((RATE * ms) / 1000);
  const data = Buffer.alloc(samples * 2);
  for (let i = 0; i < samples; i++) data.writeInt16LE(Math.round(3000 * Math.sin((2 * Math.PI * 220 * i) / RATE)), i * 2);
  const head = Buffer.alloc(44);
  head.write("RIFF", 0);
  head.writeUInt32LE(36 + data.length, 4);
  head.write("WAVEfmt ", 8);
  head.writeUInt32LE(16, 16);
  head.writeUInt16LE(1, 20);
  head.writeUInt16LE(1, 22);
  head.writeUInt32LE(RATE, 24);
  head.writeUInt32LE(RATE * 2, 28);
  head.writeUInt16LE(2, 32);
  head.writeUInt16LE(16, 34);
  head.write("data", 36);
  head.writeUInt32LE(data.length, 40);
  return Buffer.concat([head, data]);
}

export const wordsOf = (text) => text.split(/\s+/).filter((w) => w !== "");

/** Starts the fake; answers { url, requests, close }, `requests` listing each speech request's JSON body. */
export async function startSpeechFake() {
  const requests = [];
  const server = http.createServer((req, res) => {
    const chunks = [];
    req.on("data", (c) => chunks.push(c));
    req.on("end", () => {
      if (req.method === "GET" && req.url === "/api/v1/voices") {
        const voices = [{ id: "af_bella", name: "Bella", gender: "Female", language: "en-US" }];
        res.writeHead(200, { "content-type": "application/json" }).end(JSON.stringify({ voices }));
        return;
      }
      if (req.method === "POST" && req.url === "/api/v1/synthesize") {
        const body = JSON.parse(Buffer.concat(chunks).toString("utf8"));
        requests.push(body);
        res.writeHead(200, { "content-type": "audio/wav" }).end(toneWav(wordsOf(body.text).length * MS_PER_WORD));
        return;
      }
      res.writeHead(404, { "content-type": "application/json" }).end('{"error":"not found"}');
    });
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  const { port } = server.address();
  return { url: `http://127.0.0.1:${port}`, requests, close: () => new Promise((r) => server.close(r)) };
}
