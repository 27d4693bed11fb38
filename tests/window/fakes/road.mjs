// Every remote service of the main road in one loopback process, each speaking its documented wire format: the
// Edge voices' WebSocket service (each text spoken by espeak-ng, made MP3 by ffmpeg, word boundaries spread by
// length), an OpenAI-style chat and transcription service (the "groq" family), Replicate predictions, Pexels
// search with its files, the update service and an Ollama without models. Every family of the endpoints table
// points here; a route none of them answers gets 404 and is listed in `unexpected`, which fails the road.
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import http from "node:http";
import os from "node:os";
import { createRequire } from "node:module";
import path from "node:path";
import { FAMILIES } from "./families.mjs";

// The WebSocket server is the interface's pinned development package.
const { WebSocketServer } = createRequire(new URL("../../../ui/package.json", import.meta.url))("ws");

const scratch = fs.mkdtempSync(path.join(os.tmpdir(), "road-fakes-"));
let made = 0;
const file = (ext) => path.join(scratch, `f${++made}.${ext}`);

/** Speaks `text` with espeak-ng into an MP3 of 24 kHz mono; answers { mp3, ms }. */
function speak(text) {
  const wav = file("wav");
  execFileSync("espeak-ng", ["-v", "en-us", "-s", "165", "-w", wav, text]);
  const mp3 = file("mp3");
  execFileSync("ffmpeg", ["-v", "error", "-i", wav, "-ar", "24000", "-ac", "1", "-c:a", "libmp3lame", "-b:a", "48k",
    "-write_xing", "0", "-id3v2_version", "0", "-f", "mp3", "-y", mp3]);
  const ms = Math.round(Number(execFileSync("ffprobe", ["-v", "error", "-show_entries", "format=duration", "-of",
    "csv=p=0", mp3]).toString()) * 1000);
  return { mp3: fs.readFileSync(mp3), ms };
}

/** The words of an SSML message's prosody element, with the five XML entities read back. */
function ssmlText(message) {
  const m = /<prosody[^>]*>([\s\S]*?)<\/prosody>/.exec(message);
  const raw = m ? m[1] : "";
  return raw.replace(/&lt;/g, "<").replace(/&gt;/g, ">").replace(/&quot;/g, '"').replace(/&apos;/g, "'")
    .replace(/&amp;/g, "&");
}

/** One binary audio message: a two-byte big-endian header length, the headers, then the audio. */
function audioMessage(bytes) {
  const head = Buffer.from("X-RequestId:road\r\nContent-Type:audio/mpeg\r\nPath:audio\r\n");
  const len = Buffer.from([head.length >> 8, head.length & 0xff]);
  return Buffer.concat([len, head, bytes]);
}

/** Word boundaries spread over the take by each word's length, in ticks of 100 ns. */
function boundaries(words, ms) {
  const total = words.reduce((n, w) => n + w.length + 1, 0) || 1;
  let at = 0;
  return words.map((w) => {
    const share = (ms * (w.length + 1)) / total;
    const b = { Type: "WordBoundary", Data: { Offset: Math.round(at * 10000), Duration: Math.round(share * 0.8 * 10000),
      text: { Text: w, Length: w.length, BoundaryType: "WordBoundary" } } };
    at += share;
    return b;
  });
}

const chat = (content) => ({
  choices: [{ message: { role: "assistant", content }, finish_reason: "stop" }],
  usage: { prompt_tokens: 100, completion_tokens: 20 },
});

/** The first number after `lead` in the text (0 when there is none). */
const numberAfter = (text, lead) => {
  const at = text.indexOf(lead);
  return at < 0 ? 0 : parseInt(text.slice(at + lead.length), 10) || 0;
};
const repeat = (n, make) => Array.from({ length: n }, (_, i) => make(i));

/**
 * The answer of each writer, chosen by what its system message asks for. The director gives each scene of a batch
 * two picture shots anchored on its words; the other writers answer with the smallest valid reply.
 */
