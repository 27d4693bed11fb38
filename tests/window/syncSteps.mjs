// The SceneSync wizard's first steps as the window tests walk them, shared by sync_e2e.mjs and sync_views_e2e.mjs.

/** A script that answers whether an element matches the selector. */
export const has = (sel) => `return document.querySelector(${JSON.stringify(sel)}) !== null`;
/** A script that answers whether the wizard has finished its work (nothing marked busy). */
export const idle = `return document.querySelector("[data-busy]") === null`;

/** From anywhere in the window: the rail's SceneSync, then a new sync, up to its Mode step. */
export async function newSync(w, session) {
  await w.driver.click(session, '[data-rail="SceneSync"]');
  await w.waitFor(session, has("[data-new-sync]"), "the SceneSync home");
  await w.driver.click(session, "[data-new-sync]");
  await w.waitFor(session, has('[data-step="mode"]'), "the Mode step");
}

/**
 * From the Mode step: the mode chosen (`auto`, `exact`, `guided` or `beat`), then on the Audio step the recording
 * chosen through the file dialog; its work goes on in the page.
 */
export async function chooseRecording(w, session, mode, recording) {
  await w.driver.click(session, `[data-mode="${mode}"]`);
  await w.driver.click(session, "[data-next]");
  await w.waitFor(session, has('[data-step="audio"]'), "the Audio step");
  await w.queueDialogs(session, [recording]);
  await w.driver.click(session, "[data-choose-audio]");
}

/** From the Audio step: on to the Pictures step, where the folder of pictures is added and its `items` copied. */
export async function addPictureFolder(w, session, { pictures, items, what = "the pictures" }) {
  await w.driver.click(session, "[data-next]");
  await w.waitFor(session, has('[data-step="pictures"]'), "the Pictures step");
  await w.queueDialogs(session, [pictures]);
  await w.driver.click(session, "[data-add-folder]");
  await w.waitFor(session, has(`[data-items="${items}"]`), what, 30000);
  await w.waitFor(session, idle, "the copies", 30000);
}

/**
 * From the Mode step: Auto Split, the recording chosen and its pauses found, then the folder of pictures added and
 * its `items` pictures copied, on the Pictures step.
 */
export async function autoSplitWithPictures(w, session, { recording, pictures, items, what = "the pictures" }) {
  await chooseRecording(w, session, "auto", recording);
  await w.waitFor(session, has("[data-audio]"), "the imported audio", 30000);
  await w.waitFor(session, idle, "the pauses", 30000);
  await addPictureFolder(w, session, { pictures, items, what });
}
