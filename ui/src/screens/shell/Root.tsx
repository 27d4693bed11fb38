// The interface's root: the rail beside the one view shown, under the error screen.

import { useEffect } from "react";
import { useStore } from "zustand";
import { setViewLabel } from "../../bridge/log";
import { appStore } from "../../store/instance";
import { Dashboard } from "../home/Dashboard";
import { ProjectList } from "../home/ProjectList";
import { ProjectFrame } from "../project/ProjectFrame";
import { Wizard } from "../wizard/Wizard";
import { SceneSyncHome } from "../scenesync/SceneSyncHome";
import { SyncWizard } from "../scenesync/SyncWizard";
import { Characters } from "../characters/Characters";
import { DoodleHome } from "../doodle/DoodleHome";
import { DoodleProject } from "../doodle/DoodleProject";
import { DoodleWizard } from "../doodle/DoodleWizard";
import { Settings } from "../settings/Settings";
import { SetupGuide } from "../settings/SetupGuide";
import { UpdateBanner } from "../settings/UpdateBanner";
import { ErrorScreen } from "./ErrorScreen";
import { Rail } from "./Rail";

function View() {
    const view = useStore(appStore, (s) => s.view);
    switch (view) {
        case "dashboard":
            return <Dashboard />;
        case "projects":
            return <ProjectList />;
        case "wizard":
            return <Wizard />;
        case "project":
            return <ProjectFrame />;
        case "settings":
            return <Settings />;
        case "characters":
            return <Characters />;
        case "scenesync":
            return <SceneSyncHome />;
        case "scenesync-wizard":
            return <SyncWizard />;
        case "whiteboard":
            return <DoodleHome />;
        case "whiteboard-wizard":
            return <DoodleWizard />;
        case "whiteboard-project":
            return <DoodleProject />;
        default:
            // Views without a screen of their own show nothing.
            return <div data-view={view} />;
    }
}

export function Root() {
    const onboarding = useStore(appStore, (s) => s.onboardingOpen);
    useEffect(() => {
        setViewLabel(() => {
            const { view, stage } = appStore.getState();
            return view === "project" ? `${view}/${stage}` : view;
        });
    }, []);
    return (
        <ErrorScreen>
            <div className="flex h-full">
                <Rail />
                <main className="min-w-0 flex-1 overflow-auto" id="view">
                    <View />
                </main>
            </div>
            {onboarding && <SetupGuide />}
            <UpdateBanner />
        </ErrorScreen>
    );
}
