import { useEffect, useState } from 'react';
import type { ToolPathStatus } from './tool-paths';

export interface SettingsModalProps {
  ffmpegPath: string;
  externalPlayerPath: string;
  ffmpegStatus: ToolPathStatus;
  externalPlayerStatus: ToolPathStatus;
  onFfmpegPathChange: (path: string) => void;
  onExternalPlayerPathChange: (path: string) => void;
  onClose: () => void;
}

/** Stand-in until the settings dialog lands: the two tool paths and their status. */
export function SettingsModal(props: SettingsModalProps) {
  const [ffmpeg, setFfmpeg] = useState(props.ffmpegPath);
  const [player, setPlayer] = useState(props.externalPlayerPath);
  // A path set from outside (a program dropped on its field) shows at once.
  useEffect(() => setFfmpeg(props.ffmpegPath), [props.ffmpegPath]);
  useEffect(() => setPlayer(props.externalPlayerPath), [props.externalPlayerPath]);
  return (
    <div className="fixed inset-0 z-[200] flex items-center justify-center bg-black/60" onClick={props.onClose}>
      <div
        role="dialog"
        aria-label="Settings"
        className="flex w-[32rem] flex-col gap-3 rounded-xl bg-surface p-6 text-text-primary"
        onClick={(event) => event.stopPropagation()}
      >
        <h2 className="text-lg font-semibold">Settings</h2>
        <label className="flex flex-col gap-1 text-sm" data-exec-drop="ffmpeg">
          ffmpeg ({props.ffmpegStatus})
          <input
            className="rounded bg-surface-hover px-2 py-1"
            value={ffmpeg}
            onChange={(event) => setFfmpeg(event.target.value)}
            onBlur={() => props.onFfmpegPathChange(ffmpeg)}
          />
        </label>
        <label className="flex flex-col gap-1 text-sm" data-exec-drop="externalPlayer">
          External player ({props.externalPlayerStatus})
          <input
            className="rounded bg-surface-hover px-2 py-1"
            value={player}
            onChange={(event) => setPlayer(event.target.value)}
            onBlur={() => props.onExternalPlayerPathChange(player)}
          />
        </label>
        <button type="button" className="self-end rounded bg-accent px-4 py-2 text-white" onClick={props.onClose}>
          閉じる
        </button>
      </div>
    </div>
  );
}
