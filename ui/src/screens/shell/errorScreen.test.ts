import { isValidElement, type ErrorInfo, type ReactNode } from "react";
import { describe, expect, it, vi } from "vitest";

const logged = vi.hoisted(() => [] as string[]);
vi.mock("../../bridge/api", () => ({
    logError: (line: string) => logged.push(line),
    assetUrl: (p: string) => p,
    inWindow: () => false,
}));

const { ErrorScreen } = await import("./ErrorScreen");

interface Found {
    texts: string[];
    buttons: Map<string, () => void>;
}

/** The texts and buttons of a drawn tree, without a page: elements are walked through their props. */
function walk(node: ReactNode, found: Found = { texts: [], buttons: new Map() }): Found {
    if (typeof node === "string" || typeof node === "number") found.texts.push(String(node));
    else if (Array.isArray(node)) node.forEach((n) => walk(n, found));
    else if (isValidElement<{ children?: ReactNode; onClick?: () => void }>(node)) {
        const { children, onClick } = node.props;
        if (onClick && typeof children === "string") found.buttons.set(children, onClick);
        walk(children, found);
    }
    return found;
}

describe("error screen", () => {
    it("logs the failure with its component stack, shows its message and draws the interface again on Try again", () => {
        const screen = new ErrorScreen({ children: "the interface" });
        screen.setState = ((patch: object) => Object.assign(screen.state, patch)) as typeof screen.setState;
        expect(screen.render()).toBe("the interface");

        const error = new Error("Cannot read properties of undefined (reading 'shots')");
        Object.assign(screen.state, ErrorScreen.getDerivedStateFromError(error));
        screen.componentDidCatch(error, { componentStack: "\n    at ScenesStage\n    at ProjectFrame" } as ErrorInfo);
        expect(logged).toEqual([`render error: ${error.stack}\n\n    at ScenesStage\n    at ProjectFrame`]);

        const shown = walk(screen.render());
        expect(shown.texts).toEqual(
            expect.arrayContaining([
                "Something went wrong",
                "Your project was saved as you worked. Reloading brings you back to it; the error has been written to the app's log file.",
                "Cannot read properties of undefined (reading 'shots')",
            ]),
        );
        expect([...shown.buttons.keys()]).toEqual(["Try again", "Reload"]);
        shown.buttons.get("Try again")!();
        expect(screen.render()).toBe("the interface");
    });

    it("turns a thrown value that is not an error into one", () => {
        expect(ErrorScreen.getDerivedStateFromError("lost").error?.message).toBe("lost");
    });
});
