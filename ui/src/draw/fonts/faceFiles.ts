// The faces bundled with the interface for drawn graphics: one Latin file per family and weight.
import anton400 from "@fontsource/anton/files/anton-latin-400-normal.woff2?url";
import archivo500 from "@fontsource/archivo/files/archivo-latin-500-normal.woff2?url";
import archivo700 from "@fontsource/archivo/files/archivo-latin-700-normal.woff2?url";
import archivoBlack400 from "@fontsource/archivo-black/files/archivo-black-latin-400-normal.woff2?url";
import bebasNeue400 from "@fontsource/bebas-neue/files/bebas-neue-latin-400-normal.woff2?url";
import courierPrime400 from "@fontsource/courier-prime/files/courier-prime-latin-400-normal.woff2?url";
import courierPrime700 from "@fontsource/courier-prime/files/courier-prime-latin-700-normal.woff2?url";
import dmSerifDisplay400 from "@fontsource/dm-serif-display/files/dm-serif-display-latin-400-normal.woff2?url";
import inter500 from "@fontsource/inter/files/inter-latin-500-normal.woff2?url";
import inter600 from "@fontsource/inter/files/inter-latin-600-normal.woff2?url";
import inter700 from "@fontsource/inter/files/inter-latin-700-normal.woff2?url";
import montserrat500 from "@fontsource/montserrat/files/montserrat-latin-500-normal.woff2?url";
import montserrat700 from "@fontsource/montserrat/files/montserrat-latin-700-normal.woff2?url";
import montserrat800 from "@fontsource/montserrat/files/montserrat-latin-800-normal.woff2?url";
import oswald500 from "@fontsource/oswald/files/oswald-latin-500-normal.woff2?url";
import oswald700 from "@fontsource/oswald/files/oswald-latin-700-normal.woff2?url";
import spaceGrotesk from "@fontsource-variable/space-grotesk/files/space-grotesk-latin-wght-normal.woff2?url";

/** A family's files by weight; a variable face lists the range it covers under its weights. */
export const FACE_FILES: Readonly<Record<string, Readonly<Record<number, string>>>> = {
    Anton: { 400: anton400 },
    Montserrat: { 500: montserrat500, 700: montserrat700, 800: montserrat800 },
    "Bebas Neue": { 400: bebasNeue400 },
    Oswald: { 500: oswald500, 700: oswald700 },
    "Archivo Black": { 400: archivoBlack400 },
    Archivo: { 500: archivo500, 700: archivo700 },
    "DM Serif Display": { 400: dmSerifDisplay400 },
    "Courier Prime": { 400: courierPrime400, 700: courierPrime700 },
    Inter: { 500: inter500, 600: inter600, 700: inter700 },
    "Space Grotesk Variable": {
        300: spaceGrotesk,
        400: spaceGrotesk,
        500: spaceGrotesk,
        600: spaceGrotesk,
        700: spaceGrotesk,
    },
};
