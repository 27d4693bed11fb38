import { describe, expect, it } from "vitest";
import { createAppStore } from "./store";

describe("first screen store", () => {
  it("holds the application's name and version from the native side", async () => {
    const store = createAppStore(async () => ({ name: "Lumarro", version: "4.5.0", platform: "Linux" }), () => true);
    await store.getState().load();
    expect(store.getState().info?.version).toBe("4.5.0");
    expect(store.getState().error).toBeNull();
  });

  it("shows the native failure sentence unchanged", async () => {
    const store = createAppStore(() => Promise.reject("Command app_info not found"), () => true);
    await store.getState().load();
    expect(store.getState().error).toBe("Command app_info not found");
  });

  it("asks nothing outside the application window", async () => {
    let asked = false;
    const store = createAppStore(async () => {
      asked = true;
      return { name: "", version: "", platform: "" };
    }, () => false);
    await store.getState().load();
    expect(asked).toBe(false);
    expect(store.getState().error).toBe("Lumarro's window is not available.");
  });
});
