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
 * From the Mode step: Auto Split, the recording chosen and its pauses found, then the folder of pictures added and
 * its `items` pictures copied, on the Pictures step.
 */
export async function autoSplitWithPictures(w, session, { recording, pictures, items, what = "the pictures" }) {
  const { driver, waitFor } = w;
  await driver.click(session, '[data-mode="auto"]');
  await driver.click(session, "[data-next]");
  await waitFor(session, has('[data-step="audio"]'), "the Audio step");
  await w.queueDialogs(session, [recording]);
  await driver.click(session, "[data-choose-audio]");
  await waitFor(session, has("[data-audio]"), "the imported audio", 30000);
  await waitFor(session, idle, "the pauses", 30000);
  await driver.click(session, "[data-next]");
  await waitFor(session, has('[data-step="pictures"]'), "the Pictures step");
  await w.queueDialogs(session, [pictures]);
  await driver.click(session, "[data-add-folder]");
  await waitFor(session, has(`[data-items="${items}"]`), what, 30000);
  await waitFor(session, idle, "the copies", 30000);
}
