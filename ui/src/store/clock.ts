// The running application's clock and random source. The document's constructors take a clock from their caller,
// so that the project and drawing code never read the time or draw random numbers on their own.

import type { Clock } from "../project/document";

export const systemClock: Clock = { now: () => Date.now(), random: () => Math.random() };
