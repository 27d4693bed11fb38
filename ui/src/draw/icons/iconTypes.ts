// One element of an outline icon: its SVG kind and attributes in the 24-unit box.
export type IconElementKind = "path" | "circle" | "ellipse" | "line" | "rect" | "polyline" | "polygon";
export type IconElement = readonly [IconElementKind, Readonly<Record<string, string>>];
