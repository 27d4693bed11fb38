// The root's catch of any error thrown while drawing a view: logged, then shown with a way back.

import { Component, type ErrorInfo, type ReactNode } from "react";
import { logError } from "../../bridge/api";
import { Button } from "./kit";

interface State {
    error: Error | undefined;
}

export class ErrorScreen extends Component<{ children: ReactNode }, State> {
    state: State = { error: undefined };

    static getDerivedStateFromError(error: unknown): State {
        return { error: error instanceof Error ? error : new Error(String(error)) };
    }

    componentDidCatch(error: unknown, info: ErrorInfo): void {
        const what = error instanceof Error ? (error.stack ?? error.message) : String(error);
        logError(`render error: ${what}\n${info.componentStack ?? ""}`);
    }

    render() {
        const { error } = this.state;
        if (!error) return this.props.children;
        return (
            <main className="flex h-full items-center justify-center p-8">
                <section className="max-w-lg rounded-2xl bg-surface p-8 shadow-[var(--shadow-elevated)]" role="alert">
                    <h1 className="font-display text-2xl font-semibold">Something went wrong</h1>
                    <p className="mt-3 text-sm text-muted">
                        Your project was saved as you worked. Reloading brings you back to it; the error has been
                        written to the app's log file.
                    </p>
                    <pre className="mt-4 overflow-auto rounded-lg bg-surface-2 p-3 text-xs whitespace-pre-wrap">
                        {error.message}
                    </pre>
                    <div className="mt-6 flex gap-2">
                        <Button tone="primary" onClick={() => this.setState({ error: undefined })}>
                            Try again
                        </Button>
                        <Button onClick={() => location.reload()}>Reload</Button>
                    </div>
                </section>
            </main>
        );
    }
}
