// The faces bundled with the interface for drawn graphics: per family and weight, one file of the
// Latin subset and one of the Latin Extended subset (Central European and other accented letters).
// Each file is registered for the characters of its subset, so the engine takes every letter from
// the file that holds it and a frame paints Ł, ź or ř in the card's own face.
import spaceGroteskExt from "@fontsource-variable/space-grotesk/files/space-grotesk-latin-ext-wght-normal.woff2?url";
import spaceGrotesk from "@fontsource-variable/space-grotesk/files/space-grotesk-latin-wght-normal.woff2?url";
import amiri700 from "@fontsource/amiri/files/amiri-latin-700-normal.woff2?url";
import amiri700Ext from "@fontsource/amiri/files/amiri-latin-ext-700-normal.woff2?url";
import anton400 from "@fontsource/anton/files/anton-latin-400-normal.woff2?url";
import anton400Ext from "@fontsource/anton/files/anton-latin-ext-400-normal.woff2?url";
import archivoBlack400 from "@fontsource/archivo-black/files/archivo-black-latin-400-normal.woff2?url";
import archivoBlack400Ext from "@fontsource/archivo-black/files/archivo-black-latin-ext-400-normal.woff2?url";
import archivo500 from "@fontsource/archivo/files/archivo-latin-500-normal.woff2?url";
import archivo700 from "@fontsource/archivo/files/archivo-latin-700-normal.woff2?url";
import archivo500Ext from "@fontsource/archivo/files/archivo-latin-ext-500-normal.woff2?url";
import archivo700Ext from "@fontsource/archivo/files/archivo-latin-ext-700-normal.woff2?url";
import bebasNeue400 from "@fontsource/bebas-neue/files/bebas-neue-latin-400-normal.woff2?url";
import bebasNeue400Ext from "@fontsource/bebas-neue/files/bebas-neue-latin-ext-400-normal.woff2?url";
import caveat700 from "@fontsource/caveat/files/caveat-latin-700-normal.woff2?url";
import caveat700Ext from "@fontsource/caveat/files/caveat-latin-ext-700-normal.woff2?url";
import courierPrime400 from "@fontsource/courier-prime/files/courier-prime-latin-400-normal.woff2?url";
import courierPrime700 from "@fontsource/courier-prime/files/courier-prime-latin-700-normal.woff2?url";
import courierPrime400Ext from "@fontsource/courier-prime/files/courier-prime-latin-ext-400-normal.woff2?url";
import courierPrime700Ext from "@fontsource/courier-prime/files/courier-prime-latin-ext-700-normal.woff2?url";
import dmSerifDisplay400 from "@fontsource/dm-serif-display/files/dm-serif-display-latin-400-normal.woff2?url";
import dmSerifDisplay400Ext from "@fontsource/dm-serif-display/files/dm-serif-display-latin-ext-400-normal.woff2?url";
import inter500 from "@fontsource/inter/files/inter-latin-500-normal.woff2?url";
import inter500Italic from "@fontsource/inter/files/inter-latin-500-italic.woff2?url";
import inter500ItalicExt from "@fontsource/inter/files/inter-latin-ext-500-italic.woff2?url";
import inter600 from "@fontsource/inter/files/inter-latin-600-normal.woff2?url";
import inter700 from "@fontsource/inter/files/inter-latin-700-normal.woff2?url";
import inter500Ext from "@fontsource/inter/files/inter-latin-ext-500-normal.woff2?url";
import inter600Ext from "@fontsource/inter/files/inter-latin-ext-600-normal.woff2?url";
import inter700Ext from "@fontsource/inter/files/inter-latin-ext-700-normal.woff2?url";
import montserrat500 from "@fontsource/montserrat/files/montserrat-latin-500-normal.woff2?url";
import montserrat700 from "@fontsource/montserrat/files/montserrat-latin-700-normal.woff2?url";
import montserrat800 from "@fontsource/montserrat/files/montserrat-latin-800-normal.woff2?url";
import montserrat500Ext from "@fontsource/montserrat/files/montserrat-latin-ext-500-normal.woff2?url";
import montserrat700Ext from "@fontsource/montserrat/files/montserrat-latin-ext-700-normal.woff2?url";
import montserrat800Ext from "@fontsource/montserrat/files/montserrat-latin-ext-800-normal.woff2?url";
import oswald500 from "@fontsource/oswald/files/oswald-latin-500-normal.woff2?url";
import oswald700 from "@fontsource/oswald/files/oswald-latin-700-normal.woff2?url";
import oswald500Ext from "@fontsource/oswald/files/oswald-latin-ext-500-normal.woff2?url";
import oswald700Ext from "@fontsource/oswald/files/oswald-latin-ext-700-normal.woff2?url";

