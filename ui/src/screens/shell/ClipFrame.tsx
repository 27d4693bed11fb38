// A still of a video: the clip read from the media server (the web view's media engine reads no custom scheme), muted
// and held on a frame from its middle, where a drawn clip shows what it draws rather than its blank first frame.

import { mediaUrl } from "../../bridge/api";

export function ClipFrame({ path, className }: { path: string; className?: string }) {
    return (
        <video
            src={mediaUrl(path)}
            muted
            playsInline
            preload="auto"
            className={className}
            data-clip-frame
            onLoadedMetadata={(e) => {
                const v = e.currentTarget;
                if (Number.isFinite(v.duration) && v.duration > 0) v.currentTime = v.duration / 2;
            }}
        />
    );
}
