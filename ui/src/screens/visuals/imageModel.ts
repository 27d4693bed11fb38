// The project's image model as its service lists it (name, reference pictures it reads, price), for the screens that
// say what a fill costs or what reaches the model.

import { useEffect, useState } from "react";
import { inWindow, visuals } from "../../bridge/api";
import { readImageModels, type ImageModel } from "../style/enginesModel";

/** The chosen model's entry (the service's first when the model is not listed), once the list answers. */
export function useImageModel(provider: string, model: string): ImageModel | undefined {
    const [found, setFound] = useState<ImageModel | undefined>();
    useEffect(() => {
        setFound(undefined);
        if (!inWindow() || !provider) return;
        let live = true;
        visuals
            .listModels(provider)
            .then((list) => {
                const rows = readImageModels(list);
                if (live) setFound(rows.find((m) => m.id === model) ?? rows[0]);
            })
            .catch(() => undefined);
        return () => {
            live = false;
        };
    }, [provider, model]);
    return found;
}
