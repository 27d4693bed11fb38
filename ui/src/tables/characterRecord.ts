// The host character record and the compact row the presets and the character library are written in.

export const FLAGS = ["glasses", "strap", "moustache", "beard", "stethoscope", "bowtie"] as const;

export type Flag = (typeof FLAGS)[number];

export interface HostCharacter {
    id: string;
    name: string;
    skin: string;
    face: string;
    hat: string;
    outfit: string;
    color: string;
    accent: string;
    hair?: string;
    hatColor?: string;
    glasses?: true;
    strap?: true;
    moustache?: true;
    beard?: true;
    stethoscope?: true;
    bowtie?: true;
    shirtText?: string;
    group?: string;
    tags?: string[];
}

/** A compact row: id, name, face, hat, outfit, skin, colour, accent, hair, hat colour, flags. */
export type CharacterRow = [string, string, string, string, string, string, string, string, string, string, string];

export function characterFromRow(r: CharacterRow, extra: Partial<HostCharacter> = {}): HostCharacter {
    const [id, name, face, hat, outfit, skin, color, accent, hair, hatColor, flags] = r;
    const c: HostCharacter = { id, name, skin, face, hat, outfit, color, accent };
    if (hair) c.hair = hair;
    if (hatColor) c.hatColor = hatColor;
    for (const f of flags.split(/,\s*/).filter(Boolean)) c[f as Flag] = true;
    return { ...c, ...extra };
}
