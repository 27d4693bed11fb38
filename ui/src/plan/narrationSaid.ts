// The narration checks of graphics live with the narration readers; the planners import them from here.
export { numberSaid, phraseSaid, readSaid, type SaidNumbers } from "../readers/said";