/**
 * The characters of each subset, as fontsource's CSS declares them (the same in every package
 * bundled here).
 */
export const SUBSET_RANGES = {
    latin: "U+0000-00FF,U+0131,U+0152-0153,U+02BB-02BC,U+02C6,U+02DA,U+02DC,U+0304,U+0308,U+0329,U+2000-206F,U+20AC,U+2122,U+2191,U+2193,U+2212,U+2215,U+FEFF,U+FFFD",
    "latin-ext":
        "U+0100-02BA,U+02BD-02C5,U+02C7-02CC,U+02CE-02D7,U+02DD-02FF,U+0304,U+0308,U+0329,U+1D00-1DBF,U+1E00-1E9F,U+1EF2-1EFF,U+2020,U+20A0-20AB,U+20AD-20C0,U+2113,U+2C60-2C7F,U+A720-A7FF",
} as const;
export type Subset = keyof typeof SUBSET_RANGES;

/** The files of one face: the URL of each subset's file. */
export type FaceSubsets = Readonly<Record<Subset, string>>;

const subsets = (latin: string, latinExt: string): FaceSubsets => ({ latin, "latin-ext": latinExt });

/** A family's files by weight; a variable face lists the range it covers under its weights. */
export const FACE_FILES: Readonly<Record<string, Readonly<Record<number, FaceSubsets>>>> = {
    // The vintage maps' labels and titles (600 is drawn with the bold file).
    Amiri: { 700: subsets(amiri700, amiri700Ext) },
    Anton: { 400: subsets(anton400, anton400Ext) },
    Montserrat: {
        500: subsets(montserrat500, montserrat500Ext),
        700: subsets(montserrat700, montserrat700Ext),
        800: subsets(montserrat800, montserrat800Ext),
    },
    "Bebas Neue": { 400: subsets(bebasNeue400, bebasNeue400Ext) },
    Oswald: { 500: subsets(oswald500, oswald500Ext), 700: subsets(oswald700, oswald700Ext) },
    "Archivo Black": { 400: subsets(archivoBlack400, archivoBlack400Ext) },
    Archivo: { 500: subsets(archivo500, archivo500Ext), 700: subsets(archivo700, archivo700Ext) },
    "DM Serif Display": { 400: subsets(dmSerifDisplay400, dmSerifDisplay400Ext) },
    "Courier Prime": {
        400: subsets(courierPrime400, courierPrime400Ext),
        700: subsets(courierPrime700, courierPrime700Ext),
    },
    Caveat: { 700: subsets(caveat700, caveat700Ext) },
    Inter: {
        500: subsets(inter500, inter500Ext),
        600: subsets(inter600, inter600Ext),
        700: subsets(inter700, inter700Ext),
    },
    "Space Grotesk Variable": {
        300: subsets(spaceGrotesk, spaceGroteskExt),
        400: subsets(spaceGrotesk, spaceGroteskExt),
        500: subsets(spaceGrotesk, spaceGroteskExt),
        600: subsets(spaceGrotesk, spaceGroteskExt),
        700: subsets(spaceGrotesk, spaceGroteskExt),
    },
};

/** The italic faces bundled, by family and weight, for drawings that set words in a true italic. */
export const ITALIC_FACE_FILES: Readonly<Record<string, Readonly<Record<number, FaceSubsets>>>> = {
    // The cold-open hook's line under its title.
    Inter: { 500: subsets(inter500Italic, inter500ItalicExt) },
};