function writerAnswer(system, user, messages) {
  const pictures = messages.find((m) => Array.isArray(m.content))?.content;
  if (pictures) {
    const count = pictures.filter((part) => part.type === "image_url").length;
    return { pictures: repeat(count, (n) => ({ n, things: [] })) };
  }
  // A key's check: the smallest chat there is.
  if (system === "ok" && user === "ok") return "ok";
  const starts = (s) => system.startsWith(s);
  if (starts("You are the script supervisor"))
    return { logline: "A lighthouse story.", locations: [{ id: "L1", name: "Tower", desc: "stone" }], scenes: [] };
  if (starts("You merge the parts")) return { logline: "A lighthouse story." };
  if (system.includes("planning its graphics")) return { plan: [] };
  if (starts("You convert the words shown"))
    return { lines: repeat(numberAfter(user, "Lines (a JSON array of "), () => "converted") };
  if (system.includes("choosing the words of a heading")) return { headings: [{ text: "The keeper" }] };
  if (starts("You write the opening hook")) return { style: "statement", lead: "Every", punch: "night" };
  if (starts("You are a visual director storyboarding"))
    return { visuals: repeat(numberAfter(user, "For EACH of these "), () => "a stone lighthouse at dusk") };
  if (user.includes("These shots show a picture the video already shows"))
    return { shots: repeat(numberAfter(user, "Return ONLY JSON with exactly "), () => ({ visual: "a new view" })) };
  const lines = [...user.matchAll(/^(\d+)\. \[\d+\.\ds, needs /gm)];
  if (lines.length > 0)
    return {
      // The last scene of a batch closes on a text card of words it says, which the video draws.
      scenes: lines.map((m, k) => ({
        shots: [
          { from: 0, footage: "stock-image", visual: `lighthouse tower scene ${m[1]}` },
          k === lines.length - 1
            ? { from: 6, footage: "motion-graphic", visual: "it still burns every night", template: "statement" }
            : { from: 6, footage: "ai-image", visual: `stormy sea at night scene ${m[1]}` },
        ],
      })),
    };
  return undefined;
}

/**
 * Starts every fake. `transcripts` is a list of { ms, words: [[word, startS, endS]] } the transcription answers
 * from: an upload is answered with the registered recording whose length matches it within 150 ms, or with the
 * words of the synthesis of that length. Answers { url, env, unexpected, speech, requests, registerRecording, close }.
 */
export async function startRoadFakes() {
  const unexpected = [];
  const speech = [];
  const requests = [];
  const recordings = [];
  const picture = file("png");
  execFileSync("ffmpeg", ["-v", "error", "-f", "lavfi", "-i", "testsrc2=s=1280x720", "-frames:v", "1", "-y", picture]);
  const pictureBytes = fs.readFileSync(picture);
  const photo = file("jpg");
  execFileSync("ffmpeg", ["-v", "error", "-f", "lavfi", "-i", "color=c=teal:s=1920x1080", "-frames:v", "1", "-y", photo]);
  const photoBytes = fs.readFileSync(photo);
  let url = "";

  const json = (res, status, body) =>
    res.writeHead(status, { "content-type": "application/json" }).end(JSON.stringify(body));
  const notFound = (req, res) => {
    unexpected.push(`${req.method} ${req.url}`);
    json(res, 404, { error: { message: "not found" } });
  };

  /** The words heard in an uploaded recording: the registered one or the synthesis of about its length. */
  const heard = (ms) => {
    const near = (list) => list.find((r) => Math.abs(r.ms - ms) <= 150);
    return near(recordings) ?? near(speech.map((s) => ({ ms: s.ms, words: s.words })));
  };

  const routes = [
    ["POST", /\/chat\/completions$/, (req, body, res) => {
      const parsed = JSON.parse(body);
      const messages = parsed.messages ?? [];
      const text = (m) => (typeof m?.content === "string" ? m.content : "");
      const answer = writerAnswer(text(messages[0]), text(messages.at(-1)), messages);
      if (!answer) {
        unexpected.push(`a chat for "${text(messages[0]).slice(0, 80)}" / "${text(messages.at(-1)).slice(0, 120)}"`);
        return json(res, 404, { error: { message: "not found" } });
      }
      json(res, 200, chat(typeof answer === "string" ? answer : JSON.stringify(answer)));
    }],
    ["POST", /\/audio\/transcriptions$/, (req, body, res) => {
      // The upload's length: the duration ffprobe reads from the multipart body's file part.
      const raw = Buffer.from(body, "latin1");
      const start = raw.indexOf("\r\n\r\n", raw.indexOf('name="file"')) + 4;
      const end = raw.lastIndexOf(Buffer.from("\r\n--"));
      const upload = file("bin");
      fs.writeFileSync(upload, raw.subarray(start, end));
      const ms = Math.round(Number(execFileSync("ffprobe", ["-v", "error", "-show_entries", "format=duration", "-of",
        "csv=p=0", upload]).toString()) * 1000);
      const found = heard(ms);
      if (!found) return json(res, 400, { error: { message: `no recording of ${ms} ms` } });
      json(res, 200, {
        task: "transcribe", language: "english", duration: ms / 1000,
        text: found.words.map((w) => w[0]).join(" "),
        words: found.words.map(([word, start, end]) => ({ word, start, end })), segments: [],
      });
    }],
    ["POST", /^\/v1\/models\/.+\/predictions$/, (_req, _body, res) =>
      json(res, 201, { id: "p1", status: "succeeded", output: [`${url}/files/generated.png`] })],
    ["POST", /^\/v1\/predictions$/, (_req, _body, res) =>
      json(res, 201, { id: "p1", status: "succeeded", output: [`${url}/files/generated.png`] })],
    ["GET", /^\/files\/generated\.png/, (_req, _body, res) =>
      res.writeHead(200, { "content-type": "image/png", "content-length": pictureBytes.length }).end(pictureBytes)],
    ["GET", /^\/files\/photo\d+\.jpg/, (_req, _body, res) =>
      res.writeHead(200, { "content-type": "image/jpeg", "content-length": photoBytes.length }).end(photoBytes)],
    ["GET", /^\/v1\/search/, (_req, _body, res) => {
      const photos = [1, 2, 3].map((n) => ({
        id: 1000 + n, width: 1920, height: 1080, url: `https://www.pexels.com/photo/${n}/`,
        photographer: "Road Photographer", alt: "lighthouse tower sea",
        src: { large2x: `${url}/files/photo${n}.jpg`, medium: `${url}/files/photo${n}.jpg` },
      }));
      json(res, 200, { photos, page: 1, per_page: 15 });
    }],
    ["GET", /^\/api\/tags/, (_req, _body, res) => json(res, 200, { models: [] })],
    ["GET", /^\/voices\/list$/, (_req, _body, res) =>
      json(res, 200, [{ Name: "Microsoft Server Speech Text to Speech Voice (en-US, AriaNeural)",
        ShortName: "en-US-AriaNeural", Gender: "Female", Locale: "en-US", FriendlyName: "Aria" },
      { Name: "Microsoft Server Speech Text to Speech Voice (en-US, GuyNeural)",
        ShortName: "en-US-GuyNeural", Gender: "Male", Locale: "en-US", FriendlyName: "Guy" }])],
  ];

  const server = http.createServer((req, res) => {
    const chunks = [];
    req.on("data", (c) => chunks.push(c));
    req.on("end", () => {
      const body = Buffer.concat(chunks).toString("latin1");
      requests.push({ method: req.method, path: req.url, authorization: req.headers.authorization ?? "" });
      const route = routes.find(([m, re]) => m === req.method && re.test(req.url.split("?")[0]));
      if (!route) return notFound(req, res);
      try {
        route[2](req, body, res);
      } catch (e) {
        json(res, 500, { error: { message: String(e) } });
      }
    });
  });

  // The Edge voices: one turn per connection, answered with the take's boundaries, audio and "turn.end".
  const sockets = new WebSocketServer({ noServer: true });
  server.on("upgrade", (req, socket, head) => {
    if (!req.url.startsWith("/edge/v1?")) {
      unexpected.push(`UPGRADE ${req.url}`);
      socket.destroy();
      return;
    }
    sockets.handleUpgrade(req, socket, head, (ws) => {
      const messages = [];
      ws.on("message", (data) => {
        messages.push(data.toString("utf8"));
        if (messages.length < 2) return;
        const text = ssmlText(messages[1]).trim();
        const words = text.split(/\s+/).filter(Boolean);
        const take = speak(text);
        const spread = boundaries(words, take.ms);
        speech.push({
          text, ms: take.ms,
          words: spread.map((b) => [b.Data.text.Text, b.Data.Offset / 1e7, (b.Data.Offset + b.Data.Duration) / 1e7]),
        });
        const send = (p, body) => ws.send(`X-RequestId:road\r\nContent-Type:application/json; charset=utf-8\r\nPath:${p}\r\n\r\n${body}`);
        send("turn.start", "{}");
        send("audio.metadata", JSON.stringify({ Metadata: spread }));
        for (let at = 0; at < take.mp3.length; at += 4096) ws.send(audioMessage(take.mp3.subarray(at, at + 4096)));
        send("turn.end", "{}");
        ws.close();
      });
    });
  });

  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  url = `http://127.0.0.1:${server.address().port}`;
  return {
    url,
    env: FAMILIES.map((f) => `${f}=${url}`).join(","),
    unexpected,
    speech,
    requests,
    /** Registers a recording's words (seconds) for the transcription service to answer with. */
    registerRecording: (ms, words) => recordings.push({ ms, words }),
    close: () => new Promise((r) => { sockets.close(); server.close(r); fs.rmSync(scratch, { recursive: true, force: true }); }),
  };
}
