// The processes a window benchmark started, read from /proc: the driver, the application and the engine's.
import fs from "node:fs";

/** The processes below this one, as [pid, name]. */
export function descendants() {
  const parent = new Map();
  const name = new Map();
  for (const entry of fs.readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${entry}/stat`, "utf8");
      // "pid (comm) state ppid …": the name may hold spaces and brackets, so read from the last ")".
      const close = stat.lastIndexOf(")");
      name.set(Number(entry), stat.slice(stat.indexOf("(") + 1, close));
      parent.set(Number(entry), Number(stat.slice(close + 2).split(" ")[1]));
    } catch {
      // gone meanwhile
    }
  }
  const out = [];
  const below = (pid) => {
    for (const [child, p] of parent) if (p === pid) { out.push([child, name.get(child)]); below(child); }
  };
  below(process.pid);
  return out;
}
