// The Settings and Hosts views in the real window: a service key stored in and removed from the system keyring,
// the setup guide opened from Settings, and a host made on the Hosts view.
//   node tests/window/settings_e2e.mjs <lumarro binary> <artifact folder>
import { assert, startWindowRun } from "./harness.mjs";

const w = await startWindowRun();
const { wd, sync, waitFor, check, screenshot, driver } = w;

const KEY = "PIXABAY_API_KEY";
const row = `[data-key="${KEY}"]`;
const text = (css) => `return document.querySelector(${JSON.stringify(css)})?.textContent ?? null`;
const stateIs = (s, value) =>
  waitFor(s, `return document.querySelector('${row} [data-key-state]')?.textContent === ${JSON.stringify(value)}`, `"${value}"`);

/** Clicks, as the user would, the button whose text is exactly the given one. */
async function clickButton(s, label) {
  const el = await wd("POST", `/session/${s}/element`, {
    using: "xpath",
    value: `//button[normalize-space(.)=${JSON.stringify(label)}]`,
  });
  await wd("POST", `/session/${s}/element/${Object.values(el)[0]}/click`, {});
}

let session;
try {
  session = await w.newSession();
  await waitFor(session, `return document.querySelector('[data-screen="dashboard"]') !== null`, "the Dashboard");

  await check("Settings opens from the rail with the keyring note and every key", async () => {
    await driver.click(session, '[data-rail="Settings"]');
    await waitFor(session, `return document.querySelector('[data-screen="settings"]') !== null`, "Settings");
    await waitFor(session, `return document.querySelectorAll("[data-key]").length === 22`, "the 22 key rows");
    const page = await sync(session, `return document.querySelector('[data-screen="settings"]').textContent`);
    assert(page.includes("Stored encrypted in your system keyring — never in Lumarro's files or logs."), "keyring note missing");
    await stateIs(session, "Not set");
  });

  await check("a key pasted with spaces is saved trimmed into the keyring", async () => {
    const save = `${row} [data-key-save]`;
    assert(await sync(session, `return document.querySelector(${JSON.stringify(save)}).disabled`), "Save enabled while empty");
    await driver.type(session, `${row} input`, "   ");
    assert(await sync(session, `return document.querySelector(${JSON.stringify(save)}).disabled`), "Save enabled for spaces");
    await driver.type(session, `${row} input`, "pix-secret-123  ");
    await waitFor(session, `return !document.querySelector(${JSON.stringify(save)}).disabled`, "Save to be enabled");
    await driver.click(session, save);
    await waitFor(session, `return document.querySelector(${JSON.stringify(`${row} [data-key-saved]`)}) !== null`, '"Saved"');
    await stateIs(session, "Set");
    const field = await sync(session, `return document.querySelector(${JSON.stringify(`${row} input`)}).value`);
    assert(field === "", `the field still holds ${JSON.stringify(field)}`);
    const stored = await w.invoke(session, "keychain_get", { key: KEY });
    assert(stored === "pix-secret-123", `keyring holds ${JSON.stringify(stored)}`);
    const page = await sync(session, `return document.body.innerHTML`);
    assert(!page.includes("pix-secret-123"), "the saved key is shown in the page");
    await screenshot(session, "settings-key-set.png");
  });

  await check("Remove key deletes it from the keyring", async () => {
    // Pressed once it can be: an enabled button, pressed where it stands now (a pointer aimed a moment before may
    // land beside it while the rows settle after the save).
    const remove = JSON.stringify(`${row} [data-key-remove]`);
    await waitFor(session, `return document.querySelector(${remove})?.disabled === false`, "Remove key to be enabled");
    await sync(session, `document.querySelector(${remove}).click(); return null;`);
    await stateIs(session, "Not set");
    const stored = await w.invoke(session, "keychain_get", { key: KEY });
    assert(stored === null, `keyring still holds ${JSON.stringify(stored)}`);
  });

  await check("the encoder panel answers on a machine without a hardware encoder", async () => {
    await waitFor(session, `return document.querySelector("[data-encoder]") !== null`, "the encoder", 120000);
    const encoder = await sync(session, text("[data-encoder]"));
    assert(encoder && encoder !== "Unknown", `encoder: ${encoder}`);
    await screenshot(session, "settings-encoder.png");
  });

  await check("the setup guide opens from Settings and keeps unreached steps closed", async () => {
    await clickButton(session, "Setup guide");
    await waitFor(session, `return document.querySelector('[data-screen="setup-guide"]') !== null`, "the guide");
    assert(await sync(session, `return document.querySelector('[data-guide-step="finish"]').disabled`), "the last step can be chosen");
    await clickButton(session, "Let's get started");
    await waitFor(session, `return document.querySelector('[data-guide-step="tour"]').getAttribute("aria-current") === "step"`, "step 2");
    await clickButton(session, "Finish later");
    await waitFor(session, `return document.querySelector('[data-screen="setup-guide"]') === null`, "the guide to close");
    assert((await sync(session, `return localStorage.getItem("lumarro:onboarding")`)) === "1", "the guide is not marked finished");
  });

  await check("the Hosts view makes a character from the default host", async () => {
    await driver.click(session, '[data-rail="Hosts"]');
    await waitFor(session, `return document.querySelector('[data-screen="characters"]') !== null`, "the Hosts view");
    await waitFor(session, `return document.querySelectorAll("[data-preset]").length === 20`, "the 20 presets");
    await driver.click(session, "#new-character");
    await waitFor(session, `return document.querySelectorAll("[data-character]").length === 1`, "one character");
    const name = await sync(session, `return document.querySelector('input[aria-label="Name"]').value`);
    assert(name === "My news anchor", `name: ${name}`);
    await driver.click(session, "[data-channel-host]");
    await waitFor(session, `return document.querySelector("[data-character]").textContent.includes("Channel host")`, "the channel host mark");
    const stored = await sync(session, `return JSON.parse(localStorage.getItem("lumarro.characters")).length`);
    assert(stored === 1, `stored characters: ${stored}`);
    await screenshot(session, "hosts-editor.png");
  });
} catch (e) {
  w.fail("the run", e);
}
await w.finish();
