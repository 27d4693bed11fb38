// A scene's narration with each shot's words underlined in its source's colour and numbered where its cut lands.

import type { Shot } from "../../project/document";
import { narrationMarks } from "../../plan/narrationMarks";
import { sourceOf } from "./planModel";

export function NarrationMarks({
    narration,
    shots,
    className,
}: {
    narration: string;
    shots: readonly Pick<Shot, "footage" | "fromWord">[];
    className?: string;
}) {
    const marks = narrationMarks(narration, shots);
    return (
        <p className={className} data-narration-marks={marks ? shots.length : undefined}>
            {marks
                ? marks.map((m, i) => {
                      const colour = m.shot >= 0 ? sourceOf(shots[m.shot]!.footage).colour : undefined;
                      return (
                          <span key={i}>
                              {m.starts && (
                                  <sup className="mr-0.5 font-semibold" style={{ color: colour }} data-cut={m.shot + 1}>
                                      {m.shot + 1}
                                  </sup>
                              )}
                              <span style={{ boxShadow: colour ? `inset 0 -2px 0 ${colour}` : undefined }}>
                                  {m.word}
                              </span>{" "}
                          </span>
                      );
                  })
                : narration}
        </p>
    );
}
